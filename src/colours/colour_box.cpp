/*
 * Paints framed boxes with a header, and builds a pop-up from one such box and a guard on the
 * screen state.
 */
#include "colours/colour_box.h"

#include "toolkit/frame.h"

namespace vxq::colours {

void DrawColourBox(platform::TextScreen& s, const platform::Rect& outer, uint8_t attr,
                   std::string_view header) {
  s.Fill(outer, ' ', attr);
  platform::Rect in = Interior(outer);
  toolkit::DrawFrame(s, in, attr);
  toolkit::DrawHeaderCentred(s, in, header, attr);
}

Popup::Popup(platform::TextScreen& s, const platform::Rect& outer, std::string_view header)
    : keep_(s) {
  // Saved before the box is painted; any later, the guard would keep the box itself.
  keep_.KeepCells(outer).KeepWindow();
  DrawColourBox(s, outer, 0x1F, header);
  s.SetWindow(Interior(outer));
  s.SetCursorShape(platform::CursorShape::kHidden);
}

}  // namespace vxq::colours
