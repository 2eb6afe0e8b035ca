/*
 * Builds two valid granules, one with its fields whole and one in blocks, and derives the damaged
 * files from them in two ways. Some are made from the finished bytes, by cutting, inverting or
 * patching them; others change the granule's description and have it written anew, so that the
 * HDF4 container is built by the library while the metadata, attributes or data location are odd.
 * The controls must come first, as their bytes are the raw material for the first kind. A name is
 * returned only once its file has been written.
 */
#include "DamagedGranules.h"

#include "TestGranule.h"

// clang-format off
#include <mfhdf.h>
// clang-format on

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sys/stat.h>

namespace {

std::string Read(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

bool Write(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

// An HDF4 file of one 16-bit data set, without HDF-EOS's structure metadata.
bool WritePlainHdf4(const std::string& path)
{
    std::int32_t file = SDstart(path.c_str(), DFACC_CREATE);
    if (file == FAIL)
        return false;
    std::int32_t dimensions[2] = {10, 20};
    std::int32_t dataSet = SDcreate(file, "NDVI", DFNT_INT16, 2, dimensions);
    // One value for each of the 10 by 20 samples.
    std::vector<std::int16_t> samples(200, 42);
    std::int32_t start[2] = {0, 0};
    bool ok = dataSet != FAIL && SDwritedata(dataSet, start, nullptr, dimensions, samples.data()) != FAIL;
    // The calls that release the handles stand before ok in the conditions, so they are made even
    // when an earlier step failed; after ok they would be skipped and the file left open.
    ok = dataSet != FAIL && SDendaccess(dataSet) != FAIL && ok;
    return SDend(file) != FAIL && ok;
}

// The file with the special code of its first data set's data element (the first two bytes of
// the element) replaced: HDF4's descriptors are read in the file's own big-endian order.
std::string WithDataSetSpecialCode(std::string bytes, std::uint16_t code)
{
    // HDF4 sets the 0x4000 bit in a tag to mark a special element, one whose data begins with a
    // code for how it is stored.
    constexpr std::uint32_t kSpecialDataSetTag = 0x4000 | DFTAG_SD;
    // Big-endian, so the first byte ends up highest. It stops at the end of the file, giving a
    // shorter number instead of reading past it.
    auto number = [&bytes](std::size_t at, int size) {
        std::uint32_t value = 0;
        for (int i = 0; i < size && at + i < bytes.size(); ++i)
            value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
        return value;
    };
    // Follows the chain of descriptor blocks, the first right after the four signature bytes. A
    // block starts with a 2-byte count and the 4-byte offset of the next block, 0 at the last;
    // then come descriptors of 12 bytes: tag (2), reference (2), offset (4) and length (4).
    for (std::size_t block = 4; block != 0 && block + 6 <= bytes.size(); block = number(block + 2, 4)) {
        const std::uint32_t count = number(block, 2);
        for (std::uint32_t i = 0; i < count; ++i) {
            const std::size_t descriptor = block + 6 + 12 * std::size_t{i};
            const std::size_t offset = number(descriptor + 4, 4);
            if (number(descriptor, 2) == kSpecialDataSetTag && offset + 2 <= bytes.size()) {
                // High byte first: code 99 is written as 00 63.
                bytes[offset] = static_cast<char>(code >> 8);
                bytes[offset + 1] = static_cast<char>(code & 0xff);
                return bytes;
            }
        }
    }
    // No special element was found; the caller takes the empty string as a sign to write no file.
    return "";
}

// One text of the structure metadata and what replaces it. The replacement is a std::string
// because some are put together at run time.
struct Lie {
    const char* name;
    const char* from;
    std::string to;
};

} // namespace

std::vector<std::string> WriteDamagedGranules(const std::string& folder)
{
    std::vector<std::string> names;
    // A file that cannot be written is left out of the names and the rest go on.
    auto keep = [&](const std::string& name, const std::string& bytes) {
        if (Write(folder + "/" + name, bytes))
            names.push_back(name);
    };

    // The metadata edits below look for XDim=40 and YDim=30, so these sizes and those texts must
    // change together.
    TestGranule whole = VegetationGranule(40, 30);
    TestGranule chunked = whole;
    // Blocks of 10 rows by 8 columns divide the 30 by 40 grid evenly, into 3 by 5 blocks.
    for (TestField& field : chunked.grids[0].fields) {
        field.tileRows = 10;
        field.tileColumns = 8;
    }
    const std::string wholePath = folder + "/controle-inteiro.hdf", chunkedPath = folder + "/controle-blocos.hdf";
    // Nothing below makes sense without the two controls, so this is the one failure that ends the
    // job.
    if (!WriteTestGranule(wholePath, whole) || !WriteTestGranule(chunkedPath, chunked))
        return {};
    names = {"controle-inteiro.hdf", "controle-blocos.hdf"};
    const std::string valid = Read(wholePath), tiles = Read(chunkedPath);

    // Cut short at the file's structures and between them.
    for (std::size_t size : {std::size_t{0}, std::size_t{4}, std::size_t{5}, std::size_t{100}})
        keep("cortado-em-" + std::to_string(size) + ".hdf", valid.substr(0, size));
    // Parts 0 and 24 are left out, as they would give an empty file and the whole one. Multiplying
    // before dividing spreads the cuts evenly: 1000 bytes are cut at 41, 83, 125 and so on.
    for (int part = 1; part < 24; ++part) {
        keep("cortado-" + std::to_string(part) + "-de-24.hdf", valid.substr(0, valid.size() * part / 24));
        keep("blocos-cortado-" + std::to_string(part) + "-de-24.hdf", tiles.substr(0, tiles.size() * part / 24));
    }

    // Bytes turned over across the file: HDF4's tables, the metadata, the compressed data.
    for (int part = 0; part < 48; ++part) {
        for (const auto& [base, bytes] : {std::pair{"invertido", &valid}, std::pair{"blocos-invertido", &tiles}}) {
            // A fresh copy for each place, so that a file has a single damaged stretch of at most
            // eight bytes. Inverting changes every byte it touches, whatever its value, and part 0
            // hits the signature itself.
            std::string damaged = *bytes;
            std::size_t at = damaged.size() * part / 48;
            for (std::size_t i = at; i < at + 8 && i < damaged.size(); ++i)
                damaged[i] = static_cast<char>(~damaged[i]);
            keep(std::string(base) + "-" + std::to_string(part) + "-de-48.hdf", damaged);
        }
    }

    // Structure metadata that says something else than the data sets, or than the library
    // can parse.
    const Lie lies[] = {
        {"grade-mais-larga", "XDim=40", "XDim=41"},
        {"grade-mais-estreita", "XDim=40", "XDim=39"},
        {"grade-mais-alta", "YDim=30", "YDim=31"},
        {"grade-de-uma-linha", "YDim=30", "YDim=1"},
        {"grade-de-0-colunas", "XDim=40", "XDim=0"},
        {"grade-de-2-31-colunas", "XDim=40", "XDim=2147483648"},
        {"grade-de-colunas-negativas", "XDim=40", "XDim=-5"},
        {"grade-de-colunas-enormes", "XDim=40", "XDim=99999999999999999999"},
        {"projecao-utm", "GCTP_SNSOID", "GCTP_UTM"},
        {"projecao-geografica", "GCTP_SNSOID", "GCTP_GEO"},
        {"projecao-desconhecida", "GCTP_SNSOID", "GCTP_NADA"},
        {"parametros-ilegiveis", "ProjParams=(6371007.181000", "ProjParams=(abc"},
        {"canto-nao-numerico", "UpperLeftPointMtrs=(", "UpperLeftPointMtrs=(nan,"},
        {"canto-sem-valores", "UpperLeftPointMtrs=(", "UpperLeftPointMtrs=()\n\t\tX=("},
        {"tipo-float64", "DFNT_INT16", "DFNT_FLOAT64"},
        {"tipo-desconhecido", "DFNT_INT16", "DFNT_NADA"},
        {"dimensoes-trocadas", "DimList=(\"YDim\",\"XDim\")", "DimList=(\"XDim\",\"YDim\")"},
        {"dimensao-desconhecida", "DimList=(\"YDim\",\"XDim\")", "DimList=(\"ZDim\",\"XDim\")"},
        {"tres-dimensoes", "DimList=(\"YDim\",\"XDim\")", "DimList=(\"YDim\",\"YDim\",\"XDim\")"},
        {"grupo-sem-fim", "END_GROUP=DataField", "END_GROUP=DataFielX"},
        {"objeto-sem-fim", "END_OBJECT=DataField_1", "END_OBJECT=DataField_9"},
        {"nome-da-grade-diferente", "GridName=\"MODIS", "GridName=\"XODIS"},
        {"nome-do-campo-diferente", "DataFieldName=\"250m", "DataFieldName=\"999m"},
        {"linha-longa", "UpperLeftPointMtrs=(", "UpperLeftPointMtrs=(" + std::string(600, '1') + ","},
        {"sem-fim", "\nEND\n", "\nXXX\n"},
        // Names longer than HDF-EOS's buffers for them.
        {"nome-da-grade-de-65-bytes", "GridName=\"MODIS_Grid_16DAY_250m_500m_VI\"",
         "GridName=\"" + std::string(65, 'G') + "\""},
        {"nome-de-dimensao-de-64-bytes", "DimList=(\"YDim\",\"XDim\")",
         "DimList=(\"YDim\",\"" + std::string(64, 'D') + "\")"},
    };
    for (const Lie& lie : lies) {
        // Starts again from the valid granule, so that each file tells one lie and a failure
        // points to it. XDim=41, for instance, claims one column more than the data sets have, and
        // 2147483648 is one more than a signed 32-bit number can hold.
        TestGranule lying = whole;
        lying.edits.emplace_back(lie.from, lie.to);
        const std::string name = std::string("metadados-") + lie.name + ".hdf";
        if (WriteTestGranule(folder + "/" + name, lying))
            names.push_back(name);
    }

    // Attributes of another type or count than the field's, which HDF4's own calls would copy
    // whole into a buffer sized for one value of the field's type.
    const std::pair<const char*, std::vector<TestAttribute>> attributes[] = {
        {"preenchimento-de-400-caracteres",
         {{"_FillValue", HdfType::Char8, std::vector<double>(400, 'A')},
          {"valid_range", HdfType::Int16, {-2000, 10000}}}},
        {"faixa-de-um-valor", {{"_FillValue", HdfType::Int16, {-3000}}, {"valid_range", HdfType::Int16, {-2000}}}},
        {"preenchimento-int8", {{"_FillValue", HdfType::Int8, {-5}}, {"valid_range", HdfType::Int16, {-2000, 10000}}}},
        {"preenchimento-nan",
         {{"_FillValue", HdfType::Float64, {std::nan("")}}, {"valid_range", HdfType::Int16, {-2000, 10000}}}},
    };
    for (const auto& [what, values] : attributes) {
        TestGranule odd = whole;
        TestField& ndvi = odd.grids[0].fields[0];
        // The usual fill value and range are cleared so that the crafted attributes stand in their
        // place and not beside them. Only the first field is changed; the others keep valid
        // attributes.
        ndvi.fillValue.reset();
        ndvi.validRange.reset();
        ndvi.attributes = values;
        const std::string name = std::string("atributo-") + what + ".hdf";
        if (WriteTestGranule(folder + "/" + name, odd))
            names.push_back(name);
    }

    // Fields whose samples HDF4 keeps in another file, which a reader would open: a FIFO
    // there would block it, another file be read as samples.
    for (const char* what : {"fifo", "arquivo"}) {
        TestGranule external = whole;
        std::vector<std::string> files;
        for (TestField& field : external.grids[0].fields) {
            field.deflate = false;
            // Numbered by the files listed so far, from 0, so that no two fields share one.
            field.externalFile = folder + "/dados-externos-" + what + "-" + std::to_string(files.size()) + ".bin";
            files.push_back(field.externalFile);
        }
        const std::string name = std::string("dados-externos-") + what + ".hdf";
        // The granule is written with regular files first, since the samples have to go somewhere;
        // for the FIFO case those files are then replaced under the same names, which the granule
        // goes on pointing to. The other case keeps them as they are.
        bool ok = WriteTestGranule(folder + "/" + name, external);
        if (std::string(what) == "fifo")
            for (const std::string& file : files)
                ok = ok && std::remove(file.c_str()) == 0 && mkfifo(file.c_str(), 0600) == 0;
        // Only the granule is listed; the files holding its samples stay in the folder without
        // being returned.
        if (ok)
            names.push_back(name);
    }

    // Data elements of kinds no granule writer uses: variable-length linked blocks, buffered,
    // compressed raster, and a code HDF4 does not know.
    for (std::uint16_t code : {4, 6, 7, 99}) {
        // Patches the first special data element of the finished file and leaves the rest alone,
        // so the data that follows no longer fits what the code announces.
        const std::string damaged = WithDataSetSpecialCode(valid, code);
        if (!damaged.empty())
            keep("elemento-de-codigo-" + std::to_string(code) + ".hdf", damaged);
    }

    // HDF4 but not HDF-EOS, and not HDF at all.
    if (WritePlainHdf4(folder + "/hdf4-sem-hdf-eos.hdf"))
        names.push_back("hdf4-sem-hdf-eos.hdf");
    // Text that looks like structure metadata but lacks the HDF4 signature.
    keep("texto.hdf", "GROUP=GridStructure\nEND_GROUP=GridStructure\nEND\n");
    keep("assinatura-so.hdf", std::string("\x0e\x03\x13\x01", 4));
    // The signature is right, but what follows reads as a descriptor block of 65535 entries whose
    // next block is at 0xFFFFFFFF, far past the end of a file of 4100 bytes.
    keep("assinatura-e-lixo.hdf", std::string("\x0e\x03\x13\x01", 4) + std::string(4096, '\xff'));
    return names;
}
