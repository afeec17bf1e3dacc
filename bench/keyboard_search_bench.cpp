// The keyboard area search over a 64 MiB file with the text near its end, beside
// `grep -c -F` on the same file.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/search_file.h"
#include "keyboard/command_table.h"
#include "keyboard/target_file.h"

namespace {

constexpr size_t kFileSize = 64u << 20;
// 67,108,864 - 4096 = 67,104,768, so a search from the start passes nearly the whole file before
// it meets the text.
constexpr size_t kTextAt = kFileSize - 4096;

const std::string& BenchFile() {
  // The static is set on the first call only, so the 64 MiB are written once, ahead of the timed
  // loops, and later calls just return the path.
  static const std::string path =
      vxq::bench::WriteLetterFile("/tmp/vxq_keyboard_search_bench.bin", kFileSize,
                                  {{kTextAt, std::string(vxq::keyboard::kKeyboardAreaId, 26)}});
  return path;
}

void BM_KeyboardAreaSearch(benchmark::State& state) {
  const std::string& path = BenchFile();
  std::vector<uint8_t> area(vxq::keyboard::kAreaReadSize);
  for (auto _ : state) {
    vxq::keyboard::TargetFile target(
        [&state](const std::string& line) { state.SkipWithError(line.c_str()); });
    target.Open(path);
    uint32_t at = target.Search(vxq::keyboard::kKeyboardAreaId, area.data(), area.size());
    // A hit is reported as the offset just past the 26-byte text: 67,104,768 + 26 = 67,104,794.
    if (at != kTextAt + 26) state.SkipWithError("text not found where it was put");
    benchmark::DoNotOptimize(at);
    target.Close();
  }
  // Counts the bytes up to the end of the text, where grep below is credited with the whole file.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(kTextAt + 26));
}
BENCHMARK(BM_KeyboardAreaSearch)->Unit(benchmark::kMillisecond);

// The same file through grep, for comparison.
void BM_GrepCount(benchmark::State& state) {
  vxq::bench::RunGrep(state, vxq::keyboard::kKeyboardAreaId, BenchFile());
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(kFileSize));
}
// Wall-clock time, because grep works in a child process whose CPU time this process's own clock
// leaves out.
BENCHMARK(BM_GrepCount)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  // If a filter ran neither benchmark, this call first writes the file, then removes it.
  std::remove(BenchFile().c_str());
  return 0;
}
