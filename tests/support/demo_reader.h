#pragma once
// The demo reader in a directory of its own, for the end-to-end runs that need a whole,
// plausible reader rather than one built for the test.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "demo/demo_dir.h"
#include "fixtures/reader_dir.h"
#include "support/pty_harness.h"

namespace vxq::testing {

struct DemoReader {
  DemoReader() {
    demo::WriteDemoReaderDir(dir.path());
    exe = fixtures::ReadFile(dir / "VX.EXE");
  }
  std::string operator/(const std::string& name) const { return dir / name; }
  // A run in the reader's directory, where PATH leads nowhere.
  RunOptions Options(std::vector<std::string> extra = {}) const {
    return InDirectory(dir.path(), std::move(extra));
  }

  fixtures::TempDir dir;
  std::vector<uint8_t> exe;  // as written, before any run
};

}  // namespace vxq::testing
