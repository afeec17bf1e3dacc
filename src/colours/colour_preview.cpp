/*
 * Draws the colour screen's layout straight onto the text screen and keeps no state, so each
 * function can be called again to refresh its part. Later writes cover earlier ones, which is why
 * backgrounds and outer boxes come first. The preview takes its colours from the set passed in,
 * while the panel uses fixed attributes and does not change with the edits.
 */
#include "colours/colour_preview.h"

#include <string>

#include "colours/colour_box.h"
#include "colours/screen_record.h"

namespace vxq::colours {

using platform::Rect;
using platform::TextScreen;

void DrawPreview(TextScreen& s, ConstAttributeSet set) {
  s.Write(1, 4, "Command line color", set[role::kPromptLine]);
  s.FillAttr(Rect{1, 1, 1, 80}, set[role::kPromptLine]);
  s.Write(2, 61, "Status line color", set[role::kWindowStatus]);
  s.FillAttr(Rect{2, 1, 2, 80}, set[role::kWindowStatus]);

  // This box fills rows 3 to 18 and must precede the three boxes drawn inside it, or its blanks
  // would wipe them.
  DrawColourBox(s, Rect{3, 1, 18, 80}, set[role::kNormalText], "Standard Window");
  s.Put(14, 4, ' ', set[role::kBlockCursor]);
  s.Write(14, 6, "<- Block cursor and error message color", set[role::kBlockCursor]);
  s.Write(15, 28, "This is the standard text color", set[role::kNormalText]);
  s.Write(16, 45, "This is the blocked text color", set[role::kMarkedBlock]);

  DrawColourBox(s, Rect{4, 4, 6, 27}, set[role::kMenuFrame], "Menus");
  s.Write(5, 7, "Menu Bar  Menu Item", set[role::kMenuText]);
  // Columns 6 to 15 cover "Menu Bar" at 7 to 14 with a blank either side; column 17 below is the M
  // of "Menu Item".
  s.FillAttr(Rect{5, 6, 5, 15}, set[role::kMenuSelect]);
  s.PutAttr(5, 17, set[role::kMenuHilite]);

  DrawColourBox(s, Rect{4, 41, 7, 76}, set[role::kHeaderFrame], "Message Header");
  s.Write(5, 43, "Text color", set[role::kHeaderText]);
  s.Write(6, 65, "Data color", set[role::kHeaderData]);

  DrawColourBox(s, Rect{8, 23, 12, 60}, set[role::kInputFrame], "InputWindow");
  s.Write(9, 26, "Text color", set[role::kInputText]);
  s.Write(9, 48, "Data color", set[role::kInputData]);
  s.Write(10, 33, "Selected item color", set[role::kMenuSelect]);
  s.Write(11, 33, "Special field color", set[role::kInputSpecial]);
}

void DrawBlinkHelp(TextScreen& s, bool highlighted_background) {
  s.Write(24, 41, "<Ctrl B> toggle blink ", kPanelAttr);
  // Both words are three cells wide, so either overwrites the other; column 63 is 41 plus the 22
  // characters before it.
  s.Write(24, 63, highlighted_background ? " On" : "Off", kPanelAttr);
}

void DrawBottomRow(TextScreen& s) {
  s.Fill(Rect{25, 1, 25, 80}, 0xB0, kPanelAttr);
  s.Write(25, 13, "<Ctrl E> edit this set      <Ctrl I> insert to library", kPanelAttr);
}

void DrawBottomPanel(TextScreen& s, bool highlighted_background) {
  s.Fill(Rect{19, 1, 25, 80}, 0xB0, kPanelAttr);
  // The name is left to ShowSetName, whose cells 26 to 53 lie inside this box.
  DrawColourBox(s, Rect{20, 21, 22, 59}, kNameBoxAttr, "Current color set name");
  s.Write(21, 3, "<+> or <-> to", kPanelAttr);
  s.Write(22, 2, "cycle selection", kPanelAttr);
  s.Write(21, 63, "<Esc>  abort", kPanelAttr);
  s.Write(22, 62, "<Enter> select", kPanelAttr);
  s.Write(24, 13, "<Ctrl P> edit pallet        ", kPanelAttr);
  DrawBlinkHelp(s, highlighted_background);
  DrawBottomRow(s);
}

void ShowSetName(TextScreen& s, std::string_view name) {
  // Padded: the tail of a longer name shown before would read as part of this one.
  std::string shown(name.substr(0, kSetNameWidth));
  shown.resize(kSetNameWidth, ' ');
  s.Write(kSetNameRow, kSetNameCol, shown, kNameBoxAttr);
}

}  // namespace vxq::colours
