#include "colours/colour_screen.h"

namespace vxq::colours {
void RunColourScreen(areas::Installer&, toolkit::Ui&) {}
}  // namespace vxq::colours
