#include "shell/help_setup.h"

namespace vxq::shell {
void CreateHelpWindow(areas::Installer&, toolkit::Ui&) {}
}  // namespace vxq::shell
