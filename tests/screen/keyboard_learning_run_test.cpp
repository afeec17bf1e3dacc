// Keyboard runs in a reader directory whose help file came without its data file: what is
// learned is shown, written beside the help file and used; a help file of another build
// is left alone; a data file that is there is used as it stands.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "fixtures/keyboard_fixture.h"
#include "fixtures/reader_dir.h"
#include "keyboard/help_learning.h"
#include "keyboard/help_update.h"
#include "keyboard/keyboard_installer.h"
#include "platform/fatal.h"
#include "platform/scripted_console.h"
#include "support/screen_text.h"

namespace vxq::keyboard {
namespace {

namespace fs = std::filesystem;
using fixtures::KeyAssignment;
using platform::CharKey;
using platform::CtrlKey;
namespace keys = platform::keys;
using testing::AttrAt;
using testing::TextAt;

struct Dir {
  fixtures::TempDir dir;
  std::vector<KeyAssignment> keys = fixtures::DemoKeyAssignments();
  std::vector<uint8_t> exe, help;
  explicit Dir(std::vector<KeyAssignment> table = fixtures::DemoKeyAssignments()) : keys(table) {
    fixtures::ExeSpec spec;
    spec.keyboard_table = fixtures::CommandTableBytes(keys);
    exe = fixtures::BuildExe(spec);
    help = fixtures::BuildHelpFile(fixtures::DemoKeyAssignments());
    fixtures::WriteFile(Exe(), exe);
    fixtures::WriteFile(dir / "VX.HLP", help);
  }
  std::string Exe() const { return dir / "VX.EXE"; }
  LearnedReferences Learned() const {
    return LearnHelpReferences(
        std::string_view(reinterpret_cast<const char*>(help.data()), help.size()),
        fixtures::DecodedRecords(keys));
  }
};

struct Rig {
  platform::TextScreen screen;
  platform::ScriptedConsole con{screen};
  KeyboardInstaller inst{screen, con};
  Rig() { inst.InitScreen(); }
  std::string Run(const std::string& target) {
    try {
      inst.Run(target);
    } catch (const platform::FatalExit& e) {
      return e.line;
    }
    return {};
  }
};

// Past the question, "Character right" gets Ctrl K Ctrl B, Esc, W.
void ScriptNewPrimary(platform::ScriptedConsole& con) {
  con.Keys({keys::kEnter, keys::kDown, keys::kEnter, CharKey('c'), CtrlKey('k'), CtrlKey('b'),
            keys::kEnter, keys::kEsc, CharKey('w')});
}

std::vector<uint8_t> WithNewPrimary(std::vector<uint8_t> help) {
  const std::string field = KeyReferenceField("\x0B\x02");
  const fixtures::HelpLayout layout = fixtures::DemoHelpLayout();
  for (uint32_t pos : layout.positions[0][1])
    std::copy(field.begin(), field.end(), help.begin() + pos);
  return help;
}

std::string Row(const platform::TextScreen& s, int row) {
  std::string text = TextAt(s, row, 1, 80);
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

TEST(KeyboardLearning, LearnedPositionsAreShownWrittenAndUsed) {
  Dir d;
  const LearnedReferences learned = d.Learned();
  ASSERT_TRUE(learned.page);
  Rig rig;
  rig.con.Then([&](platform::TextScreen& s) {
    EXPECT_EQ(Row(s, 1), "Learned from VX.HLP: " + std::to_string(learned.tied) +
                             " key fields tied, " + std::to_string(learned.untied) +
                             " left; function-key page found.");
    EXPECT_EQ(Row(s, 2), "Written to VX.HLP.REF and used for this run. Press a key...");
    EXPECT_EQ(AttrAt(s, 1, 1), kColourAttributes.normal);
    // Written before the user has decided anything.
    EXPECT_TRUE(fs::exists(d.dir / "VX.HLP.REF"));
    EXPECT_EQ(fixtures::ReadFile(d.Exe()), d.exe);
  });
  rig.con.Key(keys::kSpace);
  rig.con.Then([&](platform::TextScreen& s) {
    EXPECT_EQ(TextAt(s, 1, 31, 20), " Installing: VX.EXE ");
    EXPECT_EQ(Row(s, 2), "");
    EXPECT_EQ(TextAt(s, 3, 1, 50), "Perform fast entry of fully reconfigured keyboard?");
  });
  ScriptNewPrimary(rig.con);
  EXPECT_EQ(rig.Run(d.Exe()), "");
  EXPECT_EQ(rig.con.Remaining(), 0u);
  EXPECT_EQ(fixtures::ReadFile(d.dir / "VX.HLP"), WithNewPrimary(d.help));
  const std::string text =
      LearnedReferencesText(learned, fixtures::DecodedRecords(d.keys), "VX.HLP");
  EXPECT_EQ(fixtures::ReadFile(d.dir / "VX.HLP.REF"),
            std::vector<uint8_t>(text.begin(), text.end()));
}

TEST(KeyboardLearning, HelpFileOfAnotherBuildIsLeftAloneWithASentence) {
  // A table the demo help file never showed: no field and no page line matches.
  Dir d({{0, "\x1C\x1D", ""}, {1, std::string("\0\x85", 2), ""}});
  Rig rig;
  rig.con.Then([&](platform::TextScreen& s) {
    EXPECT_EQ(Row(s, 1), "Learned from VX.HLP: 0 key fields tied, " +
                             std::to_string(d.Learned().untied) +
                             " left; no function-key page found.");
    EXPECT_EQ(Row(s, 2),
              "Nothing learned, nothing written: VX.HLP will not be updated. Press a key...");
  });
  rig.con.Key(keys::kEnter);
  ScriptNewPrimary(rig.con);
  rig.con.Then([](platform::TextScreen& s) {
    EXPECT_EQ(Row(s, 1),
              "VX.HLP not updated: its key fields match no key of VX.EXE. Press a key...");
  });
  rig.con.Key(keys::kEnter);
  EXPECT_EQ(rig.Run(d.Exe()), "");
  EXPECT_EQ(rig.con.Remaining(), 0u);
  EXPECT_NE(fixtures::ReadFile(d.Exe()), d.exe);
  EXPECT_EQ(fixtures::ReadFile(d.dir / "VX.HLP"), d.help);
  EXPECT_FALSE(fs::exists(d.dir / "VX.HLP.REF"));
  EXPECT_TRUE(testing::AllAttr(rig.screen, platform::Rect{1, 1, 25, 80}, 0x07));
}

// A data file that is there, under any case of its name, is used and never rewritten;
// nothing is learned and no key is waited for.
TEST(KeyboardLearning, SuppliedDataFileIsUsedAsItStands) {
  for (const char* name : {"VX.HLP.REF", "vx.hlp.ref"}) {
    SCOPED_TRACE(name);
    Dir d;
    // Only code 1's primary fields, no page: what the file says is all that is written.
    std::string refs = "# ours\nprimary 1";
    const fixtures::HelpLayout layout = fixtures::DemoHelpLayout();
    for (uint32_t pos : layout.positions[0][1]) refs += " " + std::to_string(pos);
    refs += "\n";
    const std::vector<uint8_t> ref_bytes(refs.begin(), refs.end());
    fixtures::WriteFile(d.dir / name, ref_bytes);
    Rig rig;
    rig.con.Then([](platform::TextScreen& s) {
      EXPECT_EQ(TextAt(s, 1, 31, 20), " Installing: VX.EXE ");
      EXPECT_EQ(Row(s, 2), "");
    });
    ScriptNewPrimary(rig.con);
    EXPECT_EQ(rig.Run(d.Exe()), "");
    EXPECT_EQ(rig.con.Remaining(), 0u);
    EXPECT_EQ(fixtures::ReadFile(d.dir / name), ref_bytes);
    EXPECT_EQ(fixtures::ReadFile(d.dir / "VX.HLP"), WithNewPrimary(d.help));
    EXPECT_EQ(std::distance(fs::directory_iterator(d.dir.path()), fs::directory_iterator()), 3);
  }
}

// A link in the data file's place is never written through; what was learned still serves
// this run.
TEST(KeyboardLearning, LinkInTheDataFilesPlaceIsNotFollowed) {
  Dir d;
  fs::create_symlink(d.dir / "elsewhere", d.dir / "VX.HLP.REF");
  Rig rig;
  rig.con.Then([](platform::TextScreen& s) {
    EXPECT_EQ(Row(s, 2),
              "VX.HLP.REF not written: File exists; used for this run only. Press a key...");
  });
  rig.con.Key(keys::kEnter);
  ScriptNewPrimary(rig.con);
  EXPECT_EQ(rig.Run(d.Exe()), "");
  EXPECT_FALSE(fs::exists(d.dir / "elsewhere"));
  EXPECT_TRUE(fs::is_symlink(d.dir / "VX.HLP.REF"));
  EXPECT_EQ(fixtures::ReadFile(d.dir / "VX.HLP"), WithNewPrimary(d.help));
}

}  // namespace
}  // namespace vxq::keyboard
