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
inline constexpr char kReprojectionUnavailable[] =
    "Reprojeção indisponível: a biblioteca PROJ (libproj25) não pôde ser carregada";
inline constexpr char kTargetCrsUnknown[] = "Sistema de coordenadas de destino desconhecido pela PROJ";
inline constexpr char kTargetCrsNotSupported[] =
    "Sistema de coordenadas de destino não suportado (só projetados ou geográficos de duas dimensões)";
inline constexpr char kSourceCrsNotReprojectable[] = "O sistema de coordenadas da entrada não pode ser reprojetado";
inline constexpr char kTargetGridInvalid[] =
    "A grade de destino não pode ser formada (verifique --te e --tr, ou a área da entrada no destino)";
inline constexpr char kFootprintAcrossAntimeridian[] =
    "A área da entrada cruza o antimeridiano (±180°) no destino: informe a extensão com --te";
inline constexpr char kResamplingNotForQuality[] =
    "Reamostragem bilinear ou cúbica não serve para campos de qualidade: use near ou mode";

// All of the above, for the tests that check every text a status is shown by.
inline constexpr const char* kAll[] = {kInputFileError,
                                       kGtifNewFailed,
                                       kUnsupportedFormat,
                                       kOutputIsInput,
                                       kCreateOutputError,
                                       kReadError,
                                       kWriteError,
                                       kOutOfMemory,
                                       kStopped,
                                       kFieldNotFound,
                                       kFieldAmbiguous,
                                       kFieldNotConvertible,
                                       kProjectionNotSupported,
                                       kReprojectionUnavailable,
                                       kTargetCrsUnknown,
                                       kTargetCrsNotSupported,
                                       kSourceCrsNotReprojectable,
                                       kTargetGridInvalid,
                                       kFootprintAcrossAntimeridian,
                                       kResamplingNotForQuality};

} // namespace messages
} // namespace pardovex
