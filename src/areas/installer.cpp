#include "areas/installer.h"

#include "areas/patch_file.h"

namespace vxq::areas {

Installer::Installer() = default;
Installer::~Installer() = default;

}  // namespace vxq::areas
