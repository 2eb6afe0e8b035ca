/*
 * Checks the structure of icon data without decoding the images, and reads files whole into
 * memory. CheckIconFile goes from the header to the directory and then to each image, as each
 * step's reads rely on the sizes checked before it.
 */
#include "IconFile.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

// Little-endian, as icon files store their numbers. The caller must have made sure that both bytes
// exist.
std::uint32_t Read16(const std::vector<unsigned char>& b, std::size_t at)
{
    return b[at] | (b[at + 1] << 8);
}
std::uint32_t Read32(const std::vector<unsigned char>& b, std::size_t at)
{
    return Read16(b, at) | (Read16(b, at + 2) << 16);
}

} // namespace

std::string CheckIconFile(const std::vector<unsigned char>& bytes)
{
    constexpr std::size_t kHeaderSize = 6;
    constexpr std::size_t kEntrySize = 16;
    if (bytes.size() < kHeaderSize || Read16(bytes, 0) != 0 || Read16(bytes, 2) != 1)
        return "is not an icon file";
    const std::size_t count = Read16(bytes, 4);
    if (count == 0)
        return "holds no image";
    const std::size_t directoryEnd = kHeaderSize + count * kEntrySize;
    // Lets the loop read every entry without further checks; one image needs 6 + 16 = 22 bytes.
    if (bytes.size() < directoryEnd)
        return "is cut short in its image directory";
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t entry = kHeaderSize + i * kEntrySize;
        // Held in 64 bits so that the sum below cannot wrap: size 0xFFFFFFF0 at offset 0x20 would
        // come to 0x10 in 32 bits and pass.
        const std::uint64_t size = Read32(bytes, entry + 8);
        const std::uint64_t offset = Read32(bytes, entry + 12);
        if (size == 0 || offset < directoryEnd || offset + size > bytes.size())
            return "has image " + std::to_string(i + 1) + " outside the file";
        static const unsigned char png[] = {0x89, 'P', 'N', 'G'};
        const bool isPng = size >= 8 && bytes[offset] == png[0] && bytes[offset + 1] == png[1] &&
                           bytes[offset + 2] == png[2] && bytes[offset + 3] == png[3];
        // The size is tested first, so the four bytes read at the offset lie inside the image.
        if (!isPng && (size < 40 || Read32(bytes, offset) < 40))
            return "has image " + std::to_string(i + 1) + " that is neither a bitmap nor a PNG";
    }
    return {};
}

bool ReadWholeFile(const std::string& path, std::string& contents)
{
    // The error code keeps a failed lookup from throwing. Folders are refused here, as some
    // systems let a stream open one.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec))
        return false;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream buffer;
    buffer << in.rdbuf();
    contents = buffer.str();
    // An empty file sets the fail bit of buffer, not of in, so it counts as read, with empty
    // contents.
    return !in.bad();
}
