/*
 * Runs ReplaceFileContents on real files, each test in its own temporary directory, and then looks
 * at the disk as well as at the returned code, where 0 means the file was replaced. Old and new
 * contents differ in their fill byte, so a file left as it was cannot pass for a new one.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "fixtures/reader_dir.h"
#include "platform/files.h"

namespace vxq::platform {
namespace {

namespace fs = std::filesystem;
using fixtures::ReadFile;
using fixtures::TempDir;
using fixtures::WriteFile;

TEST(ReplaceFileContents, ReplacesWholeAndLeavesNothingBeside) {
  TempDir dir;
  WriteFile(dir / "VXMAIN.CFG", std::vector<uint8_t>(905, 1));
  std::vector<uint8_t> data(905, 2);
  ASSERT_EQ(ReplaceFileContents(dir / "VXMAIN.CFG", data), 0);
  EXPECT_EQ(ReadFile(dir / "VXMAIN.CFG"), data);
  // One entry means that neither a backup nor a scratch file stays behind.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator{}), 1);
}

TEST(ReplaceFileContents, ALinkKeepsPointingAtTheUpdatedFile) {
  TempDir dir;
  fs::create_directory(dir / "real");
  WriteFile(dir / "real/VXMAIN.CFG", std::vector<uint8_t>(905, 1));
  fs::create_symlink(dir / "real/VXMAIN.CFG", dir / "VXMAIN.CFG");
  std::vector<uint8_t> data(905, 3);
  ASSERT_EQ(ReplaceFileContents(dir / "VXMAIN.CFG", data), 0);
  // is_symlink looks at the entry itself, so it would fail if a plain file had taken the link's
  // place.
  EXPECT_TRUE(fs::is_symlink(dir / "VXMAIN.CFG"));
  EXPECT_EQ(ReadFile(dir / "real/VXMAIN.CFG"), data);
}

TEST(ReplaceFileContents, ADirectoryOfThatNameIsRefused) {
  TempDir dir;
  fs::create_directory(dir / "VXEXTED.CFG");
  // Just a nonzero code is asked for; which one is left open.
  EXPECT_NE(ReplaceFileContents(dir / "VXEXTED.CFG", std::vector<uint8_t>(269, 0)), 0);
  EXPECT_TRUE(fs::is_directory(dir / "VXEXTED.CFG"));
}

}  // namespace
}  // namespace vxq::platform

namespace vxq::platform {
namespace {

TEST(ReplaceFileContents, APlantedLinkAtTheScratchNameIsNotFollowed) {
  fixtures::TempDir dir;
  fixtures::WriteFile(dir / "VXMAIN.CFG", std::vector<uint8_t>(905, 1));
  fixtures::WriteFile(dir / "victim", std::vector<uint8_t>(10, 7));
  // The link must stand before the call. A write that went through it would leave 905 bytes of 2
  // in "victim" instead of its 10 bytes of 7.
  std::filesystem::create_symlink(dir / "victim", dir / ".VXMAIN.CFG.vxqnew");
  ASSERT_EQ(ReplaceFileContents(dir / "VXMAIN.CFG", std::vector<uint8_t>(905, 2)), 0);
  EXPECT_EQ(fixtures::ReadFile(dir / "victim"), std::vector<uint8_t>(10, 7));
  EXPECT_EQ(fixtures::ReadFile(dir / "VXMAIN.CFG"), std::vector<uint8_t>(905, 2));
  // Not a scratch name of this program: left as it was.
  EXPECT_TRUE(std::filesystem::is_symlink(dir / ".VXMAIN.CFG.vxqnew"));
}

}  // namespace
}  // namespace vxq::platform
