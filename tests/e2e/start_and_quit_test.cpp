// The real binary in a pseudo-terminal: start-up lines, the main menu, "Load" and "Quit".
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <ctime>
#include <filesystem>

#include "fixtures/reader_dir.h"
#include "platform/files.h"
#include "support/pty_harness.h"

namespace vxq::testing {
namespace {

using fixtures::OldTime;

// Gives each test a temporary directory to run the program in, and starts without a VX.EXE there.
// A test either calls WriteExe() before starting the run, or changes spec and places the built
// file itself. The image kept in exe is then the baseline that the file on disk is compared with
// after the program exits.
struct ReaderDir {
  void WriteExe() {
    exe = fixtures::BuildExe(spec);
    fixtures::WriteFile(dir / "VX.EXE", exe);
    platform::DosFile f;
    f.Open(dir / "VX.EXE", platform::OpenMode::kReadWrite);
    // Stamped last, since writing the content sets the modification time to now; the old stamp
    // lets a test tell whether the run touched the file.
    f.SetStamp(platform::ToDosStamp(OldTime()));
  }
  RunOptions Options() const { return InDirectory(dir.path()); }
  struct stat Stat() const {
    struct stat st {};
    ::stat((dir / "VX.EXE").c_str(), &st);
    return st;
  }
  fixtures::TempDir dir;
  fixtures::ExeSpec spec = fixtures::BuiltInRecordsSpec();
  std::vector<uint8_t> exe;
};

// WriteExe() is not called, so the search fails and the run ends before the "Initializing" line.
TEST(StartAndQuit, MissingTargetPrintsItsLineAndEndsWithOne) {
  ReaderDir r;
  PtyRun run(r.Options());
  EXPECT_EQ(run.WaitExit(), 1);
  EXPECT_TRUE(run.WaitForText("Locating VX.EXE..."));
  EXPECT_TRUE(run.WaitForText("VX.EXE not found"));
  EXPECT_EQ(run.ScreenText().find("Initializing"), std::string::npos);
}

TEST(StartAndQuit, FileNamesOnTheLineAreShownNotSent) {
  ReaderDir r;
  // VX.EXE on the PATH in a directory whose name holds a screen-clearing sequence, with
  // its main area cut short, so the failure line names the file.
  std::string odd = r.dir / "a\x1b[2Jb";
  std::filesystem::create_directory(odd);
  r.spec.with_keyboard = false;
  r.spec.screen_offset = 100;
  r.spec.main_offset = 20000;
  r.spec.main_record.resize(10);
  // 20033 bytes in all, so the file ends right after the 10 bytes kept of the main record.
  r.spec.size = 20000 + 23 + 10;
  fixtures::WriteFile(odd + "/VX.EXE", fixtures::BuildExe(r.spec));
  RunOptions o = r.Options();
  o.env = {"PATH=" + odd};
  PtyRun run(o);
  EXPECT_EQ(run.WaitExit(), 1);
  EXPECT_TRUE(run.WaitForText("Error reading from " + (r.dir / "a^[[2Jb/VX.EXE")));
  EXPECT_TRUE(run.WaitForText("Locating VX.EXE..."));  // nothing cleared the screen
  // The raw output is searched as well, because an escape sequence the terminal obeyed would leave
  // no text on the screen.
  EXPECT_EQ(run.Output().find("a\x1b[2Jb"), std::string::npos);
}

TEST(StartAndQuit, LoadThenQuitWritesBothRecordsAndStampsToday) {
  ReaderDir r;
  r.WriteExe();
  std::vector<uint8_t> cfg(905);
  // 31 is odd, so any 256 bytes in a row all differ (7, 38, 69, ...) and a byte written to the
  // wrong place shows up in the comparison.
  for (size_t i = 0; i < cfg.size(); ++i) cfg[i] = static_cast<uint8_t>(i * 31 + 7);
  fixtures::WriteFile(r.dir / "VXMAIN.CFG", cfg);
  PtyRun run(r.Options());
  ASSERT_TRUE(run.WaitForTextAt(1, 1, "Vexmail Installation Program 1.06"));
  EXPECT_TRUE(run.WaitForTextAt(2, 1, "Press <F1> at any time for help."));
  EXPECT_TRUE(run.WaitForTextAt(9, 32, "Load"));
  EXPECT_TRUE(run.WaitForTextAt(25, 1, "Read configuration from VXMAIN.CFG"));
  run.SendKey(platform::CharKey('L'));
  ASSERT_TRUE(run.WaitForTextAt(25, 1, "Read VXMAIN.CFG? [Y]"));
  run.SendKey(platform::keys::kEnter);
  // Lets the load finish before the next key; Quit asks about saving only when something has
  // changed.
  run.Settle();
  run.SendKey(platform::CharKey('Q'));
  ASSERT_TRUE(run.WaitForTextAt(25, 1, "Save changes to VX.EXE? [Y]"));
  run.SendKey(platform::CharKey('y'));
  EXPECT_EQ(run.WaitExit(), 0);

  EXPECT_EQ(fixtures::ReadFile(r.dir / "VX.EXE"), fixtures::ExeWithConfig(r.exe, r.spec, cfg));
  EXPECT_EQ(fixtures::ReadFile(r.dir / "VXMAIN.CFG"), cfg);
  uint32_t stamp = platform::ToDosStamp(r.Stat().st_mtime);
  // A DOS stamp holds the date in its upper 16 bits and the time in its lower 16. The expected
  // stamp joins today's date to the old time of day.
  uint32_t today = platform::ToDosStamp(std::time(nullptr)) & 0xFFFF0000u;
  EXPECT_EQ(stamp, today | (platform::ToDosStamp(OldTime()) & 0xFFFFu));
}

TEST(StartAndQuit, QuitWithNothingChangedLeavesTheTargetUntouched) {
  ReaderDir r;
  r.WriteExe();
  struct stat before = r.Stat();
  PtyRun run(r.Options());
  ASSERT_TRUE(run.WaitForTextAt(1, 1, "Vexmail Installation Program 1.06"));
  run.SendKey(platform::keys::kEsc);  // only redisplays the menu
  run.Settle();
  run.SendKey(platform::CharKey('q'));
  EXPECT_EQ(run.WaitExit(), 0);
  EXPECT_EQ(fixtures::ReadFile(r.dir / "VX.EXE"), r.exe);
  // Equal bytes would not rule out a rewrite with the same content, so the modification time is
  // compared too.
  struct stat after = r.Stat();
  EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
  EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
}

}  // namespace
}  // namespace vxq::testing
