#pragma once
// Text for plain lines on standard output, before the full screen exists. File names come
// from the file system and PATH, so their control characters are shown, never sent.

#include <string>
#include <string_view>

namespace vxq::areas {

// Control characters become ^X (^? for DEL), bytes that are not part of a valid UTF-8
// sequence and C1 controls become \xNN; everything else passes unchanged.
std::string VisibleText(std::string_view text);

}  // namespace vxq::areas
