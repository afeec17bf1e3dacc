#pragma once
// For the search benchmarks: a large file of lower-case lines with given bytes put in at
// given offsets, and `grep -c -F` on the same file, the yardstick they are measured by.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

namespace vxq::bench {

struct Placement {
  size_t offset;
  std::string bytes;
};

// Writes the file once and returns its path.
inline std::string WriteLetterFile(const std::string& path, size_t size,
                                   std::initializer_list<Placement> placements) {
  std::vector<char> data(size);
  uint32_t x = 12345;
  for (size_t i = 0; i < data.size(); ++i) {
    x = x * 1103515245u + 12345u;
    // Lower-case lines: never the capitals of an identification text, and line breaks so
    // grep meets lines of an ordinary length.
    data[i] = i % 80 == 79 ? '\n' : static_cast<char>('a' + (x >> 16) % 26);
  }
  for (const Placement& p : placements)
    std::memcpy(data.data() + p.offset, p.bytes.data(), p.bytes.size());
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f || std::fwrite(data.data(), 1, data.size(), f) != data.size()) std::abort();
  std::fclose(f);
  return path;
}

// Runs `grep -c -F text path` once per iteration; started straight, without a shell, so the
// time is grep's own. Its count goes to a file: told to write to /dev/null, grep stops at
// the first match.
inline void RunGrep(benchmark::State& state, const std::string& text, const std::string& path) {
  const std::string out = path + ".count";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  std::string args[] = {"grep", "-c", "-F", text, path};
  char* argv[] = {args[0].data(), args[1].data(), args[2].data(),
                  args[3].data(), args[4].data(), nullptr};
  for (auto _ : state) {
    pid_t pid = 0;
    int status = 0;
    if (posix_spawnp(&pid, "grep", &actions, nullptr, argv, environ) != 0 ||
        waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) > 1) {
      state.SkipWithError("grep did not run");
      break;
    }
  }
  posix_spawn_file_actions_destroy(&actions);
  std::remove(out.c_str());
}

}  // namespace vxq::bench
