#include "keyboard/keyboard_installer.h"

namespace vxq::keyboard {
KeyboardInstaller::KeyboardInstaller(platform::TextScreen& screen, platform::Console& console)
    : screen_(screen), console_(console) {}
void KeyboardInstaller::InitScreen() {}
void KeyboardInstaller::Run(const std::string&) {}
}  // namespace vxq::keyboard
