// The row mapping alone, per rule, in nanoseconds per sample, beside memcpy of the same
// input bytes: once on one 4800-sample row that stays in the cache (the cost of the
// arithmetic) and once over a whole 4800 x 4800 tile, row after row (the job's situation:
// every row is new to the cache).
#include "mapping/RowMapper.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

using namespace pardovex;

namespace {

constexpr std::size_t kWidth = 4800;

std::vector<std::int16_t> Samples(std::size_t count)
{
    std::vector<std::int16_t> samples(count);
    std::uint32_t state = 12345;
    for (std::int16_t& s : samples) {
        state = state * 1664525u + 1013904223u;
        s = static_cast<std::int16_t>(static_cast<int>(state >> 16) % 20001 - 10000);
    }
    return samples;
}

void Report(benchmark::State& state, std::size_t samples)
{
    state.counters["ns_per_sample"] = benchmark::Counter(static_cast<double>(samples) * state.iterations(),
                                                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void MapRowHot(benchmark::State& state)
{
    RowMapper mapper(static_cast<MappingRule>(state.range(0)));
    std::vector<std::int16_t> in = Samples(kWidth);
    std::vector<std::uint8_t> out(kWidth);
    for (auto _ : state) {
        mapper.MapRow(in.data(), out.data(), kWidth);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    Report(state, kWidth);
}

void MemcpyRowHot(benchmark::State& state)
{
    std::vector<std::int16_t> in = Samples(kWidth), out(kWidth);
    for (auto _ : state) {
        std::memcpy(out.data(), in.data(), kWidth * 2);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    Report(state, kWidth);
}

void MapTile(benchmark::State& state)
{
    RowMapper mapper(static_cast<MappingRule>(state.range(0)));
    std::vector<std::int16_t> in = Samples(kWidth * kWidth);
    std::vector<std::uint8_t> out(kWidth * kWidth);
    for (auto _ : state) {
        for (std::size_t row = 0; row < kWidth; ++row)
            mapper.MapRow(in.data() + row * kWidth, out.data() + row * kWidth, kWidth);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    Report(state, kWidth * kWidth);
}

void MemcpyTile(benchmark::State& state)
{
    std::vector<std::int16_t> in = Samples(kWidth * kWidth), out(kWidth * kWidth);
    for (auto _ : state) {
        for (std::size_t row = 0; row < kWidth; ++row)
            std::memcpy(out.data() + row * kWidth, in.data() + row * kWidth, kWidth * 2);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    Report(state, kWidth * kWidth);
}

// Arguments: 0 index, 1 quality, 2 default (the order of MappingRule).
BENCHMARK(MapRowHot)->Arg(0)->Arg(1)->Arg(2);
BENCHMARK(MemcpyRowHot);
BENCHMARK(MapTile)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(MemcpyTile)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
