#pragma once
// The file calls of a run of the real binary on one directory, as the preloaded counting
// library (support/crash_shim.c) logs them, and the environment that loads it; with a call
// number, the run is killed right before that call.

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "fixtures/reader_dir.h"

namespace vxq::testing {

struct FileCall {
  long number = 0;
  std::string name;  // the C library function
  int fd = -1;       // -1 for a call by path
  std::string path;  // absolute
};

class CallCounter {
 public:
  std::string Log() const { return log_dir_ / "calls.log"; }
  std::string Text() const {
    if (!std::filesystem::exists(Log())) return "";
    const std::vector<uint8_t> log = fixtures::ReadFile(Log());
    return std::string(log.begin(), log.end());
  }
  long Calls() const {
    const std::string text = Text();
    return static_cast<long>(std::count(text.begin(), text.end(), '\n'));
  }
  std::vector<FileCall> Parse() const {
    std::vector<FileCall> calls;
    std::istringstream in(Text());
    FileCall c;
    while (in >> c.number >> c.name >> c.fd) {
      in.get();
      std::getline(in, c.path);
      calls.push_back(c);
    }
    return calls;
  }
  // Which new copy of the run is the file's, counted from 1 among the opens of new copies;
  // 0 when the run made none for it. A run told to fail that open fails on that file.
  long NewCopyNumber(const std::string& file) const {
    long copies = 0;
    for (const FileCall& call : Parse()) {
      if ((call.name != "open" && call.name != "openat") || !call.path.ends_with(".vxqnew"))
        continue;
      ++copies;
      if (call.path.find("/." + file + ".") != std::string::npos) return copies;
    }
    return 0;
  }
  // Entries for the run's environment: count the calls on dir, kill before call kill_at
  // (0: never).
  std::vector<std::string> Env(const std::string& dir, long kill_at = 0) const {
    std::vector<std::string> env = {
        "LD_PRELOAD=" VXQ_CRASH_SHIM, "ASAN_OPTIONS=verify_asan_link_order=0",
        "VXQ_CRASH_DIR=" + std::filesystem::canonical(dir).string(), "VXQ_CRASH_LOG=" + Log()};
    if (kill_at > 0) env.push_back("VXQ_CRASH_AT=" + std::to_string(kill_at));
    return env;
  }

 private:
  fixtures::TempDir log_dir_;
};

// Entries for the run's environment: the numbered open of a new copy fails with err.
inline std::vector<std::string> FailNewCopyEnv(long number, int err) {
  return {"VXQ_FAIL_CALL=open,openat", "VXQ_FAIL_PATH=.vxqnew",
          "VXQ_FAIL_AT=" + std::to_string(number), "VXQ_FAIL_ERRNO=" + std::to_string(err)};
}

}  // namespace vxq::testing
