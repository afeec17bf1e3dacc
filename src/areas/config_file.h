#pragma once
// VXMAIN.CFG: the main configuration record followed by the screen record. Earlier
// versions of the reader wrote shorter leading parts of both; the size tells which.

#include <cstddef>
#include <optional>

#include "areas/installer.h"
#include "toolkit/ui.h"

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

// "Load": reads the file under inst.config_name into the leading parts of both records and
// sets the records-changed flag. A file cut short ends the program.
void LoadConfigFile(Installer& inst, toolkit::Ui& ui);
// "Store": writes both records as the file's new content; a failure leaves the old file.
void StoreConfigFile(Installer& inst, toolkit::Ui& ui);

}  // namespace vxq::areas
