#pragma once
// What the colour screen draws: the mock-up of the reader's screen (rows 1-18) in the
// attribute set being edited, and the bottom panel with its help texts and the set name.

#include <cstdint>
#include <span>
#include <string_view>

#include "platform/text_screen.h"

namespace vxq::colours {

using AttributeSet = std::span<uint8_t, 23>;
using ConstAttributeSet = std::span<const uint8_t, 23>;

constexpr int kSetNameRow = 21;
constexpr int kSetNameCol = 26;
constexpr int kSetNameWidth = 28;
constexpr uint8_t kPanelAttr = 0x0F;
constexpr uint8_t kNameBoxAttr = 0x1F;

void DrawPreview(platform::TextScreen& s, ConstAttributeSet set);

// Rows 19-25 with the name box, the help texts and the blink word.
void DrawBottomPanel(platform::TextScreen& s, bool highlighted_background);
// "<Ctrl B> toggle blink " and "Off" or " On" at row 24, column 41.
void DrawBlinkHelp(platform::TextScreen& s, bool highlighted_background);
// Row 25: shade and the Ctrl E / Ctrl I help line, as after a prompt there.
void DrawBottomRow(platform::TextScreen& s);
// The name in the name box; bytes go into cells as they are, at most 28 of them, and a
// shorter name is padded so no part of the previous one stays.
void ShowSetName(platform::TextScreen& s, std::string_view name);

inline constexpr std::string_view kCurrentSetName = "   Your current color set   ";

}  // namespace vxq::colours
