#include "shell/command_line.h"

#include <getopt.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>

#include "areas/visible_text.h"
#include "shell/version.h"

namespace vxq::shell {

namespace {

constexpr char kProgram[] = "vxqinst";

struct OptionRow {
  const char* name;      // the long option, without "--"
  int has_arg;           // no_argument, required_argument or optional_argument
  const char* arg_name;  // shown in the usage; nullptr when the option takes none
  const char* help;      // the usage's one line about it
  void (*apply)(CommandLine& line, const char* arg);
};

void SetError(CommandLine& line, std::string error);

// One settings command a run; --set may come more than once.
void TakeSettings(CommandLine& line, cli::SettingsAction action, const char* arg) {
  if (line.action == CommandAction::kUsageError || line.action == CommandAction::kHelp) return;
  if (line.action == CommandAction::kSettings &&
      (line.settings != action || action != cli::SettingsAction::kSet)) {
    SetError(line,
             "only one of --export, --import, --get, --set, --load, --store and --check can be "
             "given");
    return;
  }
  line.action = CommandAction::kSettings;
  line.settings = action;
  if (action == cli::SettingsAction::kSet || action == cli::SettingsAction::kGet) {
    line.settings_items.emplace_back(arg);
  } else if (arg) {
    line.settings_file = arg;
    line.settings_file_given = true;
  }
}

// The options, in the order the usage lists them.
constexpr OptionRow kOptions[] = {
    {"help", no_argument, nullptr, "show this text and end",
     [](CommandLine& line, const char*) { line.action = CommandAction::kHelp; }},
    {"version", no_argument, nullptr, "show the version and end",
     [](CommandLine& line, const char*) {
       if (line.action == CommandAction::kRun) line.action = CommandAction::kVersion;
     }},
    {"export", optional_argument, "FILE",
     "write every setting to FILE (none or -: standard output)",
     [](CommandLine& line, const char* arg) {
       TakeSettings(line, cli::SettingsAction::kExport, arg);
     }},
    {"import", required_argument, "FILE", "apply the settings that FILE names (-: standard input)",
     [](CommandLine& line, const char* arg) {
       TakeSettings(line, cli::SettingsAction::kImport, arg);
     }},
    {"get", required_argument, "NAME", "print the value of one setting",
     [](CommandLine& line, const char* arg) {
       TakeSettings(line, cli::SettingsAction::kGet, arg);
     }},
    {"set", required_argument, "NAME=VALUE", "set settings; more NAME=VALUE arguments may follow",
     [](CommandLine& line, const char* arg) {
       TakeSettings(line, cli::SettingsAction::kSet, arg);
     }},
    {"dry-run", no_argument, nullptr, "with --set or --import: print the changes, write nothing",
     [](CommandLine& line, const char*) { line.dry_run = true; }},
    {"load", no_argument, nullptr, "read VXMAIN.CFG into VX.EXE (the menu's Load, then Quit)",
     [](CommandLine& line, const char*) {
       TakeSettings(line, cli::SettingsAction::kLoad, nullptr);
     }},
    {"store", no_argument, nullptr, "save VX.EXE's records to VXMAIN.CFG (the menu's Store)",
     [](CommandLine& line, const char*) {
       TakeSettings(line, cli::SettingsAction::kStore, nullptr);
     }},
    {"check", no_argument, nullptr, "report what is out of step in the reader; write nothing",
     [](CommandLine& line, const char*) {
       TakeSettings(line, cli::SettingsAction::kCheck, nullptr);
     }},
};
constexpr size_t kOptionCount = std::size(kOptions);

// getopt_long reports an option by its val; these stay clear of every character value, so
// a short option can never be taken for one of them.
constexpr int kFirstVal = 256;

std::string OptionSpelling(const OptionRow& row) {
  std::string text = std::string("--") + row.name;
  if (row.has_arg == required_argument) text += std::string(" ") + row.arg_name;
  if (row.has_arg == optional_argument) text += std::string(" [") + row.arg_name + "]";
  return text;
}

std::string Quoted(std::string_view text) { return "'" + areas::VisibleText(text) + "'"; }

void SetError(CommandLine& line, std::string error) {
  line.action = CommandAction::kUsageError;
  line.error = std::move(error);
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
      std::vector<std::string> rest;
      for (std::string& op : operands) {
        if (op.find('=') != std::string::npos) {
          line.settings_items.push_back(std::move(op));
        } else {
          rest.push_back(std::move(op));
        }
      }
      operands = std::move(rest);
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
    const int c = getopt_long(argc, argv, ":", longopts.data(), &index);
    if (c == -1) break;
    // After the first wrong option nothing more counts; the scan only runs to its end.
    if (failed) continue;
    const char* arg_seen = argv[optind - 1];
    if (c >= kFirstVal && c < kFirstVal + static_cast<int>(kOptionCount)) {
      if (std::string_view(kOptions[c - kFirstVal].name) == "set") item_args.push_back(optarg);
      kOptions[c - kFirstVal].apply(line, optarg);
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
  if (line.action == CommandAction::kRun && line.dry_run)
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
  std::string text = std::string("Usage: ") + kProgram + " [--help] [--version] [DIR]\n";
  text += std::string("       ") + kProgram + " --export [FILE] [DIR]\n";
  text += std::string("       ") + kProgram + " --import FILE [DIR]\n";
  text += std::string("       ") + kProgram + " --get NAME [DIR]\n";
  text += std::string("       ") + kProgram + " --set NAME=VALUE [NAME=VALUE ...] [DIR]\n";
  text += std::string("       ") + kProgram + " --load | --store | --check [DIR]\n";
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
      "section (options, editor, colours, palette, keys), a dot and the label its\n"
      "screen shows, such as options.work-path or keys.character-left.primary;\n"
      "--export lists them all with their values. --import and --set check every\n"
      "value as the screens do and write nothing when one is refused; a change\n"
      "beyond the settings named is one line on standard error, and --dry-run\n"
      "prints every change as NAME: OLD -> NEW without writing. The files a\n"
      "command changes are changed together or not at all.\n"
      "\n"
      "Exit status: 0 normal end, 1 fatal failure, a refused setting, or for\n"
      "--check something out of step, 2 wrong command line.\n"
      "See vxqinst(1) for the keys and the details.\n";
  return text;
}

std::string VersionText() { return std::string(kProgram) + " " VXQ_VERSION "\n"; }

}  // namespace vxq::shell
