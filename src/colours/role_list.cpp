/*
 * Shows the roles in one popup and a 16 by 16 grid of attributes in another, turning keys into
 * edits of the caller's set. The list loop passes the selected role to the chooser on Enter and
 * compares its byte before and after to learn of a change. The chooser stores each cell it reaches
 * straight into the set, so redrawing the role's line is the preview, and Esc has to put the old
 * byte back.
 */
#include "colours/role_list.h"

#include <algorithm>
#include <string>

#include "colours/colour_box.h"
#include "colours/colour_help_topics.h"
#include "colours/key_translation.h"
#include "colours/screen_record.h"

namespace vxq::colours {

namespace {

using platform::Rect;
using platform::TextScreen;
namespace chars = platform::chars;

// The rows between top and bottom, 8 to 23, hold one line for each of the 16 shown roles.
constexpr Rect kRoleListBox{7, 2, 24, 26};
// Rows 6 to 21 and columns 32 to 47 lie within the edges: 16 by 16 cells, one per attribute.
constexpr Rect kChooserBox{5, 31, 22, 48};
constexpr int kLineWidth = 22;  // the label's cells behind the mark
constexpr uint8_t kMark = 0x10;
constexpr uint8_t kGridChar = 0x07;
constexpr uint8_t kCursorChar = 0x0F;
constexpr uint8_t kStartChar = 0xFE;

int RoleRow(size_t role) { return kRoleListBox.top + 1 + static_cast<int>(role); }

void DrawRoleLine(TextScreen& s, ConstAttributeSet set, size_t role, bool selected,
                  uint8_t mark_attr) {
  int row = RoleRow(role);
  s.Put(row, 3, selected ? kMark : ' ', mark_attr);
  std::string line(kRoleLabels[role]);
  // Blanks fill the label to its full width, so all 22 cells show the role's background.
  line.resize(kLineWidth, ' ');
  s.Write(row, 4, line, set[role]);
}

}  // namespace

void RunColourChooser(toolkit::Ui& ui, AttributeSet set, size_t role, uint8_t mark_attr) {
  TextScreen& s = ui.screen;
  Popup popup(s, kChooserBox, "Choices");
  const uint8_t start = set[role];
  // The low four bits are the foreground and the high four the background: 0x1F gives foreground
  // 15 on background 1.
  const int start_fg = start % 16, start_bg = start / 16;
  int fg = start_fg, bg = start_bg;
  auto row_of = [](int b) { return kChooserBox.top + 1 + b; };
  auto col_of = [](int f) { return kChooserBox.left + 1 + f; };
  for (int b = 0; b < 16; ++b)
    for (int f = 0; f < 16; ++f)
      s.Put(row_of(b), col_of(f), kGridChar, static_cast<uint8_t>(b * 16 + f));

  for (;;) {
    // Stored before the line is drawn, because DrawRoleLine takes the label's colour from the set.
    set[role] = static_cast<uint8_t>(bg * 16 + fg);
    DrawRoleLine(s, set, role, true, mark_attr);
    s.PutChar(row_of(bg), col_of(fg), kCursorChar);
    uint8_t key = ReadTranslatedKey(ui.console, ChooserKeys());
    // The start cell keeps a mark of its own, so the colour the role had stays in sight.
    bool at_start = bg == start_bg && fg == start_fg;
    // Runs before the switch, while bg and fg still name the cell the cursor is leaving.
    s.PutChar(row_of(bg), col_of(fg), at_start ? kStartChar : kGridChar);
    switch (key) {
      case folded::kUp:
        // Adding 15 steps back by one without going negative: row 0 becomes 15.
        bg = (bg + 15) % 16;
        break;
      case folded::kDown:
        bg = (bg + 1) % 16;
        break;
      case folded::kLeft:
        fg = (fg + 15) % 16;
        break;
      case folded::kRight:
        fg = (fg + 1) % 16;
        break;
      case chars::kEsc:
        set[role] = start;
        DrawRoleLine(s, set, role, true, mark_attr);
        return;
      // Nothing to store: the top of the loop has already put the chosen attribute in the set.
      case chars::kEnter:
        return;
      case folded::kF1:
        ui.Help(help_topic::kChooser);
        break;
      default:
        break;
    }
  }
}

bool RunRoleList(toolkit::Ui& ui, AttributeSet set) {
  TextScreen& s = ui.screen;
  Popup popup(s, kRoleListBox, "Colors");
  // The marks keep the menu colour the list opened with, whatever the chooser does to it.
  const uint8_t mark_attr = set[role::kMenuText];
  for (size_t r = 0; r < kShownRoles; ++r) DrawRoleLine(s, set, r, false, mark_attr);
  // Once true it stays true, even if a later visit to the chooser restores the first colour.
  bool changed = false;
  size_t i = 0;
  for (;;) {
    DrawRoleLine(s, set, i, true, mark_attr);
    const ListKey read = ReadListKey(ui.console, ChooserKeys());
    // The wheel stops at the first and the last role, where the arrow keys go round.
    if (read.wheel != 0) {
      // The test for 0 comes first because i is unsigned and 0 - 1 would wrap to a huge index.
      const size_t to = read.wheel < 0 ? (i == 0 ? 0 : i - 1) : std::min(i + 1, kShownRoles - 1);
      if (to != i) DrawRoleLine(s, set, i, false, mark_attr);
      i = to;
      continue;
    }
    switch (read.key) {
      case chars::kEnter: {
        uint8_t before = set[i];
        RunColourChooser(ui, set, i, mark_attr);
        if (set[i] != before) changed = true;
        break;
      }
      case chars::kEsc:
        return changed;
      case folded::kUp:
        DrawRoleLine(s, set, i, false, mark_attr);
        i = (i + kShownRoles - 1) % kShownRoles;
        break;
      case folded::kDown:
        DrawRoleLine(s, set, i, false, mark_attr);
        i = (i + 1) % kShownRoles;
        break;
      case folded::kF1:
        ui.Help(help_topic::kRoleList);
        break;
      default:
        break;
    }
  }
}

}  // namespace vxq::colours
