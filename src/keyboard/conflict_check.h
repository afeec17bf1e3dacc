#pragma once
// The clash test run before a write-back: a sequence that equals another command's
// sequence, or is the beginning of it, marks both.

#include <functional>

#include "keyboard/command_table.h"

namespace vxq::keyboard {

// Clears and sets the conflict flags of codes 0 to 252 and empties every secondary
// sequence equal to its primary. A command takes part when one of its slots is flagged
// as changed or its sequences are no longer those of as_read, the table as read at the
// start of the run: a slot edited and then accepted unchanged loses its flag, yet still
// holds a key this run gave it. progress gets 1, 2, ... 253 as each code is taken.
// True when no conflict was found.
bool CheckConflicts(CommandRecords& records, const CommandRecords& as_read,
                    const std::function<void(int)>& progress = {});

}  // namespace vxq::keyboard
