/*
 * Walks the rule table once in table order and passes the target and value of each matching rule
 * to the callback.
 */
#include "options/option_rules.h"

namespace vxq::options {

void ApplyOptionRules(std::string_view left, bool value,
                      const std::function<void(std::string_view label, bool on)>& set) {
  for (const OptionRule& rule : kOptionRules)
    if (rule.trigger == left && rule.when == value) set(rule.target, rule.becomes);
}

}  // namespace vxq::options
