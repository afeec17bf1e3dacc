#include "colours/colour_screen.h"

namespace vxq::colours {
areas::ScreenRecord BuiltInScreenRecord() { return areas::ScreenRecord{}; }
void RunColourScreen(areas::Installer&, toolkit::Ui&) {}
}  // namespace vxq::colours
