#pragma once
// The line that ends a full-screen run on standard output, once the terminal is given back:
// every file the run wrote (whichever screen wrote it), where the files as they were before
// the run are, and what of the records was left unsaved. Empty when nothing was written or
// dropped, so a run that changed nothing ends as quietly as it began.

#include <string>
#include <vector>

#include "platform/safe_write.h"

namespace vxq::shell {

// written: the session's account of the run. dropped: the parts of the records ("options",
// "colours") whose changes did not reach target_name.
std::string RunSummary(const std::vector<platform::WriteSession::Written>& written,
                       const std::vector<std::string>& dropped, const std::string& target_name);

}  // namespace vxq::shell
