// Program entry: start-up prints its plain lines first, then the terminal console takes the
// screen over for the main menu. A fatal end gives the terminal back before its line.
#include <csignal>
#include <cstdio>
#include <iostream>
#include <new>

#include "areas/installer.h"
#include "areas/visible_text.h"
#include "platform/fatal.h"
#include "platform/files.h"
#include "platform/terminal_console.h"
#include "shell/shell.h"

int main() {
  using namespace vxq;
  // Under a file size limit a write comes up short with an error instead of ending the
  // program: the save reports it, keeps the old file and gives the terminal back.
  std::signal(SIGXFSZ, SIG_IGN);
  platform::TerminalInfo info = platform::ProbeTerminal();
  platform::TextScreen screen(info.rows, info.video_mode, info.display_class);
  platform::TerminalConsole console(screen);
  areas::Installer inst;
  inst.own_directory = platform::SelfDirectory();
  toolkit::Ui ui{screen, console, {}};
  try {
    shell::Shell shell(inst, ui, std::cout);
    shell.StartUp();
    console.Start();
    int rc = shell.RunMainMenu();
    console.Stop();
    return rc;
  } catch (const platform::FatalExit& e) {
    console.Stop();
    std::cout.flush();
    if (e.blank_line_first) std::fputs("\n", stdout);
    // A message may carry a second line (a data file names its faulty line there); each
    // line is shown with its control characters made visible.
    size_t start = 0;
    while (start < e.line.size()) {
      size_t end = e.line.find('\n', start);
      if (end == std::string::npos) end = e.line.size();
      std::printf("%s\n", areas::VisibleText(e.line.substr(start, end - start)).c_str());
      start = end + 1;
    }
    return e.exit_code;
  } catch (const std::bad_alloc&) {
    console.Stop();
    std::cout.flush();
    std::printf("Insufficient memory\n");
    return 1;
  }
}
