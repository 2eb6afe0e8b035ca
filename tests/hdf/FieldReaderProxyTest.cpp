// The granule's listing and the field reader: which fields convert, what is refused and why,
// and the samples exactly as written, whatever the storage.
#include "FieldReaderProxy.h"
#include "EosGranule.h"
#include "ReaderPool.h"
#include "TestFiles.h"
#include "TestGranule.h"

#include <gtest/gtest.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <csignal>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <sys/wait.h>

namespace {

// Reads the whole opened field into one vector, row after row. The reader must be open and its
// BlockRows() above zero, or the loop would not advance.
std::vector<double> ReadAll(FieldReaderProxy& reader)
{
    // The width is widened before multiplying, so that the product is not computed in 32 bits.
    std::vector<std::int16_t> samples(std::size_t{reader.Width()} * reader.Height());
    // In blocks of the reader's choice, as the job reads.
    for (std::uint32_t row = 0; row < reader.Height(); row += reader.BlockRows()) {
        // The last block is cut at the grid's end: 10 rows in blocks of 4 are read as 4, 4 and 2.
        std::uint32_t rows = std::min(reader.BlockRows(), reader.Height() - row);
        // An EXPECT, since ASSERT cannot be used in a function that returns a value. After a
        // failed read the loop goes on, and the test fails all the same.
        EXPECT_TRUE(reader.ReadRows(row, rows, samples.data() + std::size_t{row} * reader.Width()));
    }
    // As doubles, the type in which the test granules hold their samples, so that both sides
    // compare directly.
    return std::vector<double>(samples.begin(), samples.end());
}

// The bits of an unsigned 16-bit sample read as signed.
std::vector<double> AsSigned(const std::vector<double>& samples)
{
    // The reader hands out 16-bit samples as int16 whatever the field's sign, so expected values
    // of a uint16 field pass through here first: 40000 becomes -25536 and 65535 becomes -1.
    std::vector<double> out;
    for (double s : samples)
        out.push_back(static_cast<std::int16_t>(static_cast<std::uint16_t>(s)));
    return out;
}

// Covers the listing alone, with no field opened: two 16-bit fields from VegetationGranule and an
// int8 one added here, which must be listed although it does not convert.
TEST(EosGranuleListing, GivesGridsFieldsTypesFillValuesAndRanges)
{
    TempFolder folder;
    TestGranule granule = VegetationGranule(20, 10);
    TestField byteField;
    byteField.name = "250m 16 days pixel reliability";
    byteField.type = HdfType::Int8;
    byteField.fillValue = -1;
    // Added last, so it is the third field below: the listing keeps the order in which the fields
    // were written.
    granule.grids[0].fields.push_back(byteField);
    ASSERT_TRUE(WriteTestGranule(folder / "g.hdf", granule));

    EosGranule listed;
    ASSERT_EQ(ListGranule((folder / "g.hdf").c_str(), listed), GranuleStatus::Ok);
    // An ASSERT, because the next line indexes the vector and would run past its end if no grid
    // were listed.
    ASSERT_EQ(listed.grids.size(), 1u);
    const EosGrid& grid = listed.grids[0];
    EXPECT_EQ(grid.name, "MODIS_Grid_16DAY_250m_500m_VI");
    EXPECT_EQ(grid.width, 20u);
    EXPECT_EQ(grid.height, 10u);
    EXPECT_EQ(grid.projection, kGctpSinusoidal);
    ASSERT_EQ(grid.fields.size(), 3u);
    EXPECT_EQ(grid.fields[0].name, "250m 16 days NDVI");
    EXPECT_STREQ(NumberTypeName(grid.fields[0].numberType), "int16");
    EXPECT_EQ(grid.fields[0].fillValue, -3000);
    EXPECT_EQ(grid.fields[0].validRange, std::make_pair(-2000.0, 10000.0));
    EXPECT_TRUE(grid.fields[0].convertible);
    EXPECT_STREQ(NumberTypeName(grid.fields[1].numberType), "uint16");
    // The fill value keeps the field's own type: 65535 here, not the -1 that the same bits give
    // when samples are read as signed.
    EXPECT_EQ(grid.fields[1].fillValue, 65535);
    EXPECT_TRUE(grid.fields[1].convertible);
    EXPECT_STREQ(NumberTypeName(grid.fields[2].numberType), "int8");
    EXPECT_EQ(grid.fields[2].fillValue, -1);
    // No range was set on this field, so the listing must leave it empty instead of inventing one
    // from the type's limits.
    EXPECT_FALSE(grid.fields[2].validRange);
    EXPECT_FALSE(grid.fields[2].convertible);
}

// Replaces the default grid's field list with this one field and keeps the grid's other defaults,
// so that a test varies the field alone.
TestGranule WithField(TestField field)
{
    TestGranule granule;
    granule.grids[0].fields = {field};
    return granule;
}

// Attributes as a file may hold them, whatever the data set's type: each is taken only when
// it is one value (two for a range) of the data set's type, and finite; otherwise the listing
// says it was left out. HDF4's own calls copy as many bytes as the attribute holds. The long
// name and the unit are texts of characters, of any reasonable length.
struct AttributeCase {
    const char* what;
    HdfType fieldType;
    std::vector<TestAttribute> attributes;
    // Empty both when the attribute is absent and when it is left out; the list of ignored
    // attributes tells the two apart.
    std::optional<double> fillValue;
    std::optional<std::pair<double, double>> validRange;
    // Compared as a whole vector, so the order of the faults counts as well as their names and
    // kinds.
    std::vector<std::pair<std::string, AttributeFault>> ignored;
    std::string longName = "", units = "";
};

class FieldAttributes : public testing::TestWithParam<AttributeCase> {};

TEST_P(FieldAttributes, AreTakenByTheirOwnTypeAndCount)
{
    const AttributeCase& test = GetParam();
    TempFolder folder;
    TestField field;
    field.type = test.fieldType;
    field.attributes = test.attributes;
    ASSERT_TRUE(WriteTestGranule(folder / "g.hdf", WithField(field)));

    // Through the reader process, as the job lists it.
    EosGranule listed;
    ASSERT_EQ(ListGranule((folder / "g.hdf").c_str(), listed), GranuleStatus::Ok);
    ASSERT_EQ(listed.grids.size(), 1u);
    ASSERT_EQ(listed.grids[0].fields.size(), 1u);
    const EosField& read = listed.grids[0].fields[0];
    // Optionals are compared, not their values: an attribute left out must give an empty optional,
    // and a 0 in its place would fail.
    EXPECT_EQ(read.fillValue, test.fillValue);
    EXPECT_EQ(read.validRange, test.validRange);
    EXPECT_EQ(read.longName, test.longName);
    EXPECT_EQ(read.units, test.units);
    std::vector<std::pair<std::string, AttributeFault>> ignored;
    for (const IgnoredAttribute& attribute : read.ignoredAttributes)
        ignored.emplace_back(attribute.name, attribute.fault);
    EXPECT_EQ(ignored, test.ignored);
}

// The values are given as doubles whatever the type to be written, which lets one vector type
// serve for int8, uint16, float64 and characters alike.
TestAttribute Attribute(std::string name, HdfType type, std::vector<double> values)
{
    return {std::move(name), type, std::move(values)};
}

// Stands beside a faulty fill value in several cases. The range must still be taken there, which
// shows that one attribute's fault does not discard the other.
const TestAttribute kRange = Attribute("valid_range", HdfType::Int16, {-2000, 10000});

// Gives one value for each byte of the text, so the attribute's count is the text's length: 5000
// characters make 5000 values.
TestAttribute Text(std::string name, std::string_view text, HdfType type = HdfType::Char8)
{
    return Attribute(std::move(name), type, std::vector<double>(text.begin(), text.end()));
}

// The cases also fix which fault is reported when several apply. 400 characters on an int16 field
// are wrong in type and in count and give OtherType; on a character field the type fits, so the
// count is reported. In the same way a float64 NaN on an int16 field is OtherType, and NotFinite
// needs a field of that type. A range with one infinite end is dropped whole, and valid_min 1 with
// valid_max 65000 are joined into one range.
INSTANTIATE_TEST_SUITE_P(
    Granules, FieldAttributes,
    testing::Values(
        AttributeCase{"of_the_field_type",
                      HdfType::Int16,
                      {Attribute("_FillValue", HdfType::Int16, {-3000}), kRange},
                      -3000,
                      std::make_pair(-2000.0, 10000.0),
                      {}},
        AttributeCase{"range_as_minimum_and_maximum",
                      HdfType::UInt16,
                      {Attribute("valid_min", HdfType::UInt16, {1}), Attribute("valid_max", HdfType::UInt16, {65000})},
                      std::nullopt,
                      std::make_pair(1.0, 65000.0),
                      {}},
        AttributeCase{"fill_of_400_characters",
                      HdfType::Int16,
                      {Attribute("_FillValue", HdfType::Char8, std::vector<double>(400, 'A')), kRange},
                      std::nullopt,
                      std::make_pair(-2000.0, 10000.0),
                      {{"_FillValue", AttributeFault::OtherType}}},
        AttributeCase{"fill_of_400_characters_on_a_character_field",
                      HdfType::Char8,
                      {Attribute("_FillValue", HdfType::Char8, std::vector<double>(400, 'A'))},
                      std::nullopt,
                      std::nullopt,
                      {{"_FillValue", AttributeFault::OtherCount}}},
        AttributeCase{"range_of_one_value",
                      HdfType::Int16,
                      {Attribute("_FillValue", HdfType::Int16, {-3000}), Attribute("valid_range", HdfType::Int16, {0})},
                      -3000,
                      std::nullopt,
                      {{"valid_range", AttributeFault::OtherCount}}},
        AttributeCase{"range_of_three_values",
                      HdfType::Int16,
                      {Attribute("valid_range", HdfType::Int16, {0, 1, 2})},
                      std::nullopt,
                      std::nullopt,
                      {{"valid_range", AttributeFault::OtherCount}}},
        AttributeCase{"int8_fill_on_an_int16_field",
                      HdfType::Int16,
                      {Attribute("_FillValue", HdfType::Int8, {-5}), kRange},
                      std::nullopt,
                      std::make_pair(-2000.0, 10000.0),
                      {{"_FillValue", AttributeFault::OtherType}}},
        AttributeCase{"float64_nan_fill_on_an_int16_field",
                      HdfType::Int16,
                      {Attribute("_FillValue", HdfType::Float64, {std::nan("")}), kRange},
                      std::nullopt,
                      std::make_pair(-2000.0, 10000.0),
                      {{"_FillValue", AttributeFault::OtherType}}},
        AttributeCase{"nan_fill_and_infinite_range_of_a_float_field",
                      HdfType::Float64,
                      {Attribute("_FillValue", HdfType::Float64, {std::nan("")}),
                       Attribute("valid_range", HdfType::Float64, {0, HUGE_VAL})},
                      std::nullopt,
                      std::nullopt,
                      {{"_FillValue", AttributeFault::NotFinite}, {"valid_range", AttributeFault::NotFinite}}},
        AttributeCase{"uint16_range_on_an_int16_field",
                      HdfType::Int16,
                      {Attribute("valid_range", HdfType::UInt16, {0, 65535})},
                      std::nullopt,
                      std::nullopt,
                      {{"valid_range", AttributeFault::OtherType}}},
        AttributeCase{"long_name_and_units",
                      HdfType::Int16,
                      {Text("long_name", "250m 16 days NDVI"), Text("units", "NDVI"), kRange},
                      std::nullopt,
                      std::make_pair(-2000.0, 10000.0),
                      {},
                      "250m 16 days NDVI",
                      "NDVI"},
        AttributeCase{"long_name_of_numbers_and_units_of_5000_characters",
                      HdfType::Int16,
                      {Attribute("long_name", HdfType::Int16, {65, 66}), Text("units", std::string(5000, 'u'))},
                      std::nullopt,
                      std::nullopt,
                      {{"long_name", AttributeFault::NotText}, {"units", AttributeFault::OtherCount}}}),
    [](const testing::TestParamInfo<AttributeCase>& info) { return std::string(info.param.what); });

struct ReadCase {
    const char* what;
    // Its samples are left empty here and filled by the test, once the size is known.
    TestField field;
    // The size is that of most cases; those about tall or wide fields give their own.
    std::uint32_t width = 20, height = 10;
};

class FieldSamples : public testing::TestWithParam<ReadCase> {};

TEST_P(FieldSamples, AreTheOnesWritten)
{
    const ReadCase& test = GetParam();
    TempFolder folder;
    TestGranule granule;
    granule.grids[0].width = test.width;
    granule.grids[0].height = test.height;
    granule.grids[0].fields = {test.field};
    // Since 7919 is odd, any 65536 consecutive samples all differ, so a row or chunk put in the
    // wrong place shows. In the largest case the product passes 32 bits and wraps, which does not
    // change its remainder by 65536. Signed fields are shifted by 32768 to span -32768 to 32767,
    // and unsigned ones span 0 to 65535.
    for (std::uint32_t i = 0; i < test.width * test.height; ++i)
        granule.grids[0].fields[0].samples.push_back(test.field.type == HdfType::UInt16 ? (i * 7919) % 65536
                                                                                        : (i * 7919) % 65536 - 32768.0);
    ASSERT_TRUE(WriteTestGranule(folder / "g.hdf", granule));

    FieldReaderProxy reader;
    ASSERT_EQ(reader.Open((folder / "g.hdf").c_str(), test.field.name), FieldOpenStatus::Ok);
    EXPECT_EQ(reader.Width(), test.width);
    EXPECT_EQ(reader.Height(), test.height);
    // A field in chunks must be read in blocks one chunk high, 5 rows in the chunked case here.
    // For other storage the reader chooses the height, and the test does not fix it.
    if (test.field.tileRows) {
        EXPECT_EQ(reader.BlockRows(), test.field.tileRows);
    }
    // The written samples go through the same signed reading as the reader's output, so that one
    // comparison serves both types.
    EXPECT_EQ(ReadAll(reader), AsSigned(granule.grids[0].fields[0].samples));
}

// Tile sizes of 0 ask for no chunks. The samples are left for the caller, or for the granule
// writer, to fill in.
TestField Field(HdfType type, bool deflate, std::uint32_t tileRows = 0, std::uint32_t tileColumns = 0)
{
    TestField field;
    field.name = "Sur Refl";
    field.type = type;
    field.deflate = deflate;
    field.tileRows = tileRows;
    field.tileColumns = tileColumns;
    return field;
}

// Each case stresses another layout. Chunks of 5 by 4 split a grid of 20 by 10 into two rows of
// five chunks. The tall field holds 900000 samples, which cannot come in a single small block. One
// row of 70000 samples takes 140000 bytes, more than a Linux pipe holds by default, so even a
// single row arrives in pieces.
INSTANTIATE_TEST_SUITE_P(Storage, FieldSamples,
                         testing::Values(ReadCase{"int16_deflate_whole", Field(HdfType::Int16, true)},
                                         ReadCase{"uint16_uncompressed", Field(HdfType::UInt16, false)},
                                         ReadCase{"int16_chunks_across_edges", Field(HdfType::Int16, true, 5, 4), 20,
                                                  10},
                                         ReadCase{"uint16_tall_blocks", Field(HdfType::UInt16, true), 3, 300000},
                                         ReadCase{"int16_wide_rows", Field(HdfType::Int16, true), 70000, 3}),
                         [](const testing::TestParamInfo<ReadCase>& info) { return std::string(info.param.what); });

struct RefusalCase {
    // Need not be unique, since the case's index is added to the test's name.
    const char* what;
    TestGranule granule;
    std::string field;
    FieldOpenStatus status;
};

// Makes the given grid the granule's only one, so that a bare field name cannot be ambiguous and
// the refusal comes from the grid itself.
TestGranule WithGrid(TestGrid grid)
{
    TestGranule granule;
    granule.grids = {grid};
    return granule;
}

// Takes the granule by value and returns the changed copy, so the caller's granule can be used
// again unedited.
TestGranule Edited(TestGranule granule, std::string from, std::string to)
{
    granule.edits.emplace_back(std::move(from), std::move(to));
    return granule;
}

// Changes the projection's number and nothing else, so that a refusal can come only from it.
TestGrid Projected(std::int32_t projection)
{
    TestGrid grid;
    grid.projection = projection;
    return grid;
}

// Both grids keep the default field NDVI. A bare "NDVI" therefore fits two fields, and "Outra
// grade:NDVI" just the second.
TestGranule TwoGridsSharingAName()
{
    TestGranule granule;
    granule.grids.push_back(TestGrid{});
    granule.grids[1].name = "Outra grade";
    return granule;
}

class Refusals : public testing::TestWithParam<RefusalCase> {};

TEST_P(Refusals, EndInTheirStatusBeforeAnyRead)
{
    const RefusalCase& test = GetParam();
    TempFolder folder;
    ASSERT_TRUE(WriteTestGranule(folder / "g.hdf", test.granule));
    FieldReaderProxy reader;
    // The refusal has to come from Open itself, so no sample is asked for and no caller can start
    // an output from a field that will fail.
    EXPECT_EQ(reader.Open((folder / "g.hdf").c_str(), test.field), test.status);
}

// A function and not a list in the macro, because some cases come from a loop and others change a
// granule in steps before using it.
std::vector<RefusalCase> RefusalCases()
{
    std::vector<RefusalCase> cases;
    // Every one of these types lies outside the two that convert, int16 and uint16, and each makes
    // a case of its own.
    for (HdfType type :
         {HdfType::Int8, HdfType::UInt8, HdfType::Int32, HdfType::UInt32, HdfType::Float32, HdfType::Float64})
        cases.push_back({"type", WithField(Field(type, true)), "Sur Refl", FieldOpenStatus::FieldNotConvertible});
    // The type is convertible here, so the refusal can come only from the added dimension.
    TestField banded = Field(HdfType::Int16, true);
    banded.withBands = true;
    cases.push_back({"three_dimensions", WithField(banded), "Sur Refl", FieldOpenStatus::FieldNotConvertible});
    cases.push_back({"missing_field", TestGranule{}, "EVI", FieldOpenStatus::FieldNotFound});
    cases.push_back({"name_in_two_grids", TwoGridsSharingAName(), "NDVI", FieldOpenStatus::FieldAmbiguous});
    // The second grid's data set is of 32 bits where its metadata says 16: the data set checked
    // is that grid's own, not the first grid's of the same name.
    TestGranule wideSecond = TwoGridsSharingAName();
    // The first grid's field stays int16, so "DFNT_INT32" stands in the second grid's metadata and
    // the edit below changes that entry. A check against the first grid's data set would then find
    // 16 bits on both sides and pass.
    wideSecond.grids[1].fields[0].type = HdfType::Int32;
    cases.push_back({"other_grids_data_set_differs", Edited(wideSecond, "DFNT_INT32", "DFNT_INT16\n"),
                     "Outra grade:NDVI", FieldOpenStatus::ReadFailed});
    // Projection 11 is Lambert azimuthal and 1 is UTM in GCTP's numbering. Both are real
    // projections, so the status says they are not supported and not that the file is unreadable.
    cases.push_back({"lambert_azimuthal", WithGrid(Projected(11)), "NDVI", FieldOpenStatus::ProjectionNotSupported});
    cases.push_back({"utm", WithGrid(Projected(1)), "NDVI", FieldOpenStatus::ProjectionNotSupported});
    TestGrid flipped;
    // The lower edge now lies 1000 units above the upper one, which would give the rows a negative
    // height.
    flipped.lowerRight[1] = flipped.upperLeft[1] + 1000;
    cases.push_back({"lower_right_above", WithGrid(flipped), "NDVI", FieldOpenStatus::ProjectionNotSupported});
    TestGrid noRadius;
    // The first parameter is the sphere's radius; without it a sinusoidal grid has no size on the
    // ground.
    noRadius.projectionParameters[0] = 0;
    cases.push_back({"sinusoidal_without_radius", WithGrid(noRadius), "NDVI", FieldOpenStatus::ProjectionNotSupported});
    // The metadata says one thing and the data set holds another.
    cases.push_back(
        {"metadata_wider_than_data", Edited(TestGranule{}, "XDim=20", "XDim=21"), "NDVI", FieldOpenStatus::ReadFailed});
    // Fewer rows than the data set holds, 9 against 10, are refused like too many columns: the
    // sizes must be equal, not merely fit.
    cases.push_back({"metadata_shorter_than_data", Edited(TestGranule{}, "YDim=10", "YDim=09"), "NDVI",
                     FieldOpenStatus::ReadFailed});
    // Both types convert and both take 16 bits, so the sizes agree. Only comparing the types
    // themselves finds that the sign is wrong.
    TestGranule unsignedData = WithField(Field(HdfType::UInt16, true));
    cases.push_back({"metadata_type_differs", Edited(unsignedData, "DFNT_UINT16", "DFNT_INT16\n"), "Sur Refl",
                     FieldOpenStatus::ReadFailed});
    cases.push_back({"zero_columns", Edited(TestGranule{}, "XDim=20", "XDim=00"), "NDVI", FieldOpenStatus::ReadFailed});
    // 2147483648 is one more than a signed 32-bit integer holds, so it must be refused and not
    // wrap to a negative width.
    cases.push_back({"two_to_the_31_columns", Edited(TestGranule{}, "XDim=20\n", "XDim=2147483648\n"), "NDVI",
                     FieldOpenStatus::ReadFailed});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Granules, Refusals, testing::ValuesIn(RefusalCases()),
                         [](const testing::TestParamInfo<RefusalCase>& info) {
                             // The index keeps names apart where GoogleTest wants them unique: the
                             // six type cases are all called "type" and become "type_0" to
                             // "type_5".
                             return std::string(info.param.what) + "_" + std::to_string(info.index);
                         });

// A field whose samples HDF4 keeps in another file, which it would open at the first read: it
// is refused before that file is opened, so that a FIFO there cannot block the job nor another
// file be converted as samples; the listing shows the field without opening it either.
enum class ExternalFile { Fifo, Regular, Missing };

class ExternalData : public testing::TestWithParam<ExternalFile> {};

// The three cases leave a different thing at the external path, and all must end alike: the
// listing succeeds and the opening fails.
TEST_P(ExternalData, IsRefusedBeforeTheFileItNamesIsOpened)
{
    TempFolder folder;
    const std::string external = folder / "amostras externas.bin";
    TestField field = Field(HdfType::Int16, false);
    field.externalFile = external;
    ASSERT_TRUE(WriteTestGranule(folder / "g.hdf", WithField(field)));
    ASSERT_TRUE(std::filesystem::is_regular_file(external)); // the samples, moved there
    // The FIFO case removes the file as well, to free the path for the FIFO made next.
    if (GetParam() != ExternalFile::Regular) {
        ASSERT_TRUE(std::filesystem::remove(external));
    }
    if (GetParam() == ExternalFile::Fifo) {
        // Nobody writes to this FIFO, so opening it for reading would block. A reader that did
        // open it would show as a test that hangs or runs into the silence limit.
        ASSERT_EQ(mkfifo(external.c_str(), 0600), 0);
    }

    EosGranule listed;
    ASSERT_EQ(ListGranule((folder / "g.hdf").c_str(), listed), GranuleStatus::Ok);
    ASSERT_EQ(listed.grids.size(), 1u);
    ASSERT_EQ(listed.grids[0].fields.size(), 1u);
    // The listing gives the field's name even where the external file is missing, since it works
    // from the granule alone.
    EXPECT_EQ(listed.grids[0].fields[0].name, "Sur Refl");
    FieldReaderProxy reader;
    // The regular file holds the true samples and is refused all the same: what decides is that
    // the data lie outside the granule, not what is found there.
    EXPECT_EQ(reader.Open((folder / "g.hdf").c_str(), "Sur Refl"), FieldOpenStatus::ReadFailed);
}

INSTANTIATE_TEST_SUITE_P(Granules, ExternalData,
                         testing::Values(ExternalFile::Fifo, ExternalFile::Regular, ExternalFile::Missing),
                         [](const testing::TestParamInfo<ExternalFile>& info) {
                             // The enum has no text of its own for GoogleTest to use, so each
                             // value is named here.
                             return std::string(info.param == ExternalFile::Fifo      ? "fifo"
                                                : info.param == ExternalFile::Regular ? "regular_file"
                                                                                      : "missing_file");
                         });

TEST(FieldReaderProxy, TakesTheGridNameWhereTwoGridsShareAField)
{
    TempFolder folder;
    TestGranule granule = TwoGridsSharingAName();
    // 200 samples fill the default grid of 20 by 10. The first grid keeps its own samples, so
    // reading the wrong grid would not give all sevens.
    granule.grids[1].fields[0].samples.assign(200, 7);
    ASSERT_TRUE(WriteTestGranule(folder / "g.hdf", granule));
    FieldReaderProxy reader;
    ASSERT_EQ(reader.Open((folder / "g.hdf").c_str(), "Outra grade:NDVI"), FieldOpenStatus::Ok);
    EXPECT_EQ(reader.Grid().name, "Outra grade");
    EXPECT_EQ(ReadAll(reader), std::vector<double>(200, 7));
}

TEST(FieldReaderProxy, TakesEachGridsOwnFillValueWhereTwoGridsShareAField)
{
    TempFolder folder;
    TestGranule granule = TwoGridsSharingAName();
    // The two values differ so that a lookup by field name alone, which would find the first
    // grid's data set, gives -3000 where -1 is expected.
    granule.grids[0].fields[0].fillValue = -3000;
    granule.grids[1].fields[0].fillValue = -1;
    ASSERT_TRUE(WriteTestGranule(folder / "g.hdf", granule));
    EosGranule listed;
    ASSERT_EQ(ListGranule((folder / "g.hdf").c_str(), listed), GranuleStatus::Ok);
    ASSERT_EQ(listed.grids.size(), 2u);
    EXPECT_EQ(listed.grids[0].fields[0].fillValue, -3000);
    EXPECT_EQ(listed.grids[1].fields[0].fillValue, -1);
    FieldReaderProxy reader;
    ASSERT_EQ(reader.Open((folder / "g.hdf").c_str(), "Outra grade:NDVI"), FieldOpenStatus::Ok);
    // Checked again through the field reader, which must agree with the listing about the second
    // grid.
    EXPECT_EQ(reader.Field().fillValue, -1);
}

TEST(FieldReaderProxy, WithoutANameTakesTheFirstConvertibleField)
{
    TempFolder folder;
    TestGranule granule;
    // The uint8 field comes first on purpose: an empty selector has to pass over it and not refuse
    // the granule because of it.
    granule.grids[0].fields = {Field(HdfType::UInt8, true), Field(HdfType::UInt16, true)};
    // Field() gives both the same name, so the first is renamed to tell which one was opened.
    granule.grids[0].fields[0].name = "QA bytes";
    ASSERT_TRUE(WriteTestGranule(folder / "g.hdf", granule));
    FieldReaderProxy reader;
    ASSERT_EQ(reader.Open((folder / "g.hdf").c_str(), ""), FieldOpenStatus::Ok);
    EXPECT_EQ(reader.Field().name, "Sur Refl");
}

TEST(FieldReaderProxy, RefusesFilesThatAreNoGranules)
{
    TempFolder folder;
    ASSERT_TRUE(WriteFileBytes(folder / "texto.hdf", "not an HDF file at all"));
    FieldReaderProxy text;
    EXPECT_EQ(text.Open((folder / "texto.hdf").c_str(), ""), FieldOpenStatus::NotAGranule);
    // A path that does not exist and a folder end in the same status as a file of other contents,
    // so callers have one refusal to handle for all three.
    FieldReaderProxy missing;
    EXPECT_EQ(missing.Open((folder / "nada.hdf").c_str(), ""), FieldOpenStatus::NotAGranule);
    FieldReaderProxy folderItself;
    EXPECT_EQ(folderItself.Open(folder.Path().c_str(), ""), FieldOpenStatus::NotAGranule);
}

TEST(FieldReaderProxy, ReadsAreInOrderAndInsideTheGrid)
{
    TempFolder folder;
    ASSERT_TRUE(WriteTestGranule(folder / "g.hdf", TestGranule{}));
    FieldReaderProxy reader;
    ASSERT_EQ(reader.Open((folder / "g.hdf").c_str(), "NDVI"), FieldOpenStatus::Ok);
    // Room for 11 rows of 20 samples, one more than the grid's 10, so that even a read wrongly let
    // through below stays inside the buffer.
    std::vector<std::int16_t> rows(20 * 11);
    // The range ends past the grid, so it is refused whole and not cut to 10 rows. The refusal
    // leaves the reader usable, as the next reads show.
    EXPECT_FALSE(reader.ReadRows(0, 11, rows.data()));
    // Asking for no rows succeeds and does not move the reader, which still gives row 0
    // afterwards.
    EXPECT_TRUE(reader.ReadRows(0, 0, rows.data()));
    EXPECT_TRUE(reader.ReadRows(0, 3, rows.data()));
    // Rows 0 to 2 have been read, and the reader does not go back: row 1 is refused although it
    // lies inside the grid.
    EXPECT_FALSE(reader.ReadRows(1, 1, rows.data()));
    EXPECT_TRUE(reader.ReadRows(5, 5, rows.data())); // rows 3 and 4 skipped
    // Rows 5 to 9 of the grid landed in rows 0 to 4 of the buffer, so buffer row 4 is grid row 9.
    // Its sample at column 3 was written as (9 * 20 + 3) % 100, or 83; had rows 3 and 4 not been
    // skipped, the buffer would hold other rows.
    EXPECT_EQ(rows[4 * 20 + 3], (9 * 20 + 3) % 100);
    // The last row has been given, and row 10 is outside the grid.
    EXPECT_FALSE(reader.ReadRows(10, 1, rows.data()));
}

// Files the fuzzer found that make HDF4 itself crash: its reader process ends, and the job is
// told the file cannot be read.
class LibraryCrashes : public testing::TestWithParam<const char*> {};

// Runs each file through both entries, the field reader and the listing, since either may be the
// first to meet it.
TEST_P(LibraryCrashes, EndAsAFileThatIsNoGranule)
{
    const std::string path = std::string(PARDOVEX_CRASHES_DIR) + "/" + GetParam();
    FieldReaderProxy reader;
    EXPECT_EQ(reader.Open(path.c_str(), ""), FieldOpenStatus::NotAGranule);
    EosGranule granule;
    EXPECT_EQ(ListGranule(path.c_str(), granule), GranuleStatus::NotAGranule);
    // A failed listing must leave nothing half filled for the caller to use.
    EXPECT_TRUE(granule.grids.empty());
}

INSTANTIATE_TEST_SUITE_P(Regressions, LibraryCrashes,
                         testing::Values("hdf4-vdata-header-that-crashes-the-library.hdf",
                                         "hdf4-variable-dimension-that-crashes-the-library.hdf",
                                         "hdf4-attribute-that-corrupts-the-heap.hdf"));

// A helper that goes silent (here stopped, as one blocked on something the granule named
// would be): the read gives up, after the silence limit or at once when a stop is asked
// for, and the helper is gone with the reader, even where readers are kept; as is one left
// with rows unread. The field is far larger than the pipe holds, so the rows cannot all have
// been sent before the helper stopped.
struct SilentHelperCase {
    const char* what;
    // False for the case where the helper works normally and the reader is dropped before it has
    // taken every row.
    bool silenced;
    bool stopAsked;
};

class SilentHelper : public testing::TestWithParam<SilentHelperCase> {};

TEST_P(SilentHelper, EndsTheReadAndTheHelper)
{
    TempFolder folder;
    // 1200 by 1000 samples of two bytes make 2.4 million bytes, while a Linux pipe holds 65536 by
    // default.
    const std::uint32_t width = 1200, height = 1000;
    ASSERT_TRUE(WriteTestGranule(folder / "g.hdf", VegetationGranule(width, height)));
    bool stop = false;
    pid_t helper = -1;
    // Declared outside the block, so that it is still in force when the reader is destroyed.
    // Without it no reader would be kept in any case, and the last check would prove nothing.
    ReaderReuse reuse;
    {
        FieldReaderProxy reader;
        // The check holds a reference to the flag, so setting the flag later, with the reader
        // already open, is enough to ask for the stop.
        reader.SetStopCheck([&stop] { return stop; });
        ASSERT_EQ(reader.Open((folder / "g.hdf").c_str(), ""), FieldOpenStatus::Ok);
        helper = reader.HelperId();
        ASSERT_GT(helper, 0);
        std::vector<std::int16_t> rows(std::size_t{width} * height);
        if (!GetParam().silenced) {
            // Half of the rows stay in the helper or on their way. A helper left like this could
            // not serve another field, so it must not be kept.
            EXPECT_TRUE(reader.ReadRows(0, height / 2, rows.data()));
        } else {
            ASSERT_EQ(kill(helper, SIGSTOP), 0);
            int status = 0;
            // Waits until the stop has taken effect, since kill returns before that. WUNTRACED
            // makes waitpid report a child that stopped; without it the call would wait for the
            // child to end.
            ASSERT_EQ(waitpid(helper, &status, WUNTRACED), helper);
            ASSERT_TRUE(WIFSTOPPED(status));
            // Shortened only once the helper is stopped, so that no slowness of a loaded
            // machine counts as silence; left at its own length when a stop is asked for:
            // the stop alone ends the wait.
            if (!GetParam().stopAsked)
                reader.SetSilenceLimit(std::chrono::milliseconds(100));
            stop = GetParam().stopAsked;
            EXPECT_FALSE(reader.ReadRows(0, height, rows.data()));
            // Tells the two failures apart: true when the caller asked for the stop, false when
            // the silence limit ran out.
            EXPECT_EQ(reader.Stopped(), GetParam().stopAsked);
        }
    }
    // Waited for by the reader as it went: no such process any more, and none kept.
    EXPECT_EQ(kill(helper, 0), -1);
    // ESRCH also shows that the helper was waited for: a process that has ended but is not yet
    // reaped still accepts signal 0.
    EXPECT_EQ(errno, ESRCH);
    EXPECT_EQ(IdleReaders(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Helpers, SilentHelper,
                         testing::Values(SilentHelperCase{"silent_too_long", true, false},
                                         SilentHelperCase{"stop_asked", true, true},
                                         SilentHelperCase{"rows_left_unread", false, false}),
                         [](const testing::TestParamInfo<SilentHelperCase>& info) { return info.param.what; });

// What a reader gives of a field: its status, what it found, and its samples, byte for byte.
struct FieldReading {
    // Starts as a failure, so that a reading never filled in cannot pass for a good one.
    FieldOpenStatus status = FieldOpenStatus::NotAGranule;
    std::string grid, field;
    std::optional<double> fillValue;
    std::vector<double> samples;
    std::uint32_t blockRows = 0;
    std::array<double, 6> tiepoint{};
    std::array<double, 3> pixelScale{};
    // Compares every member, so a member added later takes part in the KeptReader comparison
    // without further code.
    bool operator==(const FieldReading&) const = default;
};

// Opens and reads a field in one go with the caller's reader, which stays open afterwards so that
// the test can still ask for its helper.
FieldReading ReadField(FieldReaderProxy& reader, const std::string& path, const std::string& selector)
{
    FieldReading reading;
    reading.status = reader.Open(path.c_str(), selector);
    // Taken before the status is looked at, so that refused openings are compared too: a kept
    // reader must not show the grid or field left from the one before.
    reading.grid = reader.Grid().name;
    reading.field = reader.Field().name;
    reading.fillValue = reader.Field().fillValue;
    if (reading.status != FieldOpenStatus::Ok)
        return reading;
    reading.blockRows = reader.BlockRows();
    reading.tiepoint = reader.Georeferencing().tiepoint;
    reading.pixelScale = reader.Georeferencing().pixelScale;
    reading.samples = ReadAll(reader);
    return reading;
}

// A granule of two grids, a field of each of its own samples, and one that does not convert.
TestGranule GranuleOfSeveralFields()
{
    // Grids of different sizes, 30 by 20 and 7 by 300, and different storage make leftovers of one
    // field visible in the next.
    TestGranule granule = VegetationGranule(30, 20);
    TestField bytes;
    bytes.name = "QA bytes";
    bytes.type = HdfType::Int8;
    granule.grids[0].fields.push_back(bytes);
    TestGrid other;
    other.name = "Outra grade";
    other.width = 7;
    other.height = 300;
    other.fields[0].name = "LST";
    other.fields[0].samples.assign(7 * 300, 1234);
    // Chunks of 20 rows across the full width: the 300 rows make 15 chunks, and the block height
    // differs from what another field's state would suggest.
    other.fields[0].tileRows = 20;
    other.fields[0].tileColumns = 7;
    granule.grids.push_back(other);
    return granule;
}

// Fields of one granule read in turn where readers are kept: one reader reads them all, the
// listing's first, each exactly as a reader of its own reads it.
struct KeptReaderCase {
    const char* what;
    // When set, the helper that listed the granule is expected to be the one that then reads the
    // fields.
    bool listedFirst;
    std::vector<std::string> selectors;
};

class KeptReader : public testing::TestWithParam<KeptReaderCase> {};

TEST_P(KeptReader, ReadsEachFieldAsAReaderOfItsOwn)
{
    TempFolder folder;
    const std::string path = folder / "g.hdf";
    ASSERT_TRUE(WriteTestGranule(path, GranuleOfSeveralFields()));
    std::vector<FieldReading> alone;
    for (const std::string& selector : GetParam().selectors) {
        // No ReaderReuse is in force yet, so each reader here starts afresh. These readings are
        // the standard the kept reader is measured against.
        FieldReaderProxy reader;
        alone.push_back(ReadField(reader, path, selector));
    }
    pid_t helper = -1;
    {
        // The inner block bounds its life, so that what happens to the kept reader when reuse ends
        // can be checked after it.
        ReaderReuse reuse;
        if (GetParam().listedFirst) {
            EosGranule listed;
            ASSERT_EQ(ListGranule(path.c_str(), listed), GranuleStatus::Ok);
            EXPECT_EQ(IdleReaders(), 1u);
        }
        for (std::size_t i = 0; i < alone.size(); ++i) {
            // Made anew in each round: its end hands the helper back, and the next round's opening
            // takes it again.
            FieldReaderProxy reader;
            EXPECT_EQ(ReadField(reader, path, GetParam().selectors[i]), alone[i]) << GetParam().selectors[i];
            EXPECT_EQ(IdleReaders(), 0u); // taken
            if (helper == -1)
                helper = reader.HelperId();
            // One process must serve every round, including those whose opening was refused: a
            // field not found or not convertible is no reason to drop the helper.
            EXPECT_EQ(reader.HelperId(), helper);
        }
        // The helper was handed back once and not piled up once for each field read.
        EXPECT_EQ(IdleReaders(), 1u);
    }
    // The end of ReaderReuse empties the pool and ends the helper with it, so no process outlives
    // the reuse.
    EXPECT_EQ(IdleReaders(), 0u);
    EXPECT_EQ(kill(helper, 0), -1);
}

INSTANTIATE_TEST_SUITE_P(
    Granules, KeptReader,
    testing::Values(
        KeptReaderCase{"every_field_in_turn", false, {"250m 16 days NDVI", "250m 16 days VI Quality", "LST"}},
        KeptReaderCase{"after_the_listing", true, {"", "Outra grade:LST", "250m 16 days NDVI"}},
        KeptReaderCase{"the_same_field_again", false, {"LST", "LST", "LST"}},
        KeptReaderCase{"refusals_between", false, {"EVI", "250m 16 days NDVI", "QA bytes", "LST", "QA bytes"}}),
    [](const testing::TestParamInfo<KeptReaderCase>& info) { return info.param.what; });

// A granule replaced by another file, or written to, between two fields: the kept reader,
// which read the file as it was, is not asked; a new one reads the file as it is.
struct ReplacedGranuleCase {
    const char* what;
    // False gives the path a new file by renaming; true writes the new bytes into the same file,
    // which keeps its inode. The kept reader must be passed over in both.
    bool inPlace;
};

class ReplacedGranule : public testing::TestWithParam<ReplacedGranuleCase> {};

TEST_P(ReplacedGranule, IsReadAnew)
{
    TempFolder folder;
    const std::string path = folder / "g.hdf", replacement = folder / "novo.hdf";
    TestGranule before = VegetationGranule(30, 20), after = before;
    // 600 samples of 77, a value that tells the new contents from the old.
    after.grids[0].fields[0].samples.assign(30 * 20, 77);
    // Longer than the first, so that even a rewrite in place within the clock's resolution
    // changes the file's identity.
    after.grids[0].fields.push_back(TestField{});
    ASSERT_TRUE(WriteTestGranule(path, before));
    ASSERT_TRUE(WriteTestGranule(replacement, after));
    ReaderReuse reuse;
    pid_t helper = -1;
    {
        // In a block of its own, so that the reader ends and its helper goes back to the pool
        // before the file changes.
        FieldReaderProxy first;
        ASSERT_EQ(ReadField(first, path, "250m 16 days NDVI").status, FieldOpenStatus::Ok);
        helper = first.HelperId();
    }
    // Makes sure that an idle helper exists to be passed over; otherwise a new process below would
    // show nothing.
    ASSERT_EQ(IdleReaders(), 1u);
    if (GetParam().inPlace)
        ASSERT_TRUE(WriteFileBytes(path, ReadFileBytes(replacement)));
    else
        std::filesystem::rename(replacement, path);
    FieldReaderProxy second;
    const FieldReading read = ReadField(second, path, "250m 16 days NDVI");
    ASSERT_EQ(read.status, FieldOpenStatus::Ok);
    // The samples show that the new contents were read, and the process id below that the old
    // helper was not the one to read them.
    EXPECT_EQ(read.samples, std::vector<double>(30 * 20, 77));
    EXPECT_NE(second.HelperId(), helper);
}

INSTANTIATE_TEST_SUITE_P(Granules, ReplacedGranule,
                         testing::Values(ReplacedGranuleCase{"renamed_over", false},
                                         ReplacedGranuleCase{"rewritten_in_place", true}),
                         [](const testing::TestParamInfo<ReplacedGranuleCase>& info) { return info.param.what; });

} // namespace
