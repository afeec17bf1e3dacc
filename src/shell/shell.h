#pragma once
#include "areas/installer.h"
#include "toolkit/ui.h"

namespace vxq::shell {
// The whole program after the console exists; returns the exit code of a normal end.
int RunInstaller(areas::Installer& inst, toolkit::Ui& ui);
}  // namespace vxq::shell
