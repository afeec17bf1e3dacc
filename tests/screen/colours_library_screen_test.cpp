// The set name line and the colour library as the colour screen uses them.
#include <gtest/gtest.h>

#include "colours/colour_library.h"
#include "colours/colour_screen.h"
#include "colours/set_name_line.h"
#include "fixtures/colours_fixture.h"
#include "fixtures/process_env.h"
#include "fixtures/reader_dir.h"
#include "platform/files.h"
#include "support/screen_text.h"

namespace vxq::colours {
namespace {

using fixtures::ColourLibraryEntry;
using fixtures::ColourLibraryFile;
using fixtures::ColourScreenRig;
using fixtures::ReadFile;
using fixtures::TempDir;
using fixtures::WriteFile;
using platform::CharKey;
using platform::CtrlKey;
using platform::Key;
using platform::Rect;
using platform::TextScreen;
using testing::AllAttr;
using testing::AttrAt;
using testing::CharAt;
using testing::TextAt;
namespace keys = platform::keys;
using Bytes = std::vector<uint8_t>;

std::string Blanks(size_t n) { return std::string(n, ' '); }

// One step of a name line script: typed text, or a key.
struct Step {
  // A step with text ignores its key; a step that presses a key leaves this empty, because the
  // loop below chooses by text.empty().
  std::string text;
  Key key = 0;
};

// Runs one script per case on a fresh rig, ends it with Enter and compares the returned name with
// the 28 cells of the field. The line starts in insert mode, so "AC", Left, "B" gives ABC; after
// Ins a typed letter replaces the one under the cursor. In a full line a further character
// replaces the one in the last column: of the 30 typed, 0 stays in the 27th, while 1, 2 and 3
// follow one another in the 28th, which ends as 3.
TEST(SetNameLine, EditingKeys) {
  // The finished name is moved off the left edge: 9 + 3 + 16 = 28. Leading blanks count as part of
  // the name when it is placed, yet two of them shift the word by just one column, to 10 + 3 + 15.
  const std::string abc = Blanks(9) + "ABC" + Blanks(16);
  struct Case {
    const char* name;
    std::vector<Step> steps;
    std::string result;
  } cases[] = {
      {"lower case comes out upper case", {{"abc"}}, abc},
      {"insert in the middle", {{"AC"}, {"", keys::kLeft}, {"B"}}, abc},
      {"overwrite after Ins",
       {{"", keys::kIns}, {"ABC"}, {"", keys::kHome}, {"X"}},
       Blanks(9) + "XBC" + Blanks(16)},
      {"backspace", {{"ABCD"}, {"", keys::kBackspace}}, abc},
      {"backspace at the start", {{"ABC"}, {"", keys::kHome}, {"", keys::kBackspace}}, abc},
      {"shift tab deletes under the cursor",
       {{"XABC"}, {"", keys::kHome}, {"", keys::kShiftTab}},
       abc},
      {"ctrl z deletes under the cursor", {{"XABC"}, {"", keys::kHome}, {"", CtrlKey('z')}}, abc},
      {"end stops on the last character",
       {{"AB"}, {"", keys::kHome}, {"", keys::kEnd}, {"C"}},
       Blanks(9) + "ACB" + Blanks(16)},
      {"del does nothing", {{"ABC"}, {"", keys::kLeft}, {"", keys::kDel}}, abc},
      {"left at the start", {{"", keys::kLeft}, {"ABC"}}, abc},
      {"right over blanks",
       {{"", keys::kRight}, {"", keys::kRight}, {"ABC"}},
       Blanks(10) + "ABC" + Blanks(15)},
      {"ignored keys", {{"A"}, {"", keys::kF1}, {"", keys::kUp}, {"", keys::kPgDn}, {"BC"}}, abc},
      {"digits and signs", {{"a1!"}}, Blanks(9) + "A1!" + Blanks(16)},
      {"full line keeps the last typed",
       {{"ABCDEFGHIJKLMNOPQRSTUVWXYZ0123"}},
       "ABCDEFGHIJKLMNOPQRSTUVWXYZ03"},
      {"nothing typed is 28 blanks", {}, Blanks(28)},
  };
  for (const auto& c : cases) {
    ColourScreenRig rig;
    for (const auto& st : c.steps) {
      if (st.text.empty()) {
        rig.console.Key(st.key);
      } else {
        rig.console.Type(st.text);
      }
    }
    rig.console.Key(keys::kEnter);
    EXPECT_EQ(RunSetNameLine(rig.ui), c.result) << c.name;
    EXPECT_EQ(TextAt(rig.screen, 21, 26, 28), c.result) << c.name;
    EXPECT_TRUE(AllAttr(rig.screen, Rect{21, 26, 21, 53}, 0x1F)) << c.name;
    EXPECT_EQ(rig.screen.GetCursorShape(), platform::CursorShape::kHidden) << c.name;
  }
}

// Looks at the line while it is being edited, through callbacks queued between the keys. The field
// starts at column 26, so after two letters the cursor is at 28; End goes back to 27, on the last
// letter and not behind it. The half-height cursor stands for inserting, the normal one for
// overwriting.
TEST(SetNameLine, CursorAndEditColours) {
  ColourScreenRig rig;
  rig.console.Type("ab");
  rig.console.Then([](TextScreen& s) {
    EXPECT_EQ(s.CursorRow(), 21);
    EXPECT_EQ(s.CursorCol(), 28);
    EXPECT_EQ(s.GetCursorShape(), platform::CursorShape::kHalf);
    EXPECT_EQ(TextAt(s, 21, 26, 28), "AB" + Blanks(26));
    EXPECT_TRUE(AllAttr(s, Rect{21, 26, 21, 53}, 0x7F));
  });
  rig.console.Key(keys::kIns);
  rig.console.Then(
      [](TextScreen& s) { EXPECT_EQ(s.GetCursorShape(), platform::CursorShape::kNormal); });
  rig.console.Key(keys::kEnd);
  rig.console.Then([](TextScreen& s) { EXPECT_EQ(s.CursorCol(), 27); });
  rig.console.Key(keys::kEnter);
  RunSetNameLine(rig.ui);
}

// An empty string tells the caller that the name was abandoned. It differs from Enter on an
// untouched line, which returns 28 blanks.
TEST(SetNameLine, EscGivesAnEmptyNameAndLeavesTheTypedTextInTheEditColours) {
  ColourScreenRig rig;
  rig.screen.Write(21, 26, "   Your current color set   ", 0x1F);
  rig.console.Type("xyz").Key(keys::kEsc);
  EXPECT_EQ(RunSetNameLine(rig.ui), "");
  EXPECT_EQ(TextAt(rig.screen, 21, 26, 28), "XYZ" + Blanks(25));
  EXPECT_TRUE(AllAttr(rig.screen, Rect{21, 26, 21, 53}, 0x7F));
  EXPECT_EQ(rig.screen.GetCursorShape(), platform::CursorShape::kHidden);
}

// A colour screen whose library is looked up in directories of its own.
struct LibraryRig : ColourScreenRig {
  using ColourScreenRig::ColourScreenRig;
  // These have to come before the two guards: members are built in the order of declaration and
  // the guards need the paths. On the way out the order is reversed, so the guards go while the
  // directories still exist.
  TempDir cwd_dir, own_dir, path_dir;
  fixtures::ScopedCwd cwd{cwd_dir.path()};
  // PATH is reduced to a temporary directory into which no test writes, so a library that happens
  // to lie on the machine's real path can't change a result.
  fixtures::ScopedEnv path{"PATH", path_dir.path()};
  void Run() {
    inst.own_directory = own_dir.path();
    RunColourScreen(inst, ui);
  }
};

TEST(ColourLibraryScreen, InsertIntoANewLibraryThenShowIt) {
  LibraryRig rig;
  const std::string name = Blanks(9) + "ABC" + Blanks(16);
  rig.console.Key(CtrlKey('i')).Type("abc").Key(keys::kEnter);
  rig.console.Then(
      [](TextScreen& s) { EXPECT_EQ(TextAt(s, 25, 1, 25), "Create VXCOLORS.LIB ? [Y]"); });
  rig.console.Type("y");
  rig.console.Then([&](TextScreen& s) {
    EXPECT_EQ(TextAt(s, 21, 26, 28), name);
    EXPECT_TRUE(AllAttr(s, Rect{21, 26, 21, 53}, 0x1F));
    EXPECT_EQ(TextAt(s, 25, 13, 54), "<Ctrl E> edit this set      <Ctrl I> insert to library");
    EXPECT_TRUE(AllAttr(s, Rect{25, 1, 25, 80}, 0x0F));
  });
  rig.console.Type("+");
  rig.console.Then([&](TextScreen& s) { EXPECT_EQ(TextAt(s, 21, 26, 28), name); });
  // A set shown from the library counts as a change.
  rig.console.Key(keys::kEnter).Type("y");
  rig.Run();
  EXPECT_EQ(rig.console.Remaining(), 0u);

  // The expected entry is put together byte by byte: byte 0 is the length, bytes 1 to 28 are the
  // name, and the screen record starts at byte 30. The length is 28 and not 3, for the blanks
  // around ABC are stored too.
  Bytes entry(93, 0);
  entry[0] = 28;
  std::copy(name.begin(), name.end(), entry.begin() + 1);
  entry[29] = 1;
  const auto record = ColourScreenRig::DistinctRecord();
  std::copy(record.begin(), record.end(), entry.begin() + 30);
  EXPECT_EQ(ReadFile(rig.cwd_dir / "VXCOLORS.LIB"), ColourLibraryFile({entry}));
  EXPECT_EQ(rig.inst.screen_record, record);
  EXPECT_TRUE(rig.inst.records_changed);
}

// Esc in the name line inserts nothing; its text stays in the editing colours until the
// next set shown writes its own name, whole, over it.
TEST(ColourLibraryScreen, AbandonedNameInsertsNothingAndGivesWayToTheNextSet) {
  LibraryRig rig;
  const Bytes library = ColourLibraryFile({ColourLibraryEntry("FIRST", 1)});
  WriteFile(rig.cwd_dir / "VXCOLORS.LIB", library);
  rig.console.Key(CtrlKey('i')).Type("abc").Key(keys::kEsc);
  rig.console.Then([](TextScreen& s) {
    EXPECT_EQ(TextAt(s, 21, 26, 28), "ABC" + Blanks(25));
    EXPECT_TRUE(AllAttr(s, Rect{21, 26, 21, 53}, 0x7F));
  });
  rig.console.Type("+");
  rig.console.Then([](TextScreen& s) {
    // The stored name appears as it is, from column 26 on: placing happens in the name line before
    // storing, not when a set is shown. The 23 blanks wipe what was left of the abandoned text.
    EXPECT_EQ(TextAt(s, 21, 26, 28), "FIRST" + Blanks(23));
    EXPECT_TRUE(AllAttr(s, Rect{21, 26, 21, 53}, 0x1F));
  });
  rig.console.Key(keys::kEsc).Type("y");
  rig.Run();
  EXPECT_EQ(rig.console.Remaining(), 0u);
  EXPECT_EQ(ReadFile(rig.cwd_dir / "VXCOLORS.LIB"), library);
}

// A refusal leaves no library behind, so the second step key finds the same situation and gets its
// own n. Afterwards the name field, the hints on row 25, the changed flag and the directory are as
// before.
TEST(ColourLibraryScreen, DecliningCreationDoesNothing) {
  LibraryRig rig;
  rig.console.Type("+").Type("n").Type("-").Type("n");
  rig.console.Then([](TextScreen& s) {
    EXPECT_EQ(TextAt(s, 21, 26, 28), "   Your current color set   ");
    EXPECT_EQ(TextAt(s, 25, 13, 8), "<Ctrl E>");
  });
  rig.console.Key(keys::kEnter);  // nothing changed: no question
  rig.Run();
  EXPECT_EQ(rig.console.Remaining(), 0u);
  EXPECT_FALSE(rig.inst.records_changed);
  EXPECT_FALSE(platform::IsRegularFile(rig.cwd_dir / "VXCOLORS.LIB"));
}

// Steps to the second entry and checks the places a set goes to: the preview, the record and, when
// in use, the display's palette. The palette is in use in colour mode with the custom flag set; in
// the other two cases the record still takes it.
TEST(ColourLibraryScreen, ShownSetReplacesColoursAndPalette) {
  struct Case {
    const char* name;
    int mode;
    uint8_t custom;
  } cases[] = {
      {"colour, custom palette", 3, 1}, {"colour, standard palette", 3, 0}, {"monochrome", 7, 1}};
  const Bytes first = ColourLibraryEntry("FIRST", 1);
  const Bytes second = ColourLibraryEntry("SECOND", 2);
  for (const auto& c : cases) {
    LibraryRig rig(c.mode,
                   c.mode == 7 ? platform::DisplayClass::kMono : platform::DisplayClass::kVga);
    rig.inst.main_record[kCustomPaletteOffset] = c.custom;
    // The library lies in the program's own directory here and not in the current one, so this
    // also covers a lookup beyond the current directory.
    WriteFile(rig.own_dir / "VXCOLORS.LIB", ColourLibraryFile({first, second}));
    bool colour = c.mode == 3;
    bool in_use = colour && c.custom;
    // An entry holds the record from byte 30 on: 23 monochrome bytes, 23 colour bytes, then the
    // palette. Hence the colour set starts at 30 + 23 = 53 and the palette at 53 + 23 = 76.
    size_t set = colour ? 53 : 30;  // where the active set starts in an entry
    rig.console.Type("-");          // the first step shows entry 1 either way
    rig.console.Type("+");
    rig.console.Then([&](TextScreen& s) {
      EXPECT_EQ(TextAt(s, 21, 26, 28), "SECOND" + Blanks(22)) << c.name;
      EXPECT_EQ(AttrAt(s, 15, 28), second[set + 0]) << c.name;   // standard text
      EXPECT_EQ(AttrAt(s, 16, 45), second[set + 1]) << c.name;   // blocked text
      EXPECT_EQ(AttrAt(s, 11, 33), second[set + 14]) << c.name;  // special field
      EXPECT_EQ(AttrAt(s, 1, 1), second[set + 3]) << c.name;     // command line
      // The palette goes into the record at once, and to the display when in use.
      EXPECT_EQ(Bytes(rig.inst.screen_record.begin() + 46, rig.inst.screen_record.end()),
                Bytes(second.begin() + 76, second.end()))
          << c.name;
      if (in_use) {
        EXPECT_EQ(Bytes(s.GetPalette().begin(), s.GetPalette().end()),
                  Bytes(second.begin() + 76, second.end()))
            << c.name;
      }
    });
    rig.console.Key(keys::kEnter).Type("y");
    rig.Run();
    EXPECT_EQ(rig.console.Remaining(), 0u) << c.name;
    // Every byte of the entry's two sets, indexes 16-22 included, is now the record's.
    EXPECT_EQ(Bytes(rig.inst.screen_record.begin(), rig.inst.screen_record.end()),
              Bytes(second.begin() + 30, second.end()))
        << c.name;
    // Four loads with the palette in use: one on entry, one for each of the two sets shown and one
    // on leaving.
    EXPECT_EQ(rig.screen.PaletteLoads(), in_use ? 4 : 0) << c.name;
    EXPECT_EQ(ReadFile(rig.own_dir / "VXCOLORS.LIB"), ColourLibraryFile({first, second})) << c.name;
  }
}

// Colours reach the record when the user saves them, while the palette goes straight into it and
// stays there. Expected, then, is the old record with bytes 46 onwards taken from the entry, where
// they start at 30 + 46 = 76.
TEST(ColourLibraryScreen, AbandonedSetKeepsItsPaletteButNotItsColours) {
  LibraryRig rig;
  const Bytes first = ColourLibraryEntry("FIRST", 1);
  WriteFile(rig.cwd_dir / "VXCOLORS.LIB", ColourLibraryFile({first}));
  rig.console.Type("+").Key(keys::kEsc).Type("y");
  rig.Run();
  auto want = ColourScreenRig::DistinctRecord();
  std::copy(first.begin() + 76, first.end(), want.begin() + 46);
  EXPECT_EQ(rig.inst.screen_record, want);
  // The set's palette is in the record, so "Quit" must offer to write it.
  EXPECT_TRUE(rig.inst.records_changed);
}

// Names come from a file and may hold control bytes or a length that doesn't fit. Each byte has to
// land in its cell as it is, and a length above 28 has to be cut to the field.
TEST(ColourLibraryScreen, NamesGoIntoCellsAsBytes) {
  LibraryRig rig;
  Bytes odd = ColourLibraryEntry("", 1);
  // The count of 9 keeps the zero byte in the string; built from the bare literal it would end
  // there. With the x the name has 10 bytes, so it fills columns 26 to 35 and leaves 36 to 53, 18
  // cells, blank.
  const std::string name = std::string("\x1B[2J\x07\x0D\x0A\x00\x9B", 9) + "x";
  odd[0] = static_cast<uint8_t>(name.size());
  std::copy(name.begin(), name.end(), odd.begin() + 1);
  Bytes long_name = ColourLibraryEntry(std::string(28, 'L'), 2);
  long_name[0] = 250;  // more than the field holds
  WriteFile(rig.cwd_dir / "VXCOLORS.LIB", ColourLibraryFile({long_name, odd}));
  rig.console.Type("+");
  rig.console.Then([](TextScreen& s) {
    EXPECT_EQ(TextAt(s, 21, 26, 28), std::string(28, 'L'));
    EXPECT_EQ(CharAt(s, 21, 54), ' ');  // the box's own interior, untouched
    EXPECT_EQ(CharAt(s, 21, 59), 0xB3);
  });
  rig.console.Type("+");
  rig.console.Then([&](TextScreen& s) {
    for (size_t i = 0; i < name.size(); ++i)
      EXPECT_EQ(CharAt(s, 21, 26 + static_cast<int>(i)), static_cast<uint8_t>(name[i])) << i;
    // Shorter than the field: no part of the previous name stays.
    EXPECT_EQ(TextAt(s, 21, 36, 18), Blanks(18));
    EXPECT_TRUE(AllAttr(s, Rect{21, 26, 21, 53}, 0x1F));
  });
  rig.console.Key(keys::kEsc).Type("y");
  rig.Run();
  EXPECT_EQ(rig.console.Remaining(), 0u);
}

// Stepping through a file that is no library shows nothing; inserting into it says why not.
TEST(ColourLibraryScreen, RefusedLibraryMakesTheKeysDoNothing) {
  LibraryRig rig;
  Bytes wrong = ColourLibraryFile({ColourLibraryEntry("A", 1)});
  wrong[0] = 'W';
  WriteFile(rig.cwd_dir / "VXCOLORS.LIB", wrong);
  std::vector<platform::Cell> before;
  rig.console.Then([&](TextScreen& s) { before = s.Save(Rect{1, 1, 25, 80}).cells; });
  rig.console.Type("+-");
  rig.console.Then([&](TextScreen& s) { EXPECT_EQ(s.Save(Rect{1, 1, 25, 80}).cells, before); });
  rig.console.Key(CtrlKey('i')).Type("abc").Key(keys::kEnter);
  rig.console.Then([](TextScreen& s) {
    EXPECT_EQ(s.Text(25).substr(0, 57),
              "VXCOLORS.LIB is not a colour library. Press any key...   ");
  });
  rig.console.Key(keys::kEnter);  // the message's key
  rig.console.Key(keys::kEnter);  // nothing changed: no question
  rig.Run();
  EXPECT_EQ(rig.console.Remaining(), 0u);
  EXPECT_EQ(ReadFile(rig.cwd_dir / "VXCOLORS.LIB"), wrong);
  EXPECT_FALSE(rig.inst.records_changed);
}

// On a screen taller than the panel the questions stand on the bottom row, below it; a
// question answered no must not stay there.
TEST(ColourLibraryScreen, QuestionsAnsweredNoLeaveNoTraceOnATallScreen) {
  struct Case {
    const char* name;
    std::vector<Key> keys;  // the last one answers the question
    const char* question;
    std::vector<Key> leave;
  } cases[] = {
      {"create the library",
       {CharKey('+'), CharKey('n')},
       "Create VXCOLORS.LIB ? [Y]",
       {keys::kEsc}},
      {"abandon the changes",
       {CtrlKey('e'), keys::kEnter, keys::kRight, keys::kEnter, keys::kEsc, keys::kEsc,
        CharKey('n')},
       "Abandon your changes? [Y]",
       {keys::kEsc, CharKey('y')}},
  };
  for (int rows : {43, 50}) {
    for (const auto& c : cases) {
      LibraryRig rig(3, platform::DisplayClass::kVga, rows);
      std::vector<platform::Cell> status_before;
      rig.console.Then([&](TextScreen& s) {
        status_before = s.Save(Rect{rows, 1, rows, 80}).cells;
      });
      for (size_t i = 0; i + 1 < c.keys.size(); ++i) rig.console.Key(c.keys[i]);
      rig.console.Then([&](TextScreen& s) {
        EXPECT_EQ(TextAt(s, rows, 1, 25).substr(0, std::string(c.question).size()), c.question)
            << c.name << ", " << rows << " rows";
      });
      rig.console.Key(c.keys.back());
      rig.console.Then([&](TextScreen& s) {
        // The bottom row has to match its first snapshot in text and colour, while row 25 keeps
        // its hints, since on a tall screen the question didn't cover them.
        EXPECT_EQ(s.Save(Rect{rows, 1, rows, 80}).cells, status_before)
            << c.name << ", " << rows << " rows";
        EXPECT_EQ(TextAt(s, 25, 13, 8), "<Ctrl E>") << c.name;
      });
      // The way out differs: after the refused creation nothing has changed and Esc leaves at
      // once, but in the second case role 0 was edited, so Esc asks again and needs the y.
      for (Key k : c.leave) rig.console.Key(k);
      rig.Run();
      EXPECT_EQ(rig.console.Remaining(), 0u) << c.name;
    }
  }
}

}  // namespace
}  // namespace vxq::colours
