#pragma once
// The choice fields of the options screen: how each steps and what it shows.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "options/option_fields.h"

namespace vxq::options {

// The texts a choice field steps through; the first stands for the value lo.
struct ChoiceList {
  int lo = 0;
  std::span<const std::string_view> texts;
};
// For the three-way kinds and the three list kinds; empty for every other kind.
ChoiceList ChoicesOf(OptionKind kind);

// Steps a three-way group of the 16-bit word in storage (0 -> 1 -> 2 -> 0 for either
// direction; only the group's two bits change) and returns the text of its value.
std::string StepGroup(std::span<uint8_t> word, int group, bool all_list, int step);
// Steps a choice byte through [lo, hi], wrapping to the other end, and returns its text.
// A stored value outside the list shows as blanks until the first step.
std::string StepList(std::span<uint8_t> byte, OptionKind kind, int step);

}  // namespace vxq::options
