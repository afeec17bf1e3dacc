// F1 on the colour screens and in the key editor: each shows its own topic of the installer's
// help text, and Esc gives the screen back as it was. In a key slot F1 is a key like any other.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "colours/colour_screen.h"
#include "fixtures/colours_fixture.h"
#include "keyboard/key_editor.h"
#include "support/installer_help.h"
#include "support/key_editor_rig.h"
#include "support/screen_text.h"

namespace vxq {
namespace {

using platform::CtrlKey;
using platform::Key;
using platform::Rect;
using platform::ScriptedConsole;
using platform::TextScreen;
namespace keys = platform::keys;

// Everything a user sees of the screen: the cells, the cursor and its shape.
struct Seen {
  std::vector<platform::Cell> cells;
  int row = 0, col = 0;
  platform::CursorShape shape{};
  bool operator==(const Seen&) const = default;
};
Seen Look(const TextScreen& s) {
  return {s.Save(Rect{1, 1, s.Rows(), s.Cols()}).cells, s.CursorRow(), s.CursorCol(),
          s.GetCursorShape()};
}

// The help hook of a run: the topics asked for, shown in the installer's own help window.
struct Help {
  explicit Help(toolkit::Ui& ui) : window(testing::InstallerHelp()) {
    ui.help = [this, &ui](int topic) {
      asked.push_back(topic);
      toolkit::ShowHelpTopic(ui, *window, topic);
    };
  }
  std::unique_ptr<toolkit::HelpWindow> window;
  std::vector<int> asked;
};

// Opens the screen with `open`, then F1 and Esc; `leave` ends the run from there.
void ScriptHelp(ScriptedConsole& console, const std::vector<Key>& open,
                const std::vector<Key>& leave, const std::string& name, std::string* title,
                std::string* first_row, Seen* before, bool* back_as_it_was) {
  for (Key k : open) console.Key(k);
  console.Then([=](TextScreen& s) { *before = Look(s); });
  console.Key(keys::kF1).Then([=](TextScreen& s) {
    *title = testing::TextAt(s, 7, 10, static_cast<int>(name.size()) + 2);
    *first_row = s.Text(8, 9, 64);
  });
  console.Key(keys::kEsc).Then([=](TextScreen& s) { *back_as_it_was = Look(s) == *before; });
  for (Key k : leave) console.Key(k);
}

TEST(ScreenHelp, F1ShowsEachScreensTopicAndEscGivesTheScreenBack) {
  enum class Where { kColours, kKeyEditor };
  struct Case {
    const char* what;
    Where where;
    std::vector<Key> open, leave;
    int topic;
    std::string name, heading;
  } cases[] = {
      {"colors screen",
       Where::kColours,
       {},
       {keys::kEsc},
       401,
       "Colors screen",
       "The Colors screen"},
      {"role list",
       Where::kColours,
       {CtrlKey('e'), keys::kDown},
       {keys::kEsc, keys::kEsc},
       402,
       "Color roles",
       "Color roles"},
      {"colour chooser",
       Where::kColours,
       {CtrlKey('e'), keys::kEnter, keys::kRight},
       {keys::kEsc, keys::kEsc, keys::kEsc},
       403,
       "Color choices",
       "Color choices"},
      {"palette editor",
       Where::kColours,
       {CtrlKey('p'), keys::kUp},
       {keys::kEsc, keys::kEsc},
       404,
       "Palette editor",
       "Palette editor"},
      {"key editor",
       Where::kKeyEditor,
       {keys::kDown, keys::kDown, keys::kRight},
       {keys::kEsc},
       405,
       "Key editor",
       "Key editor"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string title, first_row;
    Seen before;
    bool back = false;
    std::vector<int> asked;
    if (c.where == Where::kColours) {
      fixtures::ColourScreenRig rig;
      Help help(rig.ui);
      ScriptHelp(rig.console, c.open, c.leave, c.name, &title, &first_row, &before, &back);
      colours::RunColourScreen(rig.inst, rig.ui);
      EXPECT_EQ(rig.console.Remaining(), 0u);
      asked = help.asked;
    } else {
      testing::KeyEditorRig rig;
      toolkit::Ui ui{rig.screen, rig.con, {}};
      Help help(ui);
      keyboard::KeyEditor editor(rig.kbd, rig.prompts, rig.con, rig.working, rig.defaults, ui.help);
      ScriptHelp(rig.con, c.open, c.leave, c.name, &title, &first_row, &before, &back);
      editor.FullScreen();
      EXPECT_EQ(rig.con.Remaining(), 0u);
      EXPECT_EQ(editor.Position(), 3);  // the editor carries on where it was
      asked = help.asked;
    }
    EXPECT_EQ(asked, std::vector<int>{c.topic});
    EXPECT_EQ(title, " " + c.name + " ");
    EXPECT_EQ(first_row.substr(0, c.heading.size()), c.heading);
    EXPECT_TRUE(back) << "the screen beneath the help window changed";
  }
}

// The key editor's topic names the keys a terminal sends in place of Scroll Lock and Ctrl
// Break, since the editor cannot do without them.
TEST(ScreenHelp, TheKeyEditorsTopicNamesTheTerminalSubstitutes) {
  auto window = testing::InstallerHelp();
  ASSERT_TRUE(window);
  auto text = window->File().TopicText(keyboard::kKeyEditorHelpTopic);
  ASSERT_TRUE(text);
  const std::string topic(text->begin(), text->end());
  EXPECT_NE(topic.find("Ctrl Shift F12  for Scroll Lock"), std::string::npos) << topic;
  EXPECT_NE(topic.find("Ctrl Shift F11  for Ctrl Break"), std::string::npos) << topic;
}

TEST(ScreenHelp, InAKeySlotF1IsRecordedNotHelp) {
  testing::KeyEditorRig rig;
  std::vector<int> asked;
  keyboard::KeyEditor editor(rig.kbd, rig.prompts, rig.con, rig.working, rig.defaults,
                             [&](int topic) { asked.push_back(topic); });
  rig.con.Keys({keys::kEnter, keys::kF1, keys::kEnter, keys::kF1, keys::kEsc});
  editor.FullScreen();
  const keyboard::KeySlot& slot = rig.working[keyboard::kDisplayList[0]].primary;
  EXPECT_EQ(slot.sequence, std::string("\0\x3B", 2));
  EXPECT_TRUE(slot.changed);
  EXPECT_EQ(asked, std::vector<int>{keyboard::kKeyEditorHelpTopic});  // the second F1 only
  EXPECT_EQ(rig.con.Remaining(), 0u);
}

}  // namespace
}  // namespace vxq
