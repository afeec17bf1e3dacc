#pragma once
#include "areas/installer.h"
#include "colours/screen_record.h"
#include "toolkit/ui.h"

namespace vxq::colours {
// The "Colors" entry: clears the whole screen when it starts and when it ends.
void RunColourScreen(areas::Installer& inst, toolkit::Ui& ui);
}  // namespace vxq::colours
