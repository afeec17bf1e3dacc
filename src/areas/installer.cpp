/*
 * Builds and destroys the installer's state where PatchFile is a complete type, which unique_ptr
 * needs to delete it.
 */
#include "areas/installer.h"

#include "areas/main_record.h"
#include "areas/patch_file.h"

namespace vxq::areas {

Installer::Installer() : main_record(BuiltInMainRecord()) {}
Installer::~Installer() = default;

}  // namespace vxq::areas
