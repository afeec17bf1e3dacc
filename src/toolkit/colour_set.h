#pragma once
// The installer's own colours: 31 fixed pairs (colour display / monochrome display)
// for its windows. Not part of the reader's screen record.

#include <cstdint>

#include "platform/text_screen.h"

namespace vxq::toolkit {

// Which pair colours which element of the installer's windows.
enum ColourRole : int {
  kFrame = 0,          // 1F/0F window frames
  kHeader = 1,         // 1E/0F headers in frames
  kSectionText = 2,    // 1A/07 section headings of entry screens
  kSelectedItem = 3,   // 2F/70 current menu item, current field
  kShadow = 4,         // 08/0F attribute-only shadows
  kErrorText = 5,      // 4F/09
  kScrollBar = 6,      // 1A/07 scroll bars
  kProtectedItem = 8,  // 17/07 disabled menu items
  kMenuItem = 9,       // 1F/0F menu items
  kHotKey = 1,         // 1E/0F first letters of menu items
  kPrompt = 9,         // 1F/0F field labels
  kField = 14,         // 30/70 fields that are not current
  kStatusLine = 15,    // 1F/70 status line and the two title rows
  kHelpText = 21,      // 17/07 help window text
  kHelpFrame = 22,     // 1F/0F help window frame
  kHelpXref = 24,      // 3F/70 cross references
  kHelpAttr1 = 25,     // 1B/0F help text attributes 1, 2, 3 and 5
  kHelpAttr2 = 26,
  kHelpAttr3 = 27,
  kHelpAttr5 = 28,
  kHelpXrefSelected = 29,  // 3F/70
  kKeyboardWindow = 11,    // 17/07 the keyboard installation's window
  kMouseCursor = 30,       // 4F/70
};

inline constexpr uint8_t kColourPairs[31][2] = {
    {0x1F, 0x0F}, {0x1E, 0x0F}, {0x1A, 0x07}, {0x2F, 0x70}, {0x08, 0x0F}, {0x4F, 0x09},
    {0x1A, 0x07}, {0x1A, 0x07}, {0x17, 0x07}, {0x1F, 0x0F}, {0x2F, 0x70}, {0x17, 0x07},
    {0x13, 0x07}, {0x13, 0x0F}, {0x30, 0x70}, {0x1F, 0x70}, {0x3F, 0x70}, {0x31, 0x0F},
    {0x31, 0x0F}, {0x31, 0x0F}, {0x2F, 0x70}, {0x17, 0x07}, {0x1F, 0x0F}, {0x1F, 0x0F},
    {0x3F, 0x70}, {0x1B, 0x0F}, {0x17, 0x0F}, {0x1C, 0x70}, {0x1E, 0x09}, {0x3F, 0x70},
    {0x4F, 0x70},
};

inline uint8_t Colour(const platform::TextScreen& screen, int pair) {
  return kColourPairs[pair][screen.IsColour() ? 0 : 1];
}

}  // namespace vxq::toolkit
