#pragma once
// Checking and applying assignments: each value by the rules of its screen (pictures and
// ranges, the choice words, text lengths, the dependency rules, the key conflict check),
// every error with the place it came from.

#include <vector>

#include "cli/reader_settings.h"
#include "cli/settings_text.h"

namespace vxq::cli {

// Reads what the assignments need, checks them and applies those that change a value; a
// value equal to what the reader holds changes nothing and is never refused. Returns the
// errors in the order of their origins; on any error the caller writes nothing. A reader
// that cannot be read is a FatalExit.
std::vector<Diagnostic> ApplyAssignments(ReaderSettings& reader,
                                         const std::vector<Assignment>& assignments);

}  // namespace vxq::cli
