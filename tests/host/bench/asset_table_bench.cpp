// By hand: build/tests/host/velmora_benchmarks. Reports the decompressed MB/s of `get` for the
// largest file of the real bundle.

#include "startup/embedded_assets.h"

#include <benchmark/benchmark.h>

namespace {

void get_largest_bundle_file(benchmark::State& state)
{
    auto table = velmora::embedded_asset_table();
    velmora::AssetEntry const* largest = nullptr;
    for (auto const& entry : table.entries()) {
        if (!largest || entry.decompressed_size > largest->decompressed_size)
            largest = &entry;
    }
    if (!largest) {
        state.SkipWithError("the bundle is empty");
        return;
    }
    state.SetLabel(std::string(largest->path));
    for (auto _ : state) {
        auto bytes = table.get(largest->path);
        benchmark::DoNotOptimize(bytes);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * largest->decompressed_size));
}
BENCHMARK(get_largest_bundle_file)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
