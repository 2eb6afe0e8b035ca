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
    case ConvertStatus::ReprojectionUnavailable:
        return messages::kReprojectionUnavailable;
    case ConvertStatus::TargetCrsUnknown:
        return messages::kTargetCrsUnknown;
    case ConvertStatus::TargetCrsNotSupported:
        return messages::kTargetCrsNotSupported;
    case ConvertStatus::SourceCrsNotReprojectable:
        return messages::kSourceCrsNotReprojectable;
    case ConvertStatus::TargetGridInvalid:
        return messages::kTargetGridInvalid;
    case ConvertStatus::FootprintAcrossAntimeridian:
        return messages::kFootprintAcrossAntimeridian;
    case ConvertStatus::ResamplingNotForQuality:
        return messages::kResamplingNotForQuality;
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
