// The memory the real binary holds while its main menu waits does not grow with VX.EXE: the
// start-up search reads the file in blocks that are gone once it has found the areas. A
// reader whose VX.EXE is 16 MiB (a hole in front, so every search reads it all) against the
// same reader at its own size.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "support/pty_harness.h"
#include "support/save_drives.h"

namespace vxq::testing {
namespace {

constexpr int64_t kBigSize = int64_t{16} << 20;

// Private memory (KiB) of the process's heap and anonymous mappings, as /proc/PID/smaps
// gives it: what it allocated, apart from its stack and the files it maps.
long AnonymousPrivateKiB(int pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/smaps");
  long kib = 0;
  bool anonymous = false;
  for (std::string line; std::getline(in, line);) {
    long n = 0;
    if (std::sscanf(line.c_str(), "Private_Clean: %ld kB", &n) == 1 ||
        std::sscanf(line.c_str(), "Private_Dirty: %ld kB", &n) == 1) {
      if (anonymous) kib += n;
      continue;
    }
    const size_t dash = line.find('-');
    if (dash == std::string::npos || line.find(':') < dash) continue;  // another field
    // A mapping's header: address range, permissions, offset, device, inode, then its name.
    std::istringstream fields(line);
    std::string range, perms, offset, device, inode, name;
    fields >> range >> perms >> offset >> device >> inode >> name;
    anonymous = name.empty() || name == "[heap]";
  }
  return kib;
}

long KiBAtMenu(const ReaderRig& rig) {
  // Freed blocks go back at once rather than into the sanitizer's quarantine.
  PtyRun run(InRig(rig, {"ASAN_OPTIONS=quarantine_size_mb=0"}));
  EXPECT_TRUE(run.WaitForText("Keyboard")) << run.ScreenText();
  run.Settle();
  return AnonymousPrivateKiB(run.Pid());
}

TEST(MenuMemory, DoesNotGrowWithTheExecutable) {
  ReaderRig small;
  ReaderRig big;
  {
    int fd = open((big / "VX.EXE").c_str(), O_WRONLY | O_TRUNC);
    ASSERT_GE(fd, 0);
    const int64_t at = kBigSize - static_cast<int64_t>(big.exe.size());
    ASSERT_EQ(pwrite(fd, big.exe.data(), big.exe.size(), at), static_cast<ssize_t>(big.exe.size()));
    close(fd);
  }
  const long small_kib = KiBAtMenu(small);
  const long big_kib = KiBAtMenu(big);
  ASSERT_GT(small_kib, 0);
  // A read block kept for the run would be a mebibyte of it.
  EXPECT_LT(big_kib - small_kib, 256) << small_kib << " KiB beside " << big_kib << " KiB";
}

}  // namespace
}  // namespace vxq::testing
