#pragma once
// The four chains of dependent options: what leaving a field asks of the others. The
// options screen applies the answer; a program without a screen checks against it.

#include <functional>
#include <vector>

namespace vxq::options {

// Field IDs the dependency rules work on.
enum : int {
  kWordWrapId = 52,
  kCompressWrapId = 53,
  kRightJustifyId = 54,
  kFixedTabsId = 56,
  kTabLineId = 57,
  kPlaceMarkersId = 72,
  kMarkersOnlyId = 73,
  kDiskSwapId = 74,
  kSmartSwapId = 75,
};

struct RuleEffect {
  int field;
  bool on;
};

// The yes/no fields the rule of field id sets, and to what, given each field's current
// value; empty for a field without a rule.
std::vector<RuleEffect> RuleEffects(int id, const std::function<bool(int)>& value);

}  // namespace vxq::options
