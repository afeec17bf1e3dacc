// Crash points: each save of the real binary, killed with SIGKILL right before each of its
// file calls in turn (a preloaded library counts the calls on the reader directory). After
// every kill each file of the reader is wholly old or wholly new, a backup holds the old
// file, and the next run starts, makes the same save and ends with what a clean run gives.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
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

// Where a save writes in place (the directory takes no new file), each write of a region
// is whole, but a kill between two writes leaves some regions new and others old.
struct Region {
  size_t offset, size;
};

// Whether now is old with each region either old or new.
bool RegionsOldOrNew(const std::optional<Bytes>& now, const std::optional<Bytes>& old_bytes,
                     const std::optional<Bytes>& new_bytes, const std::vector<Region>& regions) {
  if (!now || !old_bytes || !new_bytes || now->size() != old_bytes->size()) return false;
  Bytes rest = *now;
  for (const Region& r : regions) {
    auto at = [&](const Bytes& b) { return b.begin() + static_cast<std::ptrdiff_t>(r.offset); };
    const auto n = static_cast<std::ptrdiff_t>(r.size);
    if (!std::equal(at(*now), at(*now) + n, at(*old_bytes)) &&
        !std::equal(at(*now), at(*now) + n, at(*new_bytes)))
      return false;
    std::copy(at(*old_bytes), at(*old_bytes) + n,
              rest.begin() + static_cast<std::ptrdiff_t>(r.offset));
  }
  return rest == *old_bytes;
}

// Runs the save once cleanly (counting its calls), then once more for every call, killed
// right before it; prepare sets up each fresh reader directory.
// With shards, this run kills at every shards-th call from the shard-th on, so the calls of
// one long save are shared out over several tests that run at once.
void CheckCrashPoints(const SaveDrive& save, const std::function<void(ReaderRig&)>& prepare,
                      const std::vector<Region>& in_place = {}, int shard = 0, int shards = 1) {
  // The clean save, counted: calls up to the last key are the lead-in's, the rest the save's.
  long first = 0, last = 0;
  Snapshot old_files, new_files, twice;
  std::string calls;
  {
    ReaderRig rig;
    prepare(rig);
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

  for (long n = first + shard; n <= last; n += shards) {
    SCOPED_TRACE("killed before call " + std::to_string(n) + " of " + std::to_string(first) + ".." +
                 std::to_string(last));
    ReaderRig rig;
    prepare(rig);
    {
      CallCounter counter;
      PtyRun run(InRig(rig, counter.Env(rig.dir.path(), n)));
      StartSave(run, save);
      // A notice on the way (no backup possible) waits for its key.
      int code = -1;
      for (int i = 0; i < 100 && (code = run.WaitExit(100ms)) == -1; ++i)
        if (run.ScreenText().find("Press any k") != std::string::npos)
          run.SendKey(platform::keys::kEnter);
      ASSERT_EQ(code, -SIGKILL) << run.ScreenText();
    }
    const Snapshot post = SnapshotDir(rig.dir.path());
    bool all_old = true;
    for (const std::string& f : reader) {
      const auto now = Get(post, f);
      const bool whole = now == Get(old_files, f) || now == Get(new_files, f);
      if (in_place.empty() || f != save.files[0]) {
        EXPECT_TRUE(whole) << f << " is neither the old nor the new file";
      } else {
        EXPECT_TRUE(RegionsOldOrNew(now, Get(old_files, f), Get(new_files, f), in_place))
            << f << " holds a torn region";
      }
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
  std::printf("%s%s: %ld crash points (%d of them here), %d left every file old, %d some new\n",
              save.name, in_place.empty() ? "" : " in place", last - first + 1,
              left_old + left_changed, left_old, left_changed);
}

struct Shard {
  SaveDrive save;
  int index = 0, count = 1;
};

void PrintTo(const Shard& s, std::ostream* os) { *os << s.save.name << " " << s.index; }

// The keyboard's save has three times the calls of the others (two files, each backed up).
std::vector<Shard> Shards() {
  std::vector<Shard> out;
  for (const SaveDrive& save : save_drives::AllSaves()) {
    const int count = std::string(save.name) == "KeyboardWritesTableAndHelp" ? 3 : 1;
    for (int i = 0; i < count; ++i) out.push_back({save, i, count});
  }
  return out;
}

class CrashPoints : public ::testing::TestWithParam<Shard> {};

TEST_P(CrashPoints, EveryFileOldOrNewAndTheNextRunWorks) {
  const Shard& s = GetParam();
  CheckCrashPoints(
      s.save, [](ReaderRig&) {}, {}, s.index, s.count);
}

INSTANTIATE_TEST_SUITE_P(EverySave, CrashPoints, ::testing::ValuesIn(Shards()), [](const auto& p) {
  const Shard& s = p.param;
  return std::string(s.save.name) +
         (s.count == 1 ? "" : "_" + std::to_string(s.index + 1) + "of" + std::to_string(s.count));
});

// A directory that takes no new file, with files its owner may write: Quit writes both
// records in place. Each record is old or new after every kill; the next run writes both.
TEST(CrashPointsInPlace, QuitWritesBothRecordsOverTheOldBytes) {
  ReaderRig probe;
  const std::vector<Region> areas = {{probe.MainDataPos(), 842}, {probe.ScreenDataPos(), 63}};
  SaveDrive quit = save_drives::QuitWritesVxExe();
  quit.done = [](PtyRun& run) {
    save_drives::Wait(run, "No backup of VX.EXE: its directory takes no new files");
    run.SendKey(platform::keys::kEnter);
  };
  CheckCrashPoints(quit, DirectoryTakesNoFile, areas);
}

// SIGTERM and SIGHUP at any call of the keyboard's W wait until the table and the help file
// are both in place: the run then ends by the signal, with both files new and the terminal
// given back.
TEST(EndingSignalDuringTheKeyboardWrite, WaitsUntilTableAndHelpFileAreBothNew) {
  const SaveDrive save = save_drives::KeyboardWritesTableAndHelp();
  long first = 0, last = 0;
  Snapshot new_files;
  {
    ReaderRig rig;
    CallCounter counter;
    PtyRun run(InRig(rig, counter.Env(rig.dir.path())));
    save.lead_in(run);
    first = counter.Calls() + 1;
    run.Send(save.start);
    save.done(run);
    last = counter.Calls();
    save.end(run);
    ASSERT_EQ(run.WaitExit(), 0);
    new_files = SnapshotDir(rig.dir.path());
  }
  // Every other call, SIGTERM and SIGHUP in turn, keeps the test short.
  for (long n = first; n <= last; n += 2) {
    const int sig = (n - first) % 4 == 0 ? SIGTERM : SIGHUP;
    SCOPED_TRACE("signal " + std::to_string(sig) + " at call " + std::to_string(n));
    ReaderRig rig;
    CallCounter counter;
    std::vector<std::string> env = counter.Env(rig.dir.path(), n);
    env.push_back("VXQ_CRASH_SIGNAL=" + std::to_string(sig));
    PtyRun run(InRig(rig, env));
    StartSave(run, save);
    ASSERT_EQ(run.WaitExit(), -sig) << run.ScreenText();
    EXPECT_FALSE(run.AltScreen());
    EXPECT_EQ(run.MouseMode(), 0);
    const Snapshot post = SnapshotDir(rig.dir.path());
    for (const std::string& f : save.files)
      EXPECT_TRUE(Get(post, f) == Get(new_files, f)) << f << " is not the new file";
  }
}

}  // namespace
}  // namespace vxq::testing
