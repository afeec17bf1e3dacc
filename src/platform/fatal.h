#pragma once
// A fatal end: the program stops with exit code 1 and prints one line, writing
// nothing more. Only the program's entry, shell::RunProgram (and tests), catch it; it
// restores the terminal first.

#include <stdexcept>
#include <string>

namespace vxq::platform {

struct FatalExit : std::runtime_error {
  // blank_line_first: the keyboard installation's fatal error writes an empty line
  // before its message.
  explicit FatalExit(std::string text, bool blank_first = false)
      : std::runtime_error(text), line(std::move(text)), blank_line_first(blank_first) {}
  std::string line;
  bool blank_line_first;
  int exit_code = 1;  // a normal end is a result the shell returns, never this
};

[[noreturn]] inline void Fatal(std::string line, bool blank_line_first = false) {
  throw FatalExit(std::move(line), blank_line_first);
}

}  // namespace vxq::platform
