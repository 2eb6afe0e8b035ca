// The name the dialog proposes for the output of several inputs merged.
#pragma once

#include <string>

// From the name one of the inputs' outputs would take, "MOD13Q1.A2011081.h12v10.006.2015102030405.NDVI.tif":
// the name of the group the inputs form, without the parts that tell one tile from another
// (the tile, hXXvYY, and the production time, thirteen digits): "MOD13Q1.A2011081.006.NDVI.tif".
// A name without such parts gains ".mosaico" before its extension, so that the proposal is
// never the name of an input.
std::string MosaicOutputName(const std::string& singleOutputName);
