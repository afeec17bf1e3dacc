#pragma once
// Framed windows: the frame characters, headers in the top border, the
// attribute-only shadow and vertical scroll bars.

#include <string_view>

#include "platform/text_screen.h"

namespace vxq::toolkit {

// Frame characters of the installer's windows (single sides, double top and bottom).
struct FrameChars {
  uint8_t top_left = 213, top_right = 184, bottom_left = 212, bottom_right = 190;
  uint8_t horizontal = 205, vertical = 179;
};

// Draws the frame around the interior rectangle (the frame lies outside it).
void DrawFrame(platform::TextScreen& s, const platform::Rect& interior, uint8_t attr,
               const FrameChars& chars = FrameChars{});
// Header centred in the top border of the frame around the interior.
void DrawHeaderCentred(platform::TextScreen& s, const platform::Rect& interior,
                       std::string_view text, uint8_t attr);
// Header ending at the right end of the top border.
void DrawHeaderRight(platform::TextScreen& s, const platform::Rect& interior, std::string_view text,
                     uint8_t attr);
// The shadow of a frame around the interior: one row below and two columns to the right,
// changing only the attributes, so the characters beneath stay visible.
void DrawShadow(platform::TextScreen& s, const platform::Rect& interior, uint8_t attr);
// The area a framed window with shadow covers, for saving and restoring what is beneath.
platform::Rect FramedArea(const platform::Rect& interior, bool with_shadow);
// A vertical scroll bar in column col, rows top..bottom: bar 176, slider 178 at the
// position that pos (0..count-1) of count takes.
void DrawVerticalScrollBar(platform::TextScreen& s, int col, int top, int bottom, int pos,
                           int count, uint8_t attr);

}  // namespace vxq::toolkit
