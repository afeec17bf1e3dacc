// The keyboard area search over a 64 MiB file with the text near its end, beside
// `grep -c -F` on the same file.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "keyboard/command_table.h"
#include "keyboard/target_file.h"
#include "platform/text_screen.h"

namespace {

constexpr size_t kFileSize = 64u << 20;
constexpr size_t kTextAt = kFileSize - 4096;

const std::string& BenchFile() {
  static const std::string path = [] {
    std::string p = "/tmp/vxq_keyboard_search_bench.bin";
    std::vector<char> data(kFileSize);
    uint32_t x = 12345;
    for (size_t i = 0; i < data.size(); ++i) {
      x = x * 1103515245u + 12345u;
      // Lower-case lines: never the capitals of the identification text, and line breaks
      // so grep meets lines of an ordinary length.
      data[i] = i % 80 == 79 ? '\n' : static_cast<char>('a' + (x >> 16) % 26);
    }
    std::memcpy(data.data() + kTextAt, vxq::keyboard::kKeyboardAreaId, 26);
    FILE* f = std::fopen(p.c_str(), "wb");
    if (!f || std::fwrite(data.data(), 1, data.size(), f) != data.size()) std::abort();
    std::fclose(f);
    return p;
  }();
  return path;
}

void BM_KeyboardAreaSearch(benchmark::State& state) {
  const std::string& path = BenchFile();
  vxq::platform::TextScreen screen;
  vxq::keyboard::KbdScreen kbd(screen);
  std::vector<uint8_t> area(vxq::keyboard::kAreaReadSize);
  for (auto _ : state) {
    vxq::keyboard::TargetFile target(kbd);
    target.Open(path);
    uint32_t at = target.Search(vxq::keyboard::kKeyboardAreaId, area.data(), area.size());
    if (at != kTextAt + 26) state.SkipWithError("text not found where it was put");
    benchmark::DoNotOptimize(at);
    target.Close();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(kTextAt + 26));
}
BENCHMARK(BM_KeyboardAreaSearch)->Unit(benchmark::kMillisecond);

// The same file through grep, for comparison; prints its throughput.
void TimeGrep() {
  const std::string cmd = std::string("grep -c -F '") + vxq::keyboard::kKeyboardAreaId + "' " +
                          BenchFile() + " > /dev/null";
  constexpr int kRuns = 5;
  double best = 1e9;
  for (int i = 0; i < kRuns; ++i) {
    auto t0 = std::chrono::steady_clock::now();
    if (std::system(cmd.c_str()) != 0) {
      std::printf("grep failed\n");
      return;
    }
    best = std::min(best,
                    std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
  }
  std::printf("grep -c -F on the same file: best of %d: %.1f ms, %.0f MiB/s\n", kRuns, best * 1000,
              static_cast<double>(kFileSize) / (1 << 20) / best);
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  TimeGrep();
  std::remove(BenchFile().c_str());
  return 0;
}
