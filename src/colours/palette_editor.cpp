/*
 * Edits the palette registers of the screen record on a full screen of its own, with a register
 * list, a chart of the 256 attributes and a ruler with a marker. Each turn of the loop reads the
 * selected register from the record, draws it, then applies one key. A change goes into the record
 * and to the display at once, so there is no separate saving here. The old screen must be saved
 * before the first drawing, and the guard restores it on return.
 */
#include "colours/palette_editor.h"

#include <algorithm>
#include <new>
#include <string>

#include "colours/colour_help_topics.h"
#include "colours/screen_record.h"
#include "platform/keys.h"
#include "toolkit/status_line.h"

namespace vxq::colours {

namespace {

using platform::Rect;
using platform::TextScreen;
namespace keys = platform::keys;

constexpr uint8_t kTextAttr = 0x0F;
constexpr uint8_t kMarkerAttr = 0x0E;
constexpr int kRulerCol = 8;  // value v stands at column 8 + v
constexpr int kMarkerRow = 23;
constexpr int kMaxValue = 63;

// Uses n as the background, with white text for the first eight and black for the rest: n = 1
// gives 0x1F and n = 9 gives 0x90.
uint8_t ListAttr(size_t n) { return static_cast<uint8_t>(n < 8 ? n * 16 + 15 : n * 16); }

// v must have at most three characters, or the unsigned 3 - s.size() wraps; 7 becomes two blanks
// and "7".
std::string Value3(int v) {
  std::string s = std::to_string(v);
  return std::string(3 - s.size(), ' ') + s;
}

void DrawFixedParts(TextScreen& s) {
  // High digit down, low digit across: attribute 0x1F lands in row 2, column 47.
  for (int a = 0; a < 256; ++a) s.Put(a / 16 + 1, 32 + a % 16, '*', static_cast<uint8_t>(a));
  s.Write(21, kRulerCol, "0       8       16      24      32      40      48      56     63",
          kTextAttr);
  std::string ticks(64, static_cast<char>(0xC4));
  ticks[0] = static_cast<char>(0xC3);
  for (int i = 8; i <= 56; i += 8) ticks[static_cast<size_t>(i)] = static_cast<char>(0xC5);
  ticks[63] = static_cast<char>(0xB4);
  s.Write(22, kRulerCol, ticks, kTextAttr);
  s.Write(25, 2, "<Up>, <Down> selects pallet  <Left>, <Right>, <Tab>, <Shift Tab> selects color",
          kTextAttr);
}

void ClearMarkerRow(TextScreen& s) {
  s.Write(kMarkerRow, kRulerCol, std::string(64, ' '), kMarkerAttr);
}

}  // namespace

std::optional<platform::SavedRect> SaveWholeScreen(const TextScreen& s) {
  try {
    return s.Save(Rect{1, 1, s.Rows(), s.Cols()});
  } catch (const std::bad_alloc&) {
    return std::nullopt;
  }
}

void RunPaletteEditor(areas::ScreenRecord& record, toolkit::Ui& ui, const ScreenSaver& save) {
  TextScreen& s = ui.screen;
  std::optional<platform::SavedRect> saved = save(s);
  if (!saved) {
    toolkit::ShowMessage(ui, "Insufficent RAM");
    return;
  }
  platform::ScreenStateGuard keep(s);
  keep.KeepCells(std::move(*saved)).KeepTextAttr();
  s.Clear(kTextAttr);
  DrawFixedParts(s);
  for (size_t n = 0; n < kPaletteRegisters; ++n) {
    s.Write(static_cast<int>(n) + 1, 1, kColourNames[n], ListAttr(n));
    s.Write(static_cast<int>(n) + 1, 15, Value3(record[kPaletteOffset + n]), ListAttr(n));
  }

  size_t r = 0;
  auto store_and_load = [&](int v) {
    record[kPaletteOffset + r] = static_cast<uint8_t>(v);
    s.LoadPalette(PalettePart(record));
  };
  for (;;) {
    s.Write(20, 37, kColourNames[r], kTextAttr);
    // A stray byte above 63 in the record is shown and stepped as it is, but the marker
    // stays on the ruler.
    int v = record[kPaletteOffset + r];
    // The string starts one cell left of its arrow: v = 10 starts at column 17 and points at 18.
    int marker_col = kRulerCol - 1 + std::min(v, kMaxValue);
    s.Write(kMarkerRow, marker_col, std::string{' ', '\x18', ' '}, kMarkerAttr);
    s.Write(static_cast<int>(r) + 1, 15, Value3(v), ListAttr(r));

    platform::Key key = ui.console.ReadKey().key;
    uint8_t ch = platform::KeyChar(key);
    if (ch == 0) {
      switch (key) {
        case keys::kUp:  // the next register, listed one row lower
          r = (r + 1) % kPaletteRegisters;
          ClearMarkerRow(s);
          break;
        case keys::kDown:
          // Adding the count first keeps the unsigned r from wrapping below 0.
          r = (r + kPaletteRegisters - 1) % kPaletteRegisters;
          ClearMarkerRow(s);
          break;
        case keys::kShiftTab:
          // 12 becomes 4, but 7 and below stay. A jump of 8 goes beyond the marker's own blanks,
          // so its row is cleared.
          if (v > 7) v -= 8;
          store_and_load(v);
          ClearMarkerRow(s);
          break;
        case keys::kLeft:  // the marker's own blanks wipe the arrow beside it
          if (v > 0) --v;
          store_and_load(v);
          break;
        case keys::kRight:
          if (v < kMaxValue) ++v;
          store_and_load(v);
          break;
        case keys::kF1:
          ui.Help(help_topic::kPaletteEditor);
          break;
        default:
          break;
      }
    } else if (ch == platform::chars::kTab) {
      // 55 becomes 63, the top of the ruler; from 56 up the value stays.
      if (v < 56) v += 8;
      store_and_load(v);
      ClearMarkerRow(s);
    } else if (ch == platform::chars::kEsc) {
      // Outside the switch, so this ends the loop; the edits stay in the record.
      break;
    }
  }
}

}  // namespace vxq::colours
