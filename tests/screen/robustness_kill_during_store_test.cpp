// SIGKILL and SIGTERM in the middle of every store, at moments spread over the whole store:
// each file is afterwards the old one or the new one (VX.EXE area by area), never a
// mixture. SIGTERM, which the program can hold back, also leaves no half-written new file.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>
#include <tuple>

#include "support/robustness_operations.h"

namespace vxq::testing {
namespace {

using namespace robustness;
using Clock = std::chrono::steady_clock;

// The file a store writes beside the old one before it takes its place; a kill can leave
// it behind, and the next store writes over it.
bool IsStoreScratch(const std::string& name) { return platform::IsScratchName(name); }

std::map<std::string, Bytes> WithoutScratch(std::map<std::string, Bytes> files) {
  for (auto it = files.begin(); it != files.end();)
    it = IsStoreScratch(it->first) ? files.erase(it) : std::next(it);
  return files;
}

struct Tally {
  int old_state = 0, new_state = 0, between = 0;
};

using KillCase = std::tuple<const Operation*, int>;
class KillDuringStore : public ::testing::TestWithParam<KillCase> {};

// Forks a child that runs the store; returns its pid once it has begun, so the time to
// the kill counts from the store's own start, not from the fork.
pid_t StartStore(const Operation& op, ReaderRig& rig) {
  int fds[2];
  if (pipe(fds) != 0) return -1;
  pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    char go = 1;
    if (write(fds[1], &go, 1) != 1) _exit(95);
    close(fds[1]);
    std::string report;
    _exit(op.run(rig, report, [] {}));
  }
  close(fds[1]);
  char go = 0;
  if (pid > 0 && read(fds[0], &go, 1) != 1) pid = -1;
  close(fds[0]);
  return pid;
}

TEST_P(KillDuringStore, LeavesTheOldOrTheNewFileNeverAMixture) {
  const Operation& op = *std::get<0>(GetParam());
  const int sig = std::get<1>(GetParam());
  const auto new_files = CleanRun(op);
  // How long a whole store takes here, so the kills spread over it.
  Clock::duration whole{};
  {
    ReaderRig rig;
    auto started = Clock::now();
    pid_t pid = StartStore(op, rig);
    ASSERT_GT(pid, 0);
    int status = 0;
    waitpid(pid, &status, 0);
    whole = Clock::now() - started;
  }
  constexpr int kRuns = 24;
  Tally tally;
  for (int i = 0; i < kRuns; ++i) {
    SCOPED_TRACE(i);
    ReaderRig rig;
    const auto old_files = SnapshotDir(rig.dir.path());
    pid_t pid = StartStore(op, rig);
    ASSERT_GT(pid, 0);
    // Most of a child's time goes to starting and ending; the store itself is early and
    // short, so the moments crowd towards the start.
    std::this_thread::sleep_for(whole * i * i * i / (kRuns * kRuns * kRuns));
    kill(pid, sig);
    int status = 0;
    waitpid(pid, &status, 0);
    const auto all = SnapshotDir(rig.dir.path());
    const auto got = WithoutScratch(all);
    if (sig != SIGKILL) {
      EXPECT_EQ(all.size(), got.size()) << "a half-written new file was left";
    }
    ExpectOldOrNew(old_files, new_files, got, ExeRegions(op, rig));
    if (got == old_files)
      ++tally.old_state;
    else if (got == new_files)
      ++tally.new_state;
    else
      ++tally.between;
  }
  RecordProperty("old", tally.old_state);
  RecordProperty("new", tally.new_state);
  RecordProperty("between", tally.between);
  std::printf(
      "%s: store takes %lld us; %d kills, %d left the old files, %d the new, %d a "
      "file of each\n",
      op.name,
      static_cast<long long>(std::chrono::duration_cast<std::chrono::microseconds>(whole).count()),
      kRuns, tally.old_state, tally.new_state, tally.between);
}

INSTANTIATE_TEST_SUITE_P(EveryStore, KillDuringStore,
                         ::testing::Combine(::testing::Values(&kQuit, &kStore, &kExted, &kLibrary,
                                                              &kKeyboard),
                                            ::testing::Values(SIGKILL, SIGTERM)),
                         [](const ::testing::TestParamInfo<KillCase>& p) {
                           return std::string(std::get<0>(p.param)->name) +
                                  (std::get<1>(p.param) == SIGKILL ? "_kill" : "_term");
                         });

}  // namespace
}  // namespace vxq::testing
