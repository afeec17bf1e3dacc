#include "shell/command_line.h"

#include <getopt.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <string_view>

#include "areas/visible_text.h"
#include "platform/plain_text.h"
#include "shell/version.h"

namespace vxq::shell {

namespace {

constexpr char kProgram[] = "vxqinst";

struct OptionRow {
  const char* name;      // the long option, without "--"
  char short_name;       // its one-letter form, 0 for none
  int has_arg;           // no_argument, required_argument or optional_argument
  const char* arg_name;  // shown in the usage; nullptr when the option takes none
  const char* help;      // the usage's one line about it
  void (*apply)(CommandLine& line, const char* arg);
  bool command = false;  // a settings command: one of them a run
};

void SetError(CommandLine& line, std::string error);
std::string CommandOptions();
std::string Quoted(std::string_view text);

// One settings command a run; --set and --get may come more than once.
void TakeSettings(CommandLine& line, cli::SettingsAction action, const char* arg) {
  if (line.action == CommandAction::kUsageError || line.action == CommandAction::kHelp) return;
  const bool repeats = action == cli::SettingsAction::kSet || action == cli::SettingsAction::kGet;
  if (line.action == CommandAction::kRestore ||
      (line.action == CommandAction::kSettings && (line.settings != action || !repeats))) {
    SetError(line, "only one of " + CommandOptions() + " can be given");
    return;
  }
  line.action = CommandAction::kSettings;
  line.settings = action;
  if (repeats || action == cli::SettingsAction::kDescribe) {
    line.settings_items.emplace_back(arg);
  } else if (action == cli::SettingsAction::kList) {
    if (arg) line.settings_items.emplace_back(arg);
    line.settings_file_given = arg != nullptr;
  } else if (arg) {
    line.settings_file = arg;
    line.settings_file_given = true;
  }
}

void ShowHelp(CommandLine& line, const char*) { line.action = CommandAction::kHelp; }

// The step's word, for --restore=STEP and its first operand.
std::optional<cli::RestoreStep> RestoreStepNamed(std::string_view word) {
  if (word == "bak") return cli::RestoreStep::kBackup;
  if (word == "first") return cli::RestoreStep::kFirst;
  return std::nullopt;
}

void TakeRestore(CommandLine& line, const char* arg) {
  if (line.action == CommandAction::kUsageError || line.action == CommandAction::kHelp) return;
  if (line.action == CommandAction::kSettings || line.action == CommandAction::kRestore) {
    SetError(line, "only one of " + CommandOptions() + " can be given");
    return;
  }
  line.action = CommandAction::kRestore;
  if (!arg) return;
  std::optional<cli::RestoreStep> step = RestoreStepNamed(arg);
  if (!step) {
    SetError(line, "--restore takes bak or first, not " + Quoted(arg));
    return;
  }
  line.restore_step = *step;
  line.restore_step_given = true;
}

// The options, in the order the usage lists them.
constexpr OptionRow kOptions[] = {
    {"help", 'h', no_argument, nullptr, "show this text and end", ShowHelp},
    {"version", 0, no_argument, nullptr, "show the version and end",
     [](CommandLine& line, const char*) {
       if (line.action == CommandAction::kRun) line.action = CommandAction::kVersion;
     }},
    {"export", 0, optional_argument, "FILE",
     "write every setting to FILE (none or -: standard output)",
     [](CommandLine& line, const char* arg) {
       TakeSettings(line, cli::SettingsAction::kExport, arg);
     },
     true},
    {"import", 0, required_argument, "FILE",
     "apply the settings that FILE names (-: standard input)",
     [](CommandLine& line, const char* arg) {
       TakeSettings(line, cli::SettingsAction::kImport, arg);
     },
     true},
    {"get", 0, required_argument, "NAME", "print the value; several, or a PREFIX., as name = value",
     [](CommandLine& line, const char* arg) { TakeSettings(line, cli::SettingsAction::kGet, arg); },
     true},
    {"set", 0, required_argument, "NAME=VALUE",
     "set settings; more NAME=VALUE arguments may follow",
     [](CommandLine& line, const char* arg) { TakeSettings(line, cli::SettingsAction::kSet, arg); },
     true},
    {"list", 0, optional_argument, "PREFIX",
     "print the names (starting with PREFIX); reads no file",
     [](CommandLine& line, const char* arg) {
       TakeSettings(line, cli::SettingsAction::kList, arg);
     },
     true},
    {"describe", 0, required_argument, "NAME",
     "say what NAME is and takes, where it lives, its value",
     [](CommandLine& line, const char* arg) {
       TakeSettings(line, cli::SettingsAction::kDescribe, arg);
     },
     true},
    {"dry-run", 0, no_argument, nullptr, "with --set or --import: print the changes, write nothing",
     [](CommandLine& line, const char*) { line.dry_run = true; }},
    {"load", 0, no_argument, nullptr, "read VXMAIN.CFG into VX.EXE (the menu's Load, then Quit)",
     [](CommandLine& line, const char*) {
       TakeSettings(line, cli::SettingsAction::kLoad, nullptr);
     },
     true},
    {"store", 0, no_argument, nullptr, "save VX.EXE's records to VXMAIN.CFG (the menu's Store)",
     [](CommandLine& line, const char*) {
       TakeSettings(line, cli::SettingsAction::kStore, nullptr);
     },
     true},
    {"check", 0, no_argument, nullptr, "report what is out of step in the reader; write nothing",
     [](CommandLine& line, const char*) {
       TakeSettings(line, cli::SettingsAction::kCheck, nullptr);
     },
     true},
    {"restore", 0, optional_argument, "bak|first",
     "the reader's files back from .bak or .vxqinst-first", TakeRestore, true},
};
constexpr size_t kOptionCount = std::size(kOptions);

// getopt_long reports an option by its val; these stay clear of every character value, so
// a short option can never be taken for one of them.
constexpr int kFirstVal = 256;

std::string CommandOptions() {
  std::vector<std::string> names;
  for (const OptionRow& row : kOptions)
    if (row.command) names.push_back(std::string("--") + row.name);
  return platform::Listed(names);
}

// The index of the row with this one-letter form, -1 when none has it.
int ShortOption(int c) {
  for (size_t i = 0; i < kOptionCount; ++i)
    if (kOptions[i].short_name != 0 && kOptions[i].short_name == c) return static_cast<int>(i);
  return -1;
}

std::string ShortOptions() {
  std::string text = ":";
  for (const OptionRow& row : kOptions) {
    if (!row.short_name) continue;
    text += row.short_name;
    if (row.has_arg == required_argument) text += ':';
    if (row.has_arg == optional_argument) text += "::";
  }
  return text;
}

std::string OptionSpelling(const OptionRow& row) {
  std::string text = row.short_name ? std::string("-") + row.short_name + ", " : "";
  text += std::string("--") + row.name;
  if (row.has_arg == required_argument) text += std::string(" ") + row.arg_name;
  if (row.has_arg == optional_argument) text += std::string(" [") + row.arg_name + "]";
  return text;
}

std::string Quoted(std::string_view text) { return "'" + areas::VisibleText(text) + "'"; }

// The options that a long option abbreviated to typed ("--d", "--s=x") may stand for.
std::vector<std::string> OptionsStartingWith(std::string_view typed) {
  std::vector<std::string> names;
  if (!typed.starts_with("--")) return names;
  typed = typed.substr(2, typed.find('=') - 2);
  for (const OptionRow& row : kOptions)
    if (std::string_view(row.name).starts_with(typed))
      names.push_back(std::string("--") + row.name);
  return names;
}

void SetError(CommandLine& line, std::string error) {
  line.action = CommandAction::kUsageError;
  line.error = std::move(error);
}

// A further name of --get: a section and a dot ahead of anything else. Any other operand
// is the directory; ./NAME gives a directory that would look like a name.
bool LooksLikeSettingName(std::string_view op) {
  const size_t dot = op.find('.');
  if (dot == std::string_view::npos || dot == 0) return false;
  const std::string_view section = op.substr(0, dot);
  for (std::string_view known : {"options", "editor", "colours", "colors", "palette", "keys"})
    if (section == known) return true;
  return false;
}

// The full-screen run takes at most one operand, the reader's directory; so does a settings
// command, after the FILE of --export and the further assignments of --set.
void TakeOperands(CommandLine& line, std::vector<std::string> operands) {
  if (line.action == CommandAction::kSettings) {
    if (line.settings == cli::SettingsAction::kExport && !line.settings_file_given &&
        !operands.empty()) {
      line.settings_file = operands.front();
      operands.erase(operands.begin());
    }
    if (line.settings == cli::SettingsAction::kSet) {
      // "--set NAME VALUE" and "--set NAME = VALUE", as the export reads: the value would
      // be taken for DIR, and the run would end on a directory that is none.
      std::vector<std::string> no_equals;
      for (const std::string& item : line.settings_items)
        if (item.find('=') == std::string::npos) no_equals.push_back(item);
      for (const std::string& op : operands)
        if (op.find('=') == std::string::npos && LooksLikeSettingName(op)) no_equals.push_back(op);
      if (!no_equals.empty()) {
        SetError(line, "--set " + Quoted(no_equals.front()) +
                           " has no =; give each NAME=VALUE as one argument");
        return;
      }
    }
    if (line.settings == cli::SettingsAction::kSet || line.settings == cli::SettingsAction::kGet) {
      const bool set = line.settings == cli::SettingsAction::kSet;
      std::vector<std::string> rest;
      for (std::string& op : operands) {
        if (set ? op.find('=') != std::string::npos : LooksLikeSettingName(op)) {
          line.settings_items.push_back(std::move(op));
        } else {
          rest.push_back(std::move(op));
        }
      }
      operands = std::move(rest);
    }
    if (line.settings == cli::SettingsAction::kList) {
      // Names only: a reader's directory would be looked at for nothing.
      if (!line.settings_file_given && !operands.empty()) {
        line.settings_items.push_back(operands.front());
        operands.erase(operands.begin());
      }
      if (!operands.empty()) {
        SetError(line, "unexpected argument " + Quoted(operands.front()) +
                           " (--list takes one PREFIX and no directory)");
        return;
      }
    }
  } else if (line.action == CommandAction::kRestore) {
    if (!line.restore_step_given && !operands.empty()) {
      if (std::optional<cli::RestoreStep> step = RestoreStepNamed(operands.front())) {
        line.restore_step = *step;
        operands.erase(operands.begin());
      }
    }
  } else if (line.action != CommandAction::kRun) {
    return;
  }
  if (operands.empty()) return;
  if (operands.size() > 1) {
    SetError(line, "unexpected argument " + Quoted(operands[1]) + " (only one directory)");
    return;
  }
  line.directory = operands[0];
}

}  // namespace

namespace {

// getopt_long moves the operands behind the options; the assignments of --set are numbered
// by where they were typed, so they are put back in that order. Each one still points into
// its string of the argv as given (an optarg may point into the middle of one).
void PutInTypedOrder(std::vector<std::string>& items, const std::vector<const char*>& args,
                     const std::vector<const char*>& typed) {
  auto place = [&typed](const char* arg) {
    for (size_t i = 0; i < typed.size(); ++i)
      if (arg >= typed[i] && arg <= typed[i] + std::strlen(typed[i])) return i;
    return typed.size();
  };
  if (args.size() != items.size()) return;
  std::vector<std::pair<size_t, std::string>> ordered;
  for (size_t i = 0; i < items.size(); ++i)
    ordered.emplace_back(place(args[i]), std::move(items[i]));
  std::stable_sort(ordered.begin(), ordered.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  items.clear();
  for (auto& entry : ordered) items.push_back(std::move(entry.second));
}

}  // namespace

CommandLine ParseCommandLine(int argc, char** argv) {
  std::array<option, kOptionCount + 1> longopts{};
  for (size_t i = 0; i < kOptionCount; ++i)
    longopts[i] = {kOptions[i].name, kOptions[i].has_arg, nullptr, kFirstVal + static_cast<int>(i)};
  const std::string short_options = ShortOptions();
  CommandLine line;
  // Messages are ours, so they can show the argument safely and name the program the same
  // way in every run; ':' first tells a missing argument from an unknown option.
  opterr = 0;
  optind = 0;  // a fresh scan, also when called more than once
  bool failed = false;
  const std::vector<const char*> typed(argv, argv + argc);
  std::vector<const char*> item_args;  // where each --set item came from
  for (;;) {
    int index = -1;
    const int c = getopt_long(argc, argv, short_options.c_str(), longopts.data(), &index);
    if (c == -1) break;
    // After the first wrong option nothing more counts; the scan only runs to its end.
    if (failed) continue;
    const char* arg_seen = argv[optind - 1];
    if (c >= kFirstVal && c < kFirstVal + static_cast<int>(kOptionCount)) {
      if (std::string_view(kOptions[c - kFirstVal].name) == "set") item_args.push_back(optarg);
      kOptions[c - kFirstVal].apply(line, optarg);
      continue;
    }
    if (const int row = ShortOption(c); row >= 0) {
      kOptions[row].apply(line, optarg);
      continue;
    }
    failed = true;
    const bool long_opt =
        optopt >= kFirstVal && optopt < kFirstVal + static_cast<int>(kOptionCount);
    if (c == ':' && long_opt) {
      SetError(line,
               "option --" + std::string(kOptions[optopt - kFirstVal].name) + " needs an argument");
    } else if (long_opt) {
      SetError(line,
               "option --" + std::string(kOptions[optopt - kFirstVal].name) + " takes no argument");
    } else if (optopt != 0) {
      SetError(line, "unknown option " + Quoted(std::string("-") + static_cast<char>(optopt)));
    } else if (const std::vector<std::string> near = OptionsStartingWith(arg_seen);
               near.size() > 1) {
      const std::string_view seen(arg_seen);
      SetError(line, "option " + Quoted(seen.substr(0, seen.find('='))) +
                         " is ambiguous: " + platform::Listed(near, "or"));
    } else {
      SetError(line, "unknown option " + Quoted(arg_seen));
    }
  }
  if (failed) return line;
  std::vector<std::string> operands(argv + optind, argv + argc);
  for (int i = optind; i < argc; ++i)
    if (std::strchr(argv[i], '=')) item_args.push_back(argv[i]);
  TakeOperands(line, operands);
  if (line.action == CommandAction::kSettings && line.settings == cli::SettingsAction::kSet)
    PutInTypedOrder(line.settings_items, item_args, typed);
  if (line.action == CommandAction::kSettings && line.dry_run &&
      line.settings != cli::SettingsAction::kSet && line.settings != cli::SettingsAction::kImport)
    SetError(line, "--dry-run goes with --set or --import");
  // Anywhere else --dry-run would be ignored, and a restore would then write what the user
  // asked only to see.
  if ((line.action == CommandAction::kRun || line.action == CommandAction::kRestore) &&
      line.dry_run)
    SetError(line, "--dry-run goes with --set or --import");
  return line;
}

CommandLine ParseCommandLine(std::vector<std::string> args) {
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  return ParseCommandLine(static_cast<int>(args.size()), argv.data());
}

std::string UsageText() {
  std::string text = std::string("Usage: ") + kProgram + " [-h|--help] [--version] [DIR]\n";
  text += std::string("       ") + kProgram + " --export [FILE] [DIR]\n";
  text += std::string("       ") + kProgram + " --import FILE [DIR]\n";
  text += std::string("       ") + kProgram + " --get NAME|PREFIX. [NAME|PREFIX. ...] [DIR]\n";
  text += std::string("       ") + kProgram + " --set NAME=VALUE [NAME=VALUE ...] [DIR]\n";
  text += std::string("       ") + kProgram + " --describe NAME [DIR]\n";
  text += std::string("       ") + kProgram + " --list [PREFIX]\n";
  text += std::string("       ") + kProgram + " --load | --store | --check [DIR]\n";
  text += std::string("       ") + kProgram + " --restore [bak|first] [DIR]\n";
  text +=
      "Sets up the Vexmail mail reader in DIR (default: the current directory): its\n"
      "options, colours, external editor and key assignments, kept in VX.EXE,\n"
      "VXMAIN.CFG, VXEXTED.CFG, VXCOLORS.LIB and VX.HLP.\n"
      "\n";
  auto line = [&text](const std::string& left, const char* help) {
    std::string row = "  " + left;
    row.resize(std::max<size_t>(row.size() + 2, 24), ' ');
    text += row + help + "\n";
  };
  line("DIR", "work in the reader's directory DIR, as if started there");
  for (const OptionRow& row : kOptions) line(OptionSpelling(row), row.help);
  text +=
      "\n"
      "VX.EXE and VXMAIN.CFG are looked for in the current directory, then in the\n"
      "installer's own directory, then along PATH; VXEXTED.CFG, VX.HLP and VX.HLP.REF\n"
      "beside VX.EXE; VXQINST.HLP in the current directory, the installer's directory,\n"
      "../share/vxqinst beside it, then along PATH.\n"
      "\n"
      "The settings commands work without a screen. A setting is named by its\n"
      "section (options, editor, colours, palette, keys; colors. will do), a dot and\n"
      "a name made once from the label its screen shows, such as options.work-path or\n"
      "keys.character-left.primary; --list prints them all. An unknown name is\n"
      "answered with the nearest names. --import and --set check every value as the\n"
      "screens do, quote each value they refuse, and write nothing when one is\n"
      "refused; a change beyond the settings named is one line on standard error,\n"
      "and --dry-run prints every change as NAME: OLD -> NEW without writing. The\n"
      "files a command changes are changed together or not at all. yes/no settings\n"
      "also take y and n; colours take 0xHH, 0 to 255, or names such as \"white on\n"
      "blue\". A further operand of --get that starts with a section and a dot is a\n"
      "name; give ./DIR for a directory named so.\n"
      "\n"
      "Exit status: 0 normal end, 1 fatal failure, a refused setting, an unknown\n"
      "name, or for --check something out of step, 2 wrong command line.\n"
      "See vxqinst(1) for the keys and the details; bash completes the options and\n"
      "the setting names.\n";
  return text;
}

std::string VersionText() { return std::string(kProgram) + " " VXQ_VERSION "\n"; }

}  // namespace vxq::shell
