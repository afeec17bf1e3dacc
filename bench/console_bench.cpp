// What the terminal console sends, and how fast: a full-screen redraw and a highlight bar
// moving one row, through the real console writing into a file that stands in for the
// terminal. The bytes counter is what the terminal receives per flush.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "platform/terminal_console.h"
#include "support/file_console.h"

namespace vxq::platform {
namespace {

using testing::FileConsole;

// A screen like the installer's: shaded background, a window of text lines.
void DrawMenu(TextScreen& s, char fill) {
  s.Fill(Rect{1, 1, 25, 80}, 176, 0x17);
  for (int r = 3; r <= 22; ++r) {
    std::string line = "  Menu entry number " + std::to_string(r) + " ";
    line.resize(80, fill);
    s.Write(r, 1, line, 0x1F);
  }
  s.Write(25, 1, std::string(80, ' '), 0x1F);
}

void BM_FullRedraw(benchmark::State& state) {
  TextScreen screen(25);
  FileConsole term(screen);
  term.Console().Flush();
  term.Take();
  size_t bytes = 0;
  bool flip = false;
  for (auto _ : state) {
    // Every cell changes: another character and another attribute.
    flip = !flip;
    for (int r = 1; r <= 25; ++r)
      for (int c = 1; c <= 80; ++c)
        screen.Put(r, c, static_cast<uint8_t>(flip ? 'a' + (r + c) % 26 : 'A' + (r * c) % 26),
                   static_cast<uint8_t>(flip ? 0x1E : 0x70));
    term.Console().Flush();
    bytes += term.Take().size();
  }
  state.counters["bytes"] =
      benchmark::Counter(static_cast<double>(bytes), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_FullRedraw);

void BM_HighlightOneRow(benchmark::State& state) {
  TextScreen screen(25);
  DrawMenu(screen, '.');
  FileConsole term(screen);
  term.Console().Flush();
  term.Take();
  int at = 3;
  screen.FillAttr(Rect{at, 1, at, 80}, 0x2F);
  term.Console().Flush();
  term.Take();
  size_t bytes = 0;
  for (auto _ : state) {
    screen.FillAttr(Rect{at, 1, at, 80}, 0x1F);
    at = at == 22 ? 3 : at + 1;
    screen.FillAttr(Rect{at, 1, at, 80}, 0x2F);
    term.Console().Flush();
    bytes += term.Take().size();
  }
  state.counters["bytes"] =
      benchmark::Counter(static_cast<double>(bytes), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_HighlightOneRow);

}  // namespace
}  // namespace vxq::platform

BENCHMARK_MAIN();
