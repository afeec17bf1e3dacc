// Whole keyboard-installation runs on fixture reader directories: the files afterwards,
// the messages, and every fatal end.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>

#include "fixtures/keyboard_fixture.h"
#include "fixtures/reader_dir.h"
#include "keyboard/keyboard_installer.h"
#include "platform/fatal.h"
#include "platform/scripted_console.h"
#include "support/screen_text.h"

namespace vxq::keyboard {
namespace {

using fixtures::KeyAssignment;
using platform::CharKey;
using platform::CtrlKey;
namespace keys = platform::keys;
using testing::AttrAt;
using testing::TextAt;

constexpr size_t kKeyboardOffset = 12000;  // the text's length byte in BuildExe
constexpr size_t kTableStart = kKeyboardOffset + 1 + 26 + 2;

struct ReaderDir {
  fixtures::TempDir dir;
  fixtures::ExeSpec spec;
  std::vector<uint8_t> exe, help;
  std::string refs;
  explicit ReaderDir(std::vector<uint8_t> table = fixtures::CommandTableBytes(
                         fixtures::DemoKeyAssignments()),
                     int16_t len = 2048) {
    spec.keyboard_table = std::move(table);
    spec.keyboard_len = len;
    exe = fixtures::BuildExe(spec);
    help = fixtures::BuildHelpFile(fixtures::DemoKeyAssignments());
    refs = fixtures::HelpReferencesText();
    Write();
  }
  void Write() {
    fixtures::WriteFile(Exe(), exe);
    fixtures::WriteFile(dir / "VX.HLP", help);
    fixtures::WriteFile(dir / "VX.HLP.REF", std::vector<uint8_t>(refs.begin(), refs.end()));
  }
  std::string Exe() const { return dir / "VX.EXE"; }
};

struct Rig {
  platform::TextScreen screen;
  platform::ScriptedConsole con{screen};
  KeyboardInstaller inst{screen, con};
  Rig() { inst.InitScreen(); }
  // The fatal line, or empty when the run returned.
  std::string Run(const std::string& target) {
    try {
      inst.Run(target);
    } catch (const platform::FatalExit& e) {
      EXPECT_TRUE(e.blank_line_first);
      EXPECT_EQ(e.exit_code, 1);
      return e.line;
    }
    return {};
  }
};

// No fast entry; the primary of "Character right" becomes Ctrl K Ctrl B; Esc; then letter.
void ScriptNewPrimary(platform::ScriptedConsole& con, char letter) {
  con.Keys({keys::kEnter, keys::kDown, keys::kEnter, CharKey('c'), CtrlKey('k'), CtrlKey('b'),
            keys::kEnter, keys::kEsc, CharKey(static_cast<uint8_t>(letter))});
}

// What the table must look like after a write-back: code order, 253 and 254 gone.
std::vector<uint8_t> ExpectedTable(std::vector<KeyAssignment> a) {
  std::stable_sort(a.begin(), a.end(), [](const auto& x, const auto& y) { return x.code < y.code; });
  a.erase(std::remove_if(a.begin(), a.end(), [](const auto& x) { return x.code >= 253; }), a.end());
  std::vector<uint8_t> t = fixtures::CommandTableBytes(a);
  t.resize(2048, 0);
  return t;
}

TEST(KeyboardRun, WriteStoresTheSortedTableAndUpdatesTheHelpFile) {
  ReaderDir d;
  Rig rig;
  ScriptNewPrimary(rig.con, 'w');
  EXPECT_EQ(rig.Run(d.Exe()), "");
  EXPECT_EQ(rig.con.Remaining(), 0u);

  std::vector<KeyAssignment> a = fixtures::DemoKeyAssignments();
  for (auto& k : a)
    if (k.code == 1) k.primary = "\x0B\x02";
  std::vector<uint8_t> want = d.exe;
  std::vector<uint8_t> table = ExpectedTable(a);
  std::copy(table.begin(), table.end(), want.begin() + kTableStart);
  EXPECT_EQ(fixtures::ReadFile(d.Exe()), want);

  std::vector<uint8_t> help = d.help;
  const std::string field = "\x02<CtrlK><CtrlB>\x03\xFF\xFF\xFF\xFF";
  const fixtures::HelpLayout layout = fixtures::DemoHelpLayout();
  ASSERT_FALSE(layout.positions[0][1].empty());
  for (uint32_t pos : layout.positions[0][1]) std::copy(field.begin(), field.end(), help.begin() + pos);
  EXPECT_EQ(fixtures::ReadFile(d.dir / "VX.HLP"), help);
  // The run ends on the normal screen.
  EXPECT_TRUE(testing::AllAttr(rig.screen, platform::Rect{1, 1, 25, 80}, 0x07));
}

TEST(KeyboardRun, QuitLeavesBothFilesAsTheyWere) {
  ReaderDir d;
  Rig rig;
  ScriptNewPrimary(rig.con, 'q');
  rig.con.Key(keys::kEnter);  // left over: nothing reads a key after Q
  EXPECT_EQ(rig.Run(d.Exe()), "");
  EXPECT_EQ(rig.con.Remaining(), 1u);
  EXPECT_EQ(fixtures::ReadFile(d.Exe()), d.exe);
  EXPECT_EQ(fixtures::ReadFile(d.dir / "VX.HLP"), d.help);
}

TEST(KeyboardRun, ScreensOfARun) {
  ReaderDir d;
  Rig rig;
  const KbdAttributes a = kColourAttributes;
  rig.con.Then([&](platform::TextScreen& s) {
    EXPECT_EQ(TextAt(s, 1, 31, 20), " Installing: VX.EXE ");
    const std::string q = "Perform fast entry of fully reconfigured keyboard? (Y/N/<Enter> for N) ";
    EXPECT_EQ(TextAt(s, 3, 1, static_cast<int>(q.size())), q);
  });
  rig.con.Key(keys::kEnter);
  rig.con.Then([&](platform::TextScreen& s) { EXPECT_EQ(TextAt(s, 4, 1, 14), "Character left"); });
  rig.con.Key(keys::kEsc);
  rig.con.Then([&](platform::TextScreen& s) {
    EXPECT_EQ(TextAt(s, 1, 1, 66),
              "W to update VX.EXE and VX.HLP files, Q to quit without writing:   ");
    EXPECT_EQ(TextAt(s, 2, 1, 80), std::string(80, ' '));
    EXPECT_EQ(AttrAt(s, 2, 1), a.normal);
  });
  rig.con.Keys({keys::kPgDn, CharKey('x'), CharKey('Q')});
  EXPECT_EQ(rig.Run(d.Exe()), "");
}

TEST(KeyboardRun, ConflictSendsTheUserBackWithMarks) {
  ReaderDir d;
  Rig rig;
  const KbdAttributes a = kColourAttributes;
  // "Character right" gets Ctrl S, the secondary of "Character left".
  rig.con.Keys({keys::kEnter, keys::kDown, keys::kEnter, CharKey('c'), CtrlKey('s'),
                keys::kEnter, keys::kEsc, CharKey('w')});
  rig.con.Then([&](platform::TextScreen& s) {
    EXPECT_EQ(TextAt(s, 1, 1, 61), "Command conflicts found and marked. Press a key to correct...");
    EXPECT_TRUE(testing::AllAttr(s, platform::Rect{1, 1, 1, 80}, a.edit));
  });
  rig.con.Key(keys::kSpace);
  rig.con.Then([&](platform::TextScreen& s) {
    EXPECT_EQ(TextAt(s, 1, 31, 20), " Installing: VX.EXE ");
    EXPECT_EQ(AttrAt(s, 4, 57), a.conflict);  // Character left, secondary
    EXPECT_EQ(AttrAt(s, 5, 31), a.conflict);  // Character right, primary
    EXPECT_EQ(AttrAt(s, 4, 31), a.normal);
  });
  // Changing the marked slot clears its mark but not the other one.
  rig.con.Keys({keys::kDown, keys::kEnter, CharKey('c'), CtrlKey('k'), CtrlKey('b'), keys::kEnter});
  rig.con.Then([&](platform::TextScreen& s) {
    EXPECT_EQ(AttrAt(s, 5, 31), a.changed);
    EXPECT_EQ(AttrAt(s, 4, 57), a.conflict);
  });
  rig.con.Keys({keys::kEsc, CharKey('w')});
  EXPECT_EQ(rig.Run(d.Exe()), "");
  EXPECT_EQ(rig.con.Remaining(), 0u);
  EXPECT_NE(fixtures::ReadFile(d.Exe()), d.exe);
  EXPECT_EQ(rig.inst.Working()[1].primary.sequence, "\x0B\x02");
}

}  // namespace
}  // namespace vxq::keyboard
