// Failures the file layer can meet, injected into the real binary by the preloaded call
// library: a directory flush that fails, a mode change that fails, a scratch file the
// directory refuses once, a group the kernel will not give, and the answers of a FAT file
// system (no links, no owners, modes it ignores, no truncation). After each: the exit code,
// the message with its cause, and every file of the reader.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

#include "platform/safe_write.h"
#include "support/file_calls.h"
#include "support/pty_harness.h"
#include "support/robustness_rig.h"
#include "support/save_drives.h"

namespace vxq::testing {
namespace {

std::string Text(const std::string& path) {
  return std::filesystem::exists(path) ? fixtures::ReadText(path) : "";
}

struct SetRun {
  int exit_code = -1;
  std::string err;
};

// `--set options.page-length=66 DIR` under the given failure rules.
SetRun SetPageLength(const ReaderRig& rig, const std::vector<std::string>& rules,
                     const CallCounter& counter) {
  fixtures::TempDir out;
  RunOptions o = InRig(rig, counter.Env(rig.dir.path()));
  o.env.insert(o.env.end(), rules.begin(), rules.end());
  o.args = {"--set", "options.page-length=66", rig.dir.path()};
  o.stderr_path = out / "stderr";
  PtyRun run(o);
  SetRun r;
  r.exit_code = run.WaitExit();
  r.err = Text(out / "stderr");
  return r;
}

struct stat StatOf(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
  return st;
}

std::string Cause(int code) { return std::strerror(code); }

// The page length as the command writes it, on a copy of the rig's VX.EXE.
Bytes WithPageLength66(const ReaderRig& rig) {
  Bytes exe = rig.exe;
  exe[rig.MainDataPos() + 714] = 66;
  exe[rig.MainDataPos() + 715] = 0;
  return exe;
}

TEST(InjectedFaults, SetOfAnOptionSaysWhatFailedAndLeavesWhatItSays) {
  enum class After { kOld, kNew };
  struct Case {
    const char* name;
    // Rules besides the directory; "DIR" in a path end stands for the reader directory.
    std::vector<std::string> rules;
    int exit_code;
    std::string in_err;  // empty: stderr stays empty
    After vx_exe;
    bool backup;  // VX.EXE.bak and VX.EXE.vxqinst-first hold the old file
  } cases[] = {
      // The rename is done, but it is not on the disk: a failed save, with its cause.
      {"directory flush fails",
       {"VXQ_FAIL_CALL=fsync", "VXQ_FAIL_PATH=DIR", "VXQ_FAIL_ERRNO=5"},
       1,
       Cause(EIO),
       After::kNew,
       true},
      {"mode of the new file cannot be set",
       {"VXQ_FAIL_CALL=fchmod", "VXQ_FAIL_ERRNO=5"},
       1,
       Cause(EIO),
       After::kOld,
       false},
      // A directory that takes new files and refuses one once: no switch to writing over
      // the old bytes (which would leave no backup), but a failed save.
      {"scratch file refused once",
       {"VXQ_FAIL_CALL=open,openat", "VXQ_FAIL_PATH=.vxqnew", "VXQ_FAIL_AT=1", "VXQ_FAIL_ERRNO=13"},
       1,
       Cause(EACCES),
       After::kOld,
       false},
      {"no room for the scratch file",
       {"VXQ_FAIL_CALL=open,openat", "VXQ_FAIL_PATH=.vxqnew", "VXQ_FAIL_ERRNO=28"},
       1,
       Cause(ENOSPC),
       After::kOld,
       false},
      // FAT: no hard links, no owners, modes fixed by the mount (the scratch file's stays),
      // no truncation to the size a file already has. The backups are copies, and what the
      // file system could not take is a note.
      {"FAT answers",
       {"VXQ_FAIL_RULES=link,linkat=1;symlink,symlinkat=38;fchown=1;fchmod=0;ftruncate=1"},
       0,
       "VX.EXE has mode 0600, not 0644",
       After::kNew,
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ReaderRig rig;
    const std::string dir = std::filesystem::canonical(rig.dir.path());
    std::vector<std::string> rules;
    for (std::string r : c.rules) {
      if (r == "VXQ_FAIL_PATH=DIR") r = "VXQ_FAIL_PATH=" + dir;
      rules.push_back(r);
    }
    const auto before = SnapshotDir(rig.dir.path());
    const struct stat old_st = StatOf(rig / "VX.EXE");
    CallCounter counter;
    const SetRun r = SetPageLength(rig, rules, counter);
    EXPECT_EQ(r.exit_code, c.exit_code) << r.err;
    if (c.in_err.empty()) {
      EXPECT_EQ(r.err, "");
    } else {
      EXPECT_NE(r.err.find(c.in_err), std::string::npos) << r.err;
    }
    const auto after = SnapshotDir(rig.dir.path());
    const struct stat now = StatOf(rig / "VX.EXE");
    if (c.vx_exe == After::kOld) {
      EXPECT_TRUE(after.at("VX.EXE") == rig.exe);
      EXPECT_EQ(now.st_ino, old_st.st_ino);
    } else {
      EXPECT_TRUE(after.at("VX.EXE") == WithPageLength66(rig));
      if (c.exit_code != 0) {
        EXPECT_EQ(now.st_mode, old_st.st_mode);
      }
    }
    // Nothing else changed, and nothing was left behind but the copies of the old file.
    std::vector<std::string> changed = ChangedFiles(before, after);
    std::vector<std::string> expect = {"VX.EXE"};
    if (c.vx_exe == After::kOld) expect.clear();
    if (c.backup) expect.insert(expect.end(), {"VX.EXE.bak", "VX.EXE.vxqinst-first"});
    std::sort(changed.begin(), changed.end());
    EXPECT_EQ(changed, expect);
    if (c.backup) {
      EXPECT_TRUE(after.at("VX.EXE.bak") == rig.exe);
      EXPECT_TRUE(after.at("VX.EXE.vxqinst-first") == rig.exe);
    }
  }
}

// The kernel's copy of the bytes no patch meets, on a VX.EXE with a mebibyte of other bytes
// on each side of its areas (two stretches, so there is a second copy call). A kernel or
// file system that cannot copy between the files, or a call that fails before it has
// copied anything, leaves the copy to the program; a failure once bytes were copied is the
// save's failure, with its cause, and VX.EXE stays as it was.
TEST(InjectedFaults, TheKernelCopyFallsBackOrFailsWithItsCause) {
  struct Case {
    const char* name;
    std::string rule;  // for copy_file_range
    int exit_code;
    int cause;  // 0: the save succeeds
  } cases[] = {
      {"no fault", "", 0, 0},
      {"not between two file systems", "copy_file_range=18", 0, 0},
      {"no such call in the kernel", "copy_file_range=38", 0, 0},
      {"not on this file system", "copy_file_range=95", 0, 0},
      {"arguments the file system refuses", "copy_file_range=22", 0, 0},
      {"a device failure before the first byte", "copy_file_range@1=5", 0, 0},
      {"no kernel copy for the second stretch", "copy_file_range@2=18", 0, 0},
      {"a device failure after bytes were copied", "copy_file_range@2=5", 1, EIO},
      {"a full disk after bytes were copied", "copy_file_range@2=28", 1, ENOSPC},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ReaderRig rig;
    const Bytes around = fixtures::Filler(size_t{1} << 20, 9);
    Bytes exe = around;
    exe.insert(exe.end(), rig.exe.begin(), rig.exe.end());
    exe.insert(exe.end(), around.begin(), around.end());
    fixtures::WriteFile(rig / "VX.EXE", exe);
    Bytes expect = exe;
    expect[around.size() + rig.MainDataPos() + 714] = 66;
    expect[around.size() + rig.MainDataPos() + 715] = 0;
    const auto before = SnapshotDir(rig.dir.path());
    CallCounter counter;
    std::vector<std::string> rules;
    if (!c.rule.empty()) rules.push_back("VXQ_FAIL_RULES=" + c.rule);
    const SetRun r = SetPageLength(rig, rules, counter);
    EXPECT_EQ(r.exit_code, c.exit_code) << r.err;
    const std::vector<FileCall> calls = counter.Parse();
    EXPECT_TRUE(std::any_of(calls.begin(), calls.end(), [](const FileCall& call) {
      return call.name == "copy_file_range";
    })) << "the kernel was never asked to copy";
    const auto after = SnapshotDir(rig.dir.path());
    std::vector<std::string> changed = ChangedFiles(before, after);
    std::sort(changed.begin(), changed.end());
    if (c.cause == 0) {
      EXPECT_EQ(r.err, "");
      EXPECT_TRUE(after.at("VX.EXE") == expect);
      EXPECT_TRUE(after.at("VX.EXE.bak") == exe);
      EXPECT_EQ(changed,
                (std::vector<std::string>{"VX.EXE", "VX.EXE.bak", "VX.EXE.vxqinst-first"}));
    } else {
      EXPECT_NE(r.err.find("VX.EXE"), std::string::npos) << r.err;
      EXPECT_NE(r.err.find(Cause(c.cause)), std::string::npos) << r.err;
      EXPECT_EQ(changed, std::vector<std::string>{});
    }
  }
}

// The old file's group is not one the writer may give (the call library refuses it as the
// kernel refuses an ordinary user): the save goes on, the new file keeps the closest group
// (the directory's), and stderr says which group it got.
TEST(InjectedFaults, AGroupTheKernelRefusesIsReplacedAndSaid) {
  if (geteuid() != 0) GTEST_SKIP() << "giving the file a foreign group needs root";
  ReaderRig rig;
  ASSERT_EQ(::chown((rig / "VX.EXE").c_str(), 0, 4242), 0);
  ASSERT_EQ(::chmod((rig / "VX.EXE").c_str(), 0640), 0);
  CallCounter counter;
  const SetRun r = SetPageLength(rig, {"VXQ_FAIL_CALL=fchown", "VXQ_FAIL_ERRNO=1"}, counter);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_NE(r.err.find("has group root, not 4242"), std::string::npos) << r.err;
  const struct stat st = StatOf(rig / "VX.EXE");
  EXPECT_EQ(st.st_gid, StatOf(rig.dir.path()).st_gid);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_TRUE(fixtures::ReadFile(rig / "VX.EXE") == WithPageLength66(rig));
}

// A mode the file system ignores is no failure either; the user hears what the new file got.
TEST(InjectedFaults, AModeTheFileSystemIgnoresIsSaid) {
  ReaderRig rig;
  ASSERT_EQ(::chmod((rig / "VX.EXE").c_str(), 0640), 0);
  CallCounter counter;
  const SetRun r = SetPageLength(rig, {"VXQ_FAIL_CALL=fchmod", "VXQ_FAIL_ERRNO=0"}, counter);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_NE(r.err.find("has mode 0600, not 0640"), std::string::npos) << r.err;
  EXPECT_TRUE(fixtures::ReadFile(rig / "VX.EXE") == WithPageLength66(rig));
}

// The full screen's Quit: a failed directory flush shows the write error instead of ending
// as if all were well.
TEST(InjectedFaults, QuitWhoseDirectoryFlushFailsShowsTheError) {
  ReaderRig rig;
  CallCounter counter;
  std::vector<std::string> env = counter.Env(rig.dir.path());
  env.insert(env.end(), {"VXQ_FAIL_CALL=fsync", "VXQ_FAIL_ERRNO=5",
                         "VXQ_FAIL_PATH=" + std::filesystem::canonical(rig.dir.path()).string()});
  PtyRun run(InRig(rig, env));
  const SaveDrive quit = save_drives::QuitWritesVxExe();
  StartSave(run, quit);
  EXPECT_TRUE(run.WaitForText("Error writing to EXE file", 10s)) << run.ScreenText();
}

// The keyboard's W: a help file that cannot be put in place ends the run with the seed's line
// and the cause beneath it, naming the file.
TEST(InjectedFaults, KeyboardHelpWriteThatFailsNamesItsCause) {
  ReaderRig rig;
  CallCounter counter;
  std::vector<std::string> env = counter.Env(rig.dir.path());
  env.insert(env.end(), {"VXQ_FAIL_CALL=rename,renameat,renameat2", "VXQ_FAIL_PATH=/VX.HLP",
                         "VXQ_FAIL_ERRNO=5"});
  RunOptions o = InRig(rig, env);
  o.stderr_path = rig / "stderr.txt";
  PtyRun run(o);
  const SaveDrive w = save_drives::KeyboardWritesTableAndHelp();
  StartSave(run, w);
  EXPECT_EQ(run.WaitExit(20s), 1) << run.ScreenText();
  const std::string err = fixtures::ReadText(rig / "stderr.txt");
  EXPECT_NE(err.find("Error writing help file\n"), std::string::npos) << err;
  EXPECT_NE(err.find("VX.HLP: Input/output error"), std::string::npos) << err;
}

// Every save of the screens under the FAT answers: each ends cleanly, writes its files, and
// leaves copies (not links) of the old files as backups.
TEST(InjectedFaults, EverySaveWorksWithTheAnswersOfAFatFileSystem) {
  for (const SaveDrive& save : save_drives::AllSaves()) {
    SCOPED_TRACE(save.name);
    ReaderRig rig;
    // A FAT mount gives every file the one mode of its options, the new ones too.
    for (const auto& e : std::filesystem::directory_iterator(rig.dir.path()))
      ASSERT_EQ(::chmod(e.path().c_str(), 0600), 0);
    const auto before = SnapshotDir(rig.dir.path());
    CallCounter counter;
    std::vector<std::string> env = counter.Env(rig.dir.path());
    env.push_back(
        "VXQ_FAIL_RULES=link,linkat=1;symlink,symlinkat=38;fchown=1;fchmod=0;ftruncate=1");
    ASSERT_EQ(CleanSave(save, rig, env), 0);
    const auto after = SnapshotDir(rig.dir.path());
    for (const std::string& f : save.files) {
      EXPECT_FALSE(after.at(f) == before.at(f)) << f << " was not written";
      EXPECT_TRUE(after.at(f + ".bak") == before.at(f)) << f;
      EXPECT_TRUE(after.at(f + ".vxqinst-first") == before.at(f)) << f;
    }
    for (const auto& [name, bytes] : after)
      EXPECT_FALSE(platform::IsScratchName(name)) << "left behind: " << name;
  }
}

}  // namespace
}  // namespace vxq::testing
