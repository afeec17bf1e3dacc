#pragma once
// --check: reads every file of the reader and says what is out of step, writing nothing.

#include <ostream>

#include "cli/reader_settings.h"

namespace vxq::cli {

// One line on out for each thing out of step or unreadable, each starting with the file it
// concerns; 0 when everything is in step, 1 otherwise.
int CheckReader(ReaderSettings& reader, std::ostream& out, std::ostream& err);

}  // namespace vxq::cli
