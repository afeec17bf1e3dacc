#pragma once
// The reader's screen colours: two attribute sets (monochrome, colour) of 23 roles each,
// then sixteen palette registers and the border register. The record is its bytes; these
// are the offsets, the built-in values and the names the colour screens show.

#include <array>
#include <cstdint>
#include <string_view>

#include "areas/installer.h"
#include "areas/main_record.h"
#include "platform/text_screen.h"

namespace vxq::colours {

constexpr size_t kRolesPerSet = 23;
constexpr size_t kShownRoles = 16;  // roles 16-22 are carried, never shown or edited
constexpr size_t kMonoSetOffset = 0;
constexpr size_t kColourSetOffset = 23;
constexpr size_t kColourPartSize = 46;
constexpr size_t kPaletteOffset = 46;
constexpr size_t kPaletteRegisters = 16;
constexpr size_t kBorderOffset = 62;
constexpr size_t kPalettePartSize = 17;

// The main-record options that steer the colours.
using areas::kCustomPaletteOffset;
using areas::kHighlightedBackgroundOffset;

using ColourPart = std::array<uint8_t, kColourPartSize>;

// Role labels as the role list shows them; the leading blank belongs to the label.
inline constexpr std::array<std::string_view, kShownRoles> kRoleLabels = {
    " Normal Text",       " Marked Block",        " Window Status",        " Prompt Line",
    " Block Cursor",      " Menu Text",           " Menu Frame",           " Menu Select",
    " Menu Hilite",       " Message header text", " Message header data",  " Message header frame",
    " Input window text", " Input window data",   " Input window special", " Input window frame",
};

// Names of the palette registers, 14 characters each.
inline constexpr std::array<std::string_view, kPaletteRegisters> kColourNames = {
    "Normal Black  ", "Normal Blue   ", "Normal Green  ", "Normal Cyan   ",
    "Normal Red    ", "Normal Purple ", "Normal Yellow ", "Normal White  ",
    "Intense Black ", "Intense Blue  ", "Intense Green ", "Intense Cyan  ",
    "Intense Red   ", "Intense Purple", "Intense Yellow", "Intense White ",
};

// Roles named by their use in the reader.
namespace role {
constexpr size_t kNormalText = 0;
constexpr size_t kMarkedBlock = 1;
constexpr size_t kWindowStatus = 2;
constexpr size_t kPromptLine = 3;
constexpr size_t kBlockCursor = 4;
constexpr size_t kMenuText = 5;
constexpr size_t kMenuFrame = 6;
constexpr size_t kMenuSelect = 7;
constexpr size_t kMenuHilite = 8;
constexpr size_t kHeaderText = 9;
constexpr size_t kHeaderData = 10;
constexpr size_t kHeaderFrame = 11;
constexpr size_t kInputText = 12;
constexpr size_t kInputData = 13;
constexpr size_t kInputSpecial = 14;
constexpr size_t kInputFrame = 15;
}  // namespace role

// The record the installer holds until the executable's record replaces it.
areas::ScreenRecord BuiltInScreenRecord();

// 1 (the colour set) when the display works in colour, else 0 (the monochrome set).
inline size_t ActiveSetIndex(const platform::TextScreen& screen) {
  return screen.IsColour() ? 1 : 0;
}

// The 17 palette bytes of the record, in the order the adapter takes them.
platform::TextScreen::Palette PalettePart(const areas::ScreenRecord& record);

}  // namespace vxq::colours
