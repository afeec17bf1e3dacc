#pragma once
#include "areas/installer.h"
#include "toolkit/ui.h"

namespace vxq::options {
// The "Options" entry: the scrolling form over the main configuration record. Every
// change stays in the record when the screen is left; a change sets records_changed.
void EditOptions(areas::Installer& inst, toolkit::Ui& ui);
}  // namespace vxq::options
