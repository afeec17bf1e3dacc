// The real binary's command line: what --help, --version, a wrong command line and DIR do,
// on which stream each line lands and with which exit code; and the fatal lines of
// start-up on standard error while the progress lines stay on standard output.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "fixtures/reader_dir.h"
#include "shell/command_line.h"
#include "support/pty_harness.h"
#include "support/run_to_end.h"

namespace vxq::testing {
namespace {

// A run in an empty directory, where PATH names no directory that exists.
RunResult RunInEmptyDirectory(std::vector<std::string> args) {
  fixtures::TempDir empty;
  RunOptions o = InDirectory(empty.path());
  o.args = std::move(args);
  return RunToEnd(o);
}

struct StreamCase {
  const char* name;
  std::vector<std::string> args;
  int exit_code;
  std::string out, err;
};

class CommandLineStreams : public ::testing::TestWithParam<StreamCase> {};

TEST_P(CommandLineStreams, EachFormWritesItsStreamAndEnds) {
  const StreamCase& c = GetParam();
  const RunResult r = RunInEmptyDirectory(c.args);
  EXPECT_EQ(r.exit_code, c.exit_code);
  EXPECT_EQ(r.out, c.out);
  EXPECT_EQ(r.err, c.err);
  EXPECT_EQ(r.terminal, "");  // the terminal was never taken over
}

const std::string kUsage = shell::UsageText();

INSTANTIATE_TEST_SUITE_P(
    Forms, CommandLineStreams,
    ::testing::Values(
        StreamCase{"Help", {"--help"}, 0, kUsage, ""},
        StreamCase{"Version", {"--version"}, 0, "vxqinst 1.06\n", ""},
        StreamCase{
            "UnknownOption", {"--colour"}, 2, "", "vxqinst: unknown option '--colour'\n" + kUsage},
        StreamCase{"SecondArgument",
                   {"a", "b"},
                   2,
                   "",
                   "vxqinst: unexpected argument 'b' (only one directory)\n" + kUsage},
        StreamCase{"MissingDirectory",
                   {"/nonexistent/reader"},
                   1,
                   "",
                   "Unable to change to the directory /nonexistent/reader: No such file or "
                   "directory\n"},
        // No VX.EXE anywhere: the progress line on standard output, the fatal one on error.
        StreamCase{"TargetMissing", {}, 1, "Locating VX.EXE...\n", "VX.EXE not found\n"}),
    [](const ::testing::TestParamInfo<StreamCase>& param) {
      return std::string(param.param.name);
    });

TEST(CommandLine, FatalLineGoesToStandardErrorProgressLinesToStandardOutput) {
  // The executable lacks its screen area: "Initializing ..." is reached, then start-up ends.
  fixtures::TempDir dir;
  fixtures::ExeSpec spec;
  spec.with_screen = false;
  fixtures::WriteFile(dir / "VX.EXE", fixtures::BuildExe(spec));
  fixtures::TempDir streams;
  RunOptions o = InDirectory(dir.path());
  o.stderr_path = streams / "stderr";
  PtyRun run(o);
  EXPECT_EQ(run.WaitExit(), 1);
  EXPECT_NE(run.Output().find("Locating VX.EXE...\r\nInitializing ...\r\n"), std::string::npos)
      << run.Output();
  EXPECT_EQ(run.Output().find("not found"), std::string::npos) << run.Output();
  EXPECT_EQ(fixtures::ReadText(streams / "stderr"),
            "ID string (SCREEN INSTAL_1.01_ AREA) not found\nVX.EXE does not contain it\n");
}

TEST(CommandLine, DirectoryArgumentWorksAsIfStartedThere) {
  fixtures::TempDir root;
  std::filesystem::create_directory(root / "reader");
  std::filesystem::create_directory(root / "elsewhere");
  const fixtures::ExeSpec spec = fixtures::BuiltInRecordsSpec();
  const std::vector<uint8_t> exe = fixtures::BuildExe(spec);
  fixtures::WriteFile(root / "reader/VX.EXE", exe);
  std::vector<uint8_t> cfg(905);
  for (size_t i = 0; i < cfg.size(); ++i) cfg[i] = static_cast<uint8_t>(i * 13 + 5);
  fixtures::WriteFile(root / "reader/VXMAIN.CFG", cfg);

  // Started elsewhere with a relative DIR: VX.EXE and VXMAIN.CFG are found in DIR and
  // written there.
  RunOptions o;
  o.dir = root / "elsewhere";
  o.env = {"PATH=" + (root / "nowhere")};
  o.args = {"../reader"};
  PtyRun run(o);
  ASSERT_TRUE(run.WaitForTextAt(1, 1, "Vexmail Installation Program 1.06")) << run.Output();
  EXPECT_TRUE(run.WaitForTextAt(25, 1, "Read configuration from VXMAIN.CFG"));
  run.SendKey(platform::CharKey('L'));
  ASSERT_TRUE(run.WaitForTextAt(25, 1, "Read VXMAIN.CFG? [Y]"));
  run.SendKey(platform::keys::kEnter);
  run.Settle();
  run.SendKey(platform::CharKey('Q'));
  ASSERT_TRUE(run.WaitForTextAt(25, 1, "Save changes to VX.EXE? [Y]"));
  run.SendKey(platform::keys::kEnter);
  EXPECT_EQ(run.WaitExit(), 0);

  EXPECT_EQ(fixtures::ReadFile(root / "reader/VX.EXE"), fixtures::ExeWithConfig(exe, spec, cfg));
  EXPECT_EQ(fixtures::ReadFile(root / "reader/VXMAIN.CFG"), cfg);
  EXPECT_TRUE(std::filesystem::is_empty(root / "elsewhere"));
}

}  // namespace
}  // namespace vxq::testing
