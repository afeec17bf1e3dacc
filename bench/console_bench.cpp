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

namespace vxq::platform {
namespace {

class FileTerminal {
 public:
  explicit FileTerminal(TextScreen& screen) {
    char name[] = "/tmp/vxq_bench_XXXXXX";
    out_ = mkstemp(name);
    unlink(name);
    in_ = open("/dev/null", O_RDONLY | O_CLOEXEC);
    TerminalOptions o;
    o.in_fd = in_;
    o.out_fd = out_;
    o.term = "xterm-256color";
    o.handle_signals = false;
    o.rows = screen.Rows();
    o.cols = 80;
    console = std::make_unique<TerminalConsole>(screen, o);
    console->Start();
  }
  ~FileTerminal() {
    console.reset();
    close(out_);
    close(in_);
  }
  // Bytes written since the last call; the file is emptied so it stays small.
  size_t Take() {
    const off_t end = lseek(out_, 0, SEEK_END);
    if (ftruncate(out_, 0) != 0) std::abort();
    lseek(out_, 0, SEEK_SET);
    return static_cast<size_t>(end);
  }
  std::unique_ptr<TerminalConsole> console;

 private:
  int out_ = -1, in_ = -1;
};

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
  FileTerminal term(screen);
  term.console->Flush();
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
    term.console->Flush();
    bytes += term.Take();
  }
  state.counters["bytes"] =
      benchmark::Counter(static_cast<double>(bytes), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_FullRedraw);

void BM_HighlightOneRow(benchmark::State& state) {
  TextScreen screen(25);
  DrawMenu(screen, '.');
  FileTerminal term(screen);
  term.console->Flush();
  term.Take();
  int at = 3;
  screen.FillAttr(Rect{at, 1, at, 80}, 0x2F);
  term.console->Flush();
  term.Take();
  size_t bytes = 0;
  for (auto _ : state) {
    screen.FillAttr(Rect{at, 1, at, 80}, 0x1F);
    at = at == 22 ? 3 : at + 1;
    screen.FillAttr(Rect{at, 1, at, 80}, 0x2F);
    term.console->Flush();
    bytes += term.Take();
  }
  state.counters["bytes"] =
      benchmark::Counter(static_cast<double>(bytes), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_HighlightOneRow);

}  // namespace
}  // namespace vxq::platform

BENCHMARK_MAIN();
