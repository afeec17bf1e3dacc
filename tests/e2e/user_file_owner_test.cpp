// A file the installer rewrites stays the reader's file: run by the administrator on a
// user's reader directory, it must not take the file away from its owner.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "fixtures/reader_dir.h"
#include "support/demo_reader.h"
#include "support/pty_harness.h"

namespace vxq::testing {
namespace {

constexpr uid_t kOwner = 65534;  // nobody
constexpr gid_t kGroup = 65534;

TEST(FileOwner, StoreKeepsOwnerGroupAndMode) {
  if (geteuid() != 0) GTEST_SKIP() << "giving a file to another user needs root";
  DemoReader reader;
  const std::string cfg = reader / "VXMAIN.CFG";
  fixtures::WriteFile(cfg, std::vector<uint8_t>(905, 0));
  ASSERT_EQ(::chown(cfg.c_str(), kOwner, kGroup), 0);
  ASSERT_EQ(::chmod(cfg.c_str(), 0640), 0);
  PtyRun run(reader.Options());
  ASSERT_TRUE(run.WaitForTextAt(1, 1, "Vexmail Installation Program 1.06"));
  run.Settle();
  run.SendKey(platform::CharKey('s'));
  ASSERT_TRUE(run.WaitForTextAt(25, 1, "Save changes to VXMAIN.CFG? [Y]"));
  run.SendKey(platform::keys::kEnter);
  run.Settle();
  run.SendKey(platform::CharKey('q'));
  ASSERT_EQ(run.WaitExit(), 0);
  struct stat st {};
  ASSERT_EQ(::stat(cfg.c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, kOwner);
  EXPECT_EQ(st.st_gid, kGroup);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_NE(fixtures::ReadFile(cfg), std::vector<uint8_t>(905, 0));  // it was written
}

}  // namespace
}  // namespace vxq::testing
