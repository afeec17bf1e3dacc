#pragma once
#include "areas/installer.h"
#include "toolkit/ui.h"

namespace vxq::colours {
// The built-in screen record, held until the executable's record replaces it.
areas::ScreenRecord BuiltInScreenRecord();
// The "Colors" entry: clears the whole screen when it starts and when it ends.
void RunColourScreen(areas::Installer& inst, toolkit::Ui& ui);
}  // namespace vxq::colours
