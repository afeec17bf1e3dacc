#pragma once
#include "areas/installer.h"
#include "toolkit/ui.h"

namespace vxq::options {
// The "Options" entry: the scrolling form over the main configuration record.
void EditOptions(areas::Installer& inst, toolkit::Ui& ui);
}  // namespace vxq::options
