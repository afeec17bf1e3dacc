/*
 * Plays scripts of keys into the palette editor and checks what it leaves in the screen record, on
 * the display and in the text cells. The last test reaches the editor through the colour screen,
 * the others call it directly. A script is queued first, with callbacks between the keys that look
 * at the live screen, and it runs when the editor is called; checks on the record therefore come
 * after the call. The expected numbers build on the rig's palette, where register n starts as 10 +
 * n.
 */
#include <gtest/gtest.h>

#include "colours/colour_screen.h"
#include "colours/palette_editor.h"
#include "colours/screen_record.h"
#include "fixtures/colours_fixture.h"
#include "support/screen_text.h"

namespace vxq::colours {
namespace {

using fixtures::ColourScreenRig;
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

// Foreground 15 on backgrounds 0 to 7 and foreground 0 on 8 to 15, so that the text stands out: 7
// gives 0x7F, 8 gives 0x80.
uint8_t ListAttr(int n) { return static_cast<uint8_t>(n < 8 ? n * 16 + 15 : n * 16); }

// The value at (row r + 1, column 15), as the list shows it.
std::string Shown(int v) {
  // Right-aligned in three columns, so 10 becomes " 10". A number of more than three digits would
  // make the subtraction below wrap round; the register values used here end at 63.
  std::string s = std::to_string(v);
  return std::string(3 - s.size(), ' ') + s;
}

TEST(PaletteEditor, Layout) {
  ColourScreenRig rig;  // registers 10 + n
  rig.console.Then([](TextScreen& s) {
    // The grid shows attribute a at row a / 16 + 1, column 32 + a % 16: 0x5A stands at row 6,
    // column 42.
    for (int a = 0; a < 256; ++a) {
      EXPECT_EQ(CharAt(s, a / 16 + 1, 32 + a % 16), '*') << a;
      EXPECT_EQ(AttrAt(s, a / 16 + 1, 32 + a % 16), a) << a;
    }
    for (int n = 0; n < 16; ++n) {
      EXPECT_EQ(TextAt(s, n + 1, 1, 17),
                std::string(kColourNames[static_cast<size_t>(n)]) + Shown(10 + n))
          << n;
      EXPECT_TRUE(AllAttr(s, Rect{n + 1, 1, n + 1, 17}, ListAttr(n))) << n;
      EXPECT_EQ(TextAt(s, n + 1, 18, 14), std::string(14, ' ')) << n;
    }
    EXPECT_EQ(TextAt(s, 20, 37, 14), "Normal Black  ");
    EXPECT_EQ(AttrAt(s, 20, 37), 0x0F);
    EXPECT_EQ(TextAt(s, 21, 8, 65),
              "0       8       16      24      32      40      48      56     63");
    // The ruler has one column per value, so value v stands at column 8 + v. Seven pieces of eight
    // columns cover 0 to 55, and the last eight, 56 to 63, close with the end mark: 7 * 8 + 8 =
    // 64.
    std::string ticks = "\xC3" + std::string(7, '\xC4');
    for (int i = 0; i < 6; ++i) ticks += "\xC5" + std::string(7, '\xC4');
    ticks += "\xC5" + std::string(6, '\xC4') + "\xB4";
    EXPECT_EQ(TextAt(s, 22, 8, 64), ticks);
    EXPECT_TRUE(AllAttr(s, Rect{21, 8, 22, 71}, 0x0F));
    // Register 0 holds 10: the arrow stands at column 18 with a blank either side.
    EXPECT_EQ(TextAt(s, 23, 17, 3), " \x18 ");
    EXPECT_TRUE(AllAttr(s, Rect{23, 17, 23, 19}, 0x0E));
    EXPECT_EQ(
        TextAt(s, 25, 2, 79),
        std::string(
            "<Up>, <Down> selects pallet  <Left>, <Right>, <Tab>, <Shift Tab> selects color") +
            " ");
    EXPECT_EQ(AttrAt(s, 25, 2), 0x0F);
    EXPECT_EQ(AttrAt(s, 19, 1), 0x0F);  // cleared in white on black
  });
  rig.console.Key(keys::kEsc);
  RunPaletteEditor(rig.inst.screen_record, rig.ui);
  EXPECT_EQ(rig.inst.screen_record, ColourScreenRig::DistinctRecord());
  EXPECT_EQ(rig.screen.PaletteLoads(), 0);
}

// Up goes to the register with the next higher number, one row lower in the list, and wraps from
// 15 to 0. Tab and Shift Tab move by 8 or not at all: 55 becomes 63, but 56 stays 56 and isn't
// raised to 63. An editing key loads the palette even when the value can't move, while selecting a
// register doesn't load it.
TEST(PaletteEditor, Keys) {
  struct Case {
    const char* name;
    int reg;        // register set to start before the keys
    uint8_t start;  // its value
    std::vector<Key> keys;
    int changed_reg;
    int want;
    int loads;
    int selected;  // register selected at the end
  } cases[] = {
      {"up selects the next register", 1, 11, {keys::kUp, keys::kRight}, 1, 12, 1, 1},
      {"down on 0 selects 15", 15, 25, {keys::kDown, keys::kLeft}, 15, 24, 1, 15},
      {"up on 15 selects 0", 0, 10,
       [] {
         // Sixteen times Up goes once round, so the Right that follows edits register 0 again and
         // 10 becomes 11.
         std::vector<Key> k(16, keys::kUp);
         k.push_back(keys::kRight);
         return k;
       }(),
       0, 11, 1, 0},
      {"down then up", 0, 10, {keys::kDown, keys::kUp, keys::kTab}, 0, 18, 1, 0},
      {"tab adds 8", 0, 10, {keys::kTab}, 0, 18, 1, 0},
      {"tab from 55", 0, 55, {keys::kTab}, 0, 63, 1, 0},
      {"tab on 56 stays but loads", 0, 56, {keys::kTab}, 0, 56, 1, 0},
      {"tab on 63 stays but loads", 0, 63, {keys::kTab, keys::kTab}, 0, 63, 2, 0},
      {"shift tab takes 8", 0, 8, {keys::kShiftTab}, 0, 0, 1, 0},
      {"shift tab on 7 stays but loads", 0, 7, {keys::kShiftTab}, 0, 7, 1, 0},
      {"left on 0 stays but loads", 0, 0, {keys::kLeft}, 0, 0, 1, 0},
      {"right on 63 stays but loads", 0, 63, {keys::kRight}, 0, 63, 1, 0},
      {"left and right", 0, 30, {keys::kLeft, keys::kLeft, keys::kRight}, 0, 29, 3, 0},
      {"other keys do nothing",
       0,
       10,
       {keys::kF1, CharKey('a'), keys::kHome, keys::kEnter, keys::kPgUp, CtrlKey('p')},
       0,
       10,
       0,
       0},
  };
  for (const auto& c : cases) {
    ColourScreenRig rig;
    rig.inst.screen_record[kPaletteOffset + static_cast<size_t>(c.reg)] = c.start;
    // Copied after the start value is set and changed in one place, so the later comparison also
    // catches an edit that hit another register.
    areas::ScreenRecord want = rig.inst.screen_record;
    want[kPaletteOffset + static_cast<size_t>(c.changed_reg)] = static_cast<uint8_t>(c.want);
    for (Key k : c.keys) rig.console.Key(k);
    rig.console.Then([&](TextScreen& s) {
      EXPECT_EQ(TextAt(s, 20, 37, 14), kColourNames[static_cast<size_t>(c.selected)]) << c.name;
      EXPECT_EQ(TextAt(s, c.changed_reg + 1, 15, 3), Shown(c.want)) << c.name;
      if (c.loads > 0) {
        EXPECT_EQ(s.GetPalette(), PalettePart(want)) << c.name;
      }
    });
    rig.console.Click(10, 40);  // the mouse does nothing here
    rig.console.Key(keys::kEsc);
    RunPaletteEditor(rig.inst.screen_record, rig.ui);
    EXPECT_EQ(rig.console.Remaining(), 0u) << c.name;
    EXPECT_EQ(rig.inst.screen_record, want) << c.name;
    EXPECT_EQ(rig.screen.PaletteLoads(), c.loads) << c.name;
  }
}

// The arrow stands at column 8 plus the value: Tab on 10 gives 18 and so column 26, and Up selects
// register 1, whose 11 gives column 19. At 0 and 63 the coloured cells beside the arrow reach
// columns 7 and 72, just outside the 64 columns of the ruler.
TEST(PaletteEditor, MarkerFollowsTheValue) {
  struct Case {
    const char* name;
    uint8_t start;
    std::vector<Key> keys;
    int arrow_col;
  } cases[] = {
      {"zero", 0, {}, 8},
      {"sixty-three", 63, {}, 71},
      {"left to zero wipes the old arrow", 1, {keys::kLeft}, 8},
      {"right to sixty-three wipes the old arrow", 62, {keys::kRight}, 71},
      {"tab clears the row", 10, {keys::kTab}, 26},
      {"shift tab clears the row", 40, {keys::kShiftTab}, 40},
      {"another register", 10, {keys::kUp}, 19},
  };
  for (const auto& c : cases) {
    ColourScreenRig rig;
    rig.inst.screen_record[kPaletteOffset] = c.start;
    for (Key k : c.keys) rig.console.Key(k);
    rig.console.Then([&](TextScreen& s) {
      std::string want(64, ' ');
      want[static_cast<size_t>(c.arrow_col - 8)] = '\x18';
      EXPECT_EQ(TextAt(s, 23, 8, 64), want) << c.name;
      EXPECT_TRUE(AllAttr(s, Rect{23, c.arrow_col - 1, 23, c.arrow_col + 1}, 0x0E)) << c.name;
    });
    rig.console.Key(keys::kEsc);
    RunPaletteEditor(rig.inst.screen_record, rig.ui);
  }
}

TEST(PaletteEditor, EscGivesTheScreenBack) {
  ColourScreenRig rig;
  // A pattern of changing characters and colours; on a blank screen an incomplete restore could
  // pass unnoticed.
  for (int row = 1; row <= 25; ++row)
    for (int col = 1; col <= 80; ++col)
      rig.screen.Put(row, col, static_cast<uint8_t>(row * 7 + col), static_cast<uint8_t>(col));
  rig.screen.SetTextAttr(0x3A);
  const auto before = rig.screen.Save(Rect{1, 1, 25, 80}).cells;
  rig.console.Keys({keys::kUp, keys::kRight, keys::kEsc});
  RunPaletteEditor(rig.inst.screen_record, rig.ui);
  EXPECT_EQ(rig.screen.Save(Rect{1, 1, 25, 80}).cells, before);
  EXPECT_EQ(rig.screen.TextAttr(), 0x3A);
  EXPECT_EQ(rig.inst.screen_record[kPaletteOffset + 1], 12);  // the change stays
}

// The last argument takes the place of the routine that copies the screen and returns nothing, as
// if memory had run out. The editor then rings once, shows its message on row 25 and returns after
// one key, with the text underneath still there.
TEST(PaletteEditor, NoMemoryForTheScreenCopy) {
  ColourScreenRig rig;
  rig.screen.Write(10, 10, "underneath", 0x07);
  std::string message;
  rig.console.Then([&](TextScreen& s) { message = TextAt(s, 25, 1, 80); });
  rig.console.Key(keys::kRight);  // answers the message, edits nothing
  RunPaletteEditor(rig.inst.screen_record, rig.ui,
                   [](const TextScreen&) { return std::optional<platform::SavedRect>(); });
  std::string want = "Insufficent RAM. Press any key...";
  EXPECT_EQ(message, want + std::string(80 - want.size(), ' '));
  EXPECT_EQ(rig.console.Bells(), 1);
  EXPECT_EQ(rig.console.Remaining(), 0u);
  EXPECT_EQ(rig.inst.screen_record, ColourScreenRig::DistinctRecord());
  EXPECT_EQ(rig.screen.PaletteLoads(), 0);
  EXPECT_EQ(TextAt(rig.screen, 10, 10, 10), "underneath");
}

// From the colour screen: palette changes stay in the record whatever the user answers,
// are loaded whether or not the custom palette is in use, and are offered on "Quit".
TEST(PaletteEditor, FromTheColourScreen) {
  for (uint8_t custom : {uint8_t{0}, uint8_t{1}}) {
    ColourScreenRig rig;
    rig.inst.main_record[kCustomPaletteOffset] = custom;
    std::vector<platform::Cell> before;
    rig.console.Then([&](TextScreen& s) { before = s.Save(Rect{1, 1, 25, 80}).cells; });
    rig.console.Keys({CtrlKey('p'), keys::kRight, keys::kEsc});
    rig.console.Then([&](TextScreen& s) {
      EXPECT_EQ(s.Save(Rect{1, 1, 25, 80}).cells, before) << int(custom);
    });
    // Esc leaves without a question although the palette was edited: a palette change isn't one
    // the colour screen asks about, so no answer is queued.
    rig.console.Key(keys::kEsc);
    RunColourScreen(rig.inst, rig.ui);
    EXPECT_EQ(rig.console.Remaining(), 0u);
    EXPECT_EQ(rig.inst.screen_record[kPaletteOffset], 11) << int(custom);
    EXPECT_TRUE(rig.inst.records_changed);  // the edited palette is offered on "Quit"
    // One load by the editor; with the custom palette also entry and leaving.
    EXPECT_EQ(rig.screen.PaletteLoads(), custom ? 3 : 1) << int(custom);
  }
}

}  // namespace
}  // namespace vxq::colours
