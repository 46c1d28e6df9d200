// By hand: the largest upload read, 150 MiB of bytes into its Base64 reply. Reports the wall time
// and the process's peak resident memory above what it held before: the file is encoded as it is
// read, so that growth should stay near the Base64 text alone (200 MiB), well under the file plus
// its text (350 MiB).

#include <benchmark/benchmark.h>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <sys/resource.h>
#include <unistd.h>

#include "desktop/file_commands.h"

namespace {

double peak_resident_mib()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0; // kilobytes on Linux
}

std::filesystem::path make_upload_file()
{
    auto const path = std::filesystem::temp_directory_path() / ("velmora-upload-bench-" + std::to_string(::getpid()));
    std::ofstream out(path, std::ios::binary);
    std::mt19937_64 random(7);
    std::vector<std::uint64_t> block(1 << 16);
    std::uint64_t written = 0;
    while (written < velmora::upload_file_limit) {
        for (auto& word : block)
            word = random();
        auto const size = std::min<std::uint64_t>(block.size() * 8, velmora::upload_file_limit - written);
        out.write(reinterpret_cast<char const*>(block.data()), std::streamsize(size));
        written += size;
    }
    return path;
}

void BM_ReadUploadBase64_150MiB(benchmark::State& state)
{
    auto const path = make_upload_file();
    double const before = peak_resident_mib();
    for (auto _ : state) {
        velmora::CommandResult result = velmora::read_file_base64_result(
            path.string(), velmora::upload_file_limit, velmora::upload_file_too_large);
        if (!result.ok)
            state.SkipWithError(result.text.c_str());
        benchmark::DoNotOptimize(result.text.data());
    }
    state.counters["peak_rss_MiB"] = peak_resident_mib();
    state.counters["peak_growth_MiB"] = peak_resident_mib() - before;
    state.counters["base64_text_MiB"] = 200.0;
    std::filesystem::remove(path);
}
BENCHMARK(BM_ReadUploadBase64_150MiB)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
