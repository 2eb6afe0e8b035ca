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
inline constexpr char kMosaicNotGeoreferenced[] =
    "Arquivo sem georreferenciamento que o ponha num mosaico (um tie point e o tamanho do pixel, ou uma "
    "matriz sem rotação)";
inline constexpr char kMosaicCrsDiffers[] = "Sistema de coordenadas diferente do primeiro arquivo do mosaico";
inline constexpr char kMosaicPixelSizeDiffers[] = "Tamanho do pixel diferente do primeiro arquivo do mosaico";
inline constexpr char kMosaicNotAligned[] = "Arquivo fora da grade de pixels do primeiro arquivo do mosaico";
inline constexpr char kMosaicRuleDiffers[] = "Regra de conversão diferente da do primeiro arquivo do mosaico";
inline constexpr char kMosaicSampleTypeDiffers[] =
    "Tipo de amostra (com ou sem sinal) diferente do primeiro arquivo do mosaico";
inline constexpr char kMosaicFillDiffers[] = "Valor de preenchimento diferente do primeiro arquivo do mosaico";
inline constexpr char kMosaicTileNameMismatch[] =
    "O georreferenciamento do arquivo não cobre o tile MODIS (hXXvYY) que o seu nome indica";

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
                                       kMosaicNotGeoreferenced,
                                       kMosaicCrsDiffers,
                                       kMosaicPixelSizeDiffers,
                                       kMosaicNotAligned,
                                       kMosaicRuleDiffers,
                                       kMosaicSampleTypeDiffers,
                                       kMosaicFillDiffers,
                                       kMosaicTileNameMismatch};

} // namespace messages
} // namespace pardovex
