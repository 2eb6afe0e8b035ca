/*
 * Turns the command line into a BatchOptions, or into a Portuguese error text and a ParseResult
 * that says how it went. The parsing runs in two stages: a getopt_long loop checks each option's
 * argument by itself through the small parsers above it, then the code after the loop checks the
 * options against one another and settles what the operands mean. That second stage has to wait
 * for the loop's end, because options may come in any order. Several empty strings and empty
 * optionals in BatchOptions mean that the option was not given, so the loop refuses empty
 * arguments for those options.
 */
#include "BatchOptions.h"

#include "InputList.h"
#include "MosaicOptions.h"
#include "pardovex/Granule.h"
#include "pardovex/Messages.h"
#include "pardovex/Utf8Paths.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <getopt.h>
#include <locale>
#include <sstream>
#include <vector>

using pardovex::IsGranule;
using pardovex::MappingRule;
using pardovex::PathFromUtf8;

// The adjacent literals join into one string, so each line carries its own newline. The defaults
// and limits told here are set elsewhere, in BatchOptions and in the parsers below, and the exit
// codes come from the callers; a change there needs the same change in this text.
const char kBatchUsage[] = "Uso: pardovex-batch [OPÇÕES] ENTRADA SAÍDA\n"
                           "  ou: pardovex-batch [OPÇÕES] -o PASTA ENTRADA...\n"
                           "  ou: pardovex-batch [OPÇÕES] -o PASTA --files-from=LISTA\n"
                           "  ou: pardovex-batch [OPÇÕES] GRANULO.hdf...\n"
                           "  ou: pardovex-batch --list GRANULO.hdf...\n"
                           "  ou: pardovex-batch --mosaic [OPÇÕES] ENTRADA... SAÍDA\n"
                           "  ou: pardovex-batch --mosaic [OPÇÕES] -o PASTA ENTRADA...\n"
                           "Converte GeoTIFF MODIS de 16 bits com sinal, ou campos de 16 bits de\n"
                           "granulos HDF-EOS (.hdf), em GeoTIFF de 8 bits, mantendo o\n"
                           "georreferenciamento.\n"
                           "\n"
                           "  -o, --output-dir=PASTA   grava cada ENTRADA em PASTA/<nome da entrada>\n"
                           "      --field=CAMPO        converte só este campo dos granulos (repetível);\n"
                           "                           GRADE:CAMPO onde duas grades têm campos de mesmo\n"
                           "                           nome (padrão: todos os campos int16 e uint16)\n"
                           "      --list               lista as grades e os campos dos granulos e sai\n"
                           "      --mosaic             junta os tiles das ENTRADAs num mosaico em SAÍDA; com\n"
                           "                           -o, um mosaico por produto, data, coleção e campo,\n"
                           "                           em PASTA/PRODUTO.DATA.COLEÇÃO[.CAMPO].tif; onde as\n"
                           "                           ENTRADAs se sobrepõem, vale a anterior, salvo onde\n"
                           "                           ela tem o seu valor de preenchimento\n"
                           "      --rule=REGRA         regra de conversão: auto (padrão, pelas letras do\n"
                           "                           caminho da entrada), index (NDVI/EVI), quality\n"
                           "                           (bits de qualidade) ou default (linear)\n"
                           "      --bbox=O,S,L,N       só a menor janela de pixels inteiros que cobre a\n"
                           "                           caixa de longitudes (oeste, leste) e latitudes\n"
                           "                           (sul, norte) em graus, no próprio datum da entrada\n"
                           "      --window=XMIN,YMIN,XMAX,YMAX\n"
                           "                           o mesmo, com a caixa nas unidades do sistema de\n"
                           "                           coordenadas da entrada (metros, para o MODIS)\n"
                           "      --mask=PRESETS       mascara cada pixel pelo campo de qualidade: os\n"
                           "                           pixels que não passam em todos os PRESETS (separados\n"
                           "                           por vírgulas) recebem o preenchimento da entrada:\n"
                           "                           modland-good, modland-checked, usefulness<=N,\n"
                           "                           no-adjacent-cloud, no-mixed-cloud, no-snow,\n"
                           "                           no-shadow, land, reliability<=N, bits=LO-HI:V1|V2...\n"
                           "      --quality=CAMPO|ARQUIVO  o campo de qualidade da máscara: um ARQUIVO\n"
                           "                           GeoTIFF existente na mesma grade, senão um CAMPO do\n"
                           "                           granulo (padrão: o VI Quality ou o pixel\n"
                           "                           reliability da grade do campo)\n"
                           "      --bits=LO-HI         grava os bits LO a HI (até 8) de cada campo ou\n"
                           "                           arquivo em <saída>.bitsLO-HI.tif, 255 no\n"
                           "                           preenchimento (repetível)\n"
                           "      --no-fill-mask       não grava a máscara interna que marca os pixels sem\n"
                           "                           dados quando o valor nodata não os distingue\n"
                           "      --t_srs=SRC          reprojeta para o sistema de coordenadas SRC:\n"
                           "                           EPSG:n, uma cadeia PROJ ou WKT\n"
                           "      --tr=XRES[,YRES]     tamanho do pixel no destino (padrão: o da diagonal\n"
                           "                           da entrada, quadrado, com 4 algarismos)\n"
                           "      --te=XMIN,YMIN,XMAX,YMAX\n"
                           "                           extensão no destino, nas unidades de SRC (padrão:\n"
                           "                           toda a área da entrada)\n"
                           "      --no-snap            não alinha a grade a múltiplos inteiros do pixel\n"
                           "  -r, --resampling=MÉTODO  near (padrão: o pixel que contém o centro), mode\n"
                           "                           (o valor mais frequente, sem o preenchimento),\n"
                           "                           bilinear ou cubic (não para a regra quality)\n"
                           "  -j, --jobs=N             converte N arquivos (ou campos) ao mesmo tempo\n"
                           "                           (padrão: o número de processadores)\n"
                           "  -n, --no-clobber         pula uma ENTRADA cuja saída já existe; como toda\n"
                           "                           saída só aparece completa (é gravada num arquivo\n"
                           "                           temporário e renomeada no fim), um lote\n"
                           "                           interrompido recomeça assim de onde parou\n"
                           "      --files-from=LISTA   lê as entradas de LISTA (- para a entrada padrão),\n"
                           "                           um caminho por linha\n"
                           "  -0, --null               os caminhos de LISTA terminam com NUL, não com uma\n"
                           "                           quebra de linha (como find -print0 os escreve)\n"
                           "  -q, --quiet              mostra apenas os erros\n"
                           "  -h, --help               mostra esta ajuda e sai\n"
                           "      --version            mostra a versão e sai\n"
                           "\n"
                           "Se SAÍDA for uma pasta existente, grava SAÍDA/<nome da entrada>.\n"
                           "Se SAÍDA não tiver as letras de \"tif\" nem de \"TIF\", recebe \".tif\".\n"
                           "Cada campo de um granulo vai para <granulo sem .hdf>.<campo>.tif, com\n"
                           "espaços e caracteres proibidos em nomes de arquivo trocados por \"_\", ao\n"
                           "lado do granulo ou em PASTA. A regra padrão de um campo vem das letras de\n"
                           "\"<caminho do granulo>:<campo>\".\n"
                           "No fim de um lote, uma linha conta os arquivos convertidos, os pulados e os que\n"
                           "falharam.\n"
                           "Código de saída: 0 se nenhum arquivo falhou (todos foram convertidos ou, com\n"
                           "-n, pulados), 1 se algum falhou, 2 em caso de uso incorreto ou de uma LISTA\n"
                           "que não pôde ser lida.\n";

namespace {

// Codes for the options without a short letter. They start at 1000, above the value of a
// character, so that what getopt_long returns for them cannot be taken for a letter such as 'o' or
// for its own ':' and '?'.
enum LongOnly {
    kRuleOption = 1000,
    kVersionOption,
    kFilesFromOption,
    kFieldOption,
    kListOption,
    kBboxOption,
    kWindowOption,
    kMaskOption,
    kQualityOption,
    kBitsOption,
    kNoFillMaskOption,
    kMosaicOption,
    kTargetCrsOption,
    kResolutionOption,
    kExtentOption,
    kNoSnapOption,
};

// Numbers separated by commas, in the C locale's notation whatever the user's.
bool ParseNumbers(const char* text, std::vector<double>& numbers)
{
    // The result replaces whatever the caller's vector held. On failure the vector may keep the
    // numbers read before the bad one, so it is meaningful only when the function returns true.
    numbers.clear();
    std::istringstream stream{std::string(text)};
    stream.imbue(std::locale::classic());
    std::string item;
    // getline yields no last empty item after a trailing comma: "1,2," gives just "1" and "2". The
    // return statement therefore looks at the last character itself.
    while (std::getline(stream, item, ',')) {
        std::istringstream number(item);
        number.imbue(std::locale::classic());
        double value = 0;
        // The eof test demands that the number use up its whole item, so "30m" fails, as does the
        // empty item in the middle of "1,,2".
        if (item.empty() || !(number >> value) || !number.eof() || !std::isfinite(value))
            return false;
        numbers.push_back(value);
    }
    // The order matters: for an empty text the vector is empty and the test stops there, before
    // the index strlen - 1 would reach in front of the string.
    return !numbers.empty() && text[std::strlen(text) - 1] != ',';
}

// Names match exactly, in lower case. An unknown name leaves resampling as it was, and the caller
// turns the false into a usage error.
bool ParseResampling(const std::string& text, pardovex::Resampling& resampling)
{
    using pardovex::Resampling;
    if (text == "near")
        resampling = Resampling::Near;
    else if (text == "mode")
        resampling = Resampling::Mode;
    else if (text == "bilinear")
        resampling = Resampling::Bilinear;
    else if (text == "cubic")
        resampling = Resampling::Cubic;
    else
        return false;
    return true;
}

// "auto" empties the optional instead of storing a rule, which also undoes an earlier --rule on
// the same line. RunBatch takes an empty rule as the order to choose one for each input by
// ChooseMappingRule.
bool ParseRule(const std::string& text, std::optional<MappingRule>& rule)
{
    if (text == "auto")
        rule.reset();
    else if (text == "index")
        rule = MappingRule::Index;
    else if (text == "quality")
        rule = MappingRule::Quality;
    else if (text == "default")
        rule = MappingRule::Default;
    else
        return false;
    return true;
}

// Accepts 1 to 1024. Zero is refused, since BatchOptions::jobs uses 0 for the number of processors
// when -j is absent.
bool ParseJobs(const char* text, unsigned& jobs)
{
    char* end = nullptr;
    long value = std::strtol(text, &end, 10);
    // The first test catches an empty text, for which strtol stops at the terminator and *end
    // alone would look like success. A number too large for long needs no errno check: strtol
    // returns the nearest limit, which falls outside the range anyway.
    if (!*text || *end || value < 1 || value > 1024)
        return false;
    jobs = static_cast<unsigned>(value);
    return true;
}

// Four finite numbers separated by commas, as --bbox and --window take them.
bool ParseBox(const char* text, pardovex::Box& box)
{
    // For "-60,-30,-50,-20" each turn reads one number and stops at its comma, which gives {-60,
    // -30, -50, -20} in the order typed. Whether the first corner lies below the second is not
    // tested here; the caller passes the region to CheckRegion once all options are read.
    double values[4];
    const char* next = text;
    for (int i = 0; i < 4; ++i) {
        char* end = nullptr;
        values[i] = std::strtod(next, &end);
        // end == next means that no number was found. The finite test is needed because strtod
        // also accepts "inf" and "nan". The first three numbers must be followed by a comma and
        // the fourth by the end of the text, so a fifth number is refused.
        if (end == next || !std::isfinite(values[i]) || *end != (i < 3 ? ',' : '\0'))
            return false;
        // After the fourth number this points past the terminator, but the loop ends before the
        // pointer is read.
        next = end + 1;
    }
    box = pardovex::Box{values[0], values[1], values[2], values[3]};
    return true;
}

// "LO-HI", or one bit "N".
bool ParseBits(const char* text, pardovex::BitRange& bits)
{
    char* end = nullptr;
    const long lo = std::strtol(text, &end, 10);
    // With no dash in the text, hi keeps this value, so "5" becomes the one-bit range 5 to 5.
    // "2-5" stops the first strtol at the dash, and the second reads 5 from the character after
    // it.
    long hi = lo;
    if (end != text && *end == '-') {
        const char* next = end + 1;
        hi = std::strtol(next, &end, 10);
        // A dash with no number after it, as in "3-", is an error and does not fall back to the
        // single bit 3.
        if (end == next)
            return false;
    }
    // The limit of 15 keeps both ends within a 16-bit value, and also catches the limits that
    // strtol returns on overflow. The isdigit test refuses a leading space or plus sign that
    // strtol would skip; its cast is needed because a negative char is not a valid argument for
    // isdigit.
    if (end == text || *end || lo < 0 || hi < 0 || lo > 15 || hi > 15 ||
        !std::isdigit(static_cast<unsigned char>(*text)))
        return false;
    bits = {static_cast<unsigned>(lo), static_cast<unsigned>(hi)};
    // The tests above look at each end alone; whether the pair is acceptable as a range is decided
    // by IsBitRangeAllowed. bits is already written by then, so a caller must not use it after a
    // false.
    return pardovex::IsBitRangeAllowed(bits);
}

// False for an empty list, where the loop alone would find nothing against it. A command line
// without operands thus goes on to the check that reports the missing arguments.
bool AllGranules(const std::vector<std::string>& inputs)
{
    for (const std::string& input : inputs)
        if (!IsGranule(PathFromUtf8(input)))
            return false;
    return !inputs.empty();
}

} // namespace

// Expects a freshly made options: inputs, fields and bits are appended to, and the other members
// keep their defaults unless an option sets them. After UsageError the struct may be partly filled
// and error holds the text to show. After --help or --version the result is Ok with no inputs
// checked, so the caller must look at those two flags before running anything.
ParseResult ParseBatchOptions(int argc, char** argv, BatchOptions& options, std::string& error)
{
    // With a null flag pointer, getopt_long returns the last column, so a long name that shares a
    // letter with a short option reaches the same case. The row of nulls ends the table.
    // getopt_long also accepts unambiguous abbreviations, so a new name here can make a shortened
    // one that worked before ambiguous.
    static const option longOptions[] = {
        {"output-dir", required_argument, nullptr, 'o'},
        {"rule", required_argument, nullptr, kRuleOption},
        {"jobs", required_argument, nullptr, 'j'},
        {"no-clobber", no_argument, nullptr, 'n'},
        {"files-from", required_argument, nullptr, kFilesFromOption},
        {"null", no_argument, nullptr, '0'},
        {"quiet", no_argument, nullptr, 'q'},
        {"help", no_argument, nullptr, 'h'},
        {"version", no_argument, nullptr, kVersionOption},
        {"field", required_argument, nullptr, kFieldOption},
        {"list", no_argument, nullptr, kListOption},
        {"bbox", required_argument, nullptr, kBboxOption},
        {"window", required_argument, nullptr, kWindowOption},
        {"mask", required_argument, nullptr, kMaskOption},
        {"quality", required_argument, nullptr, kQualityOption},
        {"bits", required_argument, nullptr, kBitsOption},
        {"no-fill-mask", no_argument, nullptr, kNoFillMaskOption},
        {"mosaic", no_argument, nullptr, kMosaicOption},
        {"t_srs", required_argument, nullptr, kTargetCrsOption},
        {"tr", required_argument, nullptr, kResolutionOption},
        {"te", required_argument, nullptr, kExtentOption},
        {"no-snap", no_argument, nullptr, kNoSnapOption},
        {"resampling", required_argument, nullptr, 'r'},
        {nullptr, 0, nullptr, 0},
    };

    // Keeps getopt from printing its own messages; the text goes back through error instead.
    opterr = 0;
    optind = 1;
    int option;
    // The leading colon in the short options makes a missing argument return ':' rather than '?',
    // which lets the two mistakes have different messages.
    while ((option = getopt_long(argc, argv, ":o:j:r:n0qh", longOptions, nullptr)) != -1) {
        switch (option) {
        case 'o':
            options.outputFolder = optarg;
            // An empty folder would later read as no -o at all, and the last operand could then be
            // taken for the output.
            if (options.outputFolder.empty()) {
                error = "a pasta de saída está vazia";
                return ParseResult::UsageError;
            }
            break;
        case kRuleOption:
            if (!ParseRule(optarg, options.rule)) {
                error = std::string("regra desconhecida: '") + optarg + "' (use auto, index, quality ou default)";
                return ParseResult::UsageError;
            }
            break;
        case 'j':
            if (!ParseJobs(optarg, options.jobs)) {
                error = std::string("número de tarefas inválido: '") + optarg + "'";
                return ParseResult::UsageError;
            }
            break;
        case 'n':
            options.noClobber = true;
            break;
        case kFilesFromOption:
            options.filesFrom = optarg;
            // An empty name would pass for no list given, and the operands would be used as the
            // inputs.
            if (options.filesFrom.empty()) {
                error = "o nome da lista de entradas está vazio";
                return ParseResult::UsageError;
            }
            break;
        case '0':
            options.nullSeparated = true;
            break;
        case 'q':
            options.quiet = true;
            break;
        case 'h':
            // Returns from inside the loop, so neither later options nor the checks between
            // options can turn a request for help into an error. A wrong option placed before it
            // is still reported.
            options.help = true;
            return ParseResult::Ok;
        case kVersionOption:
            options.version = true;
            return ParseResult::Ok;
        case kFieldOption:
            if (!*optarg) {
                error = "o nome do campo está vazio";
                return ParseResult::UsageError;
            }
            options.fields.emplace_back(optarg);
            break;
        case kListOption:
            options.list = true;
            break;
        case kBboxOption:
        case kWindowOption: {
            // Both options share the parsing, but each fills its own optional, so that the check
            // after the loop can see when both were given.
            pardovex::Box box;
            const bool degrees = option == kBboxOption;
            if (!ParseBox(optarg, box)) {
                error = std::string(degrees ? "--bbox" : "--window") + " inválido: '" + optarg + "' (use " +
                        (degrees ? "OESTE,SUL,LESTE,NORTE, em graus" : "XMIN,YMIN,XMAX,YMAX") + ")";
                return ParseResult::UsageError;
            }
            (degrees ? options.region.lonLatBox : options.region.window) = box;
            break;
        }
        case kMaskOption:
            // The presets are kept as text; checking them here makes a misspelt one a usage error
            // before any file is opened.
            if (!pardovex::IsQualityMaskText(optarg)) {
                error = std::string("máscara de qualidade inválida: '") + optarg +
                        "' (use modland-good, modland-checked, usefulness<=N, no-adjacent-cloud, no-mixed-cloud, "
                        "no-snow, no-shadow, land, reliability<=N ou bits=LO-HI:V1|V2..., separados por vírgulas)";
                return ParseResult::UsageError;
            }
            options.mask = optarg;
            break;
        case kQualityOption: {
            // An existing file is the quality file; anything else names a field of the granule.
            std::error_code failed;
            if (!*optarg) {
                error = "o campo ou arquivo de qualidade está vazio";
                return ParseResult::UsageError;
            }
            // The overload with an error code does not throw: a path that cannot be examined
            // counts as not being a file and is kept as a field name.
            if (std::filesystem::is_regular_file(PathFromUtf8(optarg), failed))
                options.qualityFile = optarg;
            else
                options.qualityField = optarg;
            break;
        }
        case kBitsOption: {
            pardovex::BitRange bits;
            if (!ParseBits(optarg, bits)) {
                error = std::string("faixa de bits inválida: '") + optarg +
                        "' (use LO-HI com 0 <= LO <= HI <= 15 e no máximo 8 bits)";
                return ParseResult::UsageError;
            }
            // Each repetition adds a range, and ExpandBitFields later makes one output per range
            // for each item.
            options.bits.push_back(bits);
            break;
        }
        case kNoFillMaskOption:
            options.fillMask = false;
            break;
        case kMosaicOption:
            options.mosaic = true;
            break;
        case kTargetCrsOption:
            // An empty targetCrs stands for no reprojection in the check on --tr, --te, --no-snap
            // and -r below.
            if (!*optarg) {
                error = "o sistema de coordenadas de --t_srs está vazio";
                return ParseResult::UsageError;
            }
            options.reprojection.targetCrs = optarg;
            break;
        case kResolutionOption: {
            std::vector<double> numbers;
            // ParseNumbers comes first because its success guarantees at least one number, which
            // front and back need. With a single number both name the same element, so "250" gives
            // 250 by 250, while "250,500" gives 250 in x and 500 in y.
            if (!ParseNumbers(optarg, numbers) || numbers.size() > 2 || numbers.front() <= 0 || numbers.back() <= 0) {
                error = std::string("resolução inválida: '") + optarg + "' (use --tr=XRES ou --tr=XRES,YRES)";
                return ParseResult::UsageError;
            }
            options.reprojection.xResolution = numbers.front();
            options.reprojection.yResolution = numbers.back();
            break;
        }
        case kExtentOption: {
            std::vector<double> numbers;
            // The count is tested before the indexing. The comparisons are strict, so an extent
            // with no width or no height is refused along with a reversed one.
            if (!ParseNumbers(optarg, numbers) || numbers.size() != 4 || numbers[0] >= numbers[2] ||
                numbers[1] >= numbers[3]) {
                error = std::string("extensão inválida: '") + optarg + "' (use --te=XMIN,YMIN,XMAX,YMAX)";
                return ParseResult::UsageError;
            }
            options.reprojection.extent = pardovex::Box{numbers[0], numbers[1], numbers[2], numbers[3]};
            break;
        }
        case kNoSnapOption:
            options.reprojection.snap = false;
            break;
        case 'r':
            if (!ParseResampling(optarg, options.reprojection.resampling)) {
                error = std::string("reamostragem desconhecida: '") + optarg + "' (use near, mode, bilinear ou cubic)";
                return ParseResult::UsageError;
            }
            break;
        // An argument can be missing only when the option stands in the last word, and getopt has
        // already stepped past that word, so optind - 1 finds it. In a group such as "-qo" the
        // message shows the whole group.
        case ':':
            error = std::string("a opção '") + argv[optind - 1] + "' requer um argumento";
            return ParseResult::UsageError;
        // getopt_long returns '?' for an unknown option, for an ambiguous abbreviation and for a
        // value given to an option that takes none; all of them end here.
        default:
            error = std::string("opção inválida: '") + argv[optind - 1] + "'";
            return ParseResult::UsageError;
        }
    }

    // By now optind is the index of the first operand. Whether the last of them is an input or the
    // output is decided further down.
    for (int i = optind; i < argc; ++i)
        options.inputs.emplace_back(argv[i]);

    if (options.region.lonLatBox && options.region.window) {
        error = "use --bbox ou --window, não os dois";
        return ParseResult::UsageError;
    }
    // Both boxes at once were refused just above, so a set lonLatBox is enough to tell which
    // option the message should name.
    if (pardovex::ConvertStatus region = pardovex::CheckRegion(options.region); region != pardovex::ConvertStatus::Ok) {
        error = std::string(options.region.lonLatBox ? "--bbox" : "--window") + ": " + pardovex::StatusMessage(region);
        return ParseResult::UsageError;
    }

    // Without a mask nothing would use the quality field or file, so the option is refused rather
    // than silently ignored.
    if ((!options.qualityField.empty() || !options.qualityFile.empty()) && options.mask.empty()) {
        error = "--quality vale só com --mask";
        return ParseResult::UsageError;
    }
    const pardovex::ReprojectionOptions& reprojection = options.reprojection;
    // Each term looks for a departure from the default, as no record is kept of which options were
    // typed. --tr sets both resolutions, so xResolution answers for the two. An explicit "-r near"
    // without --t_srs passes, being the same value as the default.
    if (reprojection.targetCrs.empty() && (reprojection.xResolution || reprojection.extent || !reprojection.snap ||
                                           reprojection.resampling != pardovex::Resampling::Near)) {
        error = "--tr, --te, --no-snap e -r valem só com --t_srs";
        return ParseResult::UsageError;
    }

    if (options.nullSeparated && options.filesFrom.empty()) {
        error = "-0 vale só para a lista de --files-from";
        return ParseResult::UsageError;
    }
    // A mosaic has its own reading of the operands, so it leaves here: the checks above apply to
    // it, those below do not.
    if (options.mosaic)
        return TakeMosaicOperands(options, error);
    if (!options.filesFrom.empty()) {
        // The list is the whole batch: an operand beside it would be an input, or an output, by guess.
        if (options.outputFolder.empty()) {
            error = "com --files-from, informe a pasta de saída com -o PASTA";
            return ParseResult::UsageError;
        }
        if (!options.inputs.empty()) {
            error = "com --files-from, as entradas vêm só da lista: argumento a mais '" + options.inputs.front() + "'";
            return ParseResult::UsageError;
        }
        // inputs is known to be empty here, so the list's paths are the whole content. A list that
        // cannot be read has its own result, apart from a mistake in the command line.
        return ReadInputList(options.filesFrom, options.nullSeparated, options.inputs, error)
                   ? ParseResult::Ok
                   : ParseResult::ListUnreadable;
    }
    // Two cases need no output name: a listing writes no files, and granules alone are converted
    // beside themselves. With two granules as operands both are inputs; with a granule and a name
    // that is not one, the test fails and the second becomes the output below.
    if (options.list || (options.outputFolder.empty() && AllGranules(options.inputs))) {
        // Reached with no inputs only through --list, since AllGranules is false for an empty
        // list.
        if (options.inputs.empty()) {
            error = "nenhum arquivo de entrada";
            return ParseResult::UsageError;
        }
        return ParseResult::Ok;
    }
    if (options.outputFolder.empty()) {
        // Without a folder there must be exactly one input and one output. Fewer than two operands
        // and more than two get different advice.
        if (options.inputs.size() != 2) {
            error = options.inputs.size() < 2 ? "faltam argumentos: informe ENTRADA e SAÍDA, ou -o PASTA"
                                              : "argumentos demais: para vários arquivos, use -o PASTA";
            return ParseResult::UsageError;
        }
        // The output is copied out before it is removed, which leaves the single input in the
        // list.
        options.output = options.inputs.back();
        options.inputs.pop_back();
        // Each field needs a file of its own, and one named output can take only one. This waits
        // until here because with -o, or with granules alone, several fields are allowed.
        if (options.fields.size() > 1) {
            error = "com SAÍDA, só um --field: para vários campos, use -o PASTA";
            return ParseResult::UsageError;
        }
    } else if (options.inputs.empty()) {
        error = "nenhum arquivo de entrada";
        return ParseResult::UsageError;
    }
    // Here either outputFolder is set and there is at least one input, or output is set and there
    // is exactly one.
    return ParseResult::Ok;
}
