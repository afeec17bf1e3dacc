/*
 * Calls set once for each matching rule, in table order; targets are not looked up here as
 * triggers themselves.
 */
#include "areas/field_rules.h"

namespace vxq::areas {

void ApplyFieldRules(std::span<const FieldRule> rules, std::string_view left, bool value,
                     const std::function<void(std::string_view label, bool on)>& set) {
  for (const FieldRule& rule : rules)
    if (rule.trigger == left && rule.when == value) set(rule.target, rule.becomes);
}

}  // namespace vxq::areas
