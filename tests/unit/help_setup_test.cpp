#include "shell/help_setup.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "fixtures/process_env.h"
#include "fixtures/reader_dir.h"
#include "platform/fatal.h"
#include "platform/files.h"
#include "platform/path_walk.h"
#include "platform/scripted_console.h"
#include "support/descriptors_used_up.h"
#include "support/help_fixture.h"

namespace vxq::shell {
namespace {

namespace fs = std::filesystem;
using fixtures::TempDir;
using fixtures::WriteFile;

// Runs in an empty current directory with PATH set to the test's own, and puts both
// back afterwards.
class HelpSetup : public ::testing::Test {
 protected:
  static constexpr const char* kDeep =
      "a-directory-whose-name-is-long/and-deeper-still-so-the-path-runs-past-eighty";
  void SetUp() override {
    old_cwd_ = fs::current_path();
    const char* path = std::getenv("PATH");
    old_path_ = path ? path : "";
    fs::create_directories(root / "cwd");
    fs::create_directories(root / "bin");
    fs::create_directories(root / "share/vxqinst");
    fs::create_directories(root / "path1");
    fs::create_directories(root / "path2");
    fs::create_directories(root / kDeep);
    fs::current_path(root / "cwd");
    setenv("PATH", (root / "path1::" + root / "path2:" + root / kDeep).c_str(), 1);
    inst.own_directory = root / "bin";
  }
  void TearDown() override {
    fs::current_path(old_cwd_);
    setenv("PATH", old_path_.c_str(), 1);
  }
  // Creation's result: "" on success, else the line it ends with.
  std::string Create() {
    try {
      CreateHelpWindow(inst, ui);
    } catch (const platform::FatalExit& e) {
      EXPECT_EQ(e.exit_code, 1);
      EXPECT_FALSE(ui.help);
      return e.line;
    }
    EXPECT_TRUE(ui.help);
    return "";
  }

  TempDir root;
  areas::Installer inst;
  platform::TextScreen screen;
  platform::ScriptedConsole console{screen};
  toolkit::Ui ui{screen, console, {}};
  fs::path old_cwd_;
  std::string old_path_;
};

const std::vector<uint8_t>& Good() {
  static const auto bytes = testing::CompileHelp(":topic 1 One\nthe one topic\n");
  return bytes;
}
std::vector<uint8_t> Foreign() {
  auto b = Good();
  b[0] = 'X';
  return b;
}
std::vector<uint8_t> Cut() {
  auto b = Good();
  b.resize(b.size() - 9);  // the topic records run past the end
  return b;
}

TEST_F(HelpSetup, LookUpOrderAndFailureLines) {
  struct Placed {
    const char* where;
    std::vector<uint8_t> bytes;
    const char* name = "VXQINST.HLP";
  };
  struct Case {
    const char* name;
    std::vector<Placed> files;
    std::string line;
  } cases[] = {
      {"nowhere", {}, "Help file VXQINST.HLP not found"},
      {"only in a PATH directory", {{"path2", Good()}}, ""},
      {"only in the installed data directory", {{"share/vxqinst", Good()}}, ""},
      {"in the own directory, any case", {{"bin", Good(), "vxqinst.hlp"}}, ""},
      {"foreign header", {{"bin", Foreign()}}, "Help file has invalid format"},
      {"sizes beyond the file", {{"bin", Cut()}}, "Help initialization error 100"},
      {"current directory comes first",
       {{"cwd", Foreign()}, {"bin", Good()}},
       "Help file has invalid format"},
      {"own directory before PATH", {{"bin", Good()}, {"path1", Foreign()}}, ""},
      {"data directory before PATH", {{"share/vxqinst", Good()}, {"path1", Foreign()}}, ""},
      {"first PATH directory first",
       {{"path1", Foreign()}, {"path2", Good()}},
       "Help file has invalid format"},
  };
  for (const auto& c : cases) {
    for (const char* dir : {"cwd", "bin", "share/vxqinst", "path1", "path2", kDeep})
      for (const auto& entry : fs::directory_iterator(root / dir)) fs::remove(entry.path());
    for (const auto& p : c.files) WriteFile(root / p.where + "/" + p.name, p.bytes);
    ui.help = nullptr;
    EXPECT_EQ(Create(), c.line) << c.name;
  }
}

// A file that is there but cannot be opened is no missing file: its line shows the errno and
// what it means.
TEST_F(HelpSetup, AnUnreadableFileShowsItsErrorCode) {
  WriteFile(root / "bin/VXQINST.HLP", Good());
  fixtures::OpenToAll(root.path());
  ::chmod((root / "bin/VXQINST.HLP").c_str(), 0);
  const std::string line =
      platform::FileMessage("Help initialization error " + std::to_string(EACCES), EACCES, "");
  const int rc = fixtures::RunUnprivileged([&] { return Create() == line ? 0 : 1; });
  if (rc == -1) GTEST_SKIP() << "cannot run a child as an unprivileged user here";
  EXPECT_EQ(rc, 0);
}

// A link that another user planted keeps its line with the code, and says which link it is.
TEST_F(HelpSetup, ALinkOfAnotherUserShowsTheLinkAfterItsErrorCode) {
  if (::geteuid() != 0) GTEST_SKIP() << "giving a link to another user needs root";
  WriteFile(root / "share/vxqinst/real.hlp", Good());
  fs::create_symlink(root / "share/vxqinst/real.hlp", root / "bin/VXQINST.HLP");
  ASSERT_EQ(::lchown((root / "bin/VXQINST.HLP").c_str(), 65534, 65534), 0);
  EXPECT_EQ(Create(), "Help initialization error 1003: a link to " +
                          root / "share/vxqinst/real.hlp" + "; the link belongs to " +
                          platform::OwnerName(65534) +
                          ", and a link of one user may not lead by an absolute name through "
                          "root's /");
}

// Out of descriptors, the help file is neither found nor missing: the line says what ran out,
// whether the file had to be looked for or only opened.
TEST_F(HelpSetup, NoDescriptorLeftIsNoMissingFile) {
  const std::string line =
      platform::FileMessage("Help initialization error " + std::to_string(EMFILE), EMFILE, "");
  for (const char* where : {"cwd", "bin"}) {
    for (const char* dir : {"cwd", "bin"})
      for (const auto& entry : fs::directory_iterator(root / dir)) fs::remove(entry.path());
    WriteFile(root / where + "/VXQINST.HLP", Good());
    // The window holds its file open: each run lets it go before the next.
    const std::string got = testing::Warmed([&] {
      std::string created = Create();
      ui.help = nullptr;
      return created;
    });
    EXPECT_EQ(got, line) << where;
  }
}

TEST_F(HelpSetup, TheHookShowsTopicsAndIgnoresZero) {
  WriteFile(root / "bin/VXQINST.HLP", Good());
  ASSERT_EQ(Create(), "");
  ui.Help(0);
  EXPECT_EQ(console.KeysRead(), 0);
  std::string row8;
  console.Then([&](platform::TextScreen& s) { row8 = s.Text(8, 9, 13); }).Key(platform::keys::kEsc);
  ui.Help(1);
  EXPECT_EQ(row8, "the one topic");
}

}  // namespace
}  // namespace vxq::shell
