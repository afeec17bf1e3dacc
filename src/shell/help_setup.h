#pragma once
#include "areas/installer.h"
#include "toolkit/ui.h"

namespace vxq::shell {
// Start-up step: opens VXQINST.HLP and attaches the help window to ui.help.
// On failure prints its line and ends the program (FatalExit).
void CreateHelpWindow(areas::Installer& inst, toolkit::Ui& ui);
}  // namespace vxq::shell
