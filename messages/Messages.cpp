/*
 * Turns the outcome of a conversion into text for the user, at two levels of detail. StatusMessage
 * maps a bare status to a fixed string, while ResultMessage builds a sentence quoting the field,
 * its type or its grid out of the result. ResultMessage hands back StatusMessage's text wherever
 * the result has nothing to add, so a caller holding a whole ConvertResult needs just that one
 * function.
 */
#include "pardovex/Messages.h"

namespace pardovex {

const char* StatusMessage(ConvertStatus status)
{
    switch (status) {
    // Success gives an empty string, not a null pointer, because ResultMessage turns whatever
    // comes back into a std::string.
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
    case ConvertStatus::QualityMaskInvalid:
        return messages::kQualityMaskInvalid;
    case ConvertStatus::QualityFieldNotFound:
        return messages::kQualityFieldNotFound;
    case ConvertStatus::QualityLatticeMismatch:
        return messages::kQualityLatticeMismatch;
    case ConvertStatus::QualityFieldUnsuitable:
        return messages::kQualityFieldUnsuitable;
    case ConvertStatus::NoFillForMask:
        return messages::kNoFillForMask;
    case ConvertStatus::BitRangeInvalid:
        return messages::kBitRangeInvalid;
    }
    // A status without a case above ends here, so the caller gets a string for whatever value it
    // passes.
    return messages::kInputFileError;
}

// A status belongs in this switch only when its sentence uses something from result; the fixed
// texts stay in StatusMessage.
std::string ResultMessage(const ConvertResult& result)
{
    // Quoted once for all the cases: a field named NDVI appears with its quotes, and an empty name
    // would appear as a bare pair of quotes.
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
    case ConvertStatus::QualityLatticeMismatch:
        // Without a field name the sentence would show empty quotes, so the fixed text is used
        // instead.
        if (result.field.empty())
            return StatusMessage(result.status);
        return "O campo de qualidade " + field +
               " não está na mesma grade da entrada (tamanho, origem ou tamanho do pixel diferentes)";
    case ConvertStatus::QualityFieldUnsuitable:
        // Same guard as for the lattice mismatch; this sentence would also lack the type.
        if (result.field.empty())
            return StatusMessage(result.status);
        return "O campo de qualidade " + field + " do tipo " + result.fieldType +
               " não responde a essa máscara (os bits de VI Quality pedem um campo de 16 bits, reliability<=N um "
               "campo de 8 bits como o pixel reliability)";
    default:
        return StatusMessage(result.status);
    }
}

} // namespace pardovex
