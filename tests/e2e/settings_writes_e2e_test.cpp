// The settings commands' writes through the real binary: one copy of VX.EXE for the key
// table and both records, nothing changed when a later file cannot take its write, the
// file named when VX.EXE comes from PATH, and output that did not arrive.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>

#include "support/file_calls.h"
#include "support/process_io.h"
#include "support/pty_harness.h"
#include "support/robustness_rig.h"
#include "support/run_to_end.h"

namespace vxq::testing {
namespace {

using Outcome = RunResult;

// Without a PATH of its own, the run's PATH names no directory that exists.
Outcome RunIn(const std::string& dir, std::vector<std::string> args,
              std::vector<std::string> env = {}, std::optional<uint64_t> size_limit = {},
              const std::string& stdout_path = "") {
  RunOptions o;
  o.dir = dir;
  o.env = std::move(env);
  if (std::none_of(o.env.begin(), o.env.end(),
                   [](const std::string& e) { return e.rfind("PATH=", 0) == 0; }))
    o.env.push_back("PATH=" + dir + "/nowhere");
  o.args = std::move(args);
  o.stdout_path = stdout_path;
  o.file_size_limit = size_limit;
  o.file_size_signal_ignored = size_limit.has_value();
  return RunToEnd(o);
}

// An option and a key in one --set: VX.EXE is copied once and renamed once, and the help
// file once.
TEST(SettingsWrites, OptionAndKeyAreOneCopyOfTheExecutable) {
  ReaderRig rig;
  CallCounter counter;
  const Outcome set = RunIn(
      rig.dir.path(), {"--set", "options.page-length=66", "keys.word-left.secondary=<AltF11>"},
      counter.Env(rig.dir.path()));
  ASSERT_EQ(set.exit_code, 0) << set.err;
  std::map<std::string, int> renamed;
  for (const FileCall& c : counter.Parse())
    if (c.name.rfind("rename", 0) == 0)
      ++renamed[std::filesystem::path(c.path).filename().string()];
  EXPECT_EQ(renamed["VX.EXE"], 1);
  EXPECT_EQ(renamed["VX.HLP"], 1);
}

// An option and a key on a 64 MiB VX.EXE: the areas and the keyboard area are found in one
// pass, which is all the program reads; the old bytes no change meets are copied by the
// kernel, so the program writes only the blocks the changes meet. Sparse, the kernel copies
// only the data. The kernel's copy counts in rchar and wchar too; the call library's tally
// of it tells the two apart.
TEST(SettingsWrites, AnOptionAndAKeyReadALargeExecutableOnce) {
  constexpr int64_t kSize = int64_t{64} << 20;
  struct Case {
    const char* name;
    bool hole_in_front, filled;
    double max_kernel_copy;  // in sizes of the file
  } cases[] = {
      {"sparse, the hole in front of the areas", true, false, 0.01},
      {"sparse, the hole behind the areas", false, false, 0.01},
      {"filled in front of the areas", true, true, 1.01},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ReaderRig rig;
    const std::string exe = rig / "VX.EXE";
    {
      int fd = open(exe.c_str(), O_WRONLY | O_TRUNC);
      ASSERT_GE(fd, 0);
      const int64_t at = c.hole_in_front ? kSize - static_cast<int64_t>(rig.exe.size()) : 0;
      if (c.filled) {
        const std::vector<uint8_t> filler = fixtures::Filler(static_cast<size_t>(at), 4);
        ASSERT_EQ(pwrite(fd, filler.data(), filler.size(), 0), static_cast<ssize_t>(filler.size()));
      }
      ASSERT_EQ(pwrite(fd, rig.exe.data(), rig.exe.size(), at),
                static_cast<ssize_t>(rig.exe.size()));
      ASSERT_EQ(ftruncate(fd, kSize), 0);
      close(fd);
    }
    CallCounter counter;
    fixtures::TempDir tally_dir;
    const std::string tally = tally_dir / "copied";
    std::vector<std::string> env = counter.Env(rig.dir.path());
    env.push_back("VXQ_KERNEL_COPY_LOG=" + tally);
    const IoCount before = ProcessIo();
    const Outcome set =
        RunIn(rig.dir.path(),
              {"--set", "options.page-length=66", "keys.word-left.secondary=<AltF11>"}, env);
    const IoCount after = ProcessIo();
    ASSERT_EQ(set.exit_code, 0) << set.err;
    int64_t copied = 0;
    std::istringstream lines(std::filesystem::exists(tally) ? fixtures::ReadText(tally) : "");
    for (int64_t n = 0; lines >> n;) copied += n;
    const int64_t read = after.read - before.read - copied;
    const int64_t written = after.written - before.written - copied;
    EXPECT_EQ(std::filesystem::file_size(exe), static_cast<uintmax_t>(kSize));
    EXPECT_LE(read, static_cast<int64_t>(1.05 * kSize));
    EXPECT_LE(written, kSize / 100);
    EXPECT_LE(copied, static_cast<int64_t>(c.max_kernel_copy * kSize));
    const Outcome get =
        RunIn(rig.dir.path(), {"--get", "options.page-length", "keys.word-left.secondary"});
    EXPECT_EQ(get.out, "options.page-length = 66\nkeys.word-left.secondary = <AltF11>\n");
  }
}

// The reproduction: a key, an option and an editor field under a file size limit that
// the first copies pass and a later one does not. Nothing is changed, the message gives
// the cause, and the same command without the limit then changes all three files.
TEST(SettingsWrites, ALaterFileThatFailsChangesNothing) {
  const std::vector<std::string> args = {"--set", "keys.word-left.secondary=<AltF11>",
                                         "options.page-length=66", "editor.options=\"/X\""};
  for (uint64_t limit : {4096u, 20000u, 60000u}) {
    SCOPED_TRACE(limit);
    ReaderRig rig;
    // Backups of an earlier run: a failed write must not replace them with the unchanged files.
    for (const char* file : {"VX.EXE.bak", "VX.HLP.bak", "VXEXTED.CFG.bak"})
      fixtures::WriteFile(rig / file, {'o', 'l', 'd'});
    const auto before = SnapshotDir(rig.dir.path());
    const Outcome failed = RunIn(rig.dir.path(), args, {}, limit);
    if (failed.exit_code == 0) continue;  // the limit let every copy through
    EXPECT_EQ(failed.exit_code, 1);
    EXPECT_NE(failed.err.find("File too large"), std::string::npos) << failed.err;
    EXPECT_NE(failed.err.find("nothing was changed"), std::string::npos) << failed.err;
    // First copies may stand beside the files (they hold the old bytes); the files and the
    // older backups are as they were.
    std::vector<std::string> changed = ChangedFiles(before, SnapshotDir(rig.dir.path()));
    std::erase_if(changed,
                  [](const std::string& name) { return name.ends_with(".vxqinst-first"); });
    EXPECT_EQ(changed, std::vector<std::string>{});
    const Outcome again = RunIn(rig.dir.path(), args);
    EXPECT_EQ(again.exit_code, 0) << again.err;
    changed = ChangedFiles(before, SnapshotDir(rig.dir.path()));
    for (const char* file : {"VX.EXE", "VX.HLP", "VXEXTED.CFG"})
      EXPECT_NE(std::find(changed.begin(), changed.end(), file), changed.end()) << file;
  }
}

// A read-only VXEXTED.CFG is found before the key table is written.
TEST(SettingsWrites, AReadOnlyFileIsFoundBeforeAnythingIsWritten) {
  ReaderRig rig;
  std::filesystem::permissions(rig / "VXEXTED.CFG", std::filesystem::perms(0444));
  const auto before = SnapshotDir(rig.dir.path());
  const Outcome set = RunIn(
      rig.dir.path(), {"--set", "keys.word-left.secondary=<AltF11>", "editor.options=\"/X\""});
  EXPECT_EQ(set.exit_code, 1);
  EXPECT_NE(set.err.find("VXEXTED.CFG"), std::string::npos) << set.err;
  EXPECT_EQ(ChangedFiles(before, SnapshotDir(rig.dir.path())), std::vector<std::string>{});
}

// VX.EXE found along PATH: a writing command names it, a reading one needs no word.
TEST(SettingsWrites, AReaderFoundAlongPathIsNamed) {
  ReaderRig rig;
  fixtures::TempDir empty;
  const std::vector<std::string> env = {"PATH=" + rig.dir.path()};
  const Outcome get = RunIn(empty.path(), {"--get", "options.page-length"}, env);
  EXPECT_EQ(get.exit_code, 0) << get.err;
  EXPECT_EQ(get.err, "");
  const Outcome set = RunIn(empty.path(), {"--set", "options.page-length=66"}, env);
  EXPECT_EQ(set.exit_code, 0) << set.err;
  EXPECT_EQ(set.err, "Changing " + (rig / "VX.EXE") + ", found in PATH\n");
}

// Load writes VX.EXE and Store writes VXMAIN.CFG: each names the file it changes when that
// file was found along PATH, as --set does.
TEST(SettingsWrites, LoadAndStoreNameAFileFoundAlongPath) {
  ReaderRig rig;
  fixtures::TempDir empty;
  const std::vector<std::string> env = {"PATH=" + rig.dir.path()};
  ASSERT_EQ(RunIn(rig.dir.path(), {"--store"}).exit_code, 0);
  ASSERT_EQ(RunIn(rig.dir.path(), {"--set", "options.page-length=66"}).exit_code, 0);
  const Outcome load = RunIn(empty.path(), {"--load"}, env);
  EXPECT_EQ(load.exit_code, 0) << load.err;
  EXPECT_EQ(load.err, "Changing " + (rig / "VX.EXE") + ", found in PATH\n");
  ASSERT_EQ(RunIn(rig.dir.path(), {"--set", "options.page-length=67"}).exit_code, 0);
  const Outcome store = RunIn(empty.path(), {"--store"}, env);
  EXPECT_EQ(store.exit_code, 0) << store.err;
  EXPECT_EQ(store.err, "Changing " + (rig / "VXMAIN.CFG") + ", found in PATH\n");
  // Nothing to change, nothing to say.
  const Outcome again = RunIn(empty.path(), {"--store"}, env);
  EXPECT_EQ(again.exit_code, 0) << again.err;
  EXPECT_EQ(again.err, "");
}

// Every command that prints, on a full disk: exit 1 and the cause, whatever it prints.
TEST(SettingsWrites, OutputThatCannotBeWrittenIsAFailure) {
  ReaderRig rig;
  const std::vector<std::string> cases[] = {
      {"--get", "options.page-length"},
      {"--export"},
      {"--check"},
      {"--list", "palette."},
      {"--describe", "palette.border"},
      {"--dry-run", "--set", "options.page-length=66"},
      {"--help"},
      {"--version"},
  };
  for (const std::vector<std::string>& args : cases) {
    SCOPED_TRACE(args.back());
    const Outcome r = RunIn(rig.dir.path(), args, {}, {}, "/dev/full");
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_NE(r.err.find("Error writing standard output: No space left on device"),
              std::string::npos)
        << r.err;
  }
}

// A restore that cannot say what it did still did it: exit 1, the cause, and its line on
// standard error so the change is not silent.
TEST(SettingsWrites, ARestoreWhoseReportCannotBeWrittenSaysWhatItRestored) {
  ReaderRig rig;
  ASSERT_EQ(RunIn(rig.dir.path(), {"--set", "options.page-length=66"}).exit_code, 0);
  const Outcome r = RunIn(rig.dir.path(), {"--restore"}, {}, {}, "/dev/full");
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.err,
            "Error writing standard output: No space left on device\n"
            "Restored VX.EXE from VX.EXE.bak. The replaced file is now VX.EXE.bak.\n");
  EXPECT_NE(RunIn(rig.dir.path(), {"--get", "options.page-length"}).out, "66\n");
}

}  // namespace
}  // namespace vxq::testing
