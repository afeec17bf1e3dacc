#include "options/options_screen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "areas/main_record.h"
#include "fixtures/reader_dir.h"
#include "options/option_fields.h"
#include "platform/scripted_console.h"
#include "support/screen_text.h"
#include "toolkit/colour_set.h"
#include "toolkit/entry_form.h"

namespace vxq::options {
namespace {

using platform::CharKey;
using platform::Key;
using platform::ScriptedConsole;
using platform::TextScreen;
using testing::TextAt;
namespace keys = platform::keys;

struct OptionsFixture {
  explicit OptionsFixture(int rows = 25) : screen(rows), console(screen) {
    const std::vector<uint8_t> configured = fixtures::ConfiguredMainRecord();
    std::copy(configured.begin(), configured.end(), inst.main_record.begin());
  }
  // Down moves to the next field: every field has a row of its own.
  ScriptedConsole& To(int id) {
    for (int i = 0; i < id; ++i) console.Key(keys::kDown);
    return console;
  }
  std::string Status() const { return screen.Text(screen.Rows()); }
  std::string Str(size_t off) const { return areas::ReadString(inst.main_record, off); }
  uint16_t Word(size_t off) const {
    return static_cast<uint16_t>(areas::ReadInt16(inst.main_record, off));
  }
  void Run() {
    console.Key(keys::kEsc);
    EditOptions(inst, ui);
    EXPECT_EQ(console.Remaining(), 0u);
  }

  areas::Installer inst;
  TextScreen screen;
  ScriptedConsole console;
  toolkit::Ui ui{screen, console, {}};
};

using testing::Padded;

TEST(OptionsScreen, WindowForEachScreenHeight) {
  for (int rows : {25, 43, 50}) {
    OptionsFixture f(rows);
    f.console.Then([&](TextScreen& s) {
      int bottom = rows - 8;
      EXPECT_EQ(testing::CharAt(s, 3, 1), 213) << rows;
      EXPECT_EQ(testing::CharAt(s, 3, 79), 184) << rows;
      EXPECT_EQ(testing::CharAt(s, bottom + 1, 1), 212) << rows;
      EXPECT_EQ(testing::CharAt(s, bottom + 1, 79), 190) << rows;
      EXPECT_EQ(testing::CharAt(s, bottom, 1), 179) << rows;
      EXPECT_EQ(TextAt(s, 3, 29, 23), " Configuration Options ") << rows;
      EXPECT_EQ(TextAt(s, 3, 79 - 15, 15), " <F1> for help ") << rows;
      // Shadow one row below, two columns right, attribute only.
      EXPECT_EQ(testing::AttrAt(s, bottom + 2, 3), 0x08) << rows;
      EXPECT_EQ(testing::AttrAt(s, 4, 81 - 1), 0x08) << rows;
      // Page row 1 is screen row 4; labels at window column 2, fields at 35.
      EXPECT_EQ(TextAt(s, 4, 3, 29), "General Configuration Options") << rows;
      EXPECT_EQ(testing::AttrAt(s, 4, 3), toolkit::Colour(s, toolkit::kSectionText));
      EXPECT_EQ(TextAt(s, 6, 3, 12), "Support path") << rows;
      EXPECT_EQ(TextAt(s, 6, 36, 8), "C:\\VX\\  ") << rows;
      EXPECT_EQ(testing::AttrAt(s, 6, 36), toolkit::Colour(s, toolkit::kSelectedItem));
      EXPECT_EQ(testing::AttrAt(s, 7, 36), toolkit::Colour(s, toolkit::kField));
      EXPECT_EQ(testing::CharAt(s, 4, 79), 178) << rows;  // slider at field 0
      EXPECT_EQ(f.Status(),
                Padded("Enter Drive:Path to support files - VX.EXE, VX.HLP, VX.MAC, etc."));
      EXPECT_EQ(s.CursorRow(), 6);
      EXPECT_EQ(s.CursorCol(), 36 + 6);  // behind the existing text
    });
    // The window's last row shows the page's row (rows - 11).
    f.console.Then([&](TextScreen& s) {
      struct {
        int rows;
        const char* label;
      } last[] = {{25, "Auto save replies"},
                  {43, "Emulate Enhanced Kbd."},
                  {50, "Mouse vertical resolution"}};
      for (auto& l : last)
        if (l.rows == rows) {
          EXPECT_EQ(TextAt(s, rows - 8, 3, static_cast<int>(strlen(l.label))), l.label);
        }
    });
    f.Run();
  }
}

TEST(OptionsScreen, ScrollsToKeepTheCurrentFieldVisibleAndPagesByWindowHeight) {
  OptionsFixture f;
  f.To(7).Then([&](TextScreen& s) {  // "Compression program filespec", page row 10
    EXPECT_EQ(TextAt(s, 13, 3, 28), "Compression program filespec");
  });
  f.To(5).Then([&](TextScreen& s) {  // field 12, page row 15: one row scrolled
    EXPECT_EQ(TextAt(s, 4, 3, 29), std::string(29, ' '));
    EXPECT_EQ(TextAt(s, 17, 3, 19), "Auto import replies");
    EXPECT_EQ(s.CursorRow(), 17);
    EXPECT_EQ(f.Status(), Padded("Press <Space> to select"));
  });
  f.console.Key(keys::kPgDn).Then([&](TextScreen& s) {
    // From page row 15 a window height on: "Use tag lines" (row 29? no) the first field at
    // row 29 or below is "Use EMS for overlays"; the page moved 14 rows to show 16-29.
    EXPECT_EQ(TextAt(s, 4, 3, 17), "Delete QWK packet");
    EXPECT_EQ(TextAt(s, 17, 3, 20), "Use EMS for overlays");
    EXPECT_EQ(s.CursorRow(), 17);
  });
  f.console.Key(keys::kPgUp).Then([&](TextScreen& s) {
    EXPECT_EQ(TextAt(s, 4, 3, 29), std::string(29, ' '));  // page row 2 at the top
    EXPECT_EQ(TextAt(s, 17, 3, 19), "Auto import replies");
    EXPECT_EQ(s.CursorRow(), 17);
  });
  f.console.Key(keys::kCtrlPgDn).Then([&](TextScreen& s) {
    EXPECT_EQ(TextAt(s, 17, 3, 26), "Disk swap path / file name");
    EXPECT_EQ(testing::CharAt(s, 17, 79), 178);  // slider at the last field
  });
  f.console.Key(keys::kPgDn).Then([&](TextScreen& s) {
    // At the last field PgDn still moves the page, to its end.
    EXPECT_EQ(TextAt(s, 17, 3, 14), "End of Options");
    EXPECT_EQ(TextAt(s, 14, 3, 26), "Disk swap path / file name");
    EXPECT_EQ(s.CursorRow(), 14);
  });
  f.Run();
  EXPECT_FALSE(f.inst.records_changed);
}

TEST(OptionsScreen, ThreeWayGroupsStepOnlyTheirOwnBits) {
  struct Case {
    int id;
    size_t word;
    int group;
  } cases[] = {
      {8, 829, 0}, {9, 829, 1}, {10, 688, 0}, {15, 688, 5}, {16, 688, 6},
  };
  for (const Case& c : cases) {
    OptionsFixture f;
    // Bits outside the groups and the other groups hold a pattern the screen must keep.
    areas::WriteInt16(f.inst.main_record, c.word, static_cast<int16_t>(0xC000 | 0x1555));
    uint16_t mine = static_cast<uint16_t>(3u << (2 * c.group));
    uint16_t before = f.Word(c.word);
    f.To(c.id);
    std::vector<uint16_t> words;
    for (Key k : {CharKey(' '), CharKey(' '), CharKey('-'), CharKey('+')}) {
      f.console.Key(k).Then([&](TextScreen&) { words.push_back(f.Word(c.word)); });
    }
    f.Run();
    // Starting from Yes: Ask/All, No, Yes, Ask/All; either direction advances.
    std::vector<int> values;
    for (uint16_t w : words) {
      EXPECT_EQ(w & ~mine, before & ~mine) << c.id;
      areas::MainRecord tmp{};
      areas::WriteInt16(tmp, 0, static_cast<int16_t>(w));
      values.push_back(areas::ReadGroup(tmp, 0, c.group));
    }
    EXPECT_EQ(values, (std::vector<int>{2, 0, 1, 2})) << c.id;
    EXPECT_TRUE(f.inst.records_changed) << c.id;
  }
}

TEST(OptionsScreen, BeepOnPersonalShowsItsTexts) {
  OptionsFixture f;
  std::vector<std::string> shown;
  f.To(16);  // page row 19: the page has scrolled 5 rows, screen row 17
  auto look = [&](TextScreen& s) { shown.push_back(TextAt(s, 17, 36, 3)); };
  f.console.Then(look);
  for (Key k : {CharKey(' '), CharKey(' '), CharKey(' '), CharKey('-')})
    f.console.Key(k).Then(look);
  f.Run();
  EXPECT_EQ(shown, (std::vector<std::string>{"No ", "Yes", "All", "No ", "Yes"}));
  EXPECT_EQ(f.Word(688), 0x1FFF);  // only bits 12 and 13 moved
  EXPECT_TRUE(f.inst.records_changed);
}

// Round from No to No: the value is the one it was, yet it was stepped, so Quit must ask.
TEST(OptionsScreen, BeepOnPersonalSteppedRoundSetsTheFlag) {
  OptionsFixture f;
  f.To(16).Keys({CharKey(' '), CharKey(' '), CharKey(' ')}).Then([&](TextScreen& s) {
    EXPECT_EQ(TextAt(s, 17, 36, 3), "No ");
  });
  f.Run();
  EXPECT_EQ(f.Word(688), 0x0FFF);
  EXPECT_TRUE(f.inst.records_changed);
}

// A value in the record that the field cannot hold is named as out of range, whichever way
// the field is left, until a value that fits is typed.
TEST(OptionsScreen, StoredNumberTheFieldCannotHoldIsOutOfRange) {
  struct Case {
    int id;
    size_t offset;
    int16_t stored;
    std::string typed;  // fills the field
    int16_t kept;
  } cases[] = {
      {27, 797, 30000, "100", 100},  // "RAM buff size (no EMS)", 40-240, picture 999
      {55, 57, -5, "12", 12},        // "Fixed tab size", 2-20, picture 99
  };
  for (const Case& c : cases) {
    OptionsFixture f;
    areas::WriteInt16(f.inst.main_record, c.offset, c.stored);
    std::vector<std::string> said;
    auto look = [&](TextScreen&) { said.push_back(f.Status()); };
    f.To(c.id).Key(keys::kEnter).Then(look);
    f.console.Keys({keys::kSpace, platform::CtrlKey('r'), keys::kEnter}).Then(look);
    f.console.Keys({keys::kSpace, keys::kEsc}).Then(look);
    f.console.Keys({keys::kSpace, platform::CtrlKey('y')}).Type(c.typed);
    f.Run();
    EXPECT_EQ(said,
              std::vector<std::string>(3, Padded("Value not in valid range. Press any key...")))
        << c.id;
    EXPECT_EQ(areas::ReadInt16(f.inst.main_record, c.offset), c.kept) << c.id;
  }
}

TEST(OptionsScreen, HighBitAloneShowsNoAndTheFirstStepClearsIt) {
  OptionsFixture f;
  areas::WriteInt16(f.inst.main_record, 688, 0x2FFF);  // group 6: high bit alone
  f.To(16).Then([&](TextScreen& s) { EXPECT_EQ(TextAt(s, 17, 36, 3), "No "); });
  f.console.Key(CharKey(' ')).Then([&](TextScreen& s) {
    EXPECT_EQ(TextAt(s, 17, 36, 3), "No ");
    EXPECT_EQ(f.Word(688), 0x0FFF);
  });
  f.console.Key(CharKey(' ')).Then([&](TextScreen& s) { EXPECT_EQ(TextAt(s, 17, 36, 3), "Yes"); });
  f.Run();
}

TEST(OptionsScreen, ListChoicesWrap) {
  struct Case {
    const char* name;
    int id;
    size_t offset;
    uint8_t start;
    std::vector<Key> steps;
    std::vector<std::string> texts;  // after each step
    int width;
  } cases[] = {
      {"conference down from Number",
       17,
       693,
       1,
       {CharKey('-'), CharKey('+')},
       {"Mail / Name", "Number     "},
       11},
      {"conference from Mail",
       17,
       693,
       3,
       {CharKey(' '), CharKey('+')},
       {"Name       ", "Read       "},
       11},
      {"thread wraps up", 18, 694, 4, {CharKey('+'), CharKey('-')}, {"Message #", "To       "}, 9},
      {"printer port",
       22,
       191,
       0,
       {CharKey(' '), CharKey(' '), CharKey(' '), CharKey('-')},
       {"LPT2", "File", "LPT1", "File"},
       4},
      {"damaged value enters at the first", 17, 693, 200, {CharKey('+')}, {"Number     "}, 11},
      {"damaged value enters at the last", 22, 191, 200, {CharKey('+')}, {"LPT1"}, 4},
  };
  for (const Case& c : cases) {
    OptionsFixture f;
    f.inst.main_record[c.offset] = c.start;
    std::vector<std::string> shown;
    int page_row = kOptionFields[static_cast<size_t>(c.id)].row;
    int screen_row = page_row <= 14 ? 3 + page_row : 17;
    f.To(c.id);
    for (Key k : c.steps)
      f.console.Key(k).Then(
          [&](TextScreen& s) { shown.push_back(TextAt(s, screen_row, 36, c.width)); });
    f.Run();
    EXPECT_EQ(shown, c.texts) << c.name;
    // A step is a change, also where the steps come round to the value the field had.
    EXPECT_TRUE(f.inst.records_changed) << c.name;
  }
}

TEST(OptionsScreen, ClickSteppingSetsTheFlagEvenWhenItComesBackRound) {
  OptionsFixture f;
  // With the cursor on "Printer port" (page row 25) it stands on the window's last row.
  f.To(22);
  for (int i = 0; i < 3; ++i) f.console.Click(17, 36);
  f.Run();
  EXPECT_EQ(f.inst.main_record[191], 0);  // LPT2, File, LPT1
  EXPECT_TRUE(f.inst.records_changed);
}

TEST(OptionsScreen, RangeCheckWhenTheLastDigitFillsTheField) {
  OptionsFixture f;
  f.To(28);
  f.console.Type("241").Then([&](TextScreen&) {
    EXPECT_EQ(f.Status(), Padded("Value not in valid range. Press any key..."));
  });
  f.console.Key(keys::kEnter).Then([&](TextScreen& s) {
    EXPECT_EQ(f.Status(), Padded("Enter size of low RAM buffer when EMS is used"));
    EXPECT_EQ(s.CursorRow(), 17);  // still "RAM buff size (EMS)", page row 31
    EXPECT_EQ(TextAt(s, 17, 3, 19), "RAM buff size (EMS)");
    EXPECT_EQ(areas::ReadInt16(f.inst.main_record, 799), 96);
  });
  f.console.Keys({platform::CtrlKey('y')}).Type("240").Then([&](TextScreen& s) {
    EXPECT_EQ(f.Status(), Padded("Allow use / emulation of enhanced keyboard?"));
    EXPECT_EQ(TextAt(s, s.CursorRow(), 3, 21), "Emulate Enhanced Kbd.");
  });
  f.Run();
  EXPECT_EQ(areas::ReadInt16(f.inst.main_record, 799), 240);
  EXPECT_EQ(f.console.Bells(), 1);  // the message's bell
  EXPECT_TRUE(f.inst.records_changed);
}

TEST(OptionsScreen, ChainsBothWays) {
  OptionsFixture f;
  f.To(54).Key(CharKey('y')).Then([&](TextScreen& s) {
    // Left as Y: compress wrap (page row 62) and word wrap (61) show Y at once.
    int top = 63 - 13 + 1;  // "Default right justify" was at the bottom row
    (void)top;
    EXPECT_EQ(f.inst.main_record[716], 1);
    EXPECT_EQ(f.inst.main_record[700], 1);
    EXPECT_EQ(TextAt(s, s.CursorRow() - 2, 36, 1), "Y");  // compress wrap, two rows up
  });
  f.console.Keys({keys::kUp, keys::kUp, keys::kUp, CharKey('n')}).Then([&](TextScreen& s) {
    EXPECT_EQ(f.inst.main_record[700], 0);
    EXPECT_EQ(f.inst.main_record[716], 0);
    EXPECT_EQ(f.inst.main_record[701], 0);
    // Now on compress wrap, which shows N; right justify below shows N.
    EXPECT_EQ(TextAt(s, s.CursorRow(), 36, 1), "N");
    EXPECT_EQ(TextAt(s, s.CursorRow() + 1, 36, 1), "N");
  });
  f.Run();
}

TEST(OptionsScreen, RulesRunOnPassageWithoutSettingTheFlag) {
  // Each record breaks one chain; the cursor passes through the field that mends it,
  // from above or from below, so that the other field of the chain is not left first.
  struct Case {
    const char* name;
    int pass;
    bool from_below;
    size_t set_off;  // set to set_val
    uint8_t set_val;
    size_t implied;  // starts as !expect
    uint8_t expect;
  } cases[] = {
      {"tab line implies fixed tabs", 57, true, 705, 1, 704, 1},
      {"fixed tabs off clears tab line", 56, false, 704, 0, 705, 0},
      {"markers only implies markers", 73, true, 794, 1, 793, 1},
      {"markers off clears markers only", 72, false, 793, 0, 794, 0},
      {"smart swap implies disk swap", 75, true, 719, 1, 724, 1},
      {"disk swap off clears smart swap", 74, false, 724, 0, 719, 0},
      {"right justify implies compress wrap", 54, true, 701, 1, 716, 1},
      {"word wrap off clears right justify", 52, false, 700, 0, 701, 0},
  };
  for (const Case& c : cases) {
    OptionsFixture f;
    f.inst.main_record[c.set_off] = c.set_val;
    f.inst.main_record[c.implied] = static_cast<uint8_t>(1 - c.expect);
    if (c.from_below) {
      f.console.Key(keys::kCtrlPgDn);
      for (int i = 0; i < 79 - c.pass + 1; ++i) f.console.Key(keys::kUp);
    } else {
      f.To(c.pass + 1);
    }
    f.Run();
    EXPECT_EQ(f.inst.main_record[c.implied], c.expect) << c.name;
    EXPECT_EQ(f.inst.main_record[c.set_off], c.set_val) << c.name;
    EXPECT_FALSE(f.inst.records_changed) << c.name;
  }
}

TEST(OptionsScreen, BlanksKeptInTheQuotePrefixAndTrimmedElsewhere) {
  OptionsFixture f;
  f.To(1).Type("  c:\\mail\\  ").Key(keys::kEnter);
  f.To(29).Type(" > ").Key(keys::kEnter);  // from field 2 on to 31
  f.Run();
  EXPECT_EQ(f.Str(264), "C:\\MAIL\\");
  EXPECT_EQ(f.Str(806), " > ");
  EXPECT_TRUE(f.inst.records_changed);
}

TEST(OptionsScreen, FirstKeyReplacesEndKeeps) {
  struct Case {
    std::vector<Key> keys;
    std::string expect;
  } cases[] = {
      {{CharKey('d')}, "D"},
      {{keys::kEnd, CharKey('d')}, "C:\\VX\\WORK\\D"},
      {{keys::kLeft, CharKey('d')}, "C:\\VX\\WORKD\\"},
  };
  for (const Case& c : cases) {
    OptionsFixture f;
    f.To(1);
    for (Key k : c.keys) f.console.Key(k);
    f.Run();
    EXPECT_EQ(f.Str(264), c.expect);
  }
}

TEST(OptionsScreen, PassingThroughEveryFieldChangesNothing) {
  OptionsFixture f;
  areas::MainRecord before = f.inst.main_record;
  f.To(79);
  f.console.Keys({keys::kCtrlPgUp, keys::kPgDn, keys::kPgDn, keys::kPgUp});
  f.Run();
  EXPECT_FALSE(f.inst.records_changed);
  EXPECT_TRUE(f.inst.main_record == before);
}

TEST(OptionsScreen, ReservedBytesAndUnassignedBitsSurviveASessionOfEdits) {
  OptionsFixture f;
  auto& r = f.inst.main_record;
  for (auto [from, to] : {std::pair{0, 51}, {195, 199}, {537, 558}})
    for (int i = from; i < to; ++i) r[static_cast<size_t>(i)] = static_cast<uint8_t>(0x80 + i);
  areas::WriteInt16(r, 688, static_cast<int16_t>(0xCFFF));
  areas::WriteInt16(r, 829, static_cast<int16_t>(0xABCF));
  // Stale characters behind a string's length stay too.
  areas::WriteString(r, 329, 64, "C:\\FOLDERS\\LONG\\");
  r[329] = 3;
  areas::MainRecord before = r;
  f.To(1).Type("d:\\w\\").Key(keys::kEnter);    // work path
  f.console.Key(keys::kEnter);                  // folder path passed
  f.To(5).Key(CharKey(' ')).Key(keys::kEnter);  // field 8, group 0 of 829
  f.console.Key(CharKey(' '));                  // field 9
  f.To(7).Key(CharKey(' '));                    // field 16, group 6 of 688
  f.To(60).Type("250").Key(keys::kEnter);       // field 76, 32-bit number
  f.Run();
  for (auto [from, to] : {std::pair{0, 51}, {195, 199}, {537, 558}})
    for (int i = from; i < to; ++i)
      EXPECT_EQ(r[static_cast<size_t>(i)], before[static_cast<size_t>(i)]) << i;
  EXPECT_EQ(f.Word(688) & 0xC000, 0xC000);
  EXPECT_EQ(f.Word(829) & 0xFFF0, 0xABC0);
  EXPECT_EQ(std::vector<uint8_t>(r.begin() + 329, r.begin() + 394),
            std::vector<uint8_t>(before.begin() + 329, before.begin() + 394));
  EXPECT_EQ(areas::ReadInt32(r, 720), 250);
  EXPECT_EQ(f.Str(264), "D:\\W\\");
}

TEST(OptionsScreen, OnlyDoneLeavesTheScreen) {
  OptionsFixture f;
  f.To(1).Type("x").Key(toolkit::kCtrlBreakKey).Then([&](TextScreen& s) {
    // Back at "Work path", with its old value.
    EXPECT_EQ(f.Status(), Padded("Enter Drive:Path to use for mail packets"));
    EXPECT_EQ(TextAt(s, 7, 36, 11), "C:\\VX\\WORK\\");
  });
  f.console.Click(23, 40).Then([&](TextScreen&) {
    EXPECT_EQ(f.Status(), Padded("Enter Drive:Path to use for mail packets"));
  });
  f.console.Click(10, 37).Then([&](TextScreen&) {  // a field: "Download directory"
    EXPECT_EQ(f.Status(), Padded("Enter Drive:Path for your DOWNLOAD directory"));
  });
  std::vector<int> topics;
  f.ui.help = [&](int t) { topics.push_back(t); };
  f.console.Key(keys::kF1);
  f.console.RightClick(1, 1);
  EditOptions(f.inst, f.ui);
  EXPECT_EQ(f.console.Remaining(), 0u);
  EXPECT_EQ(topics, std::vector<int>{7});
  EXPECT_FALSE(f.inst.records_changed);
  EXPECT_EQ(f.Str(264), "C:\\VX\\WORK\\");
}

TEST(OptionsScreen, LeavingRestoresTheScreenBeneath) {
  OptionsFixture f;
  f.screen.Fill(platform::Rect{1, 1, 24, 80}, 177, 0x17);
  platform::SavedRect before = f.screen.Save(platform::Rect{1, 1, 24, 80});
  f.Run();
  EXPECT_TRUE(f.screen.Save(platform::Rect{1, 1, 24, 80}).cells == before.cells);
}

}  // namespace
}  // namespace vxq::options
