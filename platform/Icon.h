// Icons as the dialogs use them: decoded once from the .ico bytes the resource module holds.
#pragma once

#include "WinTypes.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

struct IconImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels; // 0xAARRGGBB, rows top to bottom
};

using HICON = IconImage*;
using HCURSOR = HICON;

// Decodes the image of an .ico file whose size is closest to preferredSize (largest
// colour depth first); nothing when the data is no icon this decoder understands.
std::optional<IconImage> DecodeIco(const unsigned char* data, std::size_t size, int preferredSize = 32);

// The icon resource id, decoded once for the program's life; nullptr when there is none.
HICON AfxLoadIconResource(UINT id);
