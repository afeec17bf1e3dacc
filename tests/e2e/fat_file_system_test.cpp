// The reader on a real FAT file system: an image made by mkfs.vfat, kernel-mounted where the
// kernel has vfat, else through fusefat, over the rig's directory. There hard links, owners
// and mode changes are refused and truncation too: every save of the screens and a --set
// must still end cleanly, write their files and keep copies of the old ones.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/safe_write.h"
#include "support/pty_harness.h"
#include "support/robustness_rig.h"
#include "support/save_drives.h"

namespace vxq::testing {
namespace {

bool KernelHasVfat() {
  std::ifstream in("/proc/filesystems");
  std::string line;
  while (std::getline(in, line))
    if (line.find("\tvfat") != std::string::npos) return true;
  return false;
}

int Shell(const std::string& command) { return std::system(command.c_str()); }

// The rig's files moved onto a FAT image mounted over the rig's own directory.
class FatRig {
 public:
  FatRig() {
    if (geteuid() != 0) {
      skip_ = "mounting an image needs root";
      return;
    }
    const bool kernel = KernelHasVfat();
    if (!kernel && ::access("/dev/fuse", R_OK | W_OK) != 0) {
      skip_ = "no vfat in this kernel and no /dev/fuse for fusefat";
      return;
    }
    const std::string image = store_ / "fat.img";
    EXPECT_EQ(
        Shell("truncate -s 16M " + image + " && mkfs.vfat -n READER " + image + " >/dev/null"), 0);
    for (const auto& e : std::filesystem::directory_iterator(rig.dir.path()))
      std::filesystem::rename(e.path(), store_ / e.path().filename());
    const std::string mount = kernel ? "mount -o loop " + image + " " + rig.dir.path()
                                     : "fusefat -o rw+ " + image + " " + rig.dir.path();
    if (Shell(mount + " >/dev/null 2>&1") != 0) {
      ADD_FAILURE() << mount;
      skip_ = "the image could not be mounted";
      return;
    }
    mounted_ = kernel ? "umount " : "fusermount -u ";
    for (const char* f :
         {"VX.EXE", "VXMAIN.CFG", "VXEXTED.CFG", "VXCOLORS.LIB", "VX.HLP", "VX.HLP.REF"})
      fixtures::WriteFile(rig / f, fixtures::ReadFile(store_ / f));  // FAT takes no mode
  }
  ~FatRig() {
    if (!mounted_.empty()) Shell(mounted_ + rig.dir.path());
  }
  const std::string& skip() const { return skip_; }

  ReaderRig rig;

 private:
  fixtures::TempDir store_;
  std::string skip_, mounted_;
};

TEST(FatFileSystem, EverySaveWritesItsFilesAndKeepsCopies) {
  for (const SaveDrive& save : save_drives::AllSaves()) {
    SCOPED_TRACE(save.name);
    FatRig fat;
    if (!fat.skip().empty()) GTEST_SKIP() << fat.skip();
    const auto before = SnapshotDir(fat.rig.dir.path());
    ASSERT_EQ(CleanSave(save, fat.rig), 0);
    const auto after = SnapshotDir(fat.rig.dir.path());
    for (const std::string& f : save.files) {
      EXPECT_FALSE(after.at(f) == before.at(f)) << f << " was not written";
      ASSERT_TRUE(after.count(f + ".bak")) << f;
      EXPECT_TRUE(after.at(f + ".bak") == before.at(f)) << f;
      EXPECT_TRUE(after.at(f + ".vxqinst-first") == before.at(f)) << f;
    }
    for (const auto& [name, bytes] : after)
      EXPECT_FALSE(platform::IsScratchName(name)) << "left behind: " << name;
  }
}

TEST(FatFileSystem, SetOfAnOptionAndAKey) {
  FatRig fat;
  if (!fat.skip().empty()) GTEST_SKIP() << fat.skip();
  fixtures::TempDir out;
  RunOptions o = InRig(fat.rig);
  o.args = {"--set", "options.page-length=66", "keys.word-left.secondary=<AltF11>",
            fat.rig.dir.path()};
  o.stderr_path = out / "stderr";
  PtyRun run(o);
  const int code = run.WaitExit();
  EXPECT_EQ(code, 0) << fixtures::ReadText(out / "stderr");
  const Bytes exe = fixtures::ReadFile(fat.rig / "VX.EXE");
  EXPECT_EQ(exe[fat.rig.MainDataPos() + 714], 66);
  EXPECT_TRUE(fixtures::ReadFile(fat.rig / "VX.EXE.bak") == fat.rig.exe);
  EXPECT_TRUE(fixtures::ReadFile(fat.rig / "VX.EXE.vxqinst-first") == fat.rig.exe);
  EXPECT_TRUE(fixtures::ReadFile(fat.rig / "VX.HLP.bak") == fat.rig.help);
  // A second run replaces the backup and keeps the first copy.
  RunOptions again = InRig(fat.rig);
  again.args = {"--set", "options.page-length=67", fat.rig.dir.path()};
  PtyRun second(again);
  EXPECT_EQ(second.WaitExit(), 0);
  EXPECT_TRUE(fixtures::ReadFile(fat.rig / "VX.EXE.bak") == exe);
  EXPECT_TRUE(fixtures::ReadFile(fat.rig / "VX.EXE.vxqinst-first") == fat.rig.exe);
}

}  // namespace
}  // namespace vxq::testing
