// The texts the conversion job puts in its results (front ends add their own).
#pragma once

namespace messages {

inline constexpr char kInputFileError[] = "Erro no arquivo";
inline constexpr char kGeoKeysError[] = "Erro no GTIFNew";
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

// All of the above, for the tests that check every text the user can be shown.
inline constexpr const char* kAll[] = {
    kInputFileError, kGeoKeysError,        kUnsupportedFormat,     kOutputIsInput, kCreateOutputError,
    kReadError,      kWriteError,          kOutOfMemory,           kStopped,       kFieldNotFound,
    kFieldAmbiguous, kFieldNotConvertible, kProjectionNotSupported};

} // namespace messages
