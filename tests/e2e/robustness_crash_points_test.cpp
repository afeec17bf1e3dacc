// Crash points: each save of the real binary, killed with SIGKILL right before each of its
// file calls in turn (a preloaded library counts the calls on the reader directory). After
// every kill each file of the reader is wholly old or wholly new, a backup holds the old
// file, and the next run starts, makes the same save and ends with what a clean run gives.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>

#include "support/file_calls.h"
#include "support/pty_harness.h"
#include "support/robustness_rig.h"
#include "support/save_drives.h"

namespace vxq::testing {
namespace {

using Snapshot = std::map<std::string, Bytes>;

bool IsBackup(const std::string& name) {
  return name.size() > 4 && name.compare(name.size() - 4, 4, ".bak") == 0;
}

// The reader's own files: those of the fixture and those the clean save left, backups apart.
std::set<std::string> ReaderFiles(const Snapshot& old_files, const Snapshot& new_files) {
  std::set<std::string> names;
  for (const Snapshot* s : {&old_files, &new_files})
    for (const auto& [name, bytes] : *s)
      if (!IsBackup(name)) names.insert(name);
  return names;
}

std::optional<Bytes> Get(const Snapshot& s, const std::string& name) {
  auto it = s.find(name);
  if (it == s.end()) return std::nullopt;
  return it->second;
}

// Where two versions of a file part, for the failure message.
std::string FirstDifference(const std::optional<Bytes>& a, const std::optional<Bytes>& b) {
  if (!a || !b) return a ? " (expected no file)" : " (the file is missing)";
  size_t i = 0;
  while (i < a->size() && i < b->size() && (*a)[i] == (*b)[i]) ++i;
  return " (sizes " + std::to_string(a->size()) + " and " + std::to_string(b->size()) +
         ", first difference at byte " + std::to_string(i) + ")";
}

class CrashPoints : public ::testing::TestWithParam<SaveDrive> {};

TEST_P(CrashPoints, EveryFileOldOrNewAndTheNextRunWorks) {
  const SaveDrive& save = GetParam();
  // The clean save, counted: calls up to the last key are the lead-in's, the rest the save's.
  long first = 0, last = 0;
  Snapshot old_files, new_files, twice;
  std::string calls;
  {
    ReaderRig rig;
    old_files = SnapshotDir(rig.dir.path());
    CallCounter counter;
    PtyRun run(InRig(rig, counter.Env(rig.dir.path())));
    save.lead_in(run);
    first = counter.Calls() + 1;
    run.Send(save.start);
    save.done(run);
    if (!save.ends_run) {
      last = counter.Calls();
      save.end(run);
    }
    ASSERT_EQ(run.WaitExit(), 0) << run.ScreenText();
    if (save.ends_run) last = counter.Calls();
    new_files = SnapshotDir(rig.dir.path());
    for (const std::string& f : save.files)
      ASSERT_NE(Get(new_files, f), Get(old_files, f)) << f << " was not written";
    // The same save once more: what the next run must give when a kill left the new files.
    ASSERT_EQ(CleanSave(save, rig), 0);
    twice = SnapshotDir(rig.dir.path());
    calls = counter.Text();
  }
  ASSERT_GE(last, first) << "the save made no file calls:\n" << calls;
  const std::set<std::string> reader = ReaderFiles(old_files, new_files);
  int left_old = 0, left_changed = 0;

  for (long n = first; n <= last; ++n) {
    SCOPED_TRACE("killed before call " + std::to_string(n) + " of " + std::to_string(first) + ".." +
                 std::to_string(last));
    ReaderRig rig;
    {
      CallCounter counter;
      PtyRun run(InRig(rig, counter.Env(rig.dir.path(), n)));
      save.lead_in(run);
      run.Send(save.start);
      ASSERT_EQ(run.WaitExit(), -SIGKILL) << run.ScreenText();
    }
    const Snapshot post = SnapshotDir(rig.dir.path());
    bool all_old = true;
    for (const std::string& f : reader) {
      const auto now = Get(post, f);
      EXPECT_TRUE(now == Get(old_files, f) || now == Get(new_files, f))
          << f << " is neither the old nor the new file";
      all_old = all_old && now == Get(old_files, f);
    }
    ++(all_old ? left_old : left_changed);
    for (const auto& [name, bytes] : post) {
      if (!IsBackup(name)) continue;
      const std::string of = name.substr(0, name.size() - 4);
      EXPECT_EQ(Get(old_files, of), bytes) << name << " is not the file as it was";
    }

    // The next run: it starts, makes the same save, and ends with what a clean save from
    // these files gives; every backup holds the file as this run found it.
    ASSERT_EQ(CleanSave(save, rig), 0);
    const Snapshot next = SnapshotDir(rig.dir.path());
    // The first file is the save's source too (the key table names the help file's keys):
    // as it was left, the next run writes what one clean save or two give.
    const bool source_old = Get(post, save.files[0]) == Get(old_files, save.files[0]);
    for (const std::string& f : reader) {
      const auto want = source_old ? Get(new_files, f) : Get(twice, f);
      EXPECT_TRUE(Get(next, f) == want)
          << f << " is not what the save writes" << FirstDifference(Get(next, f), want);
    }
    for (const std::string& f : save.files) {
      if (Get(next, f + ".bak")) {
        EXPECT_EQ(Get(next, f + ".bak"), Get(post, f)) << f << ".bak";
      }
    }
    for (const auto& [name, bytes] : next) {
      const bool known = reader.count(name) || IsBackup(name);
      EXPECT_TRUE(known) << "left behind: " << name;
    }
  }
  RecordProperty("crash_points", static_cast<int>(last - first + 1));
  std::printf("%s: %ld crash points, %d left every file old, %d some new\n", save.name,
              last - first + 1, left_old, left_changed);
}

INSTANTIATE_TEST_SUITE_P(EverySave, CrashPoints, ::testing::ValuesIn(save_drives::AllSaves()),
                         [](const auto& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace vxq::testing
