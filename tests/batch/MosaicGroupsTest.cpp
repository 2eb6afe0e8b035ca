// How --mosaic -o reads MODIS names and groups the inputs by them.
#include "MosaicGroups.h"
#include "pardovex/Granule.h"
#include "pardovex/Utf8Paths.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

// One row of the table below: the name handed to ReadModisName and the parts it must give back.
// ModisName is filled in the order product, date, tile, collection, production, field.
struct NameCase {
    std::string name;
    std::optional<ModisName> read; // empty: not a MODIS name
};

// A granule's field is read as the name the field would take converted by itself.
std::string FieldName(const std::string& granule, const std::string& selector)
{
    // Takes the name from FieldOutputName instead of spelling it out, so the tests follow the
    // converter's own naming. The cases below expect the granule's extension to be gone, and the
    // spaces and the colon of the selector to come back as underscores: "1 km 16 days NDVI" reads
    // as the field 1_km_16_days_NDVI.
    return pardovex::FieldOutputName(pardovex::PathFromUtf8(granule), selector);
}

TEST(MosaicGroups, ReadsAModisNameByItsParts)
{
    // Production time and field may each be missing, and an empty string then stands in their
    // place. After 061, "2024017103402" is taken as the production time, while "250m_16_days_NDVI"
    // already belongs to the field. An ending that is no known extension is kept as field, as in
    // the name closing with .NDVI. The limits are tried from both sides: day 366 reads but 0 and
    // 367 do not, and h35v17 reads but h36 and v18 do not.
    const std::vector<NameCase> cases = {
        {"MOD13Q1.A2024001.h13v10.061.2024017103402.250m_16_days_NDVI.tif",
         ModisName{"MOD13Q1", "A2024001", "h13v10", "061", "2024017103402", "250m_16_days_NDVI"}},
        // Without the production time, as other tools name their GeoTIFFs.
        {"MOD13Q1.A2024001.h13v10.061.250m_16_days_NDVI.tif",
         ModisName{"MOD13Q1", "A2024001", "h13v10", "061", "", "250m_16_days_NDVI"}},
        {"MOD13A2.A2024001.h13v10.061.2024017103402.hdf",
         ModisName{"MOD13A2", "A2024001", "h13v10", "061", "2024017103402", ""}},
        {FieldName("MOD13A2.A2024001.h13v10.061.2024017103402.hdf", "1 km 16 days NDVI"),
         ModisName{"MOD13A2", "A2024001", "h13v10", "061", "2024017103402", "1_km_16_days_NDVI"}},
        {FieldName("MOD13A2.A2024001.h13v10.061.2024017103402.HDF", "MODIS_Grid_16DAY_1km_VI:1 km 16 days EVI"),
         ModisName{"MOD13A2", "A2024001", "h13v10", "061", "2024017103402",
                   "MODIS_Grid_16DAY_1km_VI_1_km_16_days_EVI"}},
        // Spaces, accents, dots and any case of the extension stay in the field.
        {"MYD13Q1.A2024366.h35v17.006.2025001000000.250m 16 dias NDVI ação.TIF",
         ModisName{"MYD13Q1", "A2024366", "h35v17", "006", "2025001000000", "250m 16 dias NDVI ação"}},
        {"MOD09A1.A2024009.h00v00.061.2024018031507.sur_refl.b01.tiff",
         ModisName{"MOD09A1", "A2024009", "h00v00", "061", "2024018031507", "sur_refl.b01"}},
        {"MOD13Q1.A2024001.h13v10.061.2024017103402.NDVI",
         ModisName{"MOD13Q1", "A2024001", "h13v10", "061", "2024017103402", "NDVI"}},
        {"banda.tif", std::nullopt},
        {"MOD13Q1.tif", std::nullopt},
        {"MOD13Q1.A2024001.061.2024017103402.NDVI.tif", std::nullopt}, // no tile
        {"MOD13Q1.h13v10.A2024001.061.NDVI.tif", std::nullopt},        // parts out of order
        {"MOD13Q1.A2024000.h13v10.061.NDVI.tif", std::nullopt},        // day 0
        {"MOD13Q1.A2024367.h13v10.061.NDVI.tif", std::nullopt},
        {"MOD13Q1.A202401.h13v10.061.NDVI.tif", std::nullopt},
        {"MOD13Q1.a2024001.h13v10.061.NDVI.tif", std::nullopt},
        {"MOD13Q1.A2024001.h36v10.061.NDVI.tif", std::nullopt}, // off the grid
        {"MOD13Q1.A2024001.h13v18.061.NDVI.tif", std::nullopt},
        {"MOD13Q1.A2024001.H13V10.061.NDVI.tif", std::nullopt},
        {"MOD13Q1.A2024001.h13v10.61.NDVI.tif", std::nullopt},
        {"MOD13Q1.A2024001.h13v10.0610.NDVI.tif", std::nullopt},
        {"MOD13Q1.A2024001.h13v10.061..NDVI.tif", std::nullopt},
        {"MOD13Q1.A2024001.h13v10.061.NDVI..tif", std::nullopt},
        {".A2024001.h13v10.061.NDVI.tif", std::nullopt},
        {"MOD 13Q1.A2024001.h13v10.061.NDVI.tif", std::nullopt},
    };
    for (const NameCase& c : cases) {
        // Adds the name to any failure message, since all the rows share the same assertions.
        SCOPED_TRACE(c.name);
        const std::optional<ModisName> read = ReadModisName(c.name);
        // Must be an ASSERT: the comparisons below dereference both optionals, so a mismatch has
        // to leave the test here. The rows after it are then not run.
        ASSERT_EQ(read.has_value(), c.read.has_value());
        // Both sides are empty at this point, which is the expected result for a name that is
        // refused, and there are no parts to compare.
        if (!read)
            continue;
        EXPECT_EQ(read->product, c.read->product);
        EXPECT_EQ(read->date, c.read->date);
        EXPECT_EQ(read->tile, c.read->tile);
        EXPECT_EQ(read->collection, c.read->collection);
        EXPECT_EQ(read->production, c.read->production);
        EXPECT_EQ(read->field, c.read->field);
    }
}

MosaicMember GeoTiff(const std::string& path)
{
    // The field stays empty because a GeoTIFF is its own input. The name is only the last
    // component of the path, so "d/banda.tif" is grouped as "banda.tif" and files from different
    // folders can meet in one group.
    return {path, "", pardovex::Utf8Path(pardovex::PathFromUtf8(path).filename())};
}

MosaicMember Field(const std::string& granule, const std::string& selector)
{
    // The input stays the granule's path and the selector is kept as given, while the third value
    // is the converted name. That name is what lets a granule's field be grouped with GeoTIFFs.
    return {granule, selector, FieldName(granule, selector)};
}

// Inputs are compared as paths alone, so a granule used for two fields shows up with the same
// string in two groups.
struct ExpectedGroup {
    std::string output;
    std::vector<std::string> inputs;
    bool refused = false;
};

// Products, dates, collections and fields apart; tiles and production times together; the
// groups in the order of their first inputs, and each group's inputs in the order given.
TEST(MosaicGroups, GroupsByProductDateCollectionAndField)
{
    // Starts with a dot so that it can follow either a production time or, as in the h11v10 file,
    // the collection directly.
    const std::string ndvi = ".250m_16_days_NDVI.tif";
    // The later date comes first on purpose, and its second tile only after other groups have
    // begun: sorting by date or tile, or joining only neighbours, would give another result. The
    // time 999999 in one name is no real hour, yet that file must still join its group.
    const std::vector<MosaicMember> members = {
        GeoTiff("d/MOD13Q1.A2024017.h13v10.061.2024033103402" + ndvi),
        GeoTiff("d/MOD13Q1.A2024001.h13v10.061.2024017103402" + ndvi),
        GeoTiff("outra pasta/MOD13Q1.A2024001.h12v10.061.2024017999999" + ndvi),
        GeoTiff("d/MYD13Q1.A2024001.h12v10.061.2024017103402" + ndvi),
        GeoTiff("d/MOD13Q1.A2024017.h12v10.061.2024033103402" + ndvi),
        GeoTiff("d/MOD13Q1.A2024001.h14v10.006.2024017103402" + ndvi),
        GeoTiff("d/MOD13Q1.A2024001.h14v10.061.2024017103402.250m_16_days_EVI.tif"),
        GeoTiff("d/banda.tif"),
        GeoTiff("d/MOD13Q1.A2024001.h11v10.061" + ndvi),
        Field("g/MOD13A2.A2024001.h13v10.061.2024017103402.hdf", "1 km 16 days NDVI"),
        Field("g/MOD13A2.A2024001.h12v10.061.2024017103402.hdf", "1 km 16 days NDVI"),
        Field("g/MOD13A2.A2024001.h12v10.061.2024017103402.hdf", "1 km 16 days EVI"),
        // A GeoTIFF converted from a granule goes with the granules' field.
        GeoTiff("g/MOD13A2.A2024001.h11v10.061.2024017103402.1_km_16_days_NDVI.tif"),
        Field("g/granulo.hdf", "1 km 16 days NDVI"),
    };
    // An output name is the input name without tile and production time, since those vary inside a
    // group. A name that does not read as MODIS keeps its own form, as banda.tif does. The
    // fourteen members make nine groups.
    const std::vector<ExpectedGroup> expected = {
        {"MOD13Q1.A2024017.061.250m_16_days_NDVI.tif",
         {"d/MOD13Q1.A2024017.h13v10.061.2024033103402" + ndvi, "d/MOD13Q1.A2024017.h12v10.061.2024033103402" + ndvi}},
        {"MOD13Q1.A2024001.061.250m_16_days_NDVI.tif",
         {"d/MOD13Q1.A2024001.h13v10.061.2024017103402" + ndvi,
          "outra pasta/MOD13Q1.A2024001.h12v10.061.2024017999999" + ndvi, "d/MOD13Q1.A2024001.h11v10.061" + ndvi}},
        {"MYD13Q1.A2024001.061.250m_16_days_NDVI.tif", {"d/MYD13Q1.A2024001.h12v10.061.2024017103402" + ndvi}},
        {"MOD13Q1.A2024001.006.250m_16_days_NDVI.tif", {"d/MOD13Q1.A2024001.h14v10.006.2024017103402" + ndvi}},
        {"MOD13Q1.A2024001.061.250m_16_days_EVI.tif",
         {"d/MOD13Q1.A2024001.h14v10.061.2024017103402.250m_16_days_EVI.tif"}},
        {"banda.tif", {"d/banda.tif"}},
        {"MOD13A2.A2024001.061.1_km_16_days_NDVI.tif",
         {"g/MOD13A2.A2024001.h13v10.061.2024017103402.hdf", "g/MOD13A2.A2024001.h12v10.061.2024017103402.hdf",
          "g/MOD13A2.A2024001.h11v10.061.2024017103402.1_km_16_days_NDVI.tif"}},
        {"MOD13A2.A2024001.061.1_km_16_days_EVI.tif", {"g/MOD13A2.A2024001.h12v10.061.2024017103402.hdf"}},
        {"granulo.1_km_16_days_NDVI.tif", {"g/granulo.hdf"}},
    };
    const std::vector<MosaicGroup> groups = GroupForMosaic(members);
    // Stops the test on a different count, because the loop indexes expected by the position in
    // groups and the checks after it use fixed positions.
    ASSERT_EQ(groups.size(), expected.size());
    for (std::size_t i = 0; i < groups.size(); ++i) {
        SCOPED_TRACE(expected[i].output);
        EXPECT_EQ(groups[i].output, expected[i].output);
        std::vector<std::string> inputs;
        for (const MosaicMember& member : groups[i].members)
            inputs.push_back(member.input);
        EXPECT_EQ(inputs, expected[i].inputs);
        // An empty refusal means the group can be mosaicked; here no group holds the same tile
        // twice.
        EXPECT_EQ(groups[i].refusal, "");
    }
    // The granules' members keep their fields for the job.
    EXPECT_EQ(groups[6].members[0].field, "1 km 16 days NDVI");
    // This member has the same input path as the second member of groups[6], so only the field
    // tells the two apart.
    EXPECT_EQ(groups[7].members[0].field, "1 km 16 days EVI");
}

// One tile twice in a group (downloaded twice, or reprocessed with a new production time)
// refuses that group only, naming both files; names that do not read as MODIS names never
// join, even when they are alike.
TEST(MosaicGroups, OneTileTwiceRefusesItsGroup)
{
    // Tile h13v10 occurs three times, but the A2024017 file belongs to another group and clashes
    // with nothing. The first and third files differ only in folder and production time, and
    // neither makes them distinct tiles.
    const std::vector<MosaicGroup> groups = GroupForMosaic({
        GeoTiff("a/MOD13Q1.A2024001.h13v10.061.2024017103402.NDVI.tif"),
        GeoTiff("a/MOD13Q1.A2024001.h12v10.061.2024017103402.NDVI.tif"),
        GeoTiff("b/MOD13Q1.A2024001.h13v10.061.2024999000000.NDVI.tif"),
        GeoTiff("a/MOD13Q1.A2024017.h13v10.061.2024033103402.NDVI.tif"),
        GeoTiff("a/banda.tif"),
        GeoTiff("b/banda.tif"),
    });
    // Three files for the first date, one for the second and two that stand alone give four
    // groups. The refused group is still returned, in its usual place.
    ASSERT_EQ(groups.size(), 4u);
    // The whole message is compared, so rewording it means changing this text too. The paths
    // appear with their folders and in input order.
    EXPECT_EQ(groups[0].refusal, "o tile h13v10 vem de dois arquivos do grupo, "
                                 "a/MOD13Q1.A2024001.h13v10.061.2024017103402.NDVI.tif e "
                                 "b/MOD13Q1.A2024001.h13v10.061.2024999000000.NDVI.tif");
    EXPECT_EQ(groups[1].refusal, "");
    EXPECT_EQ(groups[2].output, "banda.tif");
    // Two groups may carry the same output name, so the output alone does not identify a group.
    EXPECT_EQ(groups[3].output, "banda.tif");
    EXPECT_EQ(groups[3].members.size(), 1u);
}

} // namespace
