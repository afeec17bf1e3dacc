// The real binary in an 80 x 24 terminal, as most terminals open: every screen is driven,
// and at each step the cursor's row and the question or message that waits are on screen.
// The rows the view showed at each step are printed, as a record of what a user sees.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/keys.h"
#include "support/pty_harness.h"
#include "support/robustness_rig.h"

namespace vxq::testing {
namespace {

using platform::CharKey;
using platform::CtrlKey;
using platform::Key;
namespace keys = platform::keys;

constexpr int kRows = 24;

// Drives the run a step at a time and checks what the terminal shows after each.
class Walk {
 public:
  explicit Walk(PtyRun& run) : run_(run) {}

  struct Expect {
    // A text and the screen row it stands on: where the terminal shows it tells the view.
    // Without one, the screen row the cursor stands on tells it.
    std::string anchor;
    int anchor_row = 0;
    // The question or message that waits, which must be on screen with the cursor on its
    // row; empty where none waits.
    std::string waiting;
    // Otherwise a text the cursor's row must hold; empty: the cursor only has to show.
    std::string cursor_on;
    bool cursor_hidden = false;  // the screen hides its cursor here
    // The status line's text for the field being edited must show beside the cursor.
    bool status_line = false;
    int cursor_screen_row = 0;  // where there is no anchor
  };

  // Sends the keys, waits for the anchor, and checks.
  void Step(const std::string& name, const std::vector<Key>& keys, const Expect& e) {
    SCOPED_TRACE(name);
    for (Key k : keys) {
      run_.SendKey(k);
      run_.Settle();
    }
    const std::string wait_for = e.waiting.empty() ? e.anchor : e.waiting;
    if (!wait_for.empty()) {
      ASSERT_TRUE(run_.WaitForText(wait_for)) << wait_for << "\n" << run_.ScreenText();
    }
    run_.Settle();
    int top = e.cursor_screen_row - run_.CursorRow() + 1;
    if (!e.anchor.empty()) {
      int shown_at = 0;
      for (int r = 1; r <= kRows && shown_at == 0; ++r) {
        if (run_.RowText(r).find(e.anchor) != std::string::npos) shown_at = r;
      }
      ASSERT_NE(shown_at, 0) << "anchor " << e.anchor << "\n" << run_.ScreenText();
      top = e.anchor_row - shown_at + 1;
    }
    EXPECT_TRUE(top == 1 || top == 2) << "top " << top << "\n" << run_.ScreenText();
    const int cursor = run_.CursorRow();
    const std::string cursor_row = run_.RowText(cursor);
    EXPECT_EQ(run_.CursorVisible(), !e.cursor_hidden) << run_.ScreenText();
    if (!e.waiting.empty()) {
      EXPECT_NE(cursor_row.find(e.waiting), std::string::npos)
          << "the cursor is on row " << cursor << ", not on the question\n"
          << run_.ScreenText();
    } else if (!e.cursor_on.empty()) {
      EXPECT_NE(cursor_row.find(e.cursor_on), std::string::npos)
          << "the cursor is on row " << cursor << ": " << cursor_row << "\n"
          << run_.ScreenText();
    }
    if (e.status_line) {
      std::string last = run_.RowText(kRows);
      EXPECT_EQ(top, 2) << "the status line is not in sight\n" << run_.ScreenText();
      EXPECT_EQ(last.find("▒"), std::string::npos) << run_.ScreenText();
      EXPECT_NE(last.find_first_not_of(' '), std::string::npos) << run_.ScreenText();
    }
    char line[160];
    if (e.cursor_hidden)
      std::snprintf(line, sizeof line, "%-52s rows %2d-%2d, cursor hidden\n", name.c_str(), top,
                    top + kRows - 1);
    else
      std::snprintf(line, sizeof line, "%-52s rows %2d-%2d, cursor on screen row %2d\n",
                    name.c_str(), top, top + kRows - 1, cursor + top - 1);
    log_ += line;
  }

  const std::string& Log() const { return log_; }
  PtyRun& Run() { return run_; }

 private:
  PtyRun& run_;
  std::string log_;
};

// The menu hides the cursor, so nothing pulls the view off its title, whichever screen ran
// before.
Walk::Expect Menu() { return {"Vexmail Installation Program", 1, "", "", true}; }
Walk::Expect Waiting(const std::string& question) { return {question, 25, question, "", false}; }

TEST(TerminalAt80x24, EveryScreenKeepsTheCursorAndWhatWaitsInSight) {
  ReaderRig rig;
  const auto before = SnapshotDir(rig.dir.path());
  RunOptions o = InDirectory(rig.dir.path());
  o.rows = kRows;
  PtyRun run(o);
  Walk w(run);

  // The main menu and each of its questions.
  w.Step("main menu", {}, Menu());
  w.Step("Load: Read VXMAIN.CFG?", {CharKey('L')}, Waiting("Read VXMAIN.CFG? [Y]"));
  w.Step("main menu after No", {CharKey('n')}, Menu());
  w.Step("Store: Save changes to VXMAIN.CFG?", {CharKey('S')},
         Waiting("Save changes to VXMAIN.CFG? [Y]"));
  w.Step("main menu after No", {CharKey('n')}, Menu());

  // The editor setup: its question, every field, the question at the end.
  w.Step("Editor: Edit configuration for external editor?", {CharKey('E')},
         Waiting("Edit configuration for external editor? [Y]"));
  const char* const editor_fields[] = {"Use 2 file names", "Ed. spec",        "Refer",
                                       "Message",          "Options",         "Address first",
                                       "RAM to make free", "Min. RAM free",   "Swapping shell",
                                       "Smart swap shell", "Use EMS for swap"};
  std::vector<Key> next = {CharKey('y')};
  for (const char* field : editor_fields) {
    Walk::Expect e{" External editor setup ", 4, "", field};
    e.status_line = true;
    w.Step(std::string("editor setup: ") + field, next, e);
    next = {keys::kDown};
    // Leaving the editor's name checks it: the message waits on the status line, and the
    // key that answers it leaves the cursor on the next field.
    if (std::string(field) == "Ed. spec") {
      w.Step("editor setup: EDIT.COM not found.", next,
             Waiting("EDIT.COM not found.. Press any key..."));
      next = {keys::kEnter};
    }
  }
  w.Step("editor setup: Save this information?", {keys::kEsc},
         Waiting("Save this information? [Y]"));
  w.Step("main menu after No", {CharKey('n')}, Menu());

  // Colours: the screen, the role list, the chooser, the palette editor, the question.
  const Walk::Expect colours{"Command line color", 1, "", "", true};
  w.Step("Colors", {CharKey('C')}, colours);
  w.Step("Colors: role list", {CtrlKey('E')}, {"Normal Text", 8, "", "", true});
  w.Step("Colors: chooser", {keys::kEnter}, {"Choices", 5, "", "", true});
  w.Step("Colors: chooser, one step right", {keys::kRight}, {"Choices", 5, "", "", true});
  w.Step("Colors: role list again", {keys::kEnter}, {"Normal Text", 8, "", "", true});
  w.Step("Colors: role list closed", {keys::kEsc}, colours);
  w.Step("Colors: palette editor", {CtrlKey('P')}, {"Black", 1, "", "", true});
  w.Step("Colors: palette editor, next register", {keys::kDown}, {"Black", 1, "", "", true});
  w.Step("Colors: palette editor closed", {keys::kEsc}, colours);
  w.Step("Colors: Save the displayed colors?", {keys::kEnter},
         Waiting("Save the displayed colors? [Y]"));
  w.Step("main menu after No", {CharKey('n')}, Menu());

  // The keyboard installation: the question, the fast entry down to the bottom row, the
  // editor there and back, an edit that makes a conflict, the W/Q question and the message.
  const std::string fast = "Perform fast entry of fully reconfigured keyboard? (Y/N/<Enter> for N)";
  w.Step("Keyboard: Perform fast entry?", {CharKey('K')}, {fast, 3, fast, ""});
  w.Step("fast entry: first field", {CharKey('y')},
         {"Press <Enter> to accept default", 5, "", "Character left"});
  {
    std::vector<Key> enters(20, keys::kEnter);
    Walk::Expect bottom{"", 0, "", "): "};
    bottom.cursor_screen_row = 25;
    w.Step("fast entry: a field on the bottom row", enters, bottom);
    Walk::Expect end{"", 0, "Press a key to invoke full screen key editor", ""};
    end.cursor_screen_row = 25;
    w.Step("fast entry: Press a key to invoke the editor", {keys::kEsc}, end);
  }
  const std::string header = "Installing: VX.EXE";
  w.Step("key editor", {CharKey('x')}, {header, 1, "", "Character left"});
  {
    Walk::Expect bottom{"", 0, "", "P:"};
    bottom.cursor_screen_row = 25;
    w.Step("key editor: cursor on the bottom row", std::vector<Key>(21, keys::kDown), bottom);
  }
  w.Step("key editor: back to the top", std::vector<Key>(21, keys::kUp),
         {header, 1, "", "Character left"});
  w.Step("key editor: editing a slot", {keys::kDown, keys::kEnter},
         {"accept edit", 2, "", "Character right"});
  w.Step("key editor: the slot now holds <Lft>", {CharKey('c'), keys::kLeft, keys::kEnter},
         {header, 1, "", "Character right"});
  const std::string wq = "W to update VX.EXE and VX.HLP files, Q to quit without writing:";
  w.Step("keyboard: W/Q question", {keys::kEsc}, {wq, 1, wq, ""});
  const std::string conflict = "Command conflicts found and marked. Press a key to correct...";
  w.Step("keyboard: conflict message", {CharKey('w')}, {conflict, 1, conflict, ""});
  w.Step("key editor after the conflict", {CharKey('x')}, {header, 1, "", "Character left"});
  w.Step("keyboard: W/Q question again", {keys::kEsc}, {wq, 1, wq, ""});
  w.Step("main menu after Q", {CharKey('q')}, Menu());

  // Options: every field made current, its prompt on the status line beside it.
  Walk::Expect options{" Configuration Options ", 3, "", "Support path"};
  options.status_line = true;
  w.Step("Options: Support path", {CharKey('O')}, options);
  // Down until the last field, where it stays.
  std::string was;
  for (int i = 2; i < 200; ++i) {
    was = run.RowText(run.CursorRow()) + run.RowText(kRows);
    options.cursor_on = "\u2502 ";
    w.Step("Options: field " + std::to_string(i), {keys::kDown}, options);
    if (run.RowText(run.CursorRow()) + run.RowText(kRows) == was) break;
    ASSERT_LT(i, 199) << "Down never reached the last field\n" << w.Log();
  }
  w.Step("main menu after Options", {keys::kEsc}, Menu());

  // The help window and its index.
  // The topic's first page shows a cross reference, where the cursor stands.
  w.Step("help window", {keys::kF1}, {"╒═", 7, "", "See also"});
  w.Step("help: topic index", {keys::kF1}, {" Help Topic Index ", 7, "", "", true});
  w.Step("help window again", {keys::kEsc}, {"╒═", 7, "", "See also"});
  w.Step("main menu after help", {keys::kEsc}, Menu());

  run.SendKey(CharKey('Q'));
  EXPECT_EQ(run.WaitExit(), 0);
  EXPECT_TRUE(ChangedFiles(before, SnapshotDir(rig.dir.path())).empty());
  std::printf("The screens at 80 x 24, and the screen rows the terminal showed:\n%s",
              w.Log().c_str());
}

// The help window opened over the menu stands still while it pages, whether the page shows
// a cross reference (and so the cursor) or not: the menu's status line is no reason to move.
TEST(TerminalAt80x24, HelpStaysWhereItOpenedWhilePaging) {
  ReaderRig rig;
  RunOptions o = InDirectory(rig.dir.path());
  o.rows = kRows;
  PtyRun run(o);
  ASSERT_TRUE(run.WaitForText("Load            │")) << run.ScreenText();
  auto step = [&](const std::string& name, std::vector<Key> keys, const std::string& header,
                  bool cursor) {
    SCOPED_TRACE(name);
    for (Key k : keys) {
      run.SendKey(k);
      run.Settle();
    }
    ASSERT_TRUE(run.WaitForText(header)) << run.ScreenText();
    run.Settle();
    EXPECT_NE(run.RowText(1).find("Vexmail Installation Program"), std::string::npos)
        << run.ScreenText();
    EXPECT_NE(run.RowText(7).find(header), std::string::npos) << run.ScreenText();
    EXPECT_EQ(run.CursorVisible(), cursor) << run.ScreenText();
  };
  step("the index", {keys::kF1, keys::kF1}, " Help Topic Index ", false);
  step("the first topic, no cross reference on its first page", {keys::kHome, keys::kEnter},
       "╒═ Overview ", false);
  step("its second page, with cross references", {keys::kPgDn}, "╒═ Overview ", true);
  step("the next cross reference", {keys::kTab}, "╒═ Overview ", true);
  step("back to the first page", {keys::kPgUp}, "╒═ Overview ", false);
  run.SendKey(keys::kEsc);
  ASSERT_TRUE(run.WaitForText("Load            │")) << run.ScreenText();
  run.SendKey(CharKey('Q'));
  EXPECT_EQ(run.WaitExit(), 0);
}

}  // namespace
}  // namespace vxq::testing
