/*
 * Checks the option rules against the field table, then runs ApplyOptionRules on a plain map of
 * label to on/off, for each consistent combination of the trigger fields and each single flip from
 * it.
 */
#include "options/option_rules.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>

#include "options/option_fields.h"

namespace vxq::options {
namespace {

// A misspelt label would leave its rule silently dead.
TEST(OptionRules, NameYesNoFieldsOfTheScreen) {
  for (const OptionRule& rule : kOptionRules) {
    for (std::string_view label : {rule.trigger, rule.target}) {
      int id = OptionFieldId(label);
      // Stops at -1, which the cast below would turn into a huge index.
      ASSERT_GE(id, 0) << label;
      EXPECT_EQ(kOptionFields[static_cast<size_t>(id)].kind, OptionKind::kYesNo) << label;
    }
  }
}

// Each chain means "the dependent option needs the one before it". From every consistent
// state, changing any one field and leaving it gives a consistent state again.
TEST(OptionRules, LeavingAnyFieldKeepsEveryChainConsistent) {
  struct Implies {
    std::string_view needs_on, implied;
  };
  // Both labels of a chain must be triggers of some rule: the states hold only triggers, and at()
  // throws for a missing key.
  const Implies chains[] = {
      {"Default compress wrap on", "Default word wrap on"},
      {"Default right justify", "Default compress wrap on"},
      {"Display tab line", "Fixed tabs"},
      {"Update place markers only", "Use kW place markers"},
      {"Enable smart shell swapping", "Allow disk shell swap"},
  };
  std::vector<std::string_view> labels;
  for (const OptionRule& rule : kOptionRules)
    if (std::find(labels.begin(), labels.end(), rule.trigger) == labels.end())
      labels.push_back(rule.trigger);
  auto consistent = [&](const std::map<std::string_view, bool>& v) {
    for (const Implies& c : chains)
      if (v.at(c.needs_on) && !v.at(c.implied)) return false;
    return true;
  };
  // Bit i is the value of labels[i]: bits = 5 turns on labels 0 and 2.
  for (unsigned bits = 0; bits < (1u << labels.size()); ++bits) {
    std::map<std::string_view, bool> state;
    for (size_t i = 0; i < labels.size(); ++i) state[labels[i]] = (bits >> i) & 1;
    if (!consistent(state)) continue;
    for (std::string_view flipped : labels) {
      auto after = state;
      after[flipped] = !after[flipped];
      // The rules write into the copy, so state still holds the old value for the last check.
      ApplyOptionRules(flipped, after[flipped],
                       [&after](std::string_view label, bool on) { after[label] = on; });
      EXPECT_TRUE(consistent(after)) << "state " << bits << ", left " << flipped;
      // Without this, a rule that restores consistency by undoing the flip would pass.
      EXPECT_EQ(after[flipped], !state[flipped]) << "the field left keeps its new value";
    }
  }
}

}  // namespace
}  // namespace vxq::options
