#include "options/options_screen.h"

namespace vxq::options {
void EditOptions(areas::Installer&, toolkit::Ui&) {}
}  // namespace vxq::options
