#include "toolkit/help_window.h"

#include <gtest/gtest.h>

#include "platform/scripted_console.h"
#include "support/help_fixture.h"
#include "support/screen_text.h"
#include "toolkit/colour_set.h"

namespace vxq::toolkit {
namespace {

using platform::Key;
using platform::Rect;
using platform::ScriptedConsole;
using platform::TextScreen;
using testing::AttrAt;
using testing::CharAt;
using testing::TextAt;
namespace keys = platform::keys;

// Topic 10 has three pages; topic 1 has cross references, one to a missing topic.
std::string Source() {
  std::string s =
      ":topic 1 Start\n"
      "Go to ^[20 Twenty^] or ^[999 Nowhere^] or ^[10 Ten^]\n"
      "^1bold^1 plain\n"
      ":topic 10 Ten\n"
      "page one\n^P\npage two\n^P\npage three\n"
      ":topic 20 Twenty\n"
      "twenty text\n";
  for (int t = 30; t < 45; ++t)
    s += ":topic " + std::to_string(t) + " Entry " + std::to_string(t) + "\ntext " +
         std::to_string(t) + "\n";
  s += ":topic 50 Long\n";
  for (int line = 1; line <= 15; ++line) s += "line " + std::to_string(line) + "\n";
  s += ":index 1 10 0 20";
  for (int t = 30; t < 45; ++t) s += " " + std::to_string(t);
  s += "\n";
  return s;
}

struct Fixture {
  explicit Fixture(int mode = 3, const std::string& source = Source())
      : screen(25, mode), console(screen) {
    std::unique_ptr<helpfile::HelpFile> file;
    EXPECT_EQ(helpfile::HelpFile::FromBytes(testing::CompileHelp(source), &file),
              helpfile::kHelpOk);
    window = std::make_unique<HelpWindow>(std::move(file));
    ui.help = [this](int topic) { ShowHelpTopic(ui, *window, topic); };
  }
  TextScreen screen;
  ScriptedConsole console;
  Ui ui{screen, console, {}};
  std::unique_ptr<HelpWindow> window;
};

// The top border's right end, where " PgUp/PgDn for more " stands.
std::string MoreHeader(const TextScreen& s) { return TextAt(s, 7, 53, 20); }
std::string Expected(bool up, bool down) {
  std::string h = " ";
  h += up ? "PgUp" : "    ";
  h += up && down ? "/" : " ";
  h += down ? "PgDn" : "    ";
  return h + " for more ";
}

TEST(HelpWindow, PagingShowsOnlyTheMorePartsThatApply) {
  Fixture f;
  std::vector<std::string> headers, first_rows;
  auto record = [&](TextScreen& s) {
    headers.push_back(MoreHeader(s));
    first_rows.push_back(TextAt(s, 8, 9, 10));
  };
  f.console.Then(record).Key(keys::kPgDn).Then(record).Key(keys::kPgDn).Then(record);
  f.console.Key(keys::kPgDn).Then(record).Key(keys::kPgUp).Then(record).Key(keys::kEsc);
  f.ui.Help(10);
  EXPECT_EQ(headers, (std::vector<std::string>{Expected(false, true), Expected(true, true),
                                               Expected(true, false), Expected(true, false),
                                               Expected(true, true)}));
  EXPECT_EQ(first_rows, (std::vector<std::string>{"page one  ", "page two  ", "page three",
                                                  "page three", "page two  "}));
  EXPECT_EQ(f.console.Remaining(), 0u);
}

// The header stands on every topic; only its PgUp, "/" and PgDn parts come and go.
TEST(HelpWindow, OnePageTopicKeepsTheHeaderWithoutItsParts) {
  Fixture f;
  std::string header;
  f.console.Then([&](TextScreen& s) { header = MoreHeader(s); }).Key(keys::kEsc);
  f.ui.Help(20);
  EXPECT_EQ(header, Expected(false, false));
}

TEST(HelpWindow, CursorKeysScrollAndTheScrollBarFollows) {
  Fixture f;  // topic 50: 15 lines, two pages of 11 rows
  struct Seen {
    std::string row8;
    uint8_t bar_top, bar_bottom;
  };
  std::vector<Seen> seen;
  auto record = [&](TextScreen& s) {
    seen.push_back({TextAt(s, 8, 9, 7), CharAt(s, 8, 73), CharAt(s, 18, 73)});
  };
  f.console.Then(record).Key(keys::kDown).Then(record).Key(keys::kEnd).Then(record);
  f.console.Key(keys::kDown).Then(record).Key(keys::kHome).Then(record).Key(keys::kUp);
  f.console.Then(record).Key(keys::kEsc);
  f.ui.Help(50);
  ASSERT_EQ(seen.size(), 6u);
  EXPECT_EQ(seen[0].row8, "line 1 ");
  EXPECT_EQ(seen[0].bar_top, 178);
  EXPECT_EQ(seen[0].bar_bottom, 176);
  EXPECT_EQ(seen[1].row8, "line 2 ");
  EXPECT_EQ(seen[2].row8, "line 12");  // the last page starts at row 12 of the topic
  EXPECT_EQ(seen[2].bar_top, 176);
  EXPECT_EQ(seen[2].bar_bottom, 178);
  EXPECT_EQ(seen[3].row8, "line 12");  // no scrolling past the last page
  EXPECT_EQ(seen[4].row8, "line 1 ");
  EXPECT_EQ(seen[5].row8, "line 1 ");
}

TEST(HelpWindow, TopicZeroDoesNothing) {
  Fixture f;
  uint64_t before = f.screen.Generation();
  f.ui.Help(0);
  ShowHelpTopic(f.ui, *f.window, 0);
  EXPECT_EQ(f.screen.Generation(), before);
  EXPECT_EQ(f.console.KeysRead(), 0);
}

TEST(HelpWindow, EscapeRestoresEverythingBeneath) {
  for (int mode : {3, 7}) {
    Fixture f(mode);
    for (int row = 1; row <= 25; ++row)
      for (int col = 1; col <= 80; ++col)
        f.screen.Put(row, col, static_cast<uint8_t>(row * 7 + col),
                     static_cast<uint8_t>(row + col * 3));
    f.screen.SetCursor(3, 7);
    f.screen.SetCursorShape(platform::CursorShape::kHalf);
    platform::SavedRect before = f.screen.Save(Rect{1, 1, 25, 80});
    f.console.Then([&](TextScreen& s) {
      EXPECT_EQ(CharAt(s, 7, 8), 213);    // frame corner
      EXPECT_EQ(CharAt(s, 19, 73), 190);  // frame corner
      EXPECT_EQ(TextAt(s, 7, 10, 7), " Start ");
      EXPECT_EQ(TextAt(s, 8, 9, 5), "Go to");
      EXPECT_EQ(AttrAt(s, 8, 9), Colour(s, kHelpText));
      EXPECT_EQ(AttrAt(s, 9, 9), Colour(s, kHelpAttr1));  // "bold"
      EXPECT_EQ(AttrAt(s, 9, 14), Colour(s, kHelpText));
      EXPECT_EQ(AttrAt(s, 20, 10), Colour(s, kShadow));  // shadow keeps the character
      EXPECT_EQ(CharAt(s, 20, 10), static_cast<uint8_t>(20 * 7 + 10));
    });
    f.console.Key(keys::kEsc);
    f.ui.Help(1);
    EXPECT_EQ(f.screen.Save(Rect{1, 1, 25, 80}).cells, before.cells) << "mode " << mode;
    EXPECT_EQ(f.screen.CursorRow(), 3);
    EXPECT_EQ(f.screen.CursorCol(), 7);
    EXPECT_EQ(f.screen.GetCursorShape(), platform::CursorShape::kHalf);
  }
}

// The status line's text belongs to the screen beneath: while help (or its index) is open,
// a cross reference's cursor must not carry it along, or a 24-row view shifts with every
// page that has one.
TEST(HelpWindow, TheStatusLineHintStaysAsideWhileHelpIsOpen) {
  Fixture f;
  f.screen.Write(25, 1, "Edit configuration options", 0x1F);
  f.screen.SetHintRow(25);
  auto aside = [](TextScreen& s) { EXPECT_EQ(s.HintRow(), 0); };
  f.console.Then(aside).Key(keys::kF1);  // topic 1, a cross reference chosen
  f.console.Then(aside).Key(keys::kEsc);
  f.console.Then(aside).Key(keys::kEsc);
  f.ui.Help(1);
  EXPECT_EQ(f.console.Remaining(), 0u);
  EXPECT_EQ(f.screen.HintRow(), 25);
}

TEST(HelpWindow, CrossReferencesAreChosenFollowedAndUndone) {
  Fixture f;
  // "Go to Twenty or Nowhere or Ten": the references start at columns 15, 25 and 36.
  std::vector<uint8_t> twenty_attr;
  std::vector<std::string> first_row;
  auto record = [&](TextScreen& s) {
    twenty_attr.push_back(AttrAt(s, 8, 15));
    first_row.push_back(TextAt(s, 8, 9, 11));
  };
  f.console.Then(record);                        // the first reference is chosen
  f.console.Key(keys::kTab).Then(record);        // now "Nowhere"
  f.console.Key(keys::kShiftTab).Then(record);   // back to "Twenty"
  f.console.Key(keys::kEnter).Then(record);      // topic 20
  f.console.Key(keys::kBackspace).Then(record);  // back to topic 1
  f.console.Key(keys::kEsc);
  f.ui.Help(1);
  EXPECT_EQ(twenty_attr[0], Colour(f.screen, kSelectedItem));
  EXPECT_EQ(twenty_attr[1], Colour(f.screen, kHelpXref));
  EXPECT_EQ(twenty_attr[2], Colour(f.screen, kSelectedItem));
  EXPECT_EQ(first_row[3], "twenty text");
  EXPECT_EQ(first_row[4], "Go to Twent");
  EXPECT_EQ(f.window->CurrentTopic(), 1);
}

TEST(HelpWindow, AMissingTopicLeavesTheWindowAsItWasAndSaysSo) {
  Fixture f;
  std::string row8, bottom;
  f.console.Key(keys::kTab).Key(keys::kEnter).Then([&](TextScreen& s) {
    row8 = TextAt(s, 8, 9, 10);
    bottom = s.Text(19, 9, 64);
  });
  f.console.Key(keys::kEsc);
  f.ui.Help(1);
  EXPECT_EQ(row8, "Go to Twen");
  EXPECT_NE(bottom.find(" No help for topic 999 "), std::string::npos) << bottom;
  EXPECT_EQ(f.console.Bells(), 1);
  EXPECT_EQ(f.window->CurrentTopic(), 1);
}

TEST(HelpWindow, AMissingTopicAskedFromOutsideShowsAMessage) {
  Fixture f;
  f.screen.Fill(Rect{1, 1, 25, 80}, 177, 0x07);
  platform::SavedRect before = f.screen.Save(Rect{1, 1, 24, 80});
  f.console.Key(keys::kEsc);
  f.ui.Help(1);  // topic 1 becomes current
  std::string status;
  f.console.Then([&](TextScreen& s) { status = s.Text(25, 1, 42); }).Key(keys::kEnter);
  f.ui.Help(60);  // above the highest topic
  EXPECT_EQ(status, "No help for topic 60. Press any key...    ");
  EXPECT_EQ(f.console.Bells(), 1);
  EXPECT_EQ(f.window->CurrentTopic(), 1);
  EXPECT_EQ(f.screen.Save(Rect{1, 1, 24, 80}).cells, before.cells);
  EXPECT_EQ(CharAt(f.screen, 25, 1), 177);
}

TEST(HelpWindow, ClickingACrossReferenceFollowsIt) {
  Fixture f;
  std::string row8;
  f.console.Click(8, 37).Then([&](TextScreen& s) { row8 = TextAt(s, 8, 9, 10); });
  f.console.Key(keys::kEsc);
  f.ui.Help(1);
  EXPECT_EQ(row8, "page one  ");
}

TEST(HelpWindow, TopicIndexScrollsChoosesAndGoesBack) {
  Fixture f;
  // 19 entries in 11 rows: " || for more " at the bottom border's right end, arrows 24/25.
  struct Seen {
    std::string header, more, row8, row10;
  };
  std::vector<Seen> seen;
  auto record = [&](TextScreen& s) {
    Seen v;
    for (int col = 1; col <= 80; ++col) v.header.push_back(static_cast<char>(CharAt(s, 7, col)));
    for (int col = 1; col <= 80; ++col) v.more.push_back(static_cast<char>(CharAt(s, 19, col)));
    v.row8 = s.Text(8);
    v.row10 = s.Text(10);
    seen.push_back(v);
  };
  f.console.Key(keys::kF1).Then(record);   // the index, on the current topic
  f.console.Key(keys::kEnd).Then(record);  // last entry: scrolled to the end
  f.console.Key(keys::kEsc).Then(record);  // back to the topic
  f.console.Key(keys::kF1).Key(keys::kDown).Key(keys::kDown).Then(record);  // skips the separator
  f.console.Key(keys::kEnter).Then(record);                                 // topic 20
  f.console.Key(keys::kEsc);
  f.ui.Help(1);
  ASSERT_EQ(seen.size(), 5u);
  EXPECT_NE(seen[0].header.find(" Help Topic Index "), std::string::npos);
  EXPECT_NE(seen[0].more.find("  \x19 for more "), std::string::npos);
  EXPECT_NE(seen[0].row8.find("Start"), std::string::npos);
  EXPECT_EQ(seen[0].row10.find("Start"), std::string::npos);
  EXPECT_NE(seen[1].more.find(" \x18  for more "), std::string::npos);
  EXPECT_NE(seen[1].row8.find("Entry 34"), std::string::npos);
  EXPECT_EQ(seen[2].header.find(" Help Topic Index "), std::string::npos);
  EXPECT_NE(seen[2].row8.find("Go to"), std::string::npos);
  EXPECT_NE(seen[3].row10.find("\xC4\xC4\xC4"), std::string::npos);  // the separator
  EXPECT_NE(seen[4].row8.find("twenty text"), std::string::npos);
}

// An index that fits its window keeps " || for more " with neither arrow.
TEST(HelpWindow, ShortTopicIndexKeepsTheIndicatorWithoutArrows) {
  Fixture f(3, ":topic 1 One\none\n:topic 2 Two\ntwo\n");
  std::string bottom;
  f.console.Key(keys::kF1).Then([&](TextScreen& s) { bottom = s.Text(10); });
  f.console.Key(keys::kEsc).Key(keys::kEsc);
  f.ui.Help(1);
  EXPECT_NE(bottom.find("    for more \xBE"), std::string::npos) << bottom;
}

TEST(HelpWindow, TopicIndexPagesWithoutRunningPastItsEnd) {
  Fixture f;
  std::vector<std::string> row8, row18;
  auto record = [&](TextScreen& s) {
    row8.push_back(s.Text(8));
    row18.push_back(s.Text(18));
  };
  f.console.Key(keys::kF1).Key(keys::kPgDn).Then(record).Key(keys::kPgDn).Then(record);
  f.console.Key(keys::kPgUp).Then(record).Key(keys::kPgUp).Key(keys::kPgUp).Then(record);
  f.console.Key(keys::kEnter).Then(record).Key(keys::kEsc);
  f.ui.Help(20);
  ASSERT_EQ(row8.size(), 5u);
  // 19 entries, 11 rows: the second page ends with the last entry.
  EXPECT_NE(row18[0].find("Entry 44"), std::string::npos) << row18[0];
  EXPECT_NE(row18[1].find("Entry 44"), std::string::npos) << row18[1];
  EXPECT_NE(row8[3].find("Start"), std::string::npos) << row8[3];
  EXPECT_NE(row8[4].find("Go to"), std::string::npos) << row8[4];  // topic 1 chosen
}

// One notch of the wheel is three rows, in a topic and in the index, and neither runs past
// its ends.
TEST(HelpWindow, TheWheelScrollsATopicThreeRows) {
  Fixture f;  // topic 50: 15 lines; the last page starts at line 12
  std::vector<std::string> row8;
  auto record = [&](TextScreen& s) { row8.push_back(TextAt(s, 8, 9, 7)); };
  for (Key k : {keys::kWheelDown, keys::kWheelDown, keys::kWheelDown, keys::kWheelDown,
                keys::kWheelUp, keys::kWheelUp, keys::kWheelUp, keys::kWheelUp, keys::kWheelUp})
    f.console.Key(k).Then(record);
  f.console.Key(keys::kEsc);
  f.ui.Help(50);
  EXPECT_EQ(row8, (std::vector<std::string>{"line 4 ", "line 7 ", "line 10", "line 12", "line 9 ",
                                            "line 6 ", "line 3 ", "line 1 ", "line 1 "}));
}

TEST(HelpWindow, TheWheelScrollsTheIndexAndKeepsTheChoiceInSight) {
  Fixture f;  // the index: Start, Ten, a separator, Twenty, Entry 30 to Entry 44 in 11 rows
  std::vector<std::string> row8;
  std::vector<int> chosen_row;
  auto record = [&](TextScreen& s) {
    row8.push_back(TextAt(s, 8, 32, 8));
    int found = 0;
    for (int r = 8; r <= 18; ++r)
      if (AttrAt(s, r, 31) == Colour(s, kSelectedItem)) found = r;
    chosen_row.push_back(found);
  };
  f.console.Key(keys::kF1);
  for (Key k : {keys::kWheelDown, keys::kWheelDown, keys::kWheelDown, keys::kWheelUp})
    f.console.Key(k).Then(record);
  f.console.Key(keys::kEnter).Then([&](TextScreen& s) { row8.push_back(TextAt(s, 8, 9, 7)); });
  f.console.Key(keys::kEsc);
  f.ui.Help(20);
  EXPECT_EQ(row8,
            (std::vector<std::string>{"Twenty  ", "Entry 32", "Entry 34", "Entry 31", "text 34"}));
  // Twenty stays chosen while it can be seen; then the choice is dragged to the top row, and
  // stays where it is when the list moves back under it.
  EXPECT_EQ(chosen_row, (std::vector<int>{8, 8, 8, 11}));
}

}  // namespace
}  // namespace vxq::toolkit
