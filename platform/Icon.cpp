/*
 * Picks one image out of .ico bytes and turns it into 32-bit ARGB pixels. DecodeIco reads the
 * directory at the start and chooses an entry; DecodeDib then unpacks that entry's bitmap and
 * applies its transparency. AfxLoadIconResource puts a cache by resource id in front of both, so
 * its callers share one image per id. Data that fails a check gives an empty result rather than a
 * partial image.
 */
#include "Icon.h"

#include "Resources.h"

#include <cstdlib>
#include <map>
#include <memory>

namespace {

// Assembles the value from the highest byte down, so the bytes 34 12 give 0x1234 on a machine of
// any byte order. At most 4 bytes fit.
std::uint32_t ReadLE(const unsigned char* p, int bytes)
{
    std::uint32_t value = 0;
    for (int i = bytes - 1; i >= 0; --i)
        value = (value << 8) | p[i];
    return value;
}

struct IcoEntry {
    int width;
    int height;
    int bitCount;
    std::uint32_t size;
    std::uint32_t offset;
};

std::optional<IconImage> DecodeDib(const unsigned char* dib, std::size_t size, const IcoEntry& entry)
{
    if (size < 40)
        return std::nullopt;
    std::uint32_t headerSize = ReadLE(dib, 4);
    int width = static_cast<std::int32_t>(ReadLE(dib + 4, 4));
    int doubledHeight = static_cast<std::int32_t>(ReadLE(dib + 8, 4));
    int bitCount = static_cast<int>(ReadLE(dib + 14, 2));
    std::uint32_t compression = ReadLE(dib + 16, 4);
    std::uint32_t colorsUsed = ReadLE(dib + 32, 4);
    // The header's height covers the colour rows and the mask rows together: a 32-pixel icon says
    // 64.
    int height = doubledHeight / 2;
    if (headerSize < 40 || headerSize > size || compression != 0 || width <= 0 || height <= 0 || width > 256 ||
        height > 256)
        return std::nullopt;
    if (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 24 && bitCount != 32)
        return std::nullopt;
    (void)entry;

    // A colour count of 0 means the full palette, such as 16 entries at 4 bits.
    std::size_t paletteCount = bitCount <= 8 ? (colorsUsed ? colorsUsed : (1u << bitCount)) : 0;
    std::size_t paletteOffset = headerSize;
    std::size_t colorOffset = paletteOffset + paletteCount * 4;
    // Rows are padded to 4 bytes: 17 pixels at 4 bits are 68 bits, which take 12 bytes.
    std::size_t colorStride = ((static_cast<std::size_t>(width) * bitCount + 31) / 32) * 4;
    std::size_t maskOffset = colorOffset + colorStride * height;
    std::size_t maskStride = ((static_cast<std::size_t>(width) + 31) / 32) * 4;
    if (maskOffset > size)
        return std::nullopt;
    // A missing or cut-off mask is accepted; the image is then decoded without it.
    bool hasMask = maskOffset + maskStride * height <= size;

    IconImage image;
    image.width = width;
    image.height = height;
    image.pixels.resize(static_cast<std::size_t>(width) * height);
    bool anyAlpha = false;
    for (int row = 0; row < height; ++row) {
        // Rows are stored bottom up, so the last one comes first in the output.
        const unsigned char* line = dib + colorOffset + colorStride * (height - 1 - row);
        for (int x = 0; x < width; ++x) {
            std::uint32_t argb = 0;
            if (bitCount == 32) {
                const unsigned char* p = line + x * 4;
                argb = (std::uint32_t(p[3]) << 24) | (std::uint32_t(p[2]) << 16) | (std::uint32_t(p[1]) << 8) | p[0];
                anyAlpha = anyAlpha || p[3] != 0;
            } else if (bitCount == 24) {
                const unsigned char* p = line + x * 3;
                argb = 0xFF000000u | (std::uint32_t(p[2]) << 16) | (std::uint32_t(p[1]) << 8) | p[0];
            } else {
                int perByte = 8 / bitCount;
                // The leftmost pixel sits in the highest bits: at 4 bits, x = 0 shifts by 4 and x
                // = 1 by 0.
                int shift = (perByte - 1 - x % perByte) * bitCount;
                std::size_t index = (line[x / perByte] >> shift) & ((1u << bitCount) - 1);
                // A palette may be shorter than the bit depth allows; an index past it rejects the
                // whole image.
                if (index >= paletteCount)
                    return std::nullopt;
                const unsigned char* p = dib + paletteOffset + index * 4;
                argb = 0xFF000000u | (std::uint32_t(p[2]) << 16) | (std::uint32_t(p[1]) << 8) | p[0];
            }
            image.pixels[static_cast<std::size_t>(row) * width + x] = argb;
        }
    }
    // A 32-bit image with an alpha channel carries its own transparency; others use the mask.
    if (hasMask && !(bitCount == 32 && anyAlpha)) {
        for (int row = 0; row < height; ++row) {
            const unsigned char* line = dib + maskOffset + maskStride * (height - 1 - row);
            for (int x = 0; x < width; ++x) {
                std::uint32_t& pixel = image.pixels[static_cast<std::size_t>(row) * width + x];
                bool transparent = (line[x / 8] >> (7 - x % 8)) & 1;
                pixel = transparent ? 0 : (pixel | 0xFF000000u);
            }
        }
    } else if (bitCount == 32 && !anyAlpha) {
        // With neither mask nor alpha, each pixel would be fully transparent, so the image is made
        // opaque.
        for (auto& pixel : image.pixels)
            pixel |= 0xFF000000u;
    }
    return image;
}

} // namespace

std::optional<IconImage> DecodeIco(const unsigned char* data, std::size_t size, int preferredSize)
{
    if (!data || size < 6 || ReadLE(data, 2) != 0 || ReadLE(data + 2, 2) != 1)
        return std::nullopt;
    std::size_t count = ReadLE(data + 4, 2);
    if (count == 0 || 6 + count * 16 > size)
        return std::nullopt;

    const IcoEntry* best = nullptr;
    std::vector<IcoEntry> entries;
    entries.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        const unsigned char* e = data + 6 + i * 16;
        // The directory holds width and height in one byte each, where 0 stands for 256.
        entries.push_back({e[0] ? e[0] : 256, e[1] ? e[1] : 256, static_cast<int>(ReadLE(e + 6, 2)), ReadLE(e + 8, 4),
                           ReadLE(e + 12, 4)});
    }
    for (const IcoEntry& entry : entries) {
        if (static_cast<std::size_t>(entry.offset) + entry.size > size || entry.size == 0)
            continue;
        if (!best) {
            best = &entry;
            continue;
        }
        int distance = std::abs(entry.width - preferredSize);
        int bestDistance = std::abs(best->width - preferredSize);
        // For a preferred size of 32, widths 16 and 48 are equally far; the deeper one wins, and
        // on a full tie the earlier entry stays.
        if (distance < bestDistance || (distance == bestDistance && entry.bitCount > best->bitCount))
            best = &entry;
    }
    if (!best)
        return std::nullopt;
    return DecodeDib(data + best->offset, best->size, *best);
}

HICON AfxLoadIconResource(UINT id)
{
    // Icons loaded from the resources are shared and live as long as the program.
    static std::map<UINT, std::unique_ptr<IconImage>> loaded;
    auto found = loaded.find(id);
    if (found != loaded.end())
        return found->second.get();
    const IconResource* resource = FindIconResource(static_cast<int>(id));
    if (!resource)
        return nullptr;
    std::optional<IconImage> image = DecodeIco(resource->icoData, resource->icoSize);
    // A failure is not stored, so the next call for this id tries again.
    if (!image)
        return nullptr;
    // The map keeps ownership; callers must not delete the pointer.
    auto [inserted, ok] = loaded.emplace(id, std::make_unique<IconImage>(std::move(*image)));
    (void)ok;
    return inserted->second.get();
}
