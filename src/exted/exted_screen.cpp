#include "exted/exted_screen.h"

namespace vxq::exted {
void EditExternalEditor(areas::Installer&, toolkit::Ui&) {}
}  // namespace vxq::exted
