#pragma once
// The clash test run before a write-back: a sequence that equals another command's
// sequence, or is the beginning of it, marks both.

#include <functional>

#include "keyboard/command_table.h"

namespace vxq::keyboard {

// Clears and sets the conflict flags of codes 0 to 252 and empties every secondary
// sequence equal to its primary. progress gets 1, 2, ... 253 as each code is taken.
// True when no conflict was found.
bool CheckConflicts(CommandRecords& records, const std::function<void(int)>& progress = {});

}  // namespace vxq::keyboard
