// The real binary with VX.EXE only in a PATH directory and an older VXMAIN.CFG in the
// current one: "Load" fills only the parts the old layout has, "Quit" writes them into the
// executable under the full name it was found by.
#include <gtest/gtest.h>

#include <filesystem>

#include "fixtures/reader_dir.h"
#include "support/pty_harness.h"

namespace vxq::testing {
namespace {

TEST(TargetOnPath, OldConfigLoadedAndWrittenIntoTheExecutableFoundOnThePath) {
  fixtures::TempDir root;
  std::filesystem::create_directory(root / "work");
  std::filesystem::create_directory(root / "bin");

  const fixtures::ExeSpec spec = fixtures::BuiltInRecordsSpec();
  const std::vector<uint8_t> exe = fixtures::BuildExe(spec);
  const std::string target = root / "bin/vx.exe";  // the name differs in case only
  fixtures::WriteFile(target, exe);

  // The oldest layout: 803 bytes of the main record, the two attribute sets without the
  // palette part.
  std::vector<uint8_t> cfg(849);
  for (size_t i = 0; i < cfg.size(); ++i) cfg[i] = static_cast<uint8_t>(i * 29 + 11);
  fixtures::WriteFile(root / "work/VXMAIN.CFG", cfg);

  RunOptions o;
  o.dir = root / "work";
  o.env = {"PATH=" + (root / "nowhere") + ":" + (root / "bin")};
  PtyRun run(o);
  ASSERT_TRUE(run.WaitForTextAt(1, 1, "Vexmail Installation Program 1.06")) << run.Output();
  const std::string& lines = run.Output();
  size_t locating = lines.find("Locating VX.EXE...\r\n");
  ASSERT_NE(locating, std::string::npos) << lines;
  EXPECT_EQ(lines.find("Initializing ...\r\n"), locating + 20) << lines;

  run.SendKey(platform::CharKey('l'));
  ASSERT_TRUE(run.WaitForTextAt(25, 1, "Read VXMAIN.CFG? [Y]"));
  run.SendKey(platform::keys::kEnter);
  run.Settle();
  run.SendKey(platform::CharKey('q'));
  ASSERT_TRUE(run.WaitForTextAt(25, 1, "Save changes to VX.EXE? [Y]"));
  run.SendKey(platform::keys::kEnter);
  EXPECT_EQ(run.WaitExit(), 0);

  EXPECT_EQ(fixtures::ReadFile(target), fixtures::ExeWithConfig(exe, spec, cfg, 803));
  EXPECT_EQ(fixtures::ReadFile(root / "work/VXMAIN.CFG"), cfg);
  EXPECT_FALSE(std::filesystem::exists(root / "work/VX.EXE"));
  EXPECT_FALSE(std::filesystem::exists(root / "bin/VX.EXE"));
}

}  // namespace
}  // namespace vxq::testing
