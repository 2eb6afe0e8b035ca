#include "mapping/RowMapper.h"

#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define PARDOVEX_X86 1
#endif

namespace pardovex {

// The two linear rules are step functions: away from the fill value they equal
// floor(u * 51 / d), u the sample moved to start at 0 (d = 4000 for the index rule, 2000 for
// the default rule), and at the six samples where that quotient is a whole number the double
// arithmetic lands on it too. The quotient is computed exactly in 16-bit lanes:
// t = u * 51 as high and low halves, w = t / (d / 125) by a shift, then w / 125 by a
// multiply-high with 33555 / 2^22, exact for every w up to 32768. The tests compare every one
// of the 65,536 samples with the table.

namespace {

void TableKernel(const MappingTable* table, const std::int16_t* input, std::uint8_t* output, std::size_t width)
{
    table->MapRow(input, output, width);
}

#ifdef PARDOVEX_X86

constexpr std::int16_t kFill = -3000;

__attribute__((target("avx2"))) inline __m256i Quotient(__m256i u, int lowShift)
{
    const __m256i factor = _mm256_set1_epi16(51);
    __m256i low = _mm256_mullo_epi16(u, factor);
    __m256i high = _mm256_mulhi_epu16(u, factor);
    __m256i w = _mm256_or_si256(_mm256_slli_epi16(high, 16 - lowShift), _mm256_srli_epi16(low, lowShift));
    return _mm256_srli_epi16(_mm256_mulhi_epu16(w, _mm256_set1_epi16(static_cast<short>(33555))), 6);
}

__attribute__((target("avx2"))) inline __m256i IndexValues(__m256i s)
{
    __m256i clamped = _mm256_min_epi16(_mm256_max_epi16(s, _mm256_set1_epi16(-10000)), _mm256_set1_epi16(10400));
    __m256i q = Quotient(_mm256_add_epi16(clamped, _mm256_set1_epi16(10000)), 5);
    return _mm256_andnot_si256(_mm256_cmpeq_epi16(s, _mm256_set1_epi16(kFill)), q);
}

__attribute__((target("avx2"))) inline __m256i DefaultValues(__m256i s)
{
    __m256i clamped = _mm256_min_epi16(_mm256_max_epi16(s, _mm256_set1_epi16(-100)), _mm256_set1_epi16(10000));
    return Quotient(_mm256_add_epi16(clamped, _mm256_set1_epi16(100)), 4);
}

__attribute__((target("avx2"))) inline __m256i QualityValues(__m256i s)
{
    return _mm256_and_si256(s, _mm256_set1_epi16(0x000C));
}

template <MappingRule Rule> __attribute__((target("avx2"))) inline __m256i Values(__m256i s)
{
    if constexpr (Rule == MappingRule::Index)
        return IndexValues(s);
    else if constexpr (Rule == MappingRule::Default)
        return DefaultValues(s);
    else
        return QualityValues(s);
}

// 32 samples: two vectors of 16, packed with saturation (which also clamps 256..260 to 255)
// and put back in order across the lanes.
template <MappingRule Rule>
__attribute__((target("avx2"))) inline void VectorStep(const std::int16_t* input, std::uint8_t* output)
{
    __m256i a = Values<Rule>(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(input)));
    __m256i b = Values<Rule>(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(input + 16)));
    __m256i packed = _mm256_permute4x64_epi64(_mm256_packus_epi16(a, b), 0xD8);
    if constexpr (Rule == MappingRule::Quality)
        packed = _mm256_slli_epi16(packed, 3); // the values stay below 16: no carry between bytes
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(output), packed);
}

// The last samples go through a step of their own on a copy, so that no table is needed:
// building one costs more than converting a small file.
template <MappingRule Rule>
__attribute__((target("avx2"))) void VectorKernel(const MappingTable*, const std::int16_t* input, std::uint8_t* output,
                                                  std::size_t width)
{
    std::size_t i = 0;
    for (; i + 32 <= width; i += 32)
        VectorStep<Rule>(input + i, output + i);
    if (i < width) {
        std::int16_t last[32] = {};
        std::uint8_t mapped[32];
        std::memcpy(last, input + i, (width - i) * sizeof *input);
        VectorStep<Rule>(last, mapped);
        std::memcpy(output + i, mapped, width - i);
    }
}

#endif

} // namespace

RowMapper::RowMapper(const BitRange& bits, std::optional<std::int16_t> fill) : m_kernel(TableKernel)
{
    m_table.emplace(bits, fill);
}

RowMapper::RowMapper(MappingRule rule, bool allowVectors) : m_kernel(TableKernel)
{
#ifdef PARDOVEX_X86
    if (!allowVectors || !__builtin_cpu_supports("avx2")) {
        m_table.emplace(rule);
        return;
    }
    switch (rule) {
    case MappingRule::Index:
        m_kernel = VectorKernel<MappingRule::Index>;
        break;
    case MappingRule::Default:
        m_kernel = VectorKernel<MappingRule::Default>;
        break;
    case MappingRule::Quality:
        m_kernel = VectorKernel<MappingRule::Quality>;
        break;
    }
#else
    (void)allowVectors;
    m_table.emplace(rule);
#endif
}

} // namespace pardovex
