// The dependency rules of the options screen and of the external editor setup.
#include "areas/field_rules.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "exted/exted_fields.h"
#include "exted/exted_rules.h"
#include "options/option_fields.h"
#include "options/option_rules.h"

namespace vxq::areas {
namespace {

// "needs_on is only on while implied is on": what a chain of rules keeps true.
struct Implies {
  std::string_view needs_on, implied;
};

struct RuleTable {
  const char* screen;
  std::span<const FieldRule> rules;
  // Whether the label names a yes/no field of that screen.
  std::function<bool(std::string_view)> names_yes_no;
  std::vector<Implies> chains;
};

std::vector<RuleTable> Tables() {
  return {
      {"options",
       options::kOptionRules,
       [](std::string_view label) {
         const int id = options::OptionFieldId(label);
         return id >= 0 &&
                options::kOptionFields[static_cast<size_t>(id)].kind == options::OptionKind::kYesNo;
       },
       {
           {"Default compress wrap on", "Default word wrap on"},
           {"Default right justify", "Default compress wrap on"},
           {"Display tab line", "Fixed tabs"},
           {"Update place markers only", "Use kW place markers"},
           {"Enable smart shell swapping", "Allow disk shell swap"},
       }},
      {"external editor",
       exted::kExtedRules,
       [](std::string_view label) {
         const int id = exted::ExtedFieldId(exted::kExtedFields, label);
         return id >= 0 &&
                exted::kExtedFields[static_cast<size_t>(id)].kind == exted::ExtedKind::kYesNo;
       },
       {
           {"Smart swap shell", "Swapping shell"},
           {"Use EMS for swap", "Swapping shell"},
       }},
  };
}

// A misspelt label would leave its rule silently dead.
TEST(FieldRules, NameYesNoFieldsOfTheirScreen) {
  for (const RuleTable& t : Tables()) {
    SCOPED_TRACE(t.screen);
    for (const FieldRule& rule : t.rules)
      for (std::string_view label : {rule.trigger, rule.target})
        EXPECT_TRUE(t.names_yes_no(label)) << label;
  }
}

// From every consistent state, changing any one field and leaving it gives a consistent
// state again, and the field left keeps its new value.
TEST(FieldRules, LeavingAnyFieldKeepsEveryChainConsistent) {
  for (const RuleTable& t : Tables()) {
    SCOPED_TRACE(t.screen);
    std::vector<std::string_view> labels;
    for (const FieldRule& rule : t.rules)
      if (std::find(labels.begin(), labels.end(), rule.trigger) == labels.end())
        labels.push_back(rule.trigger);
    auto consistent = [&](const std::map<std::string_view, bool>& v) {
      for (const Implies& c : t.chains)
        if (v.at(c.needs_on) && !v.at(c.implied)) return false;
      return true;
    };
    for (unsigned bits = 0; bits < (1u << labels.size()); ++bits) {
      std::map<std::string_view, bool> state;
      for (size_t i = 0; i < labels.size(); ++i) state[labels[i]] = (bits >> i) & 1;
      if (!consistent(state)) continue;
      for (std::string_view flipped : labels) {
        auto after = state;
        after[flipped] = !after[flipped];
        ApplyFieldRules(t.rules, flipped, after[flipped],
                        [&after](std::string_view label, bool on) { after[label] = on; });
        EXPECT_TRUE(consistent(after)) << "state " << bits << ", left " << flipped;
        EXPECT_EQ(after[flipped], !state[flipped]) << "the field left keeps its new value";
      }
    }
  }
}

}  // namespace
}  // namespace vxq::areas
