// The output name the dialog proposes for several inputs.
#include "MosaicOutputName.h"

#include <gtest/gtest.h>

namespace {

TEST(MosaicOutputName, TheGroupsNameWithoutWhatTellsTilesApart)
{
    const struct {
        const char* single;
        const char* mosaic;
    } cases[] = {
        {"MOD13Q1.A2011081.h12v10.006.2015102030405.250m_16_days_NDVI.tif",
         "MOD13Q1.A2011081.006.250m_16_days_NDVI.tif"},
        {"MOD13Q1.A2011081.h12v10.006.NDVI.tif", "MOD13Q1.A2011081.006.NDVI.tif"},
        {"MOD13Q1.A2011081.h12v10.tif", "MOD13Q1.A2011081.tif"},
        // Without a tile or a production time the name could be an input's own.
        {"ação_NDVI.tif", "ação_NDVI.mosaico.tif"},
        {"h12v10.tif", "h12v10.mosaico.tif"},
        {"MOD13Q1.A2011081.h12v1x.tif", "MOD13Q1.A2011081.h12v1x.mosaico.tif"},
        {"sem_extensao", "sem_extensao.mosaico"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MosaicOutputName(c.single), c.mosaic) << c.single;
}

} // namespace
