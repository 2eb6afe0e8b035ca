// Turns the application icon into the PNG that desktop menus show, at build time, so that
// the icon has one source: the .ico the resource script names.
#include "Icon.h"

#include <zlib.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// PNG stores its integers most significant byte first. Shifting, rather than copying memory, gives
// that order on any host: 32 is written as 00 00 00 20.
void PutBE(std::string& out, std::uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out += static_cast<char>((value >> shift) & 0xFF);
}

// A chunk is length, type, data and CRC. The length counts the data alone, but the CRC covers type
// and data, which is why the two are joined in body first. type must have at least four
// characters, as exactly four are read; empty data, as for IEND, gives length 0 and a CRC of the
// type alone.
void PutChunk(std::string& png, const char* type, const std::string& data)
{
    PutBE(png, static_cast<std::uint32_t>(data.size()));
    std::string body = std::string(type, 4) + data;
    png += body;
    PutBE(png, static_cast<std::uint32_t>(
                   crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()))));
}

} // namespace

// Exits with 2 for a wrong argument count, 1 when a step fails and 0 once the PNG is written.
int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "uso: %s ICONE.ico SAIDA.png\n", argv[0]);
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    // The extra parentheses keep this from being parsed as a function declaration.
    std::vector<unsigned char> ico((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::optional<IconImage> image = DecodeIco(ico.data(), ico.size(), 32);
    if (!image) {
        std::fprintf(stderr, "%s: não é um ícone legível\n", argv[1]);
        return 1;
    }

    // Each row is one filter byte followed by four bytes per pixel, so a 32 x 32 image takes 32 *
    // (1 + 128) = 4128 bytes.
    std::string raw;
    for (int row = 0; row < image->height; ++row) {
        raw += '\0'; // no filter
        for (int x = 0; x < image->width; ++x) {
            // Pixels are packed as 0xAARRGGBB and PNG wants R, G, B, A: 0x80102030 is written as
            // 10 20 30 80.
            std::uint32_t argb = image->pixels[static_cast<std::size_t>(row) * image->width + x];
            raw += static_cast<char>((argb >> 16) & 0xFF);
            raw += static_cast<char>((argb >> 8) & 0xFF);
            raw += static_cast<char>(argb & 0xFF);
            raw += static_cast<char>((argb >> 24) & 0xFF);
        }
    }
    // The worst-case size goes in; compress overwrites packedSize with the size really used, and
    // the resize below trims the rest.
    uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
    std::string packed(packedSize, '\0');
    if (compress(reinterpret_cast<Bytef*>(packed.data()), &packedSize, reinterpret_cast<const Bytef*>(raw.data()),
                 static_cast<uLong>(raw.size())) != Z_OK) {
        std::fprintf(stderr, "%s: falha ao comprimir\n", argv[2]);
        return 1;
    }
    packed.resize(packedSize);

    std::string header;
    PutBE(header, static_cast<std::uint32_t>(image->width));
    PutBE(header, static_cast<std::uint32_t>(image->height));
    // The length is given because the literal holds zero bytes, at the first of which a plain
    // conversion would stop.
    header += std::string("\x08\x06\x00\x00\x00", 5); // 8 bits, RGBA, deflate, no filter, no interlace
    std::string png = "\x89PNG\r\n\x1a\n";
    PutChunk(png, "IHDR", header);
    PutChunk(png, "IDAT", packed);
    PutChunk(png, "IEND", "");

    std::ofstream out(argv[2], std::ios::binary);
    out.write(png.data(), static_cast<std::streamsize>(png.size()));
    // A failed open also sets the stream's error state, so this one test covers it too.
    if (!out) {
        std::fprintf(stderr, "%s: não foi possível gravar\n", argv[2]);
        return 1;
    }
    return 0;
}
