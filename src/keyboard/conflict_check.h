#pragma once
// The clash test run before a write-back: a sequence that equals another command's
// sequence, or is the beginning of it, marks both.

#include <functional>
#include <vector>

#include "keyboard/command_table.h"

namespace vxq::keyboard {

// One key of the table: a command's primary or secondary.
struct SlotRef {
  int code = 0;
  bool secondary = false;
  auto operator<=>(const SlotRef&) const = default;
};

// Two keys the check marked against each other; a comes before b in the table's order
// (by code, the primary first).
struct Clash {
  SlotRef a, b;
  auto operator<=>(const Clash&) const = default;
};

// Clears and sets the conflict flags of codes 0 to 252 and empties every secondary
// sequence equal to its primary. A command takes part when one of its slots is flagged
// as changed or its sequences are no longer those of as_read, the table as read at the
// start of the run: a slot edited and then accepted unchanged loses its flag, yet still
// holds a key this run gave it. progress gets 1, 2, ... 253 as each code is taken.
// clashes, when given, receives every pair that was marked, each once, in order.
// True when no conflict was found.
bool CheckConflicts(CommandRecords& records, const CommandRecords& as_read,
                    const std::function<void(int)>& progress = {},
                    std::vector<Clash>* clashes = nullptr);

// The keys that slot clashes with among clashes, in the table's order.
std::vector<SlotRef> ClashPartners(const std::vector<Clash>& clashes, SlotRef slot);

}  // namespace vxq::keyboard
