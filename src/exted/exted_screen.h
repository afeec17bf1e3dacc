#pragma once
#include "areas/installer.h"
#include "toolkit/ui.h"

namespace vxq::exted {
// The "Editor" entry: VXEXTED.CFG beside the target executable.
void EditExternalEditor(areas::Installer& inst, toolkit::Ui& ui);
}  // namespace vxq::exted
