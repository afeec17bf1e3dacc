#pragma once
// The boxes of the colour screens: a rectangle of blanks with a frame and a centred header
// in one attribute, and pop-ups that give back the cells and the text window they covered.

#include <string_view>

#include "platform/text_screen.h"

namespace vxq::colours {

// outer is the rectangle with its frame; the header is cut to the inner width.
void DrawColourBox(platform::TextScreen& s, const platform::Rect& outer, uint8_t attr,
                   std::string_view header);

inline platform::Rect Interior(const platform::Rect& outer) {
  return platform::Rect{outer.top + 1, outer.left + 1, outer.bottom - 1, outer.right - 1};
}

// A pop-up box in 0x1F over outer: its interior is the text window while it lives; on
// closing the cells beneath and the text window come back.
class Popup {
 public:
  Popup(platform::TextScreen& s, const platform::Rect& outer, std::string_view header);
  Popup(const Popup&) = delete;
  Popup& operator=(const Popup&) = delete;

 private:
  platform::ScreenStateGuard keep_;
};

}  // namespace vxq::colours
