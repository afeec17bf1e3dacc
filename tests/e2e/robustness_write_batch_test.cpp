// A batch of three files, written by a small program under the preloaded call library:
// made to fail at each of its file calls in turn, and killed before each of them. A failure
// leaves every file as it began, bytes and inode (or, once every rename is done and only the
// directory's flush failed, says which files are new); a kill leaves each file whole, and
// the next batch completes what the killed one began.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "platform/safe_write.h"
#include "support/file_calls.h"
#include "support/pty_harness.h"
#include "support/robustness_rig.h"

namespace vxq::testing {
namespace {

const Bytes kOldA = {'o', 'l', 'd', ' ', 'A', ' ', 'f', 'i', 'l', 'e'};
const Bytes kNewA = {'o', 'l', 'd', 'n', 'e', 'w', 'f', 'i', 'l', 'e'};
const Bytes kOldB = {'o', 'l', 'd', ' ', 'B'};
const Bytes kNewB = {'n', 'e', 'w', ' ', 'B'};
const Bytes kOldC = {'o', 'l', 'd', ' ', 'C', ' ', 'l', 'o', 'n', 'g'};
const Bytes kNewC = {'o', 'l', '!', '!'};

struct Batch {
  Batch() {
    fixtures::WriteFile(dir / "A", kOldA);
    fixtures::WriteFile(dir / "B", kOldB);
    fixtures::WriteFile(dir / "C", kOldC);
    for (const char* f : {"A", "B", "C"}) inode[f] = Inode(f);
  }
  ino_t Inode(const std::string& f) const {
    struct stat st {};
    return ::stat((dir / f).c_str(), &st) == 0 ? st.st_ino : 0;
  }
  struct Run {
    int exit_code;
    std::string out;
  };
  Run Write(std::vector<std::string> env) const {
    fixtures::TempDir out;
    RunOptions o;
    o.dir = dir.path();
    o.binary = VXQ_BATCH_PROBE;
    o.args = {dir.path()};
    o.env = std::move(env);
    o.stdout_path = out / "stdout";
    PtyRun run(o);
    Run r{run.WaitExit(), ""};
    if (std::filesystem::exists(out / "stdout")) {
      const Bytes b = fixtures::ReadFile(out / "stdout");
      r.out.assign(b.begin(), b.end());
    }
    return r;
  }
  std::vector<std::string> Scratch() const {
    std::vector<std::string> left;
    for (const auto& e : std::filesystem::directory_iterator(dir.path()))
      if (platform::IsScratchName(e.path().filename().string()))
        left.push_back(e.path().filename());
    return left;
  }
  fixtures::TempDir dir;
  std::map<std::string, ino_t> inode;
};

const std::map<std::string, std::pair<Bytes, Bytes>>& OldAndNew() {
  static const std::map<std::string, std::pair<Bytes, Bytes>> files = {
      {"A", {kOldA, kNewA}}, {"B", {kOldB, kNewB}}, {"C", {kOldC, kNewC}}};
  return files;
}

// The calls of a clean batch, by name.
std::vector<std::string> CleanCalls() {
  Batch b;
  CallCounter counter;
  const Batch::Run r = b.Write(counter.Env(b.dir.path()));
  EXPECT_EQ(r.exit_code, 0) << r.out;
  EXPECT_EQ(r.out, "code 0 changed 0 written A,B,C\n");
  for (const auto& [f, old_new] : OldAndNew())
    EXPECT_TRUE(fixtures::ReadFile(b.dir / f) == old_new.second) << f;
  EXPECT_EQ(b.Scratch(), std::vector<std::string>{});
  std::vector<std::string> names;
  for (const FileCall& c : counter.Parse()) names.push_back(c.name);
  return names;
}

TEST(WriteBatchOfThree, AFailureAtAnyStepLeavesEveryFileAsItBeganOrSaysWhatIsNew) {
  const std::vector<std::string> names = CleanCalls();
  const long calls = static_cast<long>(names.size());
  ASSERT_GT(calls, 20);
  int failed = 0, flush_failures = 0;
  for (long n = 1; n <= calls; ++n) {
    SCOPED_TRACE("EIO at call " + std::to_string(n) + " of " + std::to_string(calls));
    Batch b;
    CallCounter counter;
    std::vector<std::string> env = counter.Env(b.dir.path());
    env.insert(env.end(), {"VXQ_FAIL_CALL=*", "VXQ_FAIL_AT=" + std::to_string(n)});
    const Batch::Run r = b.Write(env);
    const bool changed = r.out.find(" changed 1 ") != std::string::npos;
    if (r.exit_code == 0) {
      // A call whose failure costs nothing (the removal of a spare name): all new.
      for (const auto& [f, old_new] : OldAndNew())
        EXPECT_TRUE(fixtures::ReadFile(b.dir / f) == old_new.second) << f;
    } else if (!changed) {
      ++failed;
      for (const auto& [f, old_new] : OldAndNew()) {
        EXPECT_TRUE(fixtures::ReadFile(b.dir / f) == old_new.first) << f << " " << r.out;
        EXPECT_EQ(b.Inode(f), b.inode[f]) << f;
      }
    } else {
      // Only the directory's flush comes after the renames, and it says so.
      ++flush_failures;
      EXPECT_EQ(r.out, "code 5 changed 1 written A,B,C\n");
      for (const auto& [f, old_new] : OldAndNew())
        EXPECT_TRUE(fixtures::ReadFile(b.dir / f) == old_new.second) << f;
    }
    // The copies of the old files stand for the files as they were.
    for (const auto& [f, old_new] : OldAndNew())
      for (const char* end : {".bak", ".vxqinst-first"})
        if (std::filesystem::exists(b.dir / (f + end))) {
          EXPECT_TRUE(fixtures::ReadFile(b.dir / (f + end)) == old_new.first) << f << end;
        }
    // A name that could not be removed stays until the next write removes it.
    if (names[static_cast<size_t>(n - 1)] != "unlinkat") {
      EXPECT_EQ(b.Scratch(), std::vector<std::string>{});
    } else {
      EXPECT_EQ(b.Write({}).exit_code, 0);
      EXPECT_EQ(b.Scratch(), std::vector<std::string>{});
    }
  }
  EXPECT_GT(failed, 0);
  EXPECT_EQ(flush_failures, 1);
}

TEST(WriteBatchOfThree, AKillAtAnyStepLeavesEachFileWholeAndTheNextBatchCompletesIt) {
  const long calls = static_cast<long>(CleanCalls().size());
  int mixed = 0;
  for (long n = 1; n <= calls; ++n) {
    SCOPED_TRACE("killed before call " + std::to_string(n) + " of " + std::to_string(calls));
    Batch b;
    {
      CallCounter counter;
      const Batch::Run r = b.Write(counter.Env(b.dir.path(), n));
      ASSERT_EQ(r.exit_code, -SIGKILL);
    }
    int now_new = 0;
    for (const auto& [f, old_new] : OldAndNew()) {
      const Bytes now = fixtures::ReadFile(b.dir / f);
      EXPECT_TRUE(now == old_new.first || now == old_new.second) << f << " is torn";
      now_new += now == old_new.second;
    }
    mixed += now_new > 0 && now_new < 3;
    const Batch::Run next = b.Write({});
    EXPECT_EQ(next.exit_code, 0) << next.out;
    for (const auto& [f, old_new] : OldAndNew())
      EXPECT_TRUE(fixtures::ReadFile(b.dir / f) == old_new.second) << f;
    EXPECT_EQ(b.Scratch(), std::vector<std::string>{});
  }
  // Kills between two renames leave some files new and others old: each whole.
  EXPECT_GT(mixed, 0);
  std::printf("batch of three: %ld crash points, %d between two renames\n", calls, mixed);
}

}  // namespace
}  // namespace vxq::testing
