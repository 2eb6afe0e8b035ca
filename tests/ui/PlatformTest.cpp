// Pieces of the dialog layer that the dialogs' tests reach only in part: icon decoding,
// dialog units, file filters.
#include "DialogUnits.h"
#include "FileDialog.h"
#include "Icon.h"
#include "WindowBackend.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// Runs the icon decoder on icons built in memory, the dialog unit conversion on known font sizes,
// and the file dialog's filter, extension and typed-name helpers on literal strings. PutLE appends
// the low bytes of a value, least significant first; MakeIco lays out a whole icon with it, so the
// tests know the pixels in advance and can damage bytes at known offsets. The tests share no
// state, and just the typed-name test reads the environment.
void PutLE(std::vector<unsigned char>& bytes, std::uint32_t value, int size)
{
    // PutLE(dib, 40, 4) appends 28 00 00 00 in hex. Keep size at 4 or less: shifting a 32-bit
    // value by 32 is undefined.
    for (int i = 0; i < size; ++i)
        bytes.push_back(static_cast<unsigned char>(value >> (8 * i)));
}

// A one-image .ico of size × size pixels at bitCount bits, every pixel colour argb,
// with the AND mask marking the top-left pixel transparent.
std::vector<unsigned char> MakeIco(int size, int bitCount, std::uint32_t argb)
{
    // Bitmap rows are padded to a multiple of 4 bytes. At 32 pixels and 24 bits a colour row is 96
    // bytes, and a one-bit mask row is 4.
    std::size_t colorStride = ((static_cast<std::size_t>(size) * bitCount + 31) / 32) * 4;
    std::size_t maskStride = ((static_cast<std::size_t>(size) + 31) / 32) * 4;
    std::vector<unsigned char> dib;
    PutLE(dib, 40, 4);
    PutLE(dib, size, 4);
    // An icon's header counts the colour rows and the mask rows together, hence twice the height.
    PutLE(dib, size * 2, 4);
    PutLE(dib, 1, 2);
    PutLE(dib, bitCount, 2);
    // Six zero fields bring the 16 bytes written so far to the 40 the header declares; the first
    // of them is the compression, zero meaning none.
    for (int i = 0; i < 6; ++i)
        PutLE(dib, 0, 4);
    for (int row = 0; row < size; ++row) {
        std::size_t start = dib.size();
        for (int x = 0; x < size; ++x) {
            // Low byte first gives the blue, green, red order of a bitmap: 0x336699 is stored as
            // 99 66 33.
            PutLE(dib, argb & 0xFFFFFF, 3);
            if (bitCount == 32)
                dib.push_back(static_cast<unsigned char>(argb >> 24));
        }
        dib.resize(start + colorStride, 0);
    }
    for (int row = 0; row < size; ++row) {
        std::size_t start = dib.size();
        dib.resize(start + maskStride, 0);
        // The highest bit of a mask byte is its leftmost pixel.
        if (row == size - 1) // bottom-up: the last row stored is the top row
            dib[start] = 0x80;
    }
    std::vector<unsigned char> ico;
    PutLE(ico, 0, 2);
    PutLE(ico, 1, 2);
    PutLE(ico, 1, 2);
    // Width and height have one byte each, so size may not exceed 256, which the format writes as
    // 0.
    ico.push_back(static_cast<unsigned char>(size));
    ico.push_back(static_cast<unsigned char>(size));
    ico.push_back(0);
    ico.push_back(0);
    PutLE(ico, 1, 2);
    PutLE(ico, bitCount, 2);
    PutLE(ico, static_cast<std::uint32_t>(dib.size()), 4);
    // The image starts after the 6-byte file header and one 16-byte directory entry.
    PutLE(ico, 22, 4);
    ico.insert(ico.end(), dib.begin(), dib.end());
    return ico;
}

TEST(IconTest, TwentyFourBitIconsTakeTransparencyFromTheMask)
{
    std::vector<unsigned char> ico = MakeIco(32, 24, 0x00336699);
    std::optional<IconImage> image = DecodeIco(ico.data(), ico.size());
    ASSERT_TRUE(image);
    EXPECT_EQ(image->width, 32);
    EXPECT_EQ(image->height, 32);
    // The masked pixel loses its colour as well as its alpha; the others become opaque although
    // the icon was built with alpha 0.
    EXPECT_EQ(image->pixels[0], 0u);
    EXPECT_EQ(image->pixels[1], 0xFF336699u);
    EXPECT_EQ(image->pixels[32 * 32 - 1], 0xFF336699u);
}

TEST(IconTest, ThirtyTwoBitIconsWithAlphaKeepIt)
{
    std::vector<unsigned char> ico = MakeIco(16, 32, 0x80102030);
    std::optional<IconImage> image = DecodeIco(ico.data(), ico.size());
    ASSERT_TRUE(image);
    // The mask marks this very pixel transparent, so the result shows that real alpha values win
    // over the mask.
    EXPECT_EQ(image->pixels[0], 0x80102030u);
}

TEST(IconTest, DamagedIconsDecodeToNothing)
{
    std::vector<unsigned char> ico = MakeIco(32, 24, 0x00FFFFFF);
    // The cuts fall in different parts: 5 is inside the file header, 21 one byte short of the
    // directory's end, 60 two bytes short of the bitmap header's end. Dropping 200 bytes removes
    // the 128-byte mask and some colour data.
    for (std::size_t length : {std::size_t(0), std::size_t(5), std::size_t(21), std::size_t(60), ico.size() - 200}) {
        std::vector<unsigned char> cut(ico.begin(), ico.begin() + static_cast<std::ptrdiff_t>(length));
        EXPECT_FALSE(DecodeIco(cut.data(), cut.size())) << "length " << length;
    }
    std::vector<unsigned char> compressed = ico;
    // Offset 22 is the bitmap header and 16 its compression field.
    compressed[22 + 16] = 1; // BI_RLE8
    EXPECT_FALSE(DecodeIco(compressed.data(), compressed.size()));
}

TEST(DialogUnitsTest, PixelsFollowTheFontsAverageCharacterSize)
{
    // An alphabet 312 pixels wide averages 6 pixels a character.
    DialogBaseUnits units = DialogBaseUnits::FromFont(312, 13);
    // Horizontal units are quarters of the average width and vertical ones eighths of the height:
    // 337 * 6 / 4 = 505.5 and 119 * 13 / 8 = 193.375.
    EXPECT_EQ(units.x, 6);
    EXPECT_EQ(units.ToPixelsX(337), 506); // 505.5 rounds up
    EXPECT_EQ(units.ToPixelsY(119), 193); // 193.375
    EXPECT_EQ(units.ToPixelsX(50), 75);
    EXPECT_EQ(units.ToPixelsY(14), 23); // 22.75
    // 338 over 52 letters is 6.5, which rounds up to 7.
    EXPECT_EQ(DialogBaseUnits::FromFont(338, 14).x, 7);
}

TEST(FileFilterTest, PairsOfNameAndPatterns)
{
    std::vector<FileFilter> filters = CFileDialog::ParseFilter("GEOTIFF (*.tif)|*.TIF;*.TIFF|Todos|*.*||");
    ASSERT_EQ(filters.size(), 2u);
    EXPECT_EQ(filters[0].name, "GEOTIFF (*.tif)");
    EXPECT_EQ(filters[0].patterns, (std::vector<std::string>{"*.TIF", "*.TIFF"}));
    EXPECT_EQ(filters[1].patterns, (std::vector<std::string>{"*.*"}));
    EXPECT_TRUE(CFileDialog::ParseFilter(nullptr).empty());
    EXPECT_TRUE(CFileDialog::ParseFilter("sem padrão").empty());
}

TEST(FileFilterTest, TheDefaultExtensionCompletesOnlyANameWithoutOne)
{
    EXPECT_EQ(CFileDialog::CompleteExtension("/d/saida", "tif"), "/d/saida.tif");
    EXPECT_EQ(CFileDialog::CompleteExtension("/d/saida.TIFF", "tif"), "/d/saida.TIFF");
    // The dot in the folder's name must not pass for an extension.
    EXPECT_EQ(CFileDialog::CompleteExtension("/d.x/saida", "tif"), "/d.x/saida.tif");
    EXPECT_EQ(CFileDialog::CompleteExtension("/d/saida", ""), "/d/saida");
}

// A name typed in the chooser, taken in the folder it shows, as one clean absolute path.
TEST(FileFilterTest, ATypedNameIsTakenInTheChoosersFolder)
{
    // getenv returns null when HOME is unset, and a std::string may not be built from null.
    const std::string home = std::getenv("HOME") ? std::getenv("HOME") : "";
    for (auto [typed, expected] : {std::pair<std::string, std::string>{"x.tif", "/d/x.tif"},
                                   {"../e/./x.tif", "/e/x.tif"},
                                   {"/a//b/../c/", "/a/c"},
                                   {"/../x.tif", "/x.tif"},
                                   {"~sem_usuario_assim/x", "/d/~sem_usuario_assim/x"},
                                   {"", ""}})
        EXPECT_EQ(ResolveTypedFileName("/d", typed.c_str()).Str(), expected) << typed;
    if (!home.empty() && home[0] == '/') {
        EXPECT_EQ(ResolveTypedFileName("/d", "~/x.tif").Str(),
                  (std::filesystem::path(home) / "x.tif").lexically_normal())
            << home;
    }
}

} // namespace
