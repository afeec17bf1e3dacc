#pragma once
// The chains of dependent options: leaving one of these yes/no fields with the given
// value sets another. The options screen applies them as a field is left, and the same
// table serves any other way of changing the record, so the two can never disagree.

#include <array>
#include <functional>
#include <string_view>

namespace vxq::options {

struct OptionRule {
  std::string_view trigger;  // label of the field that was left
  bool when;                 // its value that fires the rule
  std::string_view target;   // label of the field that follows
  bool becomes;
};

// clang-format off
inline constexpr auto kOptionRules = std::to_array<OptionRule>({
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

// Applies the rules of the field just left, whose value is value, through set.
void ApplyOptionRules(std::string_view left, bool value,
                      const std::function<void(std::string_view label, bool on)>& set);

}  // namespace vxq::options
