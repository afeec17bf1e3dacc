// The real binary in a pseudo-terminal: start-up lines, the main menu, "Load" and "Quit".
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <ctime>

#include "areas/main_record.h"
#include "colours/colour_screen.h"
#include "fixtures/reader_dir.h"
#include "platform/files.h"
#include "support/pty_harness.h"

namespace vxq::testing {
namespace {

// 3 Feb 2001, 04:05:06 local time: a stamp no test run can have by chance.
time_t OldTime() {
  struct tm lt {};
  lt.tm_year = 101;
  lt.tm_mon = 1;
  lt.tm_mday = 3;
  lt.tm_hour = 4;
  lt.tm_min = 5;
  lt.tm_sec = 6;
  lt.tm_isdst = -1;
  return mktime(&lt);
}

struct ReaderDir {
  ReaderDir() {
    areas::MainRecord main = areas::BuiltInMainRecord();
    areas::ScreenRecord screen = colours::BuiltInScreenRecord();
    spec.main_record.assign(main.begin(), main.end());
    spec.screen_record.assign(screen.begin(), screen.end());
  }
  void WriteExe() {
    exe = fixtures::BuildExe(spec);
    fixtures::WriteFile(dir / "VX.EXE", exe);
    platform::DosFile f;
    f.Open(dir / "VX.EXE", platform::OpenMode::kReadWrite);
    f.SetStamp(platform::ToDosStamp(OldTime()));
  }
  RunOptions Options() const {
    RunOptions o;
    o.dir = dir.path();
    o.env = {"PATH=" + (dir / "nowhere")};
    return o;
  }
  struct stat Stat() const {
    struct stat st {};
    ::stat((dir / "VX.EXE").c_str(), &st);
    return st;
  }
  fixtures::TempDir dir;
  fixtures::ExeSpec spec;
  std::vector<uint8_t> exe;
};

TEST(StartAndQuit, MissingTargetPrintsItsLineAndEndsWithOne) {
  ReaderDir r;
  PtyRun run(r.Options());
  EXPECT_EQ(run.WaitExit(), 1);
  EXPECT_TRUE(run.WaitForText("Locating VX.EXE..."));
  EXPECT_TRUE(run.WaitForText("VX.EXE not found"));
  EXPECT_EQ(run.ScreenText().find("Initializing"), std::string::npos);
}

}  // namespace
}  // namespace vxq::testing
