#pragma once
// A run of the real binary that takes no keys, to its end: the exit code, what each output
// stream got and what reached the terminal.

#include <filesystem>
#include <string>

#include "fixtures/reader_dir.h"
#include "support/pty_harness.h"

namespace vxq::testing {

struct RunResult {
  int exit_code = -1;
  std::string out, err, terminal;
};

// A stream the options send nowhere goes to a scratch file. One sent to a device (such as
// /dev/full) is not read back: it reads as nothing.
inline RunResult RunToEnd(RunOptions o) {
  fixtures::TempDir streams;
  if (o.stdout_path.empty()) o.stdout_path = streams / "stdout";
  if (o.stderr_path.empty()) o.stderr_path = streams / "stderr";
  RunResult r;
  {
    PtyRun run(o);
    r.exit_code = run.WaitExit();
    r.terminal = run.Output();
  }
  const auto read_back = [](const std::string& path) {
    return std::filesystem::is_character_file(path) ? "" : fixtures::ReadText(path);
  };
  r.out = read_back(o.stdout_path);
  r.err = read_back(o.stderr_path);
  return r;
}

}  // namespace vxq::testing
