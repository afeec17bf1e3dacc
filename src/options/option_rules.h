#pragma once
// The chains of dependent options: leaving one of these yes/no fields with the given
// value sets another. The options screen applies them as a field is left, and the same
// table serves any other way of changing the record, so the two can never disagree.

#include <array>

#include "areas/field_rules.h"

namespace vxq::options {

// clang-format off
inline constexpr auto kOptionRules = std::to_array<areas::FieldRule>({
    {"Default word wrap on",        false, "Default compress wrap on",    false},
    {"Default word wrap on",        false, "Default right justify",       false},
    {"Default compress wrap on",    true,  "Default word wrap on",        true},
    {"Default compress wrap on",    false, "Default right justify",       false},
    {"Default right justify",       true,  "Default compress wrap on",    true},
    {"Default right justify",       true,  "Default word wrap on",        true},
    {"Fixed tabs",                  false, "Display tab line",            false},
    {"Display tab line",            true,  "Fixed tabs",                  true},
    {"Use kW place markers",        false, "Update place markers only",   false},
    {"Update place markers only",   true,  "Use kW place markers",        true},
    {"Allow disk shell swap",       false, "Enable smart shell swapping", false},
    {"Enable smart shell swapping", true,  "Allow disk shell swap",       true},
});
// clang-format on

}  // namespace vxq::options
