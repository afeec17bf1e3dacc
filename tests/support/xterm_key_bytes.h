#pragma once
// The bytes xterm (TERM=xterm-256color, normal cursor mode) sends for a BIOS key word,
// so end-to-end tests can type any key the installer reads.

#include <string>

#include "platform/keys.h"

namespace vxq::testing {

// Empty when xterm has no way to send the key.
std::string XtermBytes(platform::Key key);

}  // namespace vxq::testing
