#pragma once
// VXMAIN.CFG: the main configuration record followed by the screen record. Earlier
// versions of the reader wrote shorter leading parts of both; the size tells which.

#include <cstddef>
#include <optional>

#include "areas/file_result.h"
#include "areas/installer.h"

namespace vxq::areas {

struct ConfigLayout {
  size_t total;
  size_t main_part;
  size_t screen_part;
};

inline constexpr ConfigLayout kConfigLayouts[] = {
    {849, 803, 46}, {875, 829, 46}, {877, 831, 46}, {895, 832, 63}, {899, 836, 63}, {905, 842, 63},
};

// The layout whose total is exactly size; none for any other size.
std::optional<ConfigLayout> LayoutForSize(int64_t size);

// Reads the file under inst.config_name into the leading parts of both records and sets the
// records-changed flag. A file that cannot be opened or matches no layout changes nothing
// (kFailed); a file cut short leaves the records partly read (kFatal).
FileResult ReadConfigFile(Installer& inst);
// Writes both records as the file's new content; a failure leaves the old file (kFailed).
FileResult WriteConfigFile(Installer& inst);

}  // namespace vxq::areas
