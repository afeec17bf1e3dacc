#pragma once
// Dependencies between the yes/no fields of one screen: leaving the field labelled trigger
// with the value when sets the field labelled target to becomes. The rules name fields by
// label, not by place, so a rule follows its field wherever the screen puts it, and the
// screen and the command line apply one table and can never disagree.

#include <functional>
#include <span>
#include <string_view>

namespace vxq::areas {

struct FieldRule {
  std::string_view trigger;  // label of the field that was left
  bool when;                 // its value that fires the rule
  std::string_view target;   // label of the field that follows
  bool becomes;
};

// Applies the rules of the field just left, whose value is value, through set.
void ApplyFieldRules(std::span<const FieldRule> rules, std::string_view left, bool value,
                     const std::function<void(std::string_view label, bool on)>& set);

}  // namespace vxq::areas
