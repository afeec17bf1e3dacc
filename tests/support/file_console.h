#pragma once
// The terminal console drawing into a temporary file instead of a terminal, so every
// byte it sends can be read back (tests) or counted (benchmarks).

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "platform/terminal_console.h"

namespace vxq::testing {

class FileConsole {
 public:
  explicit FileConsole(platform::TextScreen& screen, bool utf8 = true) {
    char name[] = "/tmp/vxq_out_XXXXXX";
    out_ = mkstemp(name);
    unlink(name);
    in_ = open("/dev/null", O_RDONLY | O_CLOEXEC);
    platform::TerminalOptions o;
    o.in_fd = in_;
    o.out_fd = out_;
    o.term = "xterm-256color";
    o.handle_signals = false;
    o.rows = screen.Rows();
    o.cols = 80;
    o.utf8 = utf8;
    console_ = std::make_unique<platform::TerminalConsole>(screen, o);
    console_->Start();
  }
  ~FileConsole() {
    console_.reset();
    close(out_);
    close(in_);
  }
  FileConsole(const FileConsole&) = delete;
  FileConsole& operator=(const FileConsole&) = delete;

  platform::TerminalConsole& Console() { return *console_; }
  // Everything sent since the last call; the file is emptied so it stays small.
  std::string Take() {
    const off_t end = lseek(out_, 0, SEEK_END);
    std::string bytes(static_cast<size_t>(end), '\0');
    ssize_t got = pread(out_, bytes.data(), bytes.size(), 0);
    bytes.resize(got > 0 ? static_cast<size_t>(got) : 0);
    if (ftruncate(out_, 0) != 0) std::abort();
    lseek(out_, 0, SEEK_SET);
    return bytes;
  }

 private:
  int out_ = -1, in_ = -1;
  std::unique_ptr<platform::TerminalConsole> console_;
};

}  // namespace vxq::testing
