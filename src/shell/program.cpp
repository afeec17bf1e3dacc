// The program: the command line first; then start-up prints its plain lines, and the
// terminal console takes the screen over for the main menu. A fatal end gives the terminal
// back before its line, which goes to standard error.
#include "shell/program.h"

#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <new>

#include "areas/installer.h"
#include "areas/visible_text.h"
#include "cli/restore_command.h"
#include "cli/settings_command.h"
#include "cli/settings_query.h"
#include "platform/fatal.h"
#include "platform/files.h"
#include "platform/plain_text.h"
#include "platform/standard_streams.h"
#include "platform/terminal_console.h"
#include "shell/command_line.h"
#include "shell/run_summary.h"
#include "shell/shell.h"
#include "shell/version.h"

namespace vxq::shell {
namespace {

// A message may carry a second line (a data file names its faulty line there); each line is
// shown with its control characters made visible.
void PrintFatalLines(const std::string& text) {
  for (std::string_view line : platform::SplitLines(text))
    std::fprintf(stderr, "%s\n", areas::VisibleText(line).c_str());
}

void PrintClosingLine(const std::string& line) {
  if (!line.empty()) platform::LineOut(stdout).Line(line);
}

int RunFullScreen() {
  platform::TerminalInfo info = platform::ProbeTerminal();
  platform::TextScreen screen(info.rows, info.video_mode, info.display_class);
  platform::TerminalConsole console(screen);
  areas::Installer inst;
  inst.own_directory = platform::SelfDirectory();
  toolkit::Ui ui{screen, console, {}};
  try {
    Shell shell(inst, ui, stdout);
    shell.StartUp();
    console.Start();
    int rc = shell.RunMainMenu();
    console.Stop();
    PrintClosingLine(shell.ClosingLine());
    return rc;
  } catch (const platform::FatalExit& e) {
    console.Stop();
    if (e.blank_line_first) std::fputs("\n", stderr);
    PrintFatalLines(e.line);
    // What earlier steps wrote stays written; the end's own line has said what was lost.
    PrintClosingLine(RunSummary(inst.writes.written(), {}, inst.target_name));
    return e.exit_code;
  } catch (const std::bad_alloc&) {
    console.Stop();
    std::fputs("Insufficient memory\n", stderr);
    return 1;
  }
}

}  // namespace

int RunProgram(int argc, char** argv) {
  // Under a file size limit a write comes up short with an error instead of ending the
  // program: the save reports it, keeps the old file and gives the terminal back.
  std::signal(SIGXFSZ, SIG_IGN);
  const CommandLine line = ParseCommandLine(argc, argv);
  switch (line.action) {
    // A script that asks for the usage or the version must learn when it did not get it.
    case CommandAction::kHelp:
      return cli::PrintOutput(platform::StandardOutput(), platform::StandardError(), UsageText());
    case CommandAction::kVersion:
      return cli::PrintOutput(platform::StandardOutput(), platform::StandardError(), VersionText());
    case CommandAction::kUsageError:
      std::fprintf(stderr, "vxqinst: %s\n%s", line.error.c_str(), UsageText().c_str());
      return kUsageExitCode;
    case CommandAction::kRun:
    case CommandAction::kSettings:
    case CommandAction::kRestore:
      break;
  }
  // A settings file is named from where the command was typed, not from DIR.
  std::string settings_file = line.settings_file;
  if (!settings_file.empty() && settings_file != "-" && !line.directory.empty()) {
    std::error_code ec;
    const std::filesystem::path absolute = std::filesystem::absolute(settings_file, ec);
    if (!ec) settings_file = absolute.string();
  }
  // DIR stands for the directory the installer was started in: every look-up that starts in
  // the current directory starts there. It is reached by the path walk, so a user's link
  // cannot make it another user's reader or root's.
  if (!line.directory.empty()) {
    platform::WalkedPath dir;
    int rc = platform::WalkPath(line.directory, &dir);
    if (rc == 0 && !dir.leaf.empty()) rc = dir.exists() ? ENOTDIR : ENOENT;
    if (rc == 0 && ::fchdir(dir.dir.get()) != 0) rc = errno;
    if (rc != 0) {
      std::string message = platform::FileMessage(
          "Unable to change to the directory " + line.directory, rc, line.directory);
      if (rc > 0 && rc < platform::kReadOnly && message.find(": ") == std::string::npos)
        message += std::string(": ") + std::strerror(rc);
      PrintFatalLines(message);
      return 1;
    }
  }
  if (line.action == CommandAction::kRestore) {
    cli::RestoreRequest request;
    request.step = line.restore_step;
    request.own_directory = platform::SelfDirectory();
    return cli::RunRestore(request, platform::StandardOutput(), platform::StandardError());
  }
  if (line.action == CommandAction::kSettings) {
    cli::SettingsRequest request;
    request.action = line.settings;
    request.file = line.settings_file;
    request.file_path = settings_file;
    request.items = line.settings_items;
    request.dry_run = line.dry_run;
    request.own_directory = platform::SelfDirectory();
    request.version = VXQ_VERSION;
    return cli::RunSettingsCommand(request, platform::StandardOutput(), platform::StandardError());
  }
  return RunFullScreen();
}

}  // namespace vxq::shell
