// --restore: the reader's files back from the copies of one step, or nothing at all when a
// copy could have been planted.
#include "cli/restore_command.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <map>
#include <sstream>
#include <string>

#include "fixtures/process_env.h"
#include "fixtures/reader_dir.h"

namespace vxq::cli {
namespace {

using Bytes = std::vector<uint8_t>;
using Files = std::map<std::string, std::string>;  // name -> content, as text

// A reader directory as the current directory, with nothing on PATH.
struct RestoreRig {
  fixtures::TempDir dir;
  fixtures::ScopedCwd cwd{dir.path()};
  fixtures::ScopedEnv path{"PATH", dir / "nowhere"};

  void Write(const Files& files) {
    for (const auto& [name, text] : files)
      fixtures::WriteFile(dir / name, Bytes(text.begin(), text.end()));
  }
  Files Read() const {
    Files files;
    for (const auto& e : std::filesystem::directory_iterator(dir.path())) {
      // The installer's lock file is no file of the reader.
      if (e.is_symlink() || !e.is_regular_file() || e.path().filename() == ".vxqinst.lock")
        continue;
      const Bytes b = fixtures::ReadFile(e.path());
      files[e.path().filename()] = std::string(b.begin(), b.end());
    }
    return files;
  }
  void Link(const std::string& from, const std::string& to) {
    ASSERT_EQ(::link((dir / from).c_str(), (dir / to).c_str()), 0);
  }
  int Run(RestoreStep step, std::string* out, std::string* err) {
    std::ostringstream o, e;
    const int rc = RunRestore({step, ""}, o, e);
    *out = o.str();
    *err = e.str();
    return rc;
  }
};

// The reader after a save of VX.EXE and VX.HLP (a keyboard W): the old files are the backups
// and, the first time, also the first copies.
const Files kAfterOneSave = {
    {"VX.EXE", "exe 2"},      {"VX.EXE.bak", "exe 1"}, {"VX.HLP", "help 2"},
    {"VX.HLP.bak", "help 1"}, {"VXMAIN.CFG", "cfg 1"},
};

TEST(Restore, PutsEveryFileWithACopyBack) {
  struct Case {
    const char* name;
    Files files;
    std::function<void(RestoreRig&)> links;  // made after the files
    RestoreStep step;
    std::string out;
    Files after;  // only the names that matter
  } cases[] = {
      {"one save back",
       kAfterOneSave,
       nullptr,
       RestoreStep::kBackup,
       "Restored VX.EXE from VX.EXE.bak and VX.HLP from VX.HLP.bak. The replaced files are now "
       "VX.EXE.bak and VX.HLP.bak.\n",
       {{"VX.EXE", "exe 1"},
        {"VX.EXE.bak", "exe 2"},
        {"VX.HLP", "help 1"},
        {"VX.HLP.bak", "help 2"},
        {"VXMAIN.CFG", "cfg 1"}}},
      // After one save the backup and the first copy are the same old file: those two links
      // are the installer's own.
      {"first, linked to the backup",
       kAfterOneSave,
       [](RestoreRig& r) { r.Link("VX.EXE.bak", "VX.EXE.vxqinst-first"); },
       RestoreStep::kFirst,
       "Restored VX.EXE from VX.EXE.vxqinst-first. The replaced file is now VX.EXE.bak.\n",
       {{"VX.EXE", "exe 1"}, {"VX.EXE.bak", "exe 2"}, {"VX.HLP", "help 2"}}},
      {"first, several saves in",
       {{"VX.EXE", "exe 3"},
        {"VX.EXE.bak", "exe 2"},
        {"VX.EXE.vxqinst-first", "exe 1"},
        {"VXEXTED.CFG", "ed 2"},
        {"VXEXTED.CFG.vxqinst-first", "ed 1"},
        {"VXCOLORS.LIB", "lib 2"},
        {"VXCOLORS.LIB.vxqinst-first", "lib 1"},
        {"VXMAIN.CFG", "cfg 2"},
        {"VXMAIN.CFG.vxqinst-first", "cfg 1"}},
       nullptr,
       RestoreStep::kFirst,
       "Restored VX.EXE from VX.EXE.vxqinst-first, VXEXTED.CFG from VXEXTED.CFG.vxqinst-first, "
       "VXMAIN.CFG from VXMAIN.CFG.vxqinst-first and VXCOLORS.LIB from "
       "VXCOLORS.LIB.vxqinst-first. The replaced files are now VX.EXE.bak, VXEXTED.CFG.bak, "
       "VXMAIN.CFG.bak and VXCOLORS.LIB.bak.\n",
       {{"VX.EXE", "exe 1"},
        {"VX.EXE.bak", "exe 3"},
        {"VXEXTED.CFG", "ed 1"},
        {"VXMAIN.CFG", "cfg 1"},
        {"VXCOLORS.LIB", "lib 1"}}},
      {"a file already as in its copy",
       {{"VX.EXE", "exe 1"},
        {"VX.EXE.bak", "exe 1"},
        {"VX.HLP", "help 2"},
        {"VX.HLP.bak", "help 1"}},
       nullptr,
       RestoreStep::kBackup,
       "Restored VX.HLP from VX.HLP.bak. VX.EXE was already as in the copy. The replaced file "
       "is now VX.HLP.bak.\n",
       {{"VX.EXE", "exe 1"}, {"VX.EXE.bak", "exe 1"}, {"VX.HLP", "help 1"}}},
  };
  for (const auto& c : cases) {
    RestoreRig rig;
    rig.Write(c.files);
    if (c.links) c.links(rig);
    std::string out, err;
    EXPECT_EQ(rig.Run(c.step, &out, &err), 0) << c.name << ": " << err;
    EXPECT_EQ(out, c.out) << c.name;
    EXPECT_EQ(err, "") << c.name;
    const Files now = rig.Read();
    for (const auto& [name, text] : c.after) EXPECT_EQ(now.at(name), text) << c.name << " " << name;
  }
}

// A copy someone else could have put there, or could change later, is refused; the files
// with good copies are left too, so the reader is never half restored.
TEST(Restore, RefusesACopyItCannotTrustAndWritesNothing) {
  struct Case {
    const char* name;
    std::function<void(RestoreRig&)> plant;
    std::string err;
    bool needs_root = false;
  } cases[] = {
      {"a hard link elsewhere", [](RestoreRig& r) { r.Link("VX.HLP.bak", "somewhere"); },
       "VX.HLP.bak has other links (1): not restored\n"},
      {"a symbolic link",
       [](RestoreRig& r) {
         std::filesystem::remove(r.dir / "VX.HLP.bak");
         std::filesystem::create_symlink(r.dir / "elsewhere", r.dir / "VX.HLP.bak");
       },
       "VX.HLP.bak is a link: not restored\n"},
      // The backup and the first copy are the installer's two names of one file; a third
      // name anywhere is not.
      {"a third link beside the installer's two",
       [](RestoreRig& r) {
         r.Link("VX.HLP.bak", "VX.HLP.vxqinst-first");
         r.Link("VX.HLP.bak", "somewhere");
       },
       "VX.HLP.bak has other links (1): not restored\n"},
      {"a FIFO, never opened",
       [](RestoreRig& r) {
         std::filesystem::remove(r.dir / "VX.HLP.bak");
         ASSERT_EQ(::mkfifo((r.dir / "VX.HLP.bak").c_str(), 0600), 0);
       },
       "VX.HLP.bak is a FIFO (named pipe), not a regular file: not restored\n"},
      {"another owner",
       [](RestoreRig& r) { ASSERT_EQ(::chown((r.dir / "VX.HLP.bak").c_str(), 61001, 61001), 0); },
       "VX.HLP.bak belongs to user 61001 and VX.HLP to root: not restored\n", true},
  };
  for (const auto& c : cases) {
    if (c.needs_root && ::geteuid() != 0) continue;
    RestoreRig rig;
    rig.Write(kAfterOneSave);
    fixtures::WriteFile(rig.dir / "elsewhere", {'x'});
    c.plant(rig);
    const Files before = rig.Read();
    std::string out, err;
    EXPECT_EQ(rig.Run(RestoreStep::kBackup, &out, &err), 1) << c.name;
    EXPECT_EQ(out, "") << c.name;
    EXPECT_EQ(err, c.err + "Nothing restored.\n") << c.name;
    EXPECT_EQ(rig.Read(), before) << c.name;
  }
}

// A file reached through a link has its copies beside the link's target, where the saves
// made them; the link stays a link.
TEST(Restore, TheCopiesOfALinkedFileAreBesideItsTarget) {
  RestoreRig rig;
  rig.Write({{"VX.EXE", "exe 1"}});
  std::filesystem::create_directory(rig.dir / "shared");
  fixtures::WriteFile(rig.dir / "shared/VX.HLP", Bytes{'2'});
  fixtures::WriteFile(rig.dir / "shared/VX.HLP.bak", Bytes{'1'});
  // A copy beside the link itself is no copy of the file.
  fixtures::WriteFile(rig.dir / "VX.HLP.bak", Bytes{'x'});
  std::filesystem::create_symlink("shared/VX.HLP", rig.dir / "VX.HLP");
  std::string out, err;
  ASSERT_EQ(rig.Run(RestoreStep::kBackup, &out, &err), 0) << err;
  const std::string shared = std::filesystem::canonical(rig.dir / "shared").string();
  EXPECT_EQ(out, "Restored VX.HLP from " + shared +
                     "/VX.HLP.bak. The replaced file is now VX.HLP.bak.\n");
  EXPECT_TRUE(std::filesystem::is_symlink(rig.dir / "VX.HLP"));
  EXPECT_EQ(fixtures::ReadFile(rig.dir / "shared/VX.HLP"), Bytes{'1'});
  EXPECT_EQ(fixtures::ReadFile(rig.dir / "shared/VX.HLP.bak"), Bytes{'2'});
  EXPECT_EQ(fixtures::ReadFile(rig.dir / "VX.HLP.bak"), Bytes{'x'});
}

// Where the directory takes no new file the copy's bytes go over the old ones: the file
// keeps its inode, and the copy, which no backup can replace, stays.
TEST(Restore, ADirectoryThatTakesNoNewFileIsRestoredInPlace) {
  RestoreRig rig;
  rig.Write(kAfterOneSave);
  // Root may write anywhere: the directory and its files go to an ordinary owner, whose
  // identity the write takes on.
  if (::geteuid() == 0) {
    for (const auto& e : std::filesystem::directory_iterator(rig.dir.path()))
      ASSERT_EQ(::chown(e.path().c_str(), 61001, 61001), 0);
    ASSERT_EQ(::chown(rig.dir.path().c_str(), 61001, 61001), 0);
  }
  ASSERT_EQ(::chmod(rig.dir.path().c_str(), 0555), 0);
  struct stat exe_before {};
  ASSERT_EQ(::stat((rig.dir / "VX.EXE").c_str(), &exe_before), 0);
  std::string out, err;
  const int rc = rig.Run(RestoreStep::kBackup, &out, &err);
  ::chmod(rig.dir.path().c_str(), 0755);
  ASSERT_EQ(rc, 0) << err;
  EXPECT_EQ(out, "Restored VX.EXE from VX.EXE.bak and VX.HLP from VX.HLP.bak.\n");
  EXPECT_EQ(err, "No backup of VX.EXE: its directory takes no new files\n");
  struct stat exe_after {};
  ASSERT_EQ(::stat((rig.dir / "VX.EXE").c_str(), &exe_after), 0);
  EXPECT_EQ(exe_after.st_ino, exe_before.st_ino);
  const Files now = rig.Read();
  EXPECT_EQ(now.at("VX.EXE"), "exe 1");
  EXPECT_EQ(now.at("VX.HLP"), "help 1");
  EXPECT_EQ(now.at("VX.EXE.bak"), "exe 1");
}

// A file that cannot be written (read-only, as the DOS attribute) stops the others too: the
// reader is never half restored.
TEST(Restore, AFileThatCannotBeWrittenRestoresNothing) {
  RestoreRig rig;
  rig.Write(kAfterOneSave);
  ASSERT_EQ(::chmod((rig.dir / "VX.HLP").c_str(), 0444), 0);
  const Files before = rig.Read();
  std::string out, err;
  EXPECT_EQ(rig.Run(RestoreStep::kBackup, &out, &err), 1);
  EXPECT_EQ(err.rfind("Error writing VX.HLP", 0), 0u) << err;
  EXPECT_NE(err.find("Nothing restored.\n"), std::string::npos) << err;
  EXPECT_EQ(rig.Read(), before);
}

TEST(Restore, NothingToRestore) {
  RestoreRig rig;
  rig.Write({{"VX.EXE", "exe 1"}, {"VX.EXE.bak", "exe 0"}});
  std::string out, err;
  EXPECT_EQ(rig.Run(RestoreStep::kFirst, &out, &err), 1);
  EXPECT_EQ(err, "Nothing to restore: none of the reader's files has a copy NAME.vxqinst-first.\n");
  std::filesystem::remove(rig.dir / "VX.EXE");
  EXPECT_EQ(rig.Run(RestoreStep::kBackup, &out, &err), 1);
  EXPECT_EQ(err, "VX.EXE not found\n");
  EXPECT_EQ(rig.Read(), (Files{{"VX.EXE.bak", "exe 0"}}));
}

}  // namespace
}  // namespace vxq::cli
