/*
 * Turns a row of 16-bit samples into mask bits, 1 where a sample differs from the fill. When the
 * first bit starts a byte, blocks of 32 samples go through AVX2 if the processor has it, and a
 * scalar loop finishes the rest. Otherwise the bits are set or cleared singly, which leaves their
 * neighbours in the same byte alone.
 */
#include "mapping/FillBits.h"

#include <array>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define PARDOVEX_X86 1
#endif

namespace pardovex {

namespace {

// Each byte with its bits in opposite order, worked out at compile time: 0x01 gives 0x80, 0x06
// gives 0x60.
constexpr std::array<std::uint8_t, 256> kReversed = [] {
    std::array<std::uint8_t, 256> reversed{};
    for (unsigned byte = 0; byte < 256; ++byte)
        for (unsigned bit = 0; bit < 8; ++bit)
            if (byte & (1u << bit))
                reversed[byte] = static_cast<std::uint8_t>(reversed[byte] | (0x80u >> bit));
    return reversed;
}();

// Bytes of eight samples each, from a byte's start; the last byte's bits past count 0.
void WholeBytes(const std::int16_t* samples, std::size_t count, std::int16_t fill, std::uint8_t* out)
{
    for (std::size_t i = 0; i < count; i += 8) {
        std::uint8_t byte = 0;
        const std::size_t end = i + 8 < count ? i + 8 : count;
        for (std::size_t j = i; j < end; ++j)
            if (samples[j] != fill)
                byte = static_cast<std::uint8_t>(byte | (0x80u >> (j - i)));
        out[i / 8] = byte;
    }
}

#ifdef PARDOVEX_X86

// 32 samples at a time: the comparisons packed to bytes in order, their signs gathered with
// the first sample in the lowest bit, and each byte turned round.
__attribute__((target("avx2"))) std::size_t VectorBytes(const std::int16_t* samples, std::size_t count,
                                                        std::int16_t fill, std::uint8_t* out)
{
    const __m256i fills = _mm256_set1_epi16(fill);
    std::size_t i = 0;
    for (; i + 32 <= count; i += 32) {
        __m256i a = _mm256_cmpeq_epi16(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(samples + i)), fills);
        __m256i b = _mm256_cmpeq_epi16(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(samples + i + 16)), fills);
        // The pack works within each 128-bit lane and leaves the quarters as a, b, a, b; 0xD8
        // takes them in the order 0, 2, 1, 3 to restore sample order.
        __m256i packed = _mm256_permute4x64_epi64(_mm256_packs_epi16(a, b), 0xD8);
        const std::uint32_t isFill = static_cast<std::uint32_t>(_mm256_movemask_epi8(packed));
        // The comparison marks fill but the mask marks data, hence the inversion: with only sample
        // 0 a fill, 0x01 is reversed to 0x80 and 0x7f is written.
        for (unsigned k = 0; k < 4; ++k)
            out[i / 8 + k] = static_cast<std::uint8_t>(~kReversed[(isFill >> (8 * k)) & 0xffu]);
    }
    return i;
}

#endif

} // namespace

void FillMaskBits(const std::int16_t* samples, std::size_t count, std::int16_t fill, std::uint8_t* row,
                  std::size_t first)
{
    if (first % 8 != 0) {
        for (std::size_t j = 0; j < count; ++j) {
            const std::size_t bit = first + j;
            const std::uint8_t value = static_cast<std::uint8_t>(0x80u >> (bit % 8));
            // Clearing matters as much as setting, since the row may hold old bits here.
            row[bit / 8] = static_cast<std::uint8_t>(samples[j] != fill ? row[bit / 8] | value : row[bit / 8] & ~value);
        }
        return;
    }
    std::uint8_t* out = row + first / 8;
    std::size_t done = 0;
#ifdef PARDOVEX_X86
    static const bool avx2 = __builtin_cpu_supports("avx2");
    if (avx2)
        done = VectorBytes(samples, count, fill, out);
#endif
    // done is 0 or a multiple of 32, so the rest starts on a byte boundary.
    WholeBytes(samples + done, count - done, fill, out + done / 8);
}

} // namespace pardovex
