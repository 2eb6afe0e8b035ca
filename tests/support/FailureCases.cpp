/*
 * Builds the table of conversions that must fail, one row for each way to fail. A row carries a
 * setup function that runs later, in the folder of the test that uses it: it writes the input and
 * an earlier output there and returns both paths. Nothing touches the disk while the table itself
 * is built. Inputs come from three sources: raw bytes, a TIFF written from a TestImage, or such a
 * TIFF with one directory entry edited afterwards. Where a setup points the output path at
 * something other than the earlier output, it clears outputExisted.
 */
#include "FailureCases.h"

#include <gtest/gtest.h>
#include <tiffio.h>

#include <cstring>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

using namespace pardovex;

// GoogleTest finds this overload by argument-dependent lookup, so it must stay in the namespace of
// FailureCase. With it a parameterised test prints the case's name instead of the raw bytes of the
// struct.
void PrintTo(const FailureCase& c, std::ostream* os)
{
    *os << c.name;
}

Paths WithInput(const TempFolder& folder, const TestImage& image, const char* name)
{
    // Only the two paths are given here, so outputExisted keeps its default of true, which matches
    // the earlier output written below.
    Paths paths{folder / name, folder / "saida.tif"};
    // EXPECT_TRUE records a failure and carries on, so the paths come back even when a write
    // failed and the test then goes on with them.
    EXPECT_TRUE(WriteTestTiff(paths.input, image));
    EXPECT_TRUE(WriteFileBytes(paths.output, kPrevious));
    return paths;
}

bool IsRegularFile(const std::string& path)
{
    // stat follows symbolic links, so a link to a regular file counts as regular. A path that
    // doesn't exist makes stat fail, and the answer is false without info being read.
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

TestImage Sized(std::uint32_t width, std::uint32_t height, std::function<void(TestImage&)> adjust)
{
    TestImage image;
    image.width = width;
    image.height = height;
    // The product is taken in size_t, so it isn't cut to 32 bits. The samples are laid out before
    // adjust runs: an adjustment that changes samplesPerPixel or bitsPerSample leaves width x
    // height values here, 30 for a 6 x 5 image.
    image.samples.assign(std::size_t{width} * height, 1234);
    // Calling an empty std::function throws, and the header's default for adjust is an empty one.
    if (adjust)
        adjust(image);
    return image;
}

namespace {

Paths WithBytes(const TempFolder& folder, const std::string& bytes)
{
    Paths paths{folder / "banda.tif", folder / "saida.tif"};
    EXPECT_TRUE(WriteFileBytes(paths.input, bytes));
    EXPECT_TRUE(WriteFileBytes(paths.output, kPrevious));
    return paths;
}

// An input edited after writing, through one of the tag editors.
Setup Patched(TestImage image, std::function<bool(const std::string&)> patch)
{
    // Image and patch are captured by value because the setup runs long after Patched has
    // returned. Each run writes the file anew before patching it, so one run never sees the edits
    // of another.
    return [image, patch](const TempFolder& folder) {
        Paths paths = WithInput(folder, image);
        EXPECT_TRUE(patch(paths.input));
        return paths;
    };
}

// Rewrites entry tag of a little-endian classic TIFF as a LONG of count values starting at
// value, or, with no value, keeps the values and sets the count only: a count below the
// layout's strips leaves the library's array short.
bool SetEntry(const std::string& path, std::uint16_t tag, std::uint32_t count, std::optional<std::uint32_t> value = {})
{
    // The edit is made in memory and changes no lengths, so the offsets held elsewhere in the file
    // stay right.
    std::string bytes = ReadFileBytes(path);
    // Directory fields may lie at odd addresses, so they are copied out with memcpy and not read
    // through a cast pointer.
    auto u16 = [&](std::size_t at) {
        std::uint16_t v;
        std::memcpy(&v, bytes.data() + at, 2);
        return v;
    };
    std::uint32_t directory;
    // The size test comes first, because the directory's offset is read from bytes 4 to 7. The
    // explicit length 4 keeps the NUL in the signature; built from the bare literal, the string
    // would end after "II*".
    if (bytes.size() < 8 || bytes.compare(0, 4, std::string("II*\0", 4)) != 0)
        return false;
    std::memcpy(&directory, bytes.data() + 4, 4);
    // A classic directory starts with a 2-byte entry count, followed by entries of 12 bytes: tag
    // at 0, type at 2, count at 4, value or offset at 8. For a directory at 8, entry 1 therefore
    // starts at 8 + 2 + 12 = 22.
    for (std::size_t i = 0, entries = u16(directory); i < entries; ++i) {
        std::size_t at = directory + 2 + 12 * i;
        if (u16(at) != tag)
            continue;
        std::memcpy(bytes.data() + at + 4, &count, 4);
        // The type changes together with the value: an entry stored as SHORT would yield only two
        // of the four bytes, and 0x80000000 would be lost. Without a value, type and value field
        // stay, so an offset to an array outside the entry still leads to it.
        if (value) {
            const std::uint16_t type = TIFF_LONG;
            std::memcpy(bytes.data() + at + 2, &type, 2);
            std::memcpy(bytes.data() + at + 8, &*value, 4);
        }
        return WriteFileBytes(path, bytes);
    }
    // The tag isn't in the first directory. Patched turns this false into a test failure, so a
    // case can't run by mistake on an unedited file.
    return false;
}

} // namespace

std::vector<FailureCase> FailureCases()
{
    std::vector<FailureCase> cases;
    // Only the pointers name and fixture are stored, so both must be string literals or otherwise
    // outlive the table. An empty expected accepts any failing status.
    auto add = [&](const char* name, Setup setup, std::optional<ConvertStatus> expected,
                   const char* fixture = nullptr) {
        cases.push_back({name, std::move(setup), expected, fixture});
    };
    add(
        "missing_input",
        [](const TempFolder& f) {
            Paths p{f / "nada.tif", f / "saida.tif"};
            WriteFileBytes(p.output, kPrevious);
            return p;
        },
        ConvertStatus::OpenInputFailed);
    add(
        "empty_input_path",
        [](const TempFolder& f) {
            Paths p{"", f / "saida.tif"};
            WriteFileBytes(p.output, kPrevious);
            return p;
        },
        ConvertStatus::OpenInputFailed);
    add(
        "not_a_tiff", [](const TempFolder& f) { return WithBytes(f, "isto não é um TIFF\n"); },
        ConvertStatus::OpenInputFailed);
    add(
        "empty_file", [](const TempFolder& f) { return WithBytes(f, ""); }, ConvertStatus::OpenInputFailed);
    // A classic header has 8 bytes. These six hold a valid signature and half of the directory's
    // offset; the length is given because the text contains NULs.
    add(
        "truncated_header", [](const TempFolder& f) { return WithBytes(f, std::string("II*\0\x08\0", 6)); },
        ConvertStatus::OpenInputFailed);
    add("height_zero",
        Patched(Sized(8, 8), [](const std::string& p) { return SetTagValue(p, TIFFTAG_IMAGELENGTH, 0); }),
        ConvertStatus::OpenInputFailed);
    add("width_zero", Patched(Sized(8, 8), [](const std::string& p) { return SetTagValue(p, TIFFTAG_IMAGEWIDTH, 0); }),
        ConvertStatus::OpenInputFailed);
    // The width becomes 2^31 - 1, which at 16 bits a sample makes a row of 4294967294 bytes, just
    // below 2^32. No single status is demanded, only that the job fails.
    add("absurd_width",
        Patched(Sized(8, 8), [](const std::string& p) { return SetTagValue(p, TIFFTAG_IMAGEWIDTH, 0x7FFFFFFF); }),
        std::nullopt);
    // The first short is the directory's version, and GeoTIFF defines 1. The rest is well formed,
    // one key (1024) with its value in place, so the version alone is at fault.
    add(
        "geokey_directory_version_2",
        [](const TempFolder& f) {
            TestImage image;
            image.rawGeoKeyDirectory = {2, 1, 0, 1, 1024, 0, 1, 2};
            return WithInput(f, image);
        },
        ConvertStatus::GeoKeysFailed);
    add(
        "three_bands_of_8_bits",
        [](const TempFolder& f) {
            return WithInput(f, Sized(6, 5, [](TestImage& i) {
                                 i.samplesPerPixel = 3;
                                 i.bitsPerSample = 8;
                                 i.photometric = 2;
                                 i.sampleFormat = 1;
                             }));
        },
        ConvertStatus::UnsupportedFormat);
    add(
        "one_band_of_8_bits",
        [](const TempFolder& f) {
            return WithInput(f, Sized(6, 5, [](TestImage& i) {
                                 i.bitsPerSample = 8;
                                 i.sampleFormat = 1;
                             }));
        },
        ConvertStatus::UnsupportedFormat);
    // Only the number of samples differs from the Sized image, so the refusal can't come from the
    // sample's depth or format.
    add(
        "two_samples_of_16_bits",
        [](const TempFolder& f) { return WithInput(f, Sized(6, 5, [](TestImage& i) { i.samplesPerPixel = 2; })); },
        ConvertStatus::UnsupportedFormat);
    add(
        "floating_point",
        [](const TempFolder& f) {
            return WithInput(f, Sized(6, 5, [](TestImage& i) {
                                 i.bitsPerSample = 32;
                                 i.sampleFormat = SAMPLEFORMAT_IEEEFP;
                             }));
        },
        ConvertStatus::UnsupportedFormat);
    add(
        "real_8_bit_file",
        [](const TempFolder& f) {
            Paths p{f / "banda.tif", f / "saida.tif"};
            // copy_file throws when the fixture is absent. The row also names the file in its
            // fixture field, so a test can look for it before it runs the setup.
            std::filesystem::copy_file(FixturePath("rotated_byte_10x15.tif"), p.input);
            WriteFileBytes(p.output, kPrevious);
            return p;
        },
        ConvertStatus::UnsupportedFormat, "rotated_byte_10x15.tif");
    add(
        "output_is_the_input",
        [](const TempFolder& f) {
            Paths p = WithInput(f, Sized(6, 5));
            p.output = p.input;
            // The output path now names the input, so there is no earlier output to compare with
            // afterwards. The saida.tif that WithInput wrote stays in the folder, unused.
            p.outputExisted = false;
            return p;
        },
        ConvertStatus::OutputIsInput);
    add(
        "output_is_a_link_to_the_input",
        [](const TempFolder& f) {
            Paths p = WithInput(f, Sized(6, 5));
            std::filesystem::remove(p.output);
            // The earlier output is removed first, because create_symlink throws on an existing
            // path. The relative target is resolved from the link's own folder, so it depends on
            // WithInput's default name, banda.tif.
            std::filesystem::create_symlink("banda.tif", p.output);
            p.outputExisted = false;
            return p;
        },
        ConvertStatus::OutputIsInput);
    add(
        "output_is_another_name_of_the_input",
        [](const TempFolder& f) {
            Paths p = WithInput(f, Sized(6, 5));
            std::filesystem::remove(p.output);
            // A hard link has no target to resolve: both names are equally the file. Comparing
            // resolved paths finds two different ones; only the device and inode numbers show that
            // they are the same.
            std::filesystem::create_hard_link(p.input, p.output);
            p.outputExisted = false;
            return p;
        },
        ConvertStatus::OutputIsInput);
    add(
        "output_folder_missing",
        [](const TempFolder& f) {
            Paths p = WithInput(f, Sized(6, 5));
            p.output = f / "nao_existe/saida.tif";
            p.outputExisted = false;
            return p;
        },
        ConvertStatus::CreateOutputFailed);
    add(
        "output_names_a_folder",
        [](const TempFolder& f) {
            Paths p = WithInput(f, Sized(6, 5));
            p.output = f / "pasta.tif";
            std::filesystem::create_directory(p.output);
            p.outputExisted = false;
            return p;
        },
        ConvertStatus::CreateOutputFailed);
    add(
        "output_path_empty_in_a_missing_folder",
        [](const TempFolder& f) {
            Paths p = WithInput(f, Sized(6, 5));
            // The trailing slash leaves an empty file name after a folder that doesn't exist.
            p.output = f / "nao_existe/";
            p.outputExisted = false;
            return p;
        },
        ConvertStatus::CreateOutputFailed);
    // With all 30 rows in one strip the tag holds a single offset, so one edit moves all the
    // pixels. 0x00FFFFFF is 16777215, while the samples take only 40 x 30 x 2 = 2400 bytes.
    add("strip_past_the_end_of_the_file",
        Patched(Sized(40, 30, [](TestImage& i) { i.rowsPerStrip = 30; }),
                [](const std::string& p) { return SetTagValue(p, TIFFTAG_STRIPOFFSETS, 0x00FFFFFF); }),
        ConvertStatus::ReadFailed);
    add(
        "corrupt_deflate_data",
        [](const TempFolder& f) {
            TestImage image = Sized(64, 64, [](TestImage& i) {
                i.compression = COMPRESSION_ADOBE_DEFLATE;
                i.rowsPerStrip = 8;
            });
            // Varied values keep the compressed strips long. The constant 1234 would shrink 8192
            // bytes of samples to very little, and the file could end before byte 2000, where the
            // damage begins.
            for (std::size_t k = 0; k < image.samples.size(); ++k)
                image.samples[k] = static_cast<std::int16_t>(k * 7919);
            Paths p = WithInput(f, image);
            std::string bytes = ReadFileBytes(p.input);
            for (std::size_t k = 2000; k < 2400 && k < bytes.size(); ++k)
                bytes[k] = static_cast<char>(k * 31);
            WriteFileBytes(p.input, bytes);
            return p;
        },
        ConvertStatus::ReadFailed);
    // Inputs that are not regular files are refused before they are read: reading a FIFO
    // without a writer, or a device, would never end.
    add(
        "input_is_a_fifo_without_a_writer",
        [](const TempFolder& f) {
            Paths p{f / "banda.tif", f / "saida.tif"};
            EXPECT_EQ(mkfifo(p.input.c_str(), 0600), 0);
            WriteFileBytes(p.output, kPrevious);
            return p;
        },
        ConvertStatus::OpenInputFailed);
    add(
        "input_is_a_character_device",
        [](const TempFolder& f) {
            Paths p{"/dev/zero", f / "saida.tif"};
            WriteFileBytes(p.output, kPrevious);
            return p;
        },
        ConvertStatus::OpenInputFailed);
    // On Linux open() accepts a folder for reading and only read() fails, so a successful open
    // doesn't prove that there is a file.
    add(
        "input_is_a_folder",
        [](const TempFolder& f) {
            Paths p{f / "pasta.tif", f / "saida.tif"};
            std::filesystem::create_directory(p.input);
            WriteFileBytes(p.output, kPrevious);
            return p;
        },
        ConvertStatus::OpenInputFailed);
    // Strips or tiles without a place in the file would be read as zeros.
    add("strip_offsets_with_no_values",
        Patched(Sized(300, 40, [](TestImage& i) { i.rowsPerStrip = 4; }),
                [](const std::string& p) { return SetEntry(p, TIFFTAG_STRIPOFFSETS, 0); }),
        ConvertStatus::ReadFailed);
    // 40 rows at 4 a strip make 10 strips, and a count of 3 leaves 7 without an offset. Three
    // offsets still don't fit in the entry's 4 bytes, so its value field goes on pointing at the
    // array.
    add("strip_offsets_shorter_than_the_strips",
        Patched(Sized(300, 40,
                      [](TestImage& i) {
                          i.rowsPerStrip = 4;
                          i.compression = COMPRESSION_ADOBE_DEFLATE;
                      }),
                [](const std::string& p) { return SetEntry(p, TIFFTAG_STRIPOFFSETS, 3); }),
        ConvertStatus::ReadFailed);
    // Offset 0 is where the file's header stands, so no strip can begin there.
    add("strip_offset_zero",
        Patched(Sized(40, 30, [](TestImage& i) { i.rowsPerStrip = 30; }),
                [](const std::string& p) { return SetTagValue(p, TIFFTAG_STRIPOFFSETS, 0); }),
        ConvertStatus::ReadFailed);
    add("tile_offsets_shorter_than_the_tiles",
        Patched(Sized(64, 64,
                      [](TestImage& i) {
                          i.tiled = true;
                          i.compression = COMPRESSION_LZW;
                      }),
                [](const std::string& p) { return SetEntry(p, TIFFTAG_TILEOFFSETS, 15); }),
        ConvertStatus::ReadFailed);
    // One output strip of 1200 x 2^31 bytes, asked of the allocator it would be.
    add("output_strip_too_large_to_gather",
        Patched(Sized(1200, 4,
                      [](TestImage& i) {
                          // The largest value keeps the image in one strip, both for the 4 rows
                          // written and for the 2^31 rows claimed after the patch. The single
                          // stored offset therefore still fits the layout, and the job gets as far
                          // as its output.
                          i.rowsPerStrip = 0xFFFFFFFFu;
                          i.compression = COMPRESSION_ADOBE_DEFLATE;
                      }),
                [](const std::string& p) { return SetEntry(p, TIFFTAG_IMAGELENGTH, 1, 0x80000000u); }),
        ConvertStatus::WriteFailed);
    // Only the tag changes and the strip's bytes stay as written, so the file still opens and the
    // failure is expected at reading.
    add("compression_the_library_cannot_decode",
        Patched(Sized(16, 8, [](TestImage& i) { i.rowsPerStrip = 8; }),
                [](const std::string& p) { return SetTagValue(p, TIFFTAG_COMPRESSION, 50000); }),
        ConvertStatus::ReadFailed);
    return cases;
}
