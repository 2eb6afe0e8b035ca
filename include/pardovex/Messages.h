// The Portuguese texts the program's front ends show for the job's statuses: the job itself
// returns statuses and facts only.
#pragma once

#include "pardovex/Conversion.h"
#include "pardovex/ConvertStatus.h"

#include <string>

namespace pardovex {

// The text the user is shown for a status; empty for Ok.
const char* StatusMessage(ConvertStatus status);

// The text the user is shown for a result: StatusMessage, with the field, its type and its
// grid named where a granule's field was refused; empty for Ok.
std::string ResultMessage(const ConvertResult& result);

namespace messages {

inline constexpr char kInputFileError[] = "Erro no arquivo";
// Names the GeoTIFF library's call that refused the key set, as the program always has.
inline constexpr char kGtifNewFailed[] = "Erro no GTIFNew";
inline constexpr char kUnsupportedFormat[] = "Formato de entrada não suportado";
inline constexpr char kOutputIsInput[] = "O arquivo de saída não pode ser o próprio arquivo de entrada";
inline constexpr char kCreateOutputError[] = "Erro ao criar o arquivo de saída";
inline constexpr char kReadError[] = "Erro na leitura do arquivo de entrada";
inline constexpr char kWriteError[] = "Erro na gravação do arquivo de saída";
inline constexpr char kOutOfMemory[] = "Memória insuficiente para a conversão";
inline constexpr char kStopped[] = "Conversão interrompida";
inline constexpr char kFieldNotFound[] = "Campo não encontrado no arquivo HDF-EOS";
inline constexpr char kFieldAmbiguous[] = "Há campos com esse nome em mais de uma grade; indique GRADE:CAMPO";
inline constexpr char kFieldNotConvertible[] =
    "Campo não suportado (só campos int16 ou uint16 de duas dimensões podem ser convertidos)";
inline constexpr char kProjectionNotSupported[] =
    "Projeção não suportada (só grades sinusoidais ou geográficas podem ser convertidas)";
inline constexpr char kQualityMaskInvalid[] =
    "Máscara de qualidade inválida (use modland-good, modland-checked, usefulness<=N (0 a 15), "
    "no-adjacent-cloud, no-mixed-cloud, no-snow, no-shadow, land, reliability<=N (0 a 3) ou "
    "bits=LO-HI:V1|V2..., separados por vírgulas)";
inline constexpr char kQualityFieldNotFound[] =
    "Campo de qualidade da máscara não encontrado (o granulo não tem o campo \"VI Quality\" ou "
    "\"pixel reliability\" da grade; indique o campo ou, para um GeoTIFF, o arquivo de qualidade)";
inline constexpr char kQualityLatticeMismatch[] =
    "O campo de qualidade não está na mesma grade da entrada (tamanho, origem ou tamanho do pixel diferentes)";
inline constexpr char kQualityFieldUnsuitable[] =
    "O campo de qualidade não responde a essa máscara (os bits de VI Quality pedem um campo de 16 bits, "
    "reliability<=N um campo de 8 bits como o pixel reliability)";
inline constexpr char kNoFillForMask[] =
    "A entrada não tem valor de preenchimento (_FillValue ou GDAL_NODATA) para os pixels mascarados";
inline constexpr char kBitRangeInvalid[] =
    "Faixa de bits inválida (use LO-HI com 0 <= LO <= HI <= 15 e no máximo 8 bits)";

// All of the above, for the tests that check every text a status is shown by.
inline constexpr const char* kAll[] = {
    kInputFileError, kGtifNewFailed,       kUnsupportedFormat,     kOutputIsInput, kCreateOutputError,
    kReadError,      kWriteError,          kOutOfMemory,           kStopped,       kFieldNotFound,
    kFieldAmbiguous, kFieldNotConvertible, kProjectionNotSupported, kQualityMaskInvalid, kQualityFieldNotFound,
    kQualityLatticeMismatch, kQualityFieldUnsuitable, kNoFillForMask, kBitRangeInvalid};

} // namespace messages
} // namespace pardovex
