#pragma once
// The swap settings of the external editor depend on one another as the options' shell
// swap settings do: smart swapping and EMS swapping each need swapping.

#include <array>

#include "areas/field_rules.h"

namespace vxq::exted {

// clang-format off
inline constexpr auto kExtedRules = std::to_array<areas::FieldRule>({
    {"Swapping shell",   false, "Smart swap shell", false},
    {"Swapping shell",   false, "Use EMS for swap", false},
    {"Smart swap shell", true,  "Swapping shell",   true},
    {"Use EMS for swap", true,  "Swapping shell",   true},
});
// clang-format on

}  // namespace vxq::exted
