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
inline constexpr char kQualityFileUnsupported[] =
    "Arquivo de qualidade não suportado (só GeoTIFF de uma banda de inteiros de 16 bits; um de 8 bits pode "
    "ser passado a 16 com gdal_translate -ot Int16)";
inline constexpr char kBitRangeInvalid[] =
    "Faixa de bits inválida (use LO-HI com 0 <= LO <= HI <= 15 e no máximo 8 bits)";

inline constexpr char kRegionNotABox[] =
    "A caixa da região não é válida: oeste deve ser menor que leste, sul menor que norte, longitudes "
    "entre -180 e 180 e latitudes entre -90 e 90";
inline constexpr char kRegionAcrossAntimeridian[] =
    "A caixa atravessa o antimeridiano (oeste maior que leste): converta as duas partes, a oeste e a "
    "leste de 180°, cada uma numa caixa";
inline constexpr char kRegionOutsideInput[] = "A caixa da região não cobre nenhum pixel da entrada";
inline constexpr char kRegionWithoutLattice[] =
    "A entrada não tem o georreferenciamento de uma grade regular (escala do pixel ou transformação): "
    "não se pode recortar uma região";
inline constexpr char kRegionCrsUnknown[] =
    "O sistema de coordenadas da entrada não pôde ser reconhecido para converter longitude e latitude";
inline constexpr char kRegionLonLatUnavailable[] =
    "Esta versão do programa não converte caixas em longitude e latitude; uma janela nas unidades do "
    "próprio sistema de coordenadas da entrada funciona";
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
                                       kRegionNotABox,
                                       kRegionAcrossAntimeridian,
                                       kRegionOutsideInput,
                                       kRegionWithoutLattice,
                                       kRegionCrsUnknown,
                                       kRegionLonLatUnavailable,
                                       kMosaicNotGeoreferenced,
                                       kMosaicCrsDiffers,
                                       kMosaicPixelSizeDiffers,
                                       kMosaicNotAligned,
                                       kMosaicRuleDiffers,
                                       kMosaicSampleTypeDiffers,
                                       kMosaicFillDiffers,
                                       kMosaicTileNameMismatch,
                                       kQualityMaskInvalid,
                                       kQualityFieldNotFound,
                                       kQualityLatticeMismatch,
                                       kQualityFieldUnsuitable,
                                       kNoFillForMask,
                                       kBitRangeInvalid,
                                       kQualityFileUnsupported,
                                       kReprojectionUnavailable,
                                       kTargetCrsUnknown,
                                       kTargetCrsNotSupported,
                                       kSourceCrsNotReprojectable,
                                       kTargetGridInvalid,
                                       kFootprintAcrossAntimeridian,
                                       kResamplingNotForQuality};

} // namespace messages
} // namespace pardovex
