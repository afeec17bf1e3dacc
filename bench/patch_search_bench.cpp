// The start-up search over a 64 MiB executable whose installation areas are at its start,
// so that the whole file is searched, beside `grep -c -F` for one identification string on
// the same file, and beside the window-by-window scan the search replaced.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "areas/patch_file.h"
#include "areas/target_areas.h"
#include "bench/search_file.h"
#include "support/window_scan.h"

namespace vxq::areas {
namespace {

constexpr size_t kFileSize = 64u << 20;
constexpr size_t kMainAt = 1000, kScreenAt = 5000;

std::string Pattern(const std::string& id) {
  return std::string(1, static_cast<char>(id.size())) + id;
}

const std::string& BenchFile() {
  static const std::string path = bench::WriteLetterFile(
      "/tmp/vxq_patch_search_bench.bin", kFileSize,
      {{kMainAt, Pattern(kMainAreaId)}, {kScreenAt, Pattern(kScreenAreaId)}});
  return path;
}

// What start-up does: both areas found, one search each.
void BM_StartUpSearch(benchmark::State& state) {
  for (auto _ : state) {
    PatchFile f;
    if (!f.Open(BenchFile())) state.SkipWithError("cannot open the file");
    int32_t main = FindArea(f, kMainAreaId), screen = FindArea(f, kScreenAreaId);
    if (main != static_cast<int32_t>(kMainAt + 23) ||
        screen != static_cast<int32_t>(kScreenAt + 25))
      state.SkipWithError("areas not found where they were put");
    benchmark::DoNotOptimize(main + screen);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 2 * kFileSize);
}
BENCHMARK(BM_StartUpSearch)->Unit(benchmark::kMillisecond)->UseRealTime();

// One identification string, the same work grep does below.
void BM_FindString(benchmark::State& state) {
  const std::string pattern = Pattern(kMainAreaId);
  for (auto _ : state) {
    PatchFile f;
    if (!f.Open(BenchFile()) ||
        !f.FindString(reinterpret_cast<const uint8_t*>(pattern.data()), pattern.size(), 0) ||
        f.Position() != static_cast<int32_t>(kMainAt))
      state.SkipWithError("not found where it was put");
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kFileSize);
}
BENCHMARK(BM_FindString)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_WindowByWindowScan(benchmark::State& state) {
  const std::string pattern = Pattern(kMainAreaId);
  for (auto _ : state) {
    auto at = testing::WindowScan(BenchFile(), reinterpret_cast<const uint8_t*>(pattern.data()),
                                  pattern.size(), 0);
    if (at != static_cast<int64_t>(kMainAt)) state.SkipWithError("not found where it was put");
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kFileSize);
}
BENCHMARK(BM_WindowByWindowScan)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_GrepCount(benchmark::State& state) {
  bench::RunGrep(state, kMainAreaId, BenchFile());
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kFileSize);
}
BENCHMARK(BM_GrepCount)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace vxq::areas

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::remove(vxq::areas::BenchFile().c_str());
  return 0;
}
