#pragma once
// The fuzz body for the terminal console's input path: the real console, started on a
// terminal type of the input's choosing, reads the input's bytes from a pipe.

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include "fuzz/fuzz_support.h"
#include "platform/fatal.h"
#include "platform/key_decoder.h"
#include "platform/terminal_console.h"
#include "platform/text_screen.h"

namespace vxq::testing::fuzz {

// Terminal types of the system's terminal database that can move the cursor.
inline constexpr const char* kConsoleTerminals[] = {
    "xterm", "xterm-256color", "linux", "rxvt-unicode", "screen", "tmux", "vt220", "ansi",
};

// The first byte picks the terminal type (low bits), whether it speaks UTF-8 (bit 4) and
// whether the installer's screen has 50 rows instead of 25 (bit 5); the second the
// terminal's size (low bits), whether it leaves start-up's question unanswered (bit 4),
// whether there are unsaved changes (bit 6) and whether the terminal stays quiet for the
// Escape delay at the end (bit 7); the rest is what the terminal sends. The console delivers
// exactly the keys and clicks a decoder with the same fallback sequences makes of the bytes. While
// the terminal is too small to show the screen it delivers none: the program ends at the first Esc,
// Ctrl C or q, or with unsaved changes at the second Ctrl C in a row, and a key it reports waiting
// is one it returns at once. It knows where the pointer was last reported; every Ctrl Shift F12
// toggles its Scroll Lock.
inline int FuzzConsoleInput(const uint8_t* data, size_t size) {
  if (size < 2 || size > 60000) return 0;  // the pipe holds what the terminal sent
  struct Size {
    int rows, cols;
  };
  // Most are large enough: start-up waits for the answers of a terminal too small.
  static constexpr Size kSizes[] = {{25, 80},  {24, 80},  {25, 79},  {50, 132}, {43, 100}, {10, 40},
                                    {60, 200}, {49, 80},  {25, 80},  {30, 90},  {25, 81},  {26, 80},
                                    {50, 80},  {51, 160}, {25, 120}, {40, 80}};
  const char* term = kConsoleTerminals[data[0] % std::size(kConsoleTerminals)];
  const bool utf8 = data[0] & 0x10;
  const int screen_rows = (data[0] & 0x20) ? 50 : 25;
  const Size term_size = kSizes[data[1] & 0x0F];
  const bool unsaved = data[1] & 0x40;
  const bool quiet_at_end = data[1] & 0x80;
  const std::string_view bytes(reinterpret_cast<const char*>(data + 2), size - 2);

  int pipe_fds[2];
  if (pipe2(pipe_fds, O_CLOEXEC | O_NONBLOCK) != 0) std::abort();
  fcntl(pipe_fds[0], F_SETFL, 0);  // the console reads as from a terminal
  fcntl(pipe_fds[1], F_SETPIPE_SZ, 65536);
  // Start-up asks a terminal too small for the screen for its attributes and waits up to
  // 300 ms for the answer, taking what comes meanwhile as typed. This terminal answers at
  // once, before it sends anything else, unless bit 4 of the second byte is set.
  const bool asks_size = term_size.rows < screen_rows || term_size.cols < 80;
  // Shorter than the screen but at least 80 x 24, the screen is shown through a view whose
  // first row is the screen's first here (the cursor stays at the top left).
  const bool too_small = term_size.rows < 24 || term_size.cols < 80;
  std::string sent = asks_size && !(data[1] & 0x10) ? "\x1b[?62;22c" : "";
  sent += bytes;
  if (write(pipe_fds[1], sent.data(), sent.size()) != static_cast<ssize_t>(sent.size()))
    std::abort();
  const int out = open("/dev/null", O_WRONLY | O_CLOEXEC);
  struct Closer {
    int a, b, c;
    ~Closer() {
      close(a);
      close(b);
      close(c);
    }
  } closer{pipe_fds[0], pipe_fds[1], out};

  platform::TextScreen screen(screen_rows);
  platform::TerminalOptions o;
  o.in_fd = pipe_fds[0];
  o.out_fd = out;
  o.term = term;
  o.handle_signals = false;
  o.rows = term_size.rows;
  o.cols = term_size.cols;
  o.utf8 = utf8;
  platform::TerminalConsole console(screen, o);
  if (unsaved) console.AddUnsavedQuery(&console, [] { return true; });
  try {
    console.Start();
  } catch (const platform::FatalExit&) {
    return 0;
  }
  platform::KeyDecoder expected_decoder;
  platform::AddTerminfoFallbacks(expected_decoder);  // the console's terminal is current
  expected_decoder.Feed(bytes);

  std::vector<platform::KeyEvent> got;
  auto unread = [&] {
    int n = 0;
    return ioctl(pipe_fds[0], FIONREAD, &n) == 0 ? n : 0;
  };
  bool left = false;
  try {
    for (int rounds = 0; rounds < 1000; ++rounds) {
      while (console.KeyPending()) got.push_back(console.ReadKey());
      if (unread() == 0) break;
    }
    VXQ_FUZZ_CHECK(unread() == 0);
    if (quiet_at_end && expected_decoder.Waiting()) {
      expected_decoder.Timeout();
      // The console decides what waits once the delay has passed without a byte.
      for (int i = 0; i < 5 && console.WaitForKey(platform::KeyDecoder::kEscapeDelayMs + 10); ++i)
        got.push_back(console.ReadKey());
    }
    while (console.KeyPending()) got.push_back(console.ReadKey());
  } catch (const platform::FatalExit& e) {
    VXQ_FUZZ_CHECK(!e.line.empty());  // the farewell lines
    left = true;
  }

  std::vector<platform::KeyEvent> keys;
  int pointer_row = 0, pointer_col = 0;
  bool scroll_lock = false;
  platform::InputEvent e;
  while (expected_decoder.Pop(e)) {
    switch (e.kind) {
      case platform::InputEvent::Kind::kKey:
        if (e.key.IsMouse()) {
          pointer_row = e.key.row;
          pointer_col = e.key.col;
        }
        keys.push_back(e.key);
        break;
      case platform::InputEvent::Kind::kPointer:
        pointer_row = e.key.row;
        pointer_col = e.key.col;
        break;
      case platform::InputEvent::Kind::kScrollLockToggle:
        scroll_lock = !scroll_lock;
        break;
    }
  }
  // Bytes still waiting for the rest of a sequence may have been decided by the console's
  // own clock; everything before them is decided the same way in both.
  const bool settled = quiet_at_end || !expected_decoder.Waiting();
  if (too_small) {
    VXQ_FUZZ_CHECK(got.empty());
    bool leaves = false, ctrl_c_before = false;
    for (const platform::KeyEvent& k : keys) {
      const uint8_t ch = platform::KeyChar(k.key);
      if (unsaved ? ch == 3 && ctrl_c_before : ch == 27 || ch == 3 || ch == 'q' || ch == 'Q') {
        leaves = true;
        break;
      }
      ctrl_c_before = ch == 3;
    }
    if (settled) VXQ_FUZZ_CHECK(left == leaves);
    if (left) return 0;
  } else {
    VXQ_FUZZ_CHECK(!left);
    VXQ_FUZZ_CHECK(settled ? got.size() == keys.size() : got.size() >= keys.size());
    for (size_t i = 0; i < keys.size(); ++i) {
      VXQ_FUZZ_CHECK(got[i].key == keys[i].key);
      if (got[i].IsMouse()) VXQ_FUZZ_CHECK(got[i].row == keys[i].row && got[i].col == keys[i].col);
    }
  }
  for (const platform::KeyEvent& k : got)
    if (k.IsMouse()) VXQ_FUZZ_CHECK(k.row >= 1 && k.col >= 1);
  if (settled) {
    VXQ_FUZZ_CHECK(console.PointerRow() == pointer_row && console.PointerCol() == pointer_col);
    VXQ_FUZZ_CHECK(console.ScrollLock() == scroll_lock);
  }
  console.Stop();
  return 0;
}

}  // namespace vxq::testing::fuzz
