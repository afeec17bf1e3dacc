#pragma once
// The command line: vxqinst [-h|--help] [--version] [settings command] [DIR]. Each option is one
// row of the table in command_line.cpp (its name, argument, usage text and what it sets), so a new
// option is a new row, a field here for its value and, when it runs something else than the full
// screen, an action.

#include <string>
#include <vector>

#include "cli/restore_command.h"
#include "cli/settings_command.h"

namespace vxq::shell {

enum class CommandAction {
  kRun,         // the full-screen installer, in directory (or the current one)
  kHelp,        // the usage on standard output, exit code 0
  kVersion,     // "vxqinst VERSION" on standard output, exit code 0
  kUsageError,  // error and the usage on standard error, exit code 2
  kSettings,    // a settings command (--export, --get, --set, --check, ...), without a screen
  kRestore,     // --restore: the reader's files back from their copies, without a screen
};

struct CommandLine {
  CommandAction action = CommandAction::kRun;
  std::string directory;  // DIR; empty: the current directory
  std::string error;      // kUsageError: what was wrong, one line without the program name
  // kSettings: what to do; file and items as the settings command takes them.
  cli::SettingsAction settings = cli::SettingsAction::kExport;
  std::string settings_file;
  bool settings_file_given = false;  // --export=FILE, --list=PREFIX (else an operand may be it)
  std::vector<std::string> settings_items;  // --set: in the order they were typed
  bool dry_run = false;                     // --dry-run: --set and --import write nothing
  // kRestore: which copies; given as --restore=STEP or as the first operand.
  cli::RestoreStep restore_step = cli::RestoreStep::kBackup;
  bool restore_step_given = false;
};

inline constexpr int kUsageExitCode = 2;

// Parses with getopt_long (abbreviations and "--" as usual, operands anywhere); argv is
// permuted as getopt_long does.
CommandLine ParseCommandLine(int argc, char** argv);
// Convenience for tests and callers that hold the arguments as strings (argv[0] included).
CommandLine ParseCommandLine(std::vector<std::string> args);

std::string UsageText();    // what --help prints
std::string VersionText();  // "vxqinst 1.06\n"

}  // namespace vxq::shell
