#include "platform/terminal_console.h"

// Placeholder until the ncursesw backend lands.
namespace vxq::platform {
TerminalInfo ProbeTerminal() { return {}; }
TerminalConsole::TerminalConsole(TextScreen& screen) : Console(screen) {}
TerminalConsole::~TerminalConsole() { Stop(); }
void TerminalConsole::Start() {}
void TerminalConsole::Stop() {}
KeyEvent TerminalConsole::ReadKey() { return KeyEvent{keys::kEsc}; }
bool TerminalConsole::WaitForKey(int) { return true; }
bool TerminalConsole::KeyPending() { return false; }
bool TerminalConsole::ScrollLock() { return false; }
void TerminalConsole::Bell() {}
void TerminalConsole::Flush() {}
bool TerminalConsole::HasMouse() const { return false; }
bool TerminalConsole::CanChangePalette() const { return false; }
}  // namespace vxq::platform
