// The sentence of a terminal too small for the screen, and the keys that leave it.
#include "platform/terminal_too_small.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/scripted_console.h"

namespace vxq::platform {
namespace {

// Puts " | " between paragraphs so that a whole sentence, paragraph breaks included, compares as
// one string: {"a", "b"} becomes "a | b", and no paragraphs give "".
std::string Joined(const std::vector<std::string>& paragraphs) {
  std::string out;
  for (const std::string& p : paragraphs) out += (out.empty() ? "" : " | ") + p;
  return out;
}

// Rows come first here although the sentence names the columns first: Facts(23, 80) reads "80
// columns and 23 rows". The defaults stand for no tmux status line and nothing unsaved, so a case
// spells out only what differs.
TooSmallFacts Facts(int rows, int cols, int tmux_status_rows = 0, bool unsaved = false,
                    bool asked_again = false) {
  TooSmallFacts f;
  f.rows = rows;
  f.cols = cols;
  f.tmux_status_rows = tmux_status_rows;
  f.unsaved = unsaved;
  f.asked_again = asked_again;
  return f;
}

// Whatever the screen's rows, the terminal needs only 80 x 24: a shorter one still shows it
// through a view.
TEST(TooSmallSentence, SaysBothSizesAndHowToLeave) {
  const std::string size_23 =
      "The terminal is too small: it has 80 columns and 23 rows, and VXQINST needs at least 80 "
      "columns and 24 rows.";
  // Holds the singular wording for one status row; the case with two rows writes out its own
  // plural.
  const std::string tmux =
      "The tmux status line takes one of the window's rows: \"tmux set status off\" gives it to "
      "VXQINST, \"tmux set status on\" brings the status line back.";
  const std::string leave = "Enlarge the terminal, or press Esc to leave.";
  // The tmux cases turn on what switching the status line off would gain. With 22 rows and one
  // status row the window gets 23, still one short of 24, so the text adds that 1 more row is
  // needed. With 22 rows and two status rows it reaches 24 and nothing is added. With 30 rows and
  // 60 columns the height is enough already, so the tmux paragraph stays out.
  struct Case {
    const char* what;
    TooSmallFacts facts;
    std::string shown;
  } cases[] = {
      {"one row short", Facts(23, 80), size_23 + " | " + leave},
      {"one row, one column", Facts(1, 1),
       "The terminal is too small: it has 1 column and 1 row, and VXQINST needs at least 80 "
       "columns and 24 rows. | " +
           leave},
      {"tall enough, too narrow", Facts(50, 79),
       "The terminal is too small: it has 79 columns and 50 rows, and VXQINST needs at least 80 "
       "columns and 24 rows. | " +
           leave},
      // An 80 x 24 terminal leaves tmux 23 rows.
      {"tmux status on, a row short", Facts(23, 80, 1), size_23 + " | " + tmux + " | " + leave},
      {"tmux status on, two rows short", Facts(22, 80, 1),
       "The terminal is too small: it has 80 columns and 22 rows, and VXQINST needs at least 80 "
       "columns and 24 rows. | " +
           tmux + " The terminal needs 1 more row even then. | " + leave},
      {"tmux status of two rows", Facts(22, 80, 2),
       "The terminal is too small: it has 80 columns and 22 rows, and VXQINST needs at least 80 "
       "columns and 24 rows. | The tmux status line takes 2 of the window's rows: \"tmux set "
       "status off\" gives them to VXQINST, \"tmux set status on\" brings the status line back. "
       "| " +
           leave},
      // The status line is no help where only columns are missing.
      {"tmux, columns short", Facts(30, 60, 1),
       "The terminal is too small: it has 60 columns and 30 rows, and VXQINST needs at least 80 "
       "columns and 24 rows. | " +
           leave},
      {"unsaved", Facts(23, 80, 0, true),
       size_23 + " | Your changes are not saved yet. Enlarge the terminal to go on with "
                 "them, or press Ctrl C twice to leave without saving them."},
      {"unsaved, one Ctrl C", Facts(23, 80, 0, true, true),
       size_23 + " | Press Ctrl C again to leave without saving your changes, or "
                 "enlarge the terminal to go on with them."},
  };
  for (const Case& c : cases) EXPECT_EQ(Joined(TooSmallSentence(c.facts)), c.shown) << c.what;
}

// The terminal's own column count is the wrap width. At 40 columns the second line ends after
// "needs" with 38 characters, because " at" would make it 41. What was lost starts on a line of
// its own, the advice on enlarging is left out, and the text ends without a line feed.
TEST(TooSmallSentence, FarewellIsWrappedToTheTerminalAndSaysWhatWasLost) {
  EXPECT_EQ(TooSmallFarewell(Facts(23, 80)),
            "The terminal is too small: it has 80 columns and 23 rows, and VXQINST needs at\n"
            "least 80 columns and 24 rows.");
  EXPECT_EQ(TooSmallFarewell(Facts(24, 40, 0, true)),
            "The terminal is too small: it has 40\n"
            "columns and 24 rows, and VXQINST needs\n"
            "at least 80 columns and 24 rows.\n"
            "Left without saving: the changes were\n"
            "dropped.");
}

// A line may fill the width exactly: "aaa bbb" is 7 wide, and the blank at the break is dropped.
// Nine letters at width 4 are cut into 4, 4 and 1, and the single letter left over still shares
// its line with "b". Width 0 must still give the text back, and an empty text gives no lines at
// all.
TEST(TooSmallSentence, WrapBreaksAtBlanksAndCutsLongWords) {
  EXPECT_EQ(WrapText("aaa bbb ccc", 7), (std::vector<std::string>{"aaa bbb", "ccc"}));
  EXPECT_EQ(WrapText("aaaaaaaaa b", 4), (std::vector<std::string>{"aaaa", "aaaa", "a b"}));
  EXPECT_EQ(WrapText("a", 0), (std::vector<std::string>{"a"}));
  EXPECT_TRUE(WrapText("", 10).empty());
}

// Each case is a row of keys at the sentence and what the last one does.
TEST(TooSmallKeys, OnlyTheLeavingKeysLeave) {
  const Key esc = keys::kEsc, q = CharKey('q'), shift_q = CharKey('Q'), ctrl_c = CtrlKey('C');
  const Key x = CharKey('x'), enter = keys::kEnter, ctrl_z = CtrlKey('Z'), f1 = keys::kF1;
  using O = TooSmallKeys::Outcome;
  struct Case {
    const char* what;
    bool unsaved;
    std::vector<Key> keys;
    O last;
    // The state after the last key. With unsaved changes, any other key between two presses of
    // Ctrl C withdraws the first one, so in "Ctrl C, x, Ctrl C" the third key counts as a first
    // press again: it is dropped and the question stands.
    bool asked_again;
  } cases[] = {
      {"Esc", false, {esc}, O::kLeave, false},
      {"q", false, {q}, O::kLeave, false},
      {"Q", false, {shift_q}, O::kLeave, false},
      {"Ctrl C", false, {ctrl_c}, O::kLeave, false},
      {"Enter", false, {enter}, O::kDropped, false},
      {"Ctrl Z", false, {ctrl_z}, O::kDropped, false},
      {"F1", false, {f1}, O::kDropped, false},
      {"left button", false, {keys::kMouseLeft}, O::kDropped, false},
      {"unsaved Esc", true, {esc}, O::kDropped, false},
      {"unsaved q", true, {q}, O::kDropped, false},
      {"unsaved one Ctrl C", true, {ctrl_c}, O::kDropped, true},
      {"unsaved two Ctrl C", true, {ctrl_c, ctrl_c}, O::kLeave, true},
      {"unsaved Ctrl C, x, Ctrl C", true, {ctrl_c, x, ctrl_c}, O::kDropped, true},
      {"unsaved Ctrl C, Esc", true, {ctrl_c, esc}, O::kDropped, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The object remembers an earlier Ctrl C between calls of Take, so each case needs a new one.
    TooSmallKeys k;
    O last = O::kDropped;
    for (Key key : c.keys) last = k.Take(key, c.unsaved);
    EXPECT_EQ(last, c.last);
    EXPECT_EQ(k.AskedAgain(), c.asked_again);
  }
}

// The console's unsaved answer: the shell's for the whole run, a screen's while it runs.
TEST(UnsavedQueries, AnyQueryThatSaysSoCounts) {
  TextScreen screen;
  ScriptedConsole console(screen);
  EXPECT_FALSE(console.Unsaved());
  // Declared before the queries that capture them by reference: locals are destroyed in reverse
  // order, so the flags outlive both queries. A later change to a flag shows in the console's
  // answer without registering again.
  bool records = false, edits = false;
  UnsavedWhile shell(console, [&] { return records; });
  EXPECT_FALSE(console.Unsaved());
  {
    UnsavedWhile screen_edits(console, [&] { return edits; });
    edits = true;
    EXPECT_TRUE(console.Unsaved());
  }
  // The flag edits is still true here, so only the removal of the inner query at the end of its
  // scope can turn the answer back to false.
  EXPECT_FALSE(console.Unsaved()) << "the screen's query outlived the screen";
  // The outer query must have survived the end of the inner one and is asked afresh on each call.
  records = true;
  EXPECT_TRUE(console.Unsaved());
}

}  // namespace
}  // namespace vxq::platform
