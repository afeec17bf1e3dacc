// Every save of the real binary puts what it wrote on the disk: each file descriptor it
// wrote through (but the lock file) is flushed before it is closed, and after the last name it
// created, renamed, linked or removed in the reader directory, the directory itself is flushed.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "platform/directory_lock.h"
#include "support/file_calls.h"
#include "support/pty_harness.h"
#include "support/save_drives.h"

namespace vxq::testing {
namespace {

class Flush : public ::testing::TestWithParam<SaveDrive> {};

TEST_P(Flush, ReachesEveryWrittenFileAndTheDirectory) {
  const SaveDrive& save = GetParam();
  ReaderRig rig;
  CallCounter counter;
  ASSERT_EQ(CleanSave(save, rig, counter.Env(rig.dir.path())), 0);
  const std::string dir = std::filesystem::canonical(rig.dir.path()).string();
  const std::set<std::string> writes = {"write",       "pwrite",    "pwrite64", "ftruncate",
                                        "ftruncate64", "fallocate", "sendfile", "copy_file_range"};
  const std::set<std::string> names = {"rename", "renameat", "renameat2", "link",
                                       "linkat", "unlink",   "unlinkat",  "symlink"};
  std::map<int, std::string> unflushed;  // fd -> the file written through it
  std::string dir_changed_by;            // the last name change not yet flushed
  int files_flushed = 0, dir_flushes = 0;
  for (const FileCall& c : counter.Parse()) {
    if (writes.count(c.name)) {
      // The lock file names its holder for a second run's message, read only while the
      // holder runs: no data, and not flushed.
      if (std::filesystem::path(c.path).filename() == platform::kLockFileName) continue;
      unflushed[c.fd] = c.path;
    } else if (c.name == "fsync" || c.name == "fdatasync") {
      if (c.path == dir) {
        dir_changed_by.clear();
        ++dir_flushes;
      } else if (unflushed.erase(c.fd)) {
        ++files_flushed;
      }
    } else if (c.name == "close") {
      auto it = unflushed.find(c.fd);
      EXPECT_TRUE(it == unflushed.end()) << it->second << " closed without a flush";
      if (it != unflushed.end()) unflushed.erase(it);
    } else if (names.count(c.name)) {
      dir_changed_by = c.name + " " + c.path;
    }
  }
  for (const auto& [fd, path] : unflushed) ADD_FAILURE() << path << " never flushed";
  EXPECT_EQ(dir_changed_by, "") << "the directory was not flushed after " << dir_changed_by;
  EXPECT_GT(files_flushed, 0) << counter.Text();
  EXPECT_GT(dir_flushes, 0) << counter.Text();
}

INSTANTIATE_TEST_SUITE_P(EverySave, Flush, ::testing::ValuesIn(save_drives::AllSaves()),
                         [](const auto& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace vxq::testing
