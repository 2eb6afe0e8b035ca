#include "pardovex/Messages.h"

namespace pardovex {

const char* StatusMessage(ConvertStatus status)
{
    switch (status) {
    case ConvertStatus::Ok:
        return "";
    case ConvertStatus::OpenInputFailed:
        return messages::kInputFileError;
    case ConvertStatus::GeoKeysFailed:
        return messages::kGtifNewFailed;
    case ConvertStatus::UnsupportedFormat:
        return messages::kUnsupportedFormat;
    case ConvertStatus::OutputIsInput:
        return messages::kOutputIsInput;
    case ConvertStatus::CreateOutputFailed:
        return messages::kCreateOutputError;
    case ConvertStatus::ReadFailed:
        return messages::kReadError;
    case ConvertStatus::WriteFailed:
        return messages::kWriteError;
    case ConvertStatus::OutOfMemory:
        return messages::kOutOfMemory;
    case ConvertStatus::Stopped:
        return messages::kStopped;
    case ConvertStatus::FieldNotFound:
        return messages::kFieldNotFound;
    case ConvertStatus::FieldAmbiguous:
        return messages::kFieldAmbiguous;
    case ConvertStatus::FieldNotConvertible:
        return messages::kFieldNotConvertible;
    case ConvertStatus::ProjectionNotSupported:
        return messages::kProjectionNotSupported;
    case ConvertStatus::MosaicNotGeoreferenced:
        return messages::kMosaicNotGeoreferenced;
    case ConvertStatus::MosaicCrsDiffers:
        return messages::kMosaicCrsDiffers;
    case ConvertStatus::MosaicPixelSizeDiffers:
        return messages::kMosaicPixelSizeDiffers;
    case ConvertStatus::MosaicNotAligned:
        return messages::kMosaicNotAligned;
    case ConvertStatus::MosaicRuleDiffers:
        return messages::kMosaicRuleDiffers;
    case ConvertStatus::MosaicSampleTypeDiffers:
        return messages::kMosaicSampleTypeDiffers;
    case ConvertStatus::MosaicFillDiffers:
        return messages::kMosaicFillDiffers;
    case ConvertStatus::MosaicTileNameMismatch:
        return messages::kMosaicTileNameMismatch;
    }
    return messages::kInputFileError;
}

std::string ResultMessage(const ConvertResult& result)
{
    const std::string field = "\"" + result.field + "\"";
    switch (result.status) {
    case ConvertStatus::FieldNotFound:
        return "Campo " + field + " não encontrado no arquivo HDF-EOS";
    case ConvertStatus::FieldAmbiguous:
        return "Há campos " + field + " em mais de uma grade; indique GRADE:CAMPO";
    case ConvertStatus::FieldNotConvertible:
        return "Campo " + field + " do tipo " + result.fieldType +
               " não suportado (só campos int16 ou uint16 de duas dimensões podem ser convertidos)";
    case ConvertStatus::ProjectionNotSupported:
        return "Projeção da grade \"" + result.grid + "\" do campo " + field +
               " não suportada (só grades sinusoidais ou geográficas podem ser convertidas)";
    default:
        return StatusMessage(result.status);
    }
}

} // namespace pardovex
