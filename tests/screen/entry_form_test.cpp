/*
 * Drives an entry form with scripted keys and clicks and checks what it stores, shows and reports.
 * The fixture binds five fields to spans of one byte record, queues the script on the console and
 * then calls Process, which runs until a key or click ends it; checks queued with Then run between
 * two keys, while the form is still active. Hooks record each entry, leaving and error. Later
 * tests press each row of the key binding tables against one scenario per action, and the last one
 * checks the window's looks and its removal.
 */
#include "toolkit/entry_form.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <span>
#include <string>
#include <vector>

#include "platform/scripted_console.h"
#include "support/screen_text.h"
#include "toolkit/colour_set.h"
#include "toolkit/entry_bindings.h"

namespace vxq::toolkit {
namespace {

using platform::CharKey;
using platform::CtrlKey;
using platform::Key;
using platform::ScriptedConsole;
using platform::TextScreen;
namespace keys = platform::keys;

// A small form over a 32-byte record: one field of each kind, a window of 5 rows.
//   0 text of 20 shown in 8 (bytes 0-20)   row 1
//   1 number "999" 40-240, 16-bit (21-22)  row 2
//   2 yes/no (23)                          row 3
//   3 choice over 0..2 (24)                row 4
//   4 number "9999" 0-5000, 32-bit (25-28) row 5
struct FormFixture {
  // The fields hold spans into rec, and the hooks capture this, so a fixture must stay where it
  // was built. The form is given ui, so ui has to be declared before it. Field 0 has room for 20
  // characters; a longer text would run into the number at byte 21.
  explicit FormFixture(const std::string& text = "ABC DEF")
      : screen(25), console(screen), form(ui, platform::Rect{5, 11, 9, 60}, 5) {
    rec.fill(0);
    // The text is stored as a length byte followed by its characters, with no terminating zero.
    rec[0] = static_cast<uint8_t>(text.size());
    std::copy(text.begin(), text.end(), rec.begin() + 1);
    rec[21] = 96;
    rec[23] = 0;
    rec[24] = 0;
    rec[25] = 0x2C;  // 300
    rec[26] = 0x01;
    form.SetHeader(" Test ");
    form.on_error = [this](int, std::string_view m) { errors.emplace_back(m); };
    form.pre_edit = [this](int id) { entered.push_back(id); };
    // FieldChanged is asked inside the hook, while the field being left is still the one it refers
    // to.
    form.post_edit = [this](int id) { left.push_back({id, form.FieldChanged()}); };
    auto span = [this](size_t off, size_t n) { return std::span<uint8_t>(rec).subspan(off, n); };
    static const char* kTexts[] = {"Red", "Green", "Blue"};
    Add(1, EntryKind::kText, std::string(20, '!'), 8, span(0, 21));
    Add(2, EntryKind::kNumber, "999", 0, span(21, 2), 40, 240);
    Add(3, EntryKind::kYesNo, "Y", 0, span(23, 1));
    EntryField c;
    c.row = 4;
    c.col = 20;
    c.kind = EntryKind::kChoice;
    c.picture = "XXXXX";
    c.storage = span(24, 1);
    c.help = 44;
    c.step = [](std::span<uint8_t> s, int, int step) {
      // Adding 3 keeps the sum from going negative: stepping back from 0 gives (0 + 3 - 1) % 3 =
      // 2. A step of 0 leaves the value alone and just returns its text.
      s[0] = static_cast<uint8_t>((s[0] + 3 + step) % 3);
      return std::string(kTexts[s[0] % 3]);
    };
    form.AddField(c);
    Add(5, EntryKind::kNumber, "9999", 0, span(25, 4), 0, 5000);
  }
  // The length of storage selects the number's width, and the order of the calls gives the field
  // its index, so row 1 is field 0. The help topic is ten times the row, which the F1 checks rely
  // on.
  void Add(int row, EntryKind kind, std::string pic, int shown, std::span<uint8_t> storage,
           int32_t lo = 0, int32_t hi = 0) {
    EntryField f;
    f.row = row;
    f.col = 20;
    f.kind = kind;
    f.picture = std::move(pic);
    f.shown_width = shown;
    f.storage = storage;
    f.min = lo;
    f.max = hi;
    f.help = row * 10;
    form.AddField(std::move(f));
  }
  std::string Text0() const { return std::string(rec.begin() + 1, rec.begin() + 1 + rec[0]); }
  // Reads two bytes, lowest first and unsigned: 0x2C, 0x01 gives 300. For the 32-bit field it
  // would see just the low half.
  int Number(size_t off) const { return rec[off] | (rec[off + 1] << 8); }
  // Screen text of a field's shown cells (window column 20 is screen column 30).
  std::string Shown(int page_row, int width) const {
    // Page row 1 is screen row 5, the first row inside the window, hence the 4.
    return testing::TextAt(screen, 4 + page_row, 30, width);
  }

  TextScreen screen;
  ScriptedConsole console;
  Ui ui{screen, console, {}};
  std::array<uint8_t, 32> rec{};
  EntryForm form;
  std::vector<std::string> errors;
  std::vector<int> entered;
  // The field's index and whether it counted as changed, in the order in which fields were left.
  std::vector<std::pair<int, bool>> left;
};

// The cursor starts at the end of the text, and a character typed as the very first key replaces
// the whole text, while any editing key before it keeps the text. The picture of '!' turns letters
// into capitals. For "Ctrl S and Ctrl D" the cursor goes from 7 to 5, then to 6, and the 1 lands
// before the F: "ABC DE1F".
TEST(EntryForm, EditingKeysOnAText) {
  struct Case {
    const char* name;
    std::vector<Key> keys;
    std::string expect;
  } cases[] = {
      {"first character replaces", {CharKey('x')}, "X"},
      {"End keeps the text", {keys::kEnd, CharKey('x')}, "ABC DEFX"},
      {"Home then insert", {keys::kHome, CharKey('z')}, "ZABC DEF"},
      {"backspace", {keys::kBackspace}, "ABC DE"},
      {"character 127", {CharKey(127)}, "ABC DE"},
      {"Ctrl H", {CtrlKey('h')}, "ABC DE"},
      {"Del at the start", {keys::kHome, keys::kDel}, "BC DEF"},
      {"Ctrl G", {keys::kHome, CtrlKey('g')}, "BC DEF"},
      {"Ctrl T word and blank", {keys::kHome, CtrlKey('t')}, "DEF"},
      {"overtype", {keys::kHome, keys::kCtrlRight, keys::kIns, CharKey('q')}, "ABC QEF"},
      {"Ctrl V overtype", {keys::kHome, CtrlKey('v'), CharKey('q')}, "QBC DEF"},
      {"Ctrl Y clears", {CtrlKey('y')}, ""},
      {"Ctrl End", {keys::kHome, keys::kRight, keys::kCtrlEnd}, "A"},
      {"Ctrl Q Y", {keys::kHome, keys::kRight, CtrlKey('q'), CharKey('y')}, "A"},
      {"Ctrl Home", {keys::kLeft, keys::kLeft, keys::kCtrlHome}, "EF"},
      {"Ctrl Q S then type", {CtrlKey('q'), CtrlKey('s'), CharKey('z')}, "ZABC DEF"},
      {"Ctrl Q D then type", {keys::kHome, CtrlKey('q'), CharKey('d'), CharKey('z')}, "ABC DEFZ"},
      {"word left then delete", {CtrlKey('a'), CtrlKey('g')}, "ABC EF"},
      {"word right then Ctrl T, blank trimmed", {keys::kHome, CtrlKey('f'), CtrlKey('t')}, "ABC"},
      {"Ctrl S and Ctrl D", {CtrlKey('s'), CtrlKey('s'), CtrlKey('d'), CharKey('1')}, "ABC DE1F"},
      {"Ctrl R restores", {CharKey('q'), CharKey('q'), CtrlKey('r')}, "ABC DEF"},
      {"Ctrl Q L restores", {CharKey('q'), CtrlKey('q'), CtrlKey('l')}, "ABC DEF"},
      {"Ctrl P literal control", {CtrlKey('p'), CtrlKey('a')}, "\x01"},
      {"blanks trimmed on leaving", {CharKey(' '), CharKey('x'), CharKey(' ')}, "X"},
  };
  for (const Case& c : cases) {
    FormFixture f;
    for (Key k : c.keys) f.console.Key(k);
    // Enter leaves the text field, which trims and stores it, and Esc then ends the form from the
    // next field.
    f.console.Keys({keys::kEnter, keys::kEsc});
    EXPECT_EQ(f.form.Process(), cmd::kDone) << c.name;
    EXPECT_EQ(f.Text0(), c.expect) << c.name;
    EXPECT_EQ(f.console.Remaining(), 0u) << c.name;
  }
}

// After ten letters the cursor stands behind the last one, at position 10 counted from 0. To keep
// it in the eighth cell the view starts at position 3, so the cells show D to J and a blank.
TEST(EntryForm, LongTextScrollsSidewaysInsideItsWidth) {
  FormFixture f("");
  f.console.Type("abcdefghij").Then([&](TextScreen& s) {
    EXPECT_EQ(testing::TextAt(s, 5, 30, 8), "DEFGHIJ ");
    EXPECT_EQ(s.CursorCol(), 30 + 7);
  });
  f.console.Key(keys::kHome).Then([&](TextScreen& s) {
    EXPECT_EQ(testing::TextAt(s, 5, 30, 8), "ABCDEFGH");
    EXPECT_EQ(s.CursorCol(), 30);
  });
  f.console.Key(keys::kEsc);
  f.form.Process();
  EXPECT_EQ(f.Text0(), "ABCDEFGHIJ");
  // Not current, it shows from its start.
  EXPECT_EQ(f.Shown(1, 8), "ABCDEFGH");
}

// Three characters fill the picture "999", and a full field is checked at once: 240 is accepted
// without Enter, 241 refused at its last digit, while 39 waits for Enter. A blank counts as a
// character too, so "50 " fills the field and is read as 50.
TEST(EntryForm, NumberChecks) {
  struct Case {
    const char* name;
    std::string typed;
    std::vector<Key> after;
    std::vector<std::string> errors;
    int stored;
    int current_after;  // field current when the script ends
    // Refused keys ring, one bell each: a, + and - make three. A failed check goes to on_error and
    // adds no bell.
    int bells;
  } cases[] = {
      {"in range fills and moves on", "240", {}, {}, 240, 2, 0},
      {"out of range at the third digit", "241", {}, {"Value not in valid range"}, 96, 1, 0},
      {"below range on Enter", "39", {keys::kEnter}, {"Value not in valid range"}, 96, 1, 0},
      {"letters and signs refused", "a+-5", {keys::kEnter}, {"Value not in valid range"}, 96, 1, 3},
      {"blank inside", "4 5", {}, {"Invalid number"}, 96, 1, 0},
      {"empty", "", {CtrlKey('y'), keys::kEnter}, {"Invalid number"}, 96, 1, 0},
      {"literal letter",
       "",
       {CtrlKey('p'), CharKey('x'), keys::kEnter},
       {"Invalid number"},
       96,
       1,
       0},
      {"trailing blank accepted", "50 ", {}, {}, 50, 2, 0},
  };
  for (const Case& c : cases) {
    FormFixture f;
    f.form.SetCurrentField(1);
    f.console.Type(c.typed);
    for (Key k : c.after) f.console.Key(k);
    int current = -1;
    f.console.Then([&](TextScreen&) { current = f.form.CurrentField(); });
    // Ctrl Break ends the form even when the field is invalid. Esc would run the check again and
    // add a second error to the list.
    f.console.Key(kCtrlBreakKey);
    f.form.Process();
    EXPECT_EQ(f.errors, c.errors) << c.name;
    EXPECT_EQ(f.Number(21), c.stored) << c.name;
    EXPECT_EQ(current, c.current_after) << c.name;
    EXPECT_EQ(f.console.Bells(), c.bells) << c.name;
  }
}

// A stored value the field cannot hold (too many digits for its picture, or negative) is
// out of range: leaving, restoring with Ctrl R and done are all refused so, until a value
// is typed.
TEST(EntryForm, StoredNumberTheFieldCannotHoldIsOutOfRange) {
  // 30000 is stored as 0x30, 0x75 and has five digits for a picture of three; -5 is 0xFB, 0xFF.
  for (int16_t stored : {int16_t{30000}, int16_t{-5}}) {
    FormFixture f;
    f.rec[21] = static_cast<uint8_t>(stored & 0xFF);
    f.rec[22] = static_cast<uint8_t>((stored >> 8) & 0xFF);
    f.form.SetCurrentField(1);
    // Ctrl R brings back the same stored value, so the Enter after it is refused like the one
    // before. Ctrl Y then empties the field, and 100 fills it and is accepted.
    f.console.Keys({keys::kEnter, CtrlKey('r'), keys::kEnter, keys::kEsc, CtrlKey('y')});
    f.console.Type("100").Key(keys::kEsc);
    EXPECT_EQ(f.form.Process(), cmd::kDone) << stored;
    EXPECT_EQ(f.errors, std::vector<std::string>(3, "Value not in valid range")) << stored;
    EXPECT_EQ(f.Number(21), 100) << stored;
  }
}

// A key the number field refuses is only a bell: it does not count as the first
// character that would clear the old value.
TEST(EntryForm, RefusedFirstKeyLeavesTheNumberAlone) {
  for (char refused : {'a', '+', '-'}) {
    FormFixture f;
    f.form.SetCurrentField(1);
    f.console.Key(CharKey(refused)).Then([&](TextScreen&) {
      EXPECT_EQ(f.Shown(2, 3), "96 ") << refused;
    });
    int current = -1;
    // With nothing typed, Enter accepts the old 96 and moves on to field 2.
    f.console.Key(keys::kEnter).Then([&](TextScreen&) { current = f.form.CurrentField(); });
    f.console.Key(keys::kEsc);
    f.form.Process();
    EXPECT_EQ(f.console.Bells(), 1) << refused;
    EXPECT_TRUE(f.errors.empty()) << refused;
    EXPECT_EQ(f.Number(21), 96) << refused;
    EXPECT_EQ(current, 2) << refused;
  }
}

TEST(EntryForm, ThirtyTwoBitNumberIsStoredInFourBytes) {
  FormFixture f;
  f.rec[28] = 0x77;  // a stray high byte goes: the field owns all four
  f.form.SetCurrentField(4);
  f.console.Type("4999").Key(keys::kEsc);
  f.form.Process();
  // 4999 is 0x1387, so the two low bytes hold it all and the upper two must become zero.
  EXPECT_EQ(f.rec[25] | (f.rec[26] << 8), 4999);
  EXPECT_EQ(f.rec[27], 0);
  EXPECT_EQ(f.rec[28], 0);
}

// A number field's storage is one unsigned byte, a signed 16-bit word (also when it is
// three bytes long) or a signed 32-bit word, lowest byte first; the bytes after it are
// never touched.
TEST(EntryForm, NumberStorageOfEachWidth) {
  // The number of stored bytes selects the width. 0xFB, 0xFF reads as -5 in a signed word, but a
  // single byte of 200 stays 200. Writing 4660, which is 0x1234, into three bytes gives 0x34, 0x12
  // and leaves the 0x55 behind them.
  struct Case {
    std::vector<uint8_t> stored;
    std::string shown;
    std::string typed;
    std::vector<uint8_t> written;
  } cases[] = {
      {{200}, "200", "7", {7}},
      {{0x2C, 0x01}, "300", "1234", {0xD2, 0x04}},
      {{0xFB, 0xFF}, "-5", "65", {65, 0}},
      {{0x2C, 0x01, 0x55}, "300", "4660", {0x34, 0x12, 0x55}},
      {{0x70, 0x11, 0x01, 0x00}, "70000", "16909060", {0x04, 0x03, 0x02, 0x01}},
      {{0xFF, 0xFF, 0xFF, 0xFF}, "-1", "8", {8, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    TextScreen screen(25);
    ScriptedConsole console(screen);
    Ui ui{screen, console, {}};
    std::array<uint8_t, 8> rec;
    // The filler shows up any write that goes past the field's own bytes.
    rec.fill(0xAA);
    std::copy(c.stored.begin(), c.stored.end(), rec.begin());
    EntryForm form(ui, platform::Rect{5, 11, 9, 60}, 5);
    EntryField f;
    f.row = 1;
    f.col = 20;
    f.kind = EntryKind::kNumber;
    f.picture = "99999999";
    f.storage = std::span<uint8_t>(rec).first(c.stored.size());
    // The wide limits admit the negative stored values and each eight-digit entry, so that just
    // the storage width matters here.
    f.min = -100000000;
    f.max = 99999999;
    form.AddField(std::move(f));
    std::string shown;
    console.Then([&](TextScreen& s) { shown = testing::TextAt(s, 5, 30, 8); });
    console.Type(c.typed).Key(keys::kEsc);
    form.Process();
    EXPECT_EQ(shown, c.shown + std::string(8 - c.shown.size(), ' ')) << c.shown;
    EXPECT_EQ(std::vector<uint8_t>(rec.begin(), rec.begin() + c.written.size()), c.written)
        << c.shown;
    EXPECT_TRUE(std::all_of(rec.begin() + static_cast<std::ptrdiff_t>(c.stored.size()), rec.end(),
                            [](uint8_t b) { return b == 0xAA; }))
        << c.shown;
  }
}

// x is refused with a bell. y is stored and moves straight on to field 3, without Enter; Up goes
// back, and N is stored the same way, so the byte ends at 0.
TEST(EntryForm, YesNoTakesYOrNAndMovesOn) {
  FormFixture f;
  f.form.SetCurrentField(2);
  f.console.Key(CharKey('x')).Key(CharKey('y')).Then([&](TextScreen&) {
    EXPECT_EQ(f.form.CurrentField(), 3);
  });
  f.console.Keys({keys::kUp, CharKey('N'), keys::kUp, keys::kEsc});
  f.form.Process();
  EXPECT_EQ(f.console.Bells(), 1);
  EXPECT_EQ(f.rec[23], 0);
  // The size is asserted first because the next two lines index into the list.
  ASSERT_GE(f.left.size(), 2u);
  EXPECT_EQ(f.left[0], (std::pair{2, true}));   // N -> Y
  EXPECT_EQ(f.left[1], (std::pair{3, false}));  // passed through
}

// Each step goes round Red, Green, Blue. Row 8 on the screen is the choice field's row, and a
// click on the field that is already current steps it forward, just as a space does.
TEST(EntryForm, ChoiceStepsWithSpacePlusMinusAndClicks) {
  FormFixture f;
  f.form.SetCurrentField(3);
  f.console.Key(CharKey(' ')).Then([&](TextScreen&) { EXPECT_EQ(f.Shown(4, 5), "Green"); });
  f.console.Key(CharKey('+')).Then([&](TextScreen&) { EXPECT_EQ(f.Shown(4, 5), "Blue "); });
  f.console.Key(CharKey('-')).Then([&](TextScreen&) { EXPECT_EQ(f.Shown(4, 5), "Green"); });
  f.console.Key(CharKey('a'));  // refused
  f.console.Click(8, 31).Then([&](TextScreen&) { EXPECT_EQ(f.Shown(4, 5), "Blue "); });
  f.console.Key(keys::kEsc);
  f.form.Process();
  EXPECT_EQ(f.rec[24], 2);
  EXPECT_EQ(f.console.Bells(), 1);
}

// Steps that come round to the value the field had still change it; restoring does not.
TEST(EntryForm, SteppingRoundCountsAsAChange) {
  struct Case {
    const char* name;
    std::vector<Key> keys;  // clicks are given as the left button's key
    bool changed;
  } cases[] = {
      {"three clicks", {keys::kMouseLeft, keys::kMouseLeft, keys::kMouseLeft}, true},
      {"three spaces", {CharKey(' '), CharKey(' '), CharKey(' ')}, true},
      {"plus then minus", {CharKey('+'), CharKey('-')}, true},
      {"step then restore", {CharKey(' '), CtrlKey('r')}, false},
  };
  for (const Case& c : cases) {
    FormFixture f;
    f.form.SetCurrentField(3);
    for (Key k : c.keys) {
      // A click needs a position, which a bare key code does not carry, so it is queued through
      // Click.
      if (k == keys::kMouseLeft) {
        f.console.Click(8, 30);
      } else {
        f.console.Key(k);
      }
    }
    f.console.Key(keys::kEsc);
    f.form.Process();
    EXPECT_EQ(f.rec[24], 0) << c.name;
    // Esc is the one thing that leaves the field here, so there is a single record to look at.
    ASSERT_EQ(f.left.size(), 1u) << c.name;
    EXPECT_EQ(f.left[0].second, c.changed) << c.name;
  }
}

// At the first and last field a move past the edge does nothing: it neither wraps round nor ends
// the form. Even Enter on the last field stays there.
TEST(EntryForm, MovementStopsAtTheEdges) {
  FormFixture f;
  f.console.Keys({keys::kUp, keys::kShiftTab, CtrlKey('e')}).Then([&](TextScreen&) {
    EXPECT_EQ(f.form.CurrentField(), 0);
  });
  f.console.Key(keys::kCtrlPgDn).Then([&](TextScreen&) { EXPECT_EQ(f.form.CurrentField(), 4); });
  f.console.Keys({keys::kDown, keys::kTab, CtrlKey('x'), keys::kEnter}).Then([&](TextScreen&) {
    EXPECT_EQ(f.form.CurrentField(), 4);
  });
  f.console.Keys({CtrlKey('q'), CharKey('r')}).Then([&](TextScreen&) {
    EXPECT_EQ(f.form.CurrentField(), 0);
  });
  f.console.Keys({CtrlKey('q'), CharKey('c')}).Then([&](TextScreen&) {
    EXPECT_EQ(f.form.CurrentField(), 4);
  });
  f.console.Key(keys::kCtrlPgUp).Then([&](TextScreen&) { EXPECT_EQ(f.form.CurrentField(), 0); });
  // Right past the text's end and Left before its start change fields.
  f.console.Key(keys::kRight).Then([&](TextScreen&) { EXPECT_EQ(f.form.CurrentField(), 1); });
  f.console.Keys({keys::kHome, keys::kLeft}).Then([&](TextScreen&) {
    EXPECT_EQ(f.form.CurrentField(), 0);
  });
  f.console.Key(keys::kEsc);
  f.form.Process();
  EXPECT_EQ(f.Text0(), "ABC DEF");
}

// A yes/no or choice field has no cursor to move, so the Ctrl letter keys for right and
// left change fields there just as the arrow keys do.
TEST(EntryForm, RightAndLeftKeysChangeFieldsOnFieldsWithoutACursor) {
  struct Case {
    const char* name;
    int start;
    Key key;
    int expect;
  } cases[] = {
      {"Right on yes/no", 2, keys::kRight, 3},   {"Ctrl D on yes/no", 2, CtrlKey('d'), 3},
      {"Left on yes/no", 2, keys::kLeft, 1},     {"Ctrl S on yes/no", 2, CtrlKey('s'), 1},
      {"Right on a choice", 3, keys::kRight, 4}, {"Ctrl D on a choice", 3, CtrlKey('d'), 4},
      {"Left on a choice", 3, keys::kLeft, 2},   {"Ctrl S on a choice", 3, CtrlKey('s'), 2},
  };
  for (const Case& c : cases) {
    FormFixture f;
    f.form.SetCurrentField(c.start);
    int current = -1;
    f.console.Key(c.key).Then([&](TextScreen&) { current = f.form.CurrentField(); });
    f.console.Key(keys::kEsc);
    f.form.Process();
    EXPECT_EQ(current, c.expect) << c.name;
    // No bell: the key is taken as a movement here, not refused as an unsuitable character.
    EXPECT_EQ(f.console.Bells(), 0) << c.name;
  }
}

// Each of these keys stores the typed text without an Enter first, and the leaving hook runs once
// for it. The right button does so even at row 1, column 1, outside the window, where a left click
// would end the form in another way.
TEST(EntryForm, DoneKeysAcceptTheCurrentField) {
  struct Case {
    const char* name;
    std::vector<Key> keys;
    bool right_click;
  } cases[] = {
      {"Esc", {keys::kEsc}, false},
      {"Ctrl Enter", {keys::kCtrlEnter}, false},
      {"Ctrl K D", {CtrlKey('k'), CharKey('d')}, false},
      {"Ctrl K Q", {CtrlKey('k'), CtrlKey('q')}, false},
      {"right button", {}, true},
  };
  for (const Case& c : cases) {
    FormFixture f;
    f.console.Type("new");
    for (Key k : c.keys) f.console.Key(k);
    if (c.right_click) f.console.RightClick(1, 1);
    EXPECT_EQ(f.form.Process(), cmd::kDone) << c.name;
    EXPECT_EQ(f.form.LastCommand(), cmd::kDone) << c.name;
    EXPECT_EQ(f.Text0(), "NEW") << c.name;
    ASSERT_EQ(f.left.size(), 1u) << c.name;
    EXPECT_TRUE(f.left[0].second) << c.name;
  }
}

// 7 is below the minimum of 40, so the first Esc is refused and the form stays open on the field.
// 77 does not fill the three places, so it is the second Esc that checks and stores it.
TEST(EntryForm, DoneRefusedWhileTheFieldIsInvalid) {
  FormFixture f;
  f.form.SetCurrentField(1);
  f.console.Type("7").Key(keys::kEsc).Key(CtrlKey('y')).Type("77").Key(keys::kEsc);
  EXPECT_EQ(f.form.Process(), cmd::kDone);
  EXPECT_EQ(f.errors, std::vector<std::string>{"Value not in valid range"});
  EXPECT_EQ(f.Number(21), 77);
}

// Breaking off puts the old text back and skips the leaving hook. The entry hook runs again when
// Process is called a second time, which is why field 0 is listed twice.
TEST(EntryForm, CtrlBreakUndoesTheFieldAndEndsProcessing) {
  FormFixture f;
  f.console.Type("zzz").Key(kCtrlBreakKey);
  EXPECT_EQ(f.form.Process(), entry_cmd::kBreak);
  EXPECT_EQ(f.Text0(), "ABC DEF");
  EXPECT_TRUE(f.left.empty());
  // Processing starts again at the same field.
  f.console.Key(keys::kEsc);
  EXPECT_EQ(f.form.Process(), cmd::kDone);
  EXPECT_EQ(f.entered, (std::vector<int>{0, 0}));
}

// Row 7 on the screen is the third row of the window, so the click lands on field 2. Row 20 lies
// below the window, and the form ends with its own command so that the caller can tell this from
// done.
TEST(EntryForm, ClicksMakeFieldsCurrentOrEndOutsideTheWindow) {
  FormFixture f;
  f.console.Click(7, 30).Then([&](TextScreen&) { EXPECT_EQ(f.form.CurrentField(), 2); });
  f.console.Click(20, 5);
  EXPECT_EQ(f.form.Process(), entry_cmd::kClickOutside);
  EXPECT_EQ(f.entered, (std::vector<int>{0, 2}));
}

// The yes/no field moves on by itself after n, so two Enters and one letter are enough to reach
// field 3, and Esc leaves that one too. Fields that were merely passed through are still reported,
// as unchanged.
TEST(EntryForm, HooksSeeEveryEntryAndLeaving) {
  FormFixture f;
  f.console.Keys({keys::kEnter, keys::kEnter}).Type("n").Keys({keys::kEsc});
  f.form.Process();
  EXPECT_EQ(f.entered, (std::vector<int>{0, 1, 2, 3}));
  std::vector<std::pair<int, bool>> expect{{0, false}, {1, false}, {2, false}, {3, false}};
  EXPECT_EQ(f.left, expect);  // N typed over N is no change
}

TEST(EntryForm, F1AsksForTheFieldsHelp) {
  FormFixture f;
  std::vector<int> topics;
  // The hook is set after the form was built, so the form has to look it up in ui when F1 is
  // pressed.
  f.ui.help = [&](int t) { topics.push_back(t); };
  f.console.Keys({keys::kF1, keys::kDown, keys::kF1, keys::kEsc});
  f.form.Process();
  EXPECT_EQ(topics, (std::vector<int>{10, 20}));
}

// What shows that an action ran, on the fixture's form: the scenario runs the keys before,
// the bound key, the keys after and Esc.
struct ActionEffect {
  EntryAction action;
  int start;  // current field at the start
  std::vector<Key> before, after;
  std::string text0 = "ABC DEF";  // field 0 afterwards
  int current = -1;               // current field right after the keys (-1: not looked at)
  int command = cmd::kDone;       // what Process returns
  size_t unread = 0;  // script steps left when it returns: 2 when the action itself ends it
  std::vector<int> topics = {};
};

// One scenario serves all the keys bound to an action, so it has to hold whichever of them is
// pressed. For kRight, Home puts the cursor at 0, the bound key moves it to 1, and z is inserted
// there: "AZBC DEF". Where the action would leave no trace, a character is typed afterwards to
// show the cursor's place or the typing mode.
const ActionEffect kEffects[] = {
    {EntryAction::kDone, 0, {CharKey('x')}, {}, "X", -1, cmd::kDone, 2},
    {EntryAction::kAccept, 0, {}, {}, "ABC DEF", 1},
    {EntryAction::kBreak, 0, {CharKey('x')}, {}, "ABC DEF", -1, entry_cmd::kBreak, 2},
    {EntryAction::kClick, 0, {}, {}, "ABC DEF", 2},
    {EntryAction::kPrevField, 2, {}, {}, "ABC DEF", 1},
    {EntryAction::kFieldDown, 2, {}, {}, "ABC DEF", 3},
    {EntryAction::kFieldUp, 2, {}, {}, "ABC DEF", 1},
    {EntryAction::kFirstField, 2, {}, {}, "ABC DEF", 0},
    {EntryAction::kLastField, 2, {}, {}, "ABC DEF", 4},
    {EntryAction::kPageDown, 0, {}, {}, "ABC DEF", 4},
    {EntryAction::kPageUp, 4, {}, {}, "ABC DEF", 0},
    {EntryAction::kRight, 0, {keys::kHome}, {CharKey('z')}, "AZBC DEF"},
    {EntryAction::kLeft, 0, {}, {CharKey('z')}, "ABC DEZF"},
    {EntryAction::kWordRight, 0, {keys::kHome}, {CharKey('z')}, "ABC ZDEF"},
    {EntryAction::kWordLeft, 0, {}, {CharKey('z')}, "ABC ZDEF"},
    {EntryAction::kHome, 0, {}, {CharKey('z')}, "ZABC DEF"},
    {EntryAction::kEnd, 0, {keys::kHome}, {CharKey('z')}, "ABC DEFZ"},
    {EntryAction::kDeleteChar, 0, {keys::kHome}, {}, "BC DEF"},
    {EntryAction::kBackspace, 0, {}, {}, "ABC DE"},
    {EntryAction::kDeleteWord, 0, {keys::kHome}, {}, "DEF"},
    {EntryAction::kClearField, 0, {}, {}, ""},
    {EntryAction::kDeleteToEnd, 0, {keys::kHome, keys::kRight}, {}, "A"},
    {EntryAction::kDeleteToStart, 0, {keys::kLeft, keys::kLeft}, {}, "EF"},
    {EntryAction::kRestore, 0, {CharKey('q'), CharKey('q')}, {}, "ABC DEF"},
    {EntryAction::kToggleInsert, 0, {keys::kHome}, {CharKey('q')}, "QBC DEF"},
    {EntryAction::kHelp, 0, {}, {}, "ABC DEF", -1, cmd::kDone, 0, {10}},
    {EntryAction::kCtrlQ, 0, {}, {CharKey('s'), CharKey('z')}, "ZABC DEF"},
    {EntryAction::kCtrlK, 0, {CharKey('x')}, {CharKey('d')}, "X", -1, cmd::kDone, 2},
    {EntryAction::kCtrlP, 0, {}, {CtrlKey('a')}, "\x01"},
};

// Every row of every binding table, pressed on a form, does what its action does: a row
// that the lookup cannot reach (a key in a form the lookup does not fold, a letter after a
// prefix in one case only) or whose handler does something else shows here.
TEST(EntryFormBindings, EveryRowReachesItsAction) {
  struct Map {
    const char* name;
    std::span<const EntryBinding> rows;
    std::vector<Key> prefix;
  } maps[] = {
      {"plain", entry_keys::kPlain, {}},
      {"Ctrl Q", entry_keys::kAfterCtrlQ, {CtrlKey('q')}},
      {"Ctrl K", entry_keys::kAfterCtrlK, {CtrlKey('k')}},
  };
  for (const Map& m : maps) {
    for (const EntryBinding& row : m.rows) {
      const ActionEffect* effect = nullptr;
      for (const ActionEffect& e : kEffects)
        if (e.action == row.action) effect = &e;
      // An action that is added to a table without a scenario in kEffects stops the test here,
      // before effect is used.
      ASSERT_NE(effect, nullptr) << m.name << " key " << row.key << ": no scenario";
      // After a prefix a letter counts in both cases and as its Ctrl letter.
      std::vector<Key> forms;
      if (m.prefix.empty()) {
        // Codes from 1 to 255 go through CharKey; zero and larger codes are used as they stand.
        forms = {row.key > 255 || row.key == 0 ? row.key : CharKey(static_cast<uint8_t>(row.key))};
      } else {
        // Rows after a prefix hold capital letters, which the arithmetic below depends on: 'S' is
        // pressed as 'S', as 's' and as Ctrl S.
        const char letter = static_cast<char>(row.key);
        forms = {CharKey(static_cast<uint8_t>(letter)),
                 CharKey(static_cast<uint8_t>(letter - 'A' + 'a')), CtrlKey(letter)};
      }
      for (Key key : forms) {
        SCOPED_TRACE(::testing::Message() << m.name << " table, key " << std::hex << key);
        FormFixture f;
        f.form.SetCurrentField(effect->start);
        std::vector<int> topics;
        f.ui.help = [&](int t) { topics.push_back(t); };
        for (Key k : effect->before) f.console.Key(k);
        for (Key k : m.prefix) f.console.Key(k);
        // The two mouse keys are queued as clicks because the form needs to know where they
        // happened.
        if (key == keys::kMouseLeft) {
          f.console.Click(7, 30);  // field 2
        } else if (key == keys::kMouseRight) {
          f.console.RightClick(1, 1);
        } else {
          f.console.Key(key);
        }
        for (Key k : effect->after) f.console.Key(k);
        int current = -1;
        // This check and the Esc after it are the two steps that stay unread when the action
        // itself ends the form.
        f.console.Then([&](TextScreen&) { current = f.form.CurrentField(); });
        f.console.Key(keys::kEsc);
        EXPECT_EQ(f.form.Process(), effect->command);
        EXPECT_EQ(f.console.Remaining(), effect->unread);
        EXPECT_EQ(f.Text0(), effect->text0);
        // When the form ended early the check above did not run and current is still -1, so there
        // is nothing to compare.
        if (effect->current >= 0 && effect->unread == 0) {
          EXPECT_EQ(current, effect->current);
        }
        EXPECT_EQ(topics, effect->topics);
        // A bell would mean that the lookup did not find the key and the form refused it.
        EXPECT_EQ(f.console.Bells(), 0);
      }
    }
  }
}

// Keys without a row: a character is typed, other keys do nothing, and a key that does not
// complete Ctrl Q or Ctrl K is refused. After Ctrl Q even a refused key counts as a key in
// the field, so a character typed next no longer replaces the text; after Ctrl K it does.
TEST(EntryFormBindings, KeysWithoutARow) {
  // The z typed last tells whether the text was still untouched: "ABC DEFZ" means an earlier key
  // had counted and z was appended, "Z" means it replaced everything. In the last case x uses up
  // the prefix, so s is an ordinary character and not the second half of Ctrl Q S.
  struct Case {
    const char* name;
    std::vector<Key> keys;
    std::string text0;
    int bells = 0;
  } cases[] = {
      {"a character replaces the text", {CharKey('~')}, "~"},
      {"a high character too", {CharKey(0xE1)}, "\xE1"},
      {"an unbound Ctrl letter is nothing, quietly", {CtrlKey('b'), CharKey('z')}, "ABC DEFZ", 0},
      {"an unbound extended key too", {keys::kF10, CharKey('z')}, "ABC DEFZ", 0},
      {"Ctrl Q with a key it lacks", {CtrlKey('q'), CharKey('x'), CharKey('z')}, "ABC DEFZ", 1},
      {"Ctrl Q with an extended key", {CtrlKey('q'), keys::kHome, CharKey('z')}, "ABC DEFZ", 1},
      {"Ctrl K with a key it lacks", {CtrlKey('k'), CharKey('x'), CharKey('z')}, "Z", 1},
      {"Ctrl P with an extended key", {CtrlKey('p'), keys::kHome, CharKey('z')}, "Z", 1},
      {"a prefix lasts one key", {CtrlKey('q'), CharKey('x'), CharKey('s')}, "ABC DEFS", 1},
  };
  for (const Case& c : cases) {
    FormFixture f;
    for (Key k : c.keys) f.console.Key(k);
    f.console.Key(keys::kEsc);
    EXPECT_EQ(f.form.Process(), cmd::kDone) << c.name;
    EXPECT_EQ(f.Text0(), c.text0) << c.name;
    EXPECT_EQ(f.console.Bells(), c.bells) << c.name;
  }
}

TEST(EntryForm, WindowLooksAndIsRemovedCleanly) {
  FormFixture f;
  // Filling the screen with one character and one attribute makes it visible whether the shadow
  // changed just colours, and gives Close something exact to restore.
  f.screen.Fill(platform::Rect{1, 1, 25, 80}, 177, 0x17);
  platform::SavedRect before = f.screen.Save(platform::Rect{1, 1, 25, 80});
  f.console.Then([&](TextScreen& s) {
    // The frame lies one cell outside the rectangle given to the form, rows 5-9 and columns 11-60,
    // so its corners are at 4, 10 and 10, 61. The six characters of the header are centred in the
    // 52 columns between them: 10 + (52 - 6) / 2 = 33.
    EXPECT_EQ(testing::CharAt(s, 4, 10), 213);
    EXPECT_EQ(testing::CharAt(s, 10, 61), 190);
    EXPECT_EQ(testing::TextAt(s, 4, 33, 6), " Test ");
    // Attribute-only shadow: characters beneath stay.
    EXPECT_EQ(testing::CharAt(s, 11, 30), 177);
    EXPECT_EQ(testing::AttrAt(s, 11, 30), 0x08);
    EXPECT_EQ(testing::AttrAt(s, 7, 63), 0x08);
    // Scroll bar in the right border, slider at the first field.
    EXPECT_EQ(testing::CharAt(s, 5, 61), 178);
    EXPECT_EQ(testing::CharAt(s, 9, 61), 176);
    // Field 0 is current and has the selected colour; the field below it has the normal one.
    EXPECT_EQ(testing::AttrAt(s, 5, 30), Colour(s, kSelectedItem));
    EXPECT_EQ(testing::AttrAt(s, 6, 30), Colour(s, kField));
    EXPECT_EQ(testing::TextAt(s, 6, 30, 3), "96 ");
    EXPECT_EQ(testing::TextAt(s, 7, 30, 1), "N");
    EXPECT_EQ(testing::TextAt(s, 8, 30, 5), "Red  ");
  });
  f.console.Key(keys::kEsc);
  f.form.Process();
  // Process leaves the window on the screen when it returns; it is Close that puts back the cells
  // beneath, shadow included.
  f.form.Close();
  platform::SavedRect after = f.screen.Save(platform::Rect{1, 1, 25, 80});
  EXPECT_TRUE(before.cells == after.cells);
}

}  // namespace
}  // namespace vxq::toolkit
