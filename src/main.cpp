// Program entry: builds the terminal console, runs the shell, and turns a fatal end
// into its line and exit code.
#include <cstdio>

#include "areas/installer.h"
#include "platform/fatal.h"
#include "platform/files.h"
#include "platform/terminal_console.h"
#include "shell/shell.h"

int main() {
  using namespace vxq;
  platform::TerminalInfo info = platform::ProbeTerminal();
  platform::TextScreen screen(info.rows, info.video_mode, info.display_class);
  platform::TerminalConsole console(screen);
  areas::Installer inst;
  inst.own_directory = platform::SelfDirectory();
  toolkit::Ui ui{screen, console, {}};
  try {
    console.Start();
    int rc = shell::RunInstaller(inst, ui);
    console.Stop();
    return rc;
  } catch (const platform::FatalExit& e) {
    console.Stop();
    if (e.blank_line_first) std::fputs("\n", stdout);
    if (!e.line.empty()) std::printf("%s\n", e.line.c_str());
    return e.exit_code;
  }
}
