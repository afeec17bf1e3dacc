// Start-up with and without the installer's help file, on the real binary. The binary is
// copied into a directory of the test's own, so its own directory holds no help file.
#include <gtest/gtest.h>

#include <filesystem>

#include "fixtures/reader_dir.h"
#include "support/pty_harness.h"

namespace vxq::testing {
namespace {

namespace fs = std::filesystem;
using fixtures::BuildExe;
using fixtures::ExeSpec;
using fixtures::ReadFile;
using fixtures::TempDir;
using fixtures::WriteFile;

struct ReaderRun {
  ReaderRun() {
    fs::create_directories(root / "prefix/bin");
    fs::create_directories(root / "reader");
    fs::create_directories(root / "path");
    binary = root / "prefix/bin/vxqinst";
    fs::copy_file(VXQ_BINARY, binary);
    exe = BuildExe(ExeSpec{});
    WriteFile(root / "reader/VX.EXE", exe);
  }
  RunOptions Options(const std::string& path) const {
    RunOptions o;
    o.dir = root / "reader";
    o.binary = binary;
    o.env = {"PATH=" + path};
    return o;
  }
  std::vector<uint8_t> HelpFile() const {
    return ReadFile(std::string(VXQ_BUILD_DIR) + "/VXQINST.HLP");
  }
  TempDir root;
  std::string binary;
  std::vector<uint8_t> exe;
};

TEST(HelpStartUp, FindsTheHelpFileOnPathOrInTheDataDirectory) {
  for (const char* where : {"path", "prefix/share/vxqinst"}) {
    ReaderRun s;
    fs::create_directories(s.root / where);
    WriteFile(s.root / where + "/VXQINST.HLP", s.HelpFile());
    PtyRun run(s.Options(s.root / "path:/usr/bin:/bin"));
    ASSERT_TRUE(run.WaitForText("Vexmail Installation Program 1.06")) << where << "\n"
                                                                      << run.ScreenText();
    run.Settle();
    // With an empty Work path and no VXMAIN.CFG the first item that can be chosen is
    // "Colors".
    run.SendKey(platform::keys::kF1);
    EXPECT_TRUE(run.WaitForText("Shows a picture of the reader's screen")) << where << "\n"
                                                                           << run.ScreenText();
    run.Settle();
    EXPECT_EQ(run.Cell(7, 8).text, "\u2552") << where;  // the frame's top left corner
    EXPECT_EQ(run.Cell(8, 9).text, "C") << where;       // "Colors", in text attribute 1
    EXPECT_EQ(run.Cell(8, 9).Attr(), 0x1B) << where;
    EXPECT_EQ(run.Cell(10, 9).Attr(), 0x17) << where;
    run.SendKey(platform::keys::kEsc);
    run.Settle();
    EXPECT_EQ(run.ScreenText().find("Shows a picture"), std::string::npos) << where;
    run.Send("Q");
    EXPECT_EQ(run.WaitExit(), 0) << where;
    EXPECT_EQ(ReadFile(s.root / "reader/VX.EXE"), s.exe) << where;
  }
}

TEST(HelpStartUp, WithoutTheHelpFileStartUpEnds) {
  ReaderRun s;
  PtyRun run(s.Options(s.root / "path:/usr/bin:/bin"));
  EXPECT_EQ(run.WaitExit(), 1);
  // After the lines of the executable's look-up, before any full screen.
  size_t line = run.Output().find("Help file VXQINST.HLP not found");
  ASSERT_NE(line, std::string::npos) << run.Output();
  EXPECT_LT(run.Output().find("VX.EXE"), line);
  EXPECT_FALSE(run.AltScreen());
  EXPECT_EQ(ReadFile(s.root / "reader/VX.EXE"), s.exe);
}

TEST(HelpStartUp, AForeignFileOfThatNameEndsStartUp) {
  ReaderRun s;
  WriteFile(s.root / "path/VXQINST.HLP", std::vector<uint8_t>(200, 'x'));
  PtyRun run(s.Options(s.root / "path:/usr/bin:/bin"));
  EXPECT_EQ(run.WaitExit(), 1);
  EXPECT_NE(run.Output().find("Help file has invalid format"), std::string::npos) << run.Output();
  EXPECT_EQ(ReadFile(s.root / "reader/VX.EXE"), s.exe);
}

}  // namespace
}  // namespace vxq::testing
