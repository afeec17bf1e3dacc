#pragma once
// The end-to-end harness: runs the real binary in a pseudo-terminal of a given size, in a
// directory the test builds, and reads its output through libvterm.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/keys.h"

namespace vxq::testing {

using namespace std::chrono_literals;

struct RunOptions {
  std::string dir;  // working directory of the run
  int rows = 25;
  int cols = 80;
  std::vector<std::string> env;  // extra NAME=value entries (PATH, NO_COLOR, TERM...)
  std::string term = "xterm-256color";
  std::string binary;             // empty: the built vxqinst
  std::vector<std::string> args;  // arguments after the program name
  // Answers the window-size report (ESC [ 18 t) and takes a size request (ESC [ 8 ; r ; c t)
  // as a terminal emulator that allows window operations does; libvterm does neither.
  bool window_ops = false;
  bool window_report_swapped = false;  // the report gives the width first, as tmux 3.3 does
  // Where standard output or standard error go instead of the terminal (a file the run
  // creates or truncates); empty: the terminal.
  std::string stdout_path, stderr_path;
  // RLIMIT_FSIZE for the run, as a shell's ulimit -f sets it; SIGXFSZ stays at its default
  // (which ends the process) unless it is ignored, as it is set before the program starts.
  std::optional<uint64_t> file_size_limit;
  bool file_size_signal_ignored = false;
  // RLIMIT_NOFILE for the run, as a shell's ulimit -n sets it.
  std::optional<uint64_t> open_file_limit;
};

// A run in dir, where PATH names no directory that exists: VX.EXE is found in dir or not at
// all. The extra NAME=value entries follow PATH.
inline RunOptions InDirectory(const std::string& dir, std::vector<std::string> extra = {}) {
  RunOptions o;
  o.dir = dir;
  o.env = {"PATH=" + dir + "/nowhere"};
  o.env.insert(o.env.end(), extra.begin(), extra.end());
  return o;
}

// One cell of the emulated terminal, mapped back to the PC attribute where it can be.
struct TermCell {
  std::string text;  // UTF-8 of the cell
  int fg = 7;        // 0-15 IBM colour number (red and blue bits as on the PC)
  int bg = 0;        // 0-15
  bool blink = false;
  bool bold = false;     // as the terminal was told, before it was folded into fg
  bool reverse = false;  // likewise; fg and bg are already swapped back
  uint8_t Attr() const { return static_cast<uint8_t>((bg << 4) | fg); }
};

class PtyRun {
 public:
  explicit PtyRun(const RunOptions& options);
  ~PtyRun();  // kills the process if it still runs
  PtyRun(const PtyRun&) = delete;
  PtyRun& operator=(const PtyRun&) = delete;

  void Send(std::string_view bytes);                 // raw bytes, as typed
  void SendKey(platform::Key key);                   // the bytes xterm sends for the key
  void Click(int row, int col, bool right = false);  // an SGR mouse press and release
  void Resize(int rows, int cols);

  // Waits until the text (UTF-8) shows anywhere on the screen, or at (row, col).
  bool WaitForText(std::string_view text, std::chrono::milliseconds timeout = 5s);
  bool WaitForTextAt(int row, int col, std::string_view text,
                     std::chrono::milliseconds timeout = 5s);
  // Waits until the condition holds, reading the program's output meanwhile.
  bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout = 5s);
  // Waits until the program waits for a key: blocked on its terminal with no sequence half
  // read, every byte sent to it taken and every byte it wrote on the emulated screen; or
  // until it has ended. Where the process cannot be looked into (GNU screen, a shell in
  // between), until the output has been quiet for quiet. True unless the time ran out.
  bool Settle(std::chrono::milliseconds quiet = 150ms, std::chrono::milliseconds timeout = 5s);
  // True while the program waits for a key, as Settle means it.
  bool WaitsForKey();
  // True while the program has bytes of a sequence and waits for the rest (the Escape delay).
  bool WaitsForRestOfSequence();
  // True while the program is held writing to the terminal (nothing reads it).
  bool WaitsToWrite();

  int Rows() const;                    // the emulated terminal's size now
  std::string RowText(int row) const;  // UTF-8, 1-based row, trailing blanks kept
  std::string ScreenText() const;      // rows joined by '\n'
  TermCell Cell(int row, int col) const;

  // Waits for the process to end; its exit code, or -1 on timeout (-signal when killed).
  int WaitExit(std::chrono::milliseconds timeout = 10s);
  // WaitExit for a terminal that has stopped reading: nothing the program writes is taken.
  int WaitExitWithoutReading(std::chrono::milliseconds timeout);
  bool Running();
  int Pid() const { return pid_; }
  // Every byte the program wrote to the terminal, from the start.
  const std::string& Output() const { return output_; }
  // Modes the program left the terminal in, as the emulator tracks them.
  bool AltScreen() const;
  int MouseMode() const;  // 0 off, 1 clicks, 2 drags, 3 all motion
  bool CursorVisible() const;
  // Where the terminal's cursor is (1-based), shown or not.
  int CursorRow() const;
  int CursorCol() const;
  // Every byte the terminal sends for the key (XtermBytes), empty for none.
  static std::string KeyBytes(platform::Key key);

 private:
  void Pump(std::chrono::milliseconds wait);
  void FeedEmulator();
  // What the process does now, from /proc.
  enum class Doing { kWaitingForKey, kWaitingForSequence, kWriting, kBusy, kUnknown, kEnded };
  Doing Look(uint64_t* switches = nullptr);
  bool IsTerminal(int fd) const;  // the program's descriptor fd is the terminal
  struct Impl;
  std::unique_ptr<Impl> impl_;
  int pid_ = -1;
  int master_ = -1;
  int exit_status_ = 0;
  bool exited_ = false;
  std::string output_;
  bool window_ops_ = false;
  bool window_report_swapped_ = false;
  size_t fed_ = 0;            // output before this offset has reached the emulator
  std::string slave_;         // the terminal's path, as the program's descriptors name it
  int escape_delay_ms_ = 20;  // polls as short as this wait for the rest of a sequence
};

}  // namespace vxq::testing
