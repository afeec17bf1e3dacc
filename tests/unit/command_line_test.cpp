// The command line: what each form of arguments asks for, and the texts --help and
// --version print.
#include "shell/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vxq::shell {
namespace {

// One row of kParseCases: the arguments typed and the result expected. Action, directory and error
// are compared for every row, so a value that a form leaves unset is listed as an empty string.
struct ParseCase {
  // Becomes part of the GoogleTest name, so it must be unique in its table and hold no blanks or
  // punctuation.
  const char* name;
  std::vector<std::string> args;  // after the program name
  CommandAction action;
  // Stays empty for help and for usage errors even if a directory was typed: both dir --help and
  // the pair a b expect nothing here.
  const char* directory;
  const char* error;  // kUsageError only
};

// The rows fix which outcome wins. An unknown option beats help in either order, even inside one
// cluster such as -hx, and help beats version. Long options may be shortened as long as one option
// matches: --he is enough for --help, while --d fits both --describe and --dry-run and is refused
// with both names. A double dash ends the options, so --help after it is a directory, and a single
// dash is an operand too. Control bytes in a message are made visible, ESC as ^[.
const ParseCase kParseCases[] = {
    {"NoArguments", {}, CommandAction::kRun, "", ""},
    {"Directory", {"/srv/reader"}, CommandAction::kRun, "/srv/reader", ""},
    {"DirectoryAfterDoubleDash", {"--", "--help"}, CommandAction::kRun, "--help", ""},
    {"DashAloneIsADirectory", {"-"}, CommandAction::kRun, "-", ""},
    {"Help", {"--help"}, CommandAction::kHelp, "", ""},
    {"HelpAbbreviated", {"--he"}, CommandAction::kHelp, "", ""},
    {"HelpWithDirectory", {"dir", "--help"}, CommandAction::kHelp, "", ""},
    {"HelpWinsOverVersion", {"--version", "--help"}, CommandAction::kHelp, "", ""},
    {"Version", {"--version"}, CommandAction::kVersion, "", ""},
    {"VersionAbbreviated", {"--vers"}, CommandAction::kVersion, "", ""},
    {"UnknownLongOption",
     {"--colour"},
     CommandAction::kUsageError,
     "",
     "unknown option '--colour'"},
    // A prefix of two options is no unknown option: the user needs the names to choose from.
    {"AmbiguousAbbreviation",
     {"--d", "palette.border"},
     CommandAction::kUsageError,
     "",
     "option '--d' is ambiguous: --describe or --dry-run"},
    {"AmbiguousAbbreviationWithItsArgument",
     {"--s=x"},
     CommandAction::kUsageError,
     "",
     "option '--s' is ambiguous: --set or --store"},
    {"ShortHelp", {"-h"}, CommandAction::kHelp, "", ""},
    {"ShortHelpAmongOthers", {"--export", "-h"}, CommandAction::kHelp, "", ""},
    {"UnknownShortOption", {"-x"}, CommandAction::kUsageError, "", "unknown option '-x'"},
    {"UnknownShortOptionBeatsShortHelp",
     {"-hx"},
     CommandAction::kUsageError,
     "",
     "unknown option '-x'"},
    {"UnknownOptionBeatsHelp",
     {"--help", "--x"},
     CommandAction::kUsageError,
     "",
     "unknown option '--x'"},
    {"UnknownOptionBeforeHelp",
     {"--x", "--help"},
     CommandAction::kUsageError,
     "",
     "unknown option '--x'"},
    {"ArgumentToAFlag",
     {"--version=2"},
     CommandAction::kUsageError,
     "",
     "option --version takes no argument"},
    {"SecondDirectory",
     {"a", "b"},
     CommandAction::kUsageError,
     "",
     "unexpected argument 'b' (only one directory)"},
    {"ControlBytesShown",
     {"--\x1b[2J"},
     CommandAction::kUsageError,
     "",
     "unknown option '--^[[2J'"},
};

// Adds nothing to its base; it ties the test below and the table to the ParseCase parameter type.
class ParseCommandLineTest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParseCommandLineTest, GivesTheActionAndItsValues) {
  const ParseCase& c = GetParam();
  // Element 0 is the program name, as in argv, so the row's own arguments start at element 1.
  std::vector<std::string> args{"vxqinst"};
  args.insert(args.end(), c.args.begin(), c.args.end());
  CommandLine line = ParseCommandLine(args);
  EXPECT_EQ(line.action, c.action);
  EXPECT_EQ(line.directory, c.directory);
  // Compared after a successful parse too, so a message left behind without an error fails the
  // row.
  EXPECT_EQ(line.error, c.error);
}

INSTANTIATE_TEST_SUITE_P(Forms, ParseCommandLineTest, ::testing::ValuesIn(kParseCases),
                         [](const ::testing::TestParamInfo<ParseCase>& param) {
                           // Without this generator GoogleTest would number the rows, and a
                           // failure would not tell which form broke.
                           return std::string(param.param.name);
                         });

// The newline is part of the text, so whoever prints it adds none.
TEST(CommandLineTexts, VersionIsTheProjectVersion) { EXPECT_EQ(VersionText(), "vxqinst 1.06\n"); }

TEST(CommandLineTexts, UsageNamesEveryFormAndTheExitCodes) {
  const std::string usage = UsageText();
  // With position 0, rfind can match only at the very start, so this is a prefix test and nothing
  // may come before the usage line.
  EXPECT_EQ(usage.rfind("Usage: vxqinst [-h|--help] [--version] [DIR]\n", 0), 0u);
  // The fragments may stand anywhere and in any order. The blanks around the option names help to
  // match their indented help lines and not a mention in running text. A new command needs its own
  // fragment here, since the test does not notice one that is missing from the list.
  for (const char* part :
       {"  DIR ", "  -h, --help ", "  --version ", "  --list [PREFIX] ", "  --describe NAME ",
        "vxqinst --list [PREFIX]\n", "vxqinst --describe NAME [DIR]\n", "VX.EXE", "VXMAIN.CFG",
        "../share/vxqinst", "PATH", "0 normal end", "1 fatal failure", "2 wrong command line"})
    EXPECT_NE(usage.find(part), std::string::npos) << part;
  // Walks the text line by line. After the final newline start equals the size, which ends the
  // loop.
  size_t start = 0;
  while (start < usage.size()) {
    const size_t end = usage.find('\n', start);
    // The newline at end is not counted, so a line of exactly 80 characters passes.
    EXPECT_LE(end - start, 80u) << usage.substr(start, end - start);
    start = end + 1;
  }
}

}  // namespace
}  // namespace vxq::shell

namespace vxq::shell {
namespace {

// The settings commands: which one, its file and items, and what DIR is among the operands.
struct SettingsCase {
  const char* name;
  std::vector<std::string> args;
  // Repeating --get or --set stays kSettings and adds items. A second --describe, two different
  // commands, or --dry-run without --set or --import give kUsageError.
  CommandAction action;
  // Compared only when the action is kSettings. Rows for help and usage errors hold a value here
  // that has no effect on the result.
  cli::SettingsAction settings;
  // The file of --export or --import. For an export, empty means standard output; the other
  // commands leave it empty.
  const char* file;
  // Names, assignments or a prefix in the order typed, whether they came as an option's argument
  // or as a later operand. Duplicates stay: a=1, b=2, a=1 remains three items, so a later
  // assignment keeps its place.
  std::vector<std::string> items;
  // DIR may stand before or after the command: reader --check and --load reader both give reader.
  const char* directory;
  // Compared in full. The text for two commands at once lists all the commands, so adding one
  // means changing it in this table and in kRestoreCases.
  const char* error;
};

// What an operand means depends on the command. --export takes the first as its file and the
// second as DIR, --get and --set go on collecting items among the operands, and --list refuses
// anything beyond its one PREFIX. In --set a=1 b=2 reader --set=c=3, the operands with an equals
// sign become items, reader becomes DIR, and the last argument splits at its first equals sign
// into --set and c=3. Names such as a pass because parsing checks the form, not whether such a
// setting exists.
const SettingsCase kSettingsCases[] = {
    {"ExportToStandardOutput",
     {"--export"},
     CommandAction::kSettings,
     cli::SettingsAction::kExport,
     "",
     {},
     "",
     ""},
    {"ExportFileAndDirectory",
     {"--export", "out.txt", "reader"},
     CommandAction::kSettings,
     cli::SettingsAction::kExport,
     "out.txt",
     {},
     "reader",
     ""},
    {"ExportFileWithEquals",
     {"--export=out.txt", "reader"},
     CommandAction::kSettings,
     cli::SettingsAction::kExport,
     "out.txt",
     {},
     "reader",
     ""},
    {"ImportWithDirectory",
     {"reader", "--import", "in.txt"},
     CommandAction::kSettings,
     cli::SettingsAction::kImport,
     "in.txt",
     {},
     "reader",
     ""},
    {"Get",
     {"--get", "options.work-path"},
     CommandAction::kSettings,
     cli::SettingsAction::kGet,
     "",
     {"options.work-path"},
     "",
     ""},
    {"SetSeveral",
     {"--set", "a=1", "b=2", "reader", "--set=c=3"},
     CommandAction::kSettings,
     cli::SettingsAction::kSet,
     "",
     {"a=1", "b=2", "c=3"},
     "reader",
     ""},
    // Numbered by where they were typed: c is the third assignment.
    {"SetAgainAfterOperands",
     {"--set", "a=1", "b=2", "--set", "c=3"},
     CommandAction::kSettings,
     cli::SettingsAction::kSet,
     "",
     {"a=1", "b=2", "c=3"},
     "",
     ""},
    {"SameAssignmentTwiceKeepsBoth",
     {"--set", "a=1", "--set=b=2", "a=1"},
     CommandAction::kSettings,
     cli::SettingsAction::kSet,
     "",
     {"a=1", "b=2", "a=1"},
     "",
     ""},
    // Typed as the export writes it, with blanks: the value would be taken for DIR.
    {"SetWithTheValueAfterABlank",
     {"--set", "options.use-tag-lines", "yes"},
     CommandAction::kUsageError,
     cli::SettingsAction::kSet,
     "",
     {},
     "",
     "--set 'options.use-tag-lines' has no =; give each NAME=VALUE as one argument"},
    {"SetWithBlanksAroundTheEquals",
     {"--set", "a=1", "options.use-tag-lines", "=", "yes"},
     CommandAction::kUsageError,
     cli::SettingsAction::kSet,
     "",
     {},
     "",
     "--set 'options.use-tag-lines' has no =; give each NAME=VALUE as one argument"},
    {"SetWithAnEqualsAlone",
     {"--set", "a", "=1"},
     CommandAction::kUsageError,
     cli::SettingsAction::kSet,
     "",
     {},
     "",
     "--set 'a' has no =; give each NAME=VALUE as one argument"},
    // A blank inside one quoted argument is the user's own and is fine.
    {"SetQuotedWithBlanks",
     {"--set", "options.use-tag-lines = yes"},
     CommandAction::kSettings,
     cli::SettingsAction::kSet,
     "",
     {"options.use-tag-lines = yes"},
     "",
     ""},
    {"Load",
     {"--load", "reader"},
     CommandAction::kSettings,
     cli::SettingsAction::kLoad,
     "",
     {},
     "reader",
     ""},
    {"Store", {"--store"}, CommandAction::kSettings, cli::SettingsAction::kStore, "", {}, "", ""},
    {"Check",
     {"reader", "--check"},
     CommandAction::kSettings,
     cli::SettingsAction::kCheck,
     "",
     {},
     "reader",
     ""},
    {"DryRunOfASet",
     {"--dry-run", "--set", "a=1"},
     CommandAction::kSettings,
     cli::SettingsAction::kSet,
     "",
     {"a=1"},
     "",
     ""},
    {"DryRunOfAGet",
     {"--get", "a", "--dry-run"},
     CommandAction::kUsageError,
     cli::SettingsAction::kGet,
     "",
     {},
     "",
     "--dry-run goes with --set or --import"},
    {"DryRunAlone",
     {"--dry-run"},
     CommandAction::kUsageError,
     cli::SettingsAction::kExport,
     "",
     {},
     "",
     "--dry-run goes with --set or --import"},
    {"LoadAndStore",
     {"--load", "--store"},
     CommandAction::kUsageError,
     cli::SettingsAction::kLoad,
     "",
     {},
     "",
     "only one of --export, --import, --get, --set, --list, --describe, --load, --store, --check "
     "and --restore can be given"},
    {"TwoCommands",
     {"--get", "a", "--set", "b=1"},
     CommandAction::kUsageError,
     cli::SettingsAction::kGet,
     "",
     {"a"},
     "",
     "only one of --export, --import, --get, --set, --list, --describe, --load, --store, --check "
     "and --restore can be given"},
    {"GetTwice",
     {"--get", "a", "--get", "b"},
     CommandAction::kSettings,
     cli::SettingsAction::kGet,
     "",
     {"a", "b"},
     "",
     ""},
    // A further operand that starts with a section and a dot is a name; any other is DIR.
    {"GetSeveralNamesAndADirectory",
     {"--get", "options.a", "keys.", "reader", "colors.x"},
     CommandAction::kSettings,
     cli::SettingsAction::kGet,
     "",
     {"options.a", "keys.", "colors.x"},
     "reader",
     ""},
    {"GetDirectoryThatLooksLikeAName",
     {"--get", "options.a", "./options.b"},
     CommandAction::kSettings,
     cli::SettingsAction::kGet,
     "",
     {"options.a"},
     "./options.b",
     ""},
    {"GetDirectoryWithADot",
     {"--get", "options.a", "../reader.old"},
     CommandAction::kSettings,
     cli::SettingsAction::kGet,
     "",
     {"options.a"},
     "../reader.old",
     ""},
    {"ListEverything",
     {"--list"},
     CommandAction::kSettings,
     cli::SettingsAction::kList,
     "",
     {},
     "",
     ""},
    {"ListPrefixOperand",
     {"--list", "keys."},
     CommandAction::kSettings,
     cli::SettingsAction::kList,
     "",
     {"keys."},
     "",
     ""},
    {"ListPrefixWithEquals",
     {"--list=keys.word"},
     CommandAction::kSettings,
     cli::SettingsAction::kList,
     "",
     {"keys.word"},
     "",
     ""},
    {"ListTakesNoDirectory",
     {"--list", "keys.", "reader"},
     CommandAction::kUsageError,
     cli::SettingsAction::kList,
     "",
     {},
     "",
     "unexpected argument 'reader' (--list takes one PREFIX and no directory)"},
    {"ListPrefixAndAnOperand",
     {"--list=keys.", "reader"},
     CommandAction::kUsageError,
     cli::SettingsAction::kList,
     "",
     {},
     "",
     "unexpected argument 'reader' (--list takes one PREFIX and no directory)"},
    {"DescribeWithDirectory",
     {"--describe", "options.work-path", "reader"},
     CommandAction::kSettings,
     cli::SettingsAction::kDescribe,
     "",
     {"options.work-path"},
     "reader",
     ""},
    {"DescribeTwice",
     {"--describe", "a", "--describe", "b"},
     CommandAction::kUsageError,
     cli::SettingsAction::kDescribe,
     "",
     {},
     "",
     "only one of --export, --import, --get, --set, --list, --describe, --load, --store, --check "
     "and --restore can be given"},
    {"DescribeWithoutName",
     {"--describe"},
     CommandAction::kUsageError,
     cli::SettingsAction::kExport,
     "",
     {},
     "",
     "option --describe needs an argument"},
    {"ImportWithoutFile",
     {"--import"},
     CommandAction::kUsageError,
     cli::SettingsAction::kExport,
     "",
     {},
     "",
     "option --import needs an argument"},
    {"TwoDirectories",
     {"--get", "a", "x", "y"},
     CommandAction::kUsageError,
     cli::SettingsAction::kGet,
     "",
     {"a"},
     "",
     "unexpected argument 'y' (only one directory)"},
    {"HelpWins",
     {"--set", "a=1", "--help"},
     CommandAction::kHelp,
     cli::SettingsAction::kSet,
     "",
     {"a=1"},
     "",
     ""},
};

// A fixture of its own, so this table can also use the prefix Forms without its test names
// clashing with those of the first.
class ParseSettingsTest : public ::testing::TestWithParam<SettingsCase> {};

TEST_P(ParseSettingsTest, GivesTheCommandAndItsValues) {
  const SettingsCase& c = GetParam();
  std::vector<std::string> args{"vxqinst"};
  args.insert(args.end(), c.args.begin(), c.args.end());
  CommandLine line = ParseCommandLine(args);
  EXPECT_EQ(line.action, c.action);
  EXPECT_EQ(line.error, c.error);
  // After a usage error only the action and the message count. The remaining fields of such a row
  // are not checked, so they are no evidence of what the parser leaves in them.
  if (line.action == CommandAction::kUsageError) return;
  // Checked before the next return, so the help row is held to an empty directory as well.
  EXPECT_EQ(line.directory, c.directory);
  // Help is done here: the items listed in the HelpWins row are not compared.
  if (line.action != CommandAction::kSettings) return;
  EXPECT_EQ(line.settings, c.settings);
  EXPECT_EQ(line.settings_file, c.file);
  EXPECT_EQ(line.settings_items, c.items);
}

INSTANTIATE_TEST_SUITE_P(Forms, ParseSettingsTest, ::testing::ValuesIn(kSettingsCases),
                         [](const ::testing::TestParamInfo<SettingsCase>& param) {
                           return std::string(param.param.name);
                         });

}  // namespace
}  // namespace vxq::shell

namespace vxq::shell {
namespace {

// --restore: which copies, and what DIR is among the operands.
struct RestoreCase {
  // Serves as the test's name, under the same rules as in the other tables.
  const char* name;
  std::vector<std::string> args;
  // Restoring has an action of its own beside kSettings, yet it conflicts with the settings
  // commands in either order.
  CommandAction action;
  // kBackup is both the default when no step is typed and the meaning of bak; first gives kFirst.
  cli::RestoreStep step;
  // Empty if no operand is left over once the step has been taken.
  const char* directory;
  const char* error;
};

// An operand right after --restore is the step if it reads bak or first, otherwise it is DIR, so
// --restore reader keeps the default step. An argument attached with an equals sign can only be a
// step: --restore=last is an error and not a directory. Attaching the step also frees the operand,
// so --restore=bak first means a directory called first. In --restore first a b, the step is
// first, the directory is a, and b is one too many.
const RestoreCase kRestoreCases[] = {
    {"Alone", {"--restore"}, CommandAction::kRestore, cli::RestoreStep::kBackup, "", ""},
    {"StepOperand",
     {"--restore", "first"},
     CommandAction::kRestore,
     cli::RestoreStep::kFirst,
     "",
     ""},
    {"StepAndDirectory",
     {"--restore", "bak", "reader"},
     CommandAction::kRestore,
     cli::RestoreStep::kBackup,
     "reader",
     ""},
    {"StepArgument",
     {"--restore=first", "reader"},
     CommandAction::kRestore,
     cli::RestoreStep::kFirst,
     "reader",
     ""},
    // Only the first operand can be the step: after it comes the directory.
    {"DirectoryOnly",
     {"--restore", "reader"},
     CommandAction::kRestore,
     cli::RestoreStep::kBackup,
     "reader",
     ""},
    {"DirectoryNamedLikeAStep",
     {"--restore=bak", "first"},
     CommandAction::kRestore,
     cli::RestoreStep::kBackup,
     "first",
     ""},
    {"DryRunOfARestore",
     {"--restore", "--dry-run"},
     CommandAction::kUsageError,
     cli::RestoreStep::kBackup,
     "",
     "--dry-run goes with --set or --import"},
    {"UnknownStep",
     {"--restore=last"},
     CommandAction::kUsageError,
     cli::RestoreStep::kBackup,
     "",
     "--restore takes bak or first, not 'last'"},
    {"WithASettingsCommand",
     {"--set", "a=1", "--restore"},
     CommandAction::kUsageError,
     cli::RestoreStep::kBackup,
     "",
     "only one of --export, --import, --get, --set, --list, --describe, --load, --store, --check "
     "and --restore can be given"},
    {"BeforeASettingsCommand",
     {"--restore", "--export"},
     CommandAction::kUsageError,
     cli::RestoreStep::kBackup,
     "",
     "only one of --export, --import, --get, --set, --list, --describe, --load, --store, --check "
     "and --restore can be given"},
    {"TwoDirectories",
     {"--restore", "first", "a", "b"},
     CommandAction::kUsageError,
     cli::RestoreStep::kFirst,
     "",
     "unexpected argument 'b' (only one directory)"},
};

class ParseRestoreTest : public ::testing::TestWithParam<RestoreCase> {};

// Runs the same parser as the two tests above, but compares the fields that belong to a restore.
TEST_P(ParseRestoreTest, GivesTheStepAndTheDirectory) {
  const RestoreCase& c = GetParam();
  std::vector<std::string> args{"vxqinst"};
  args.insert(args.end(), c.args.begin(), c.args.end());
  CommandLine line = ParseCommandLine(args);
  EXPECT_EQ(line.action, c.action);
  EXPECT_EQ(line.error, c.error);
  // In rows that expect an error, the step and directory are not compared; kFirst in the
  // TwoDirectories row is therefore not verified.
  if (line.action != CommandAction::kRestore) return;
  // Tells a default step from a typed one only by its value: --restore alone and --restore=bak
  // give the same result.
  EXPECT_EQ(line.restore_step, c.step);
  EXPECT_EQ(line.directory, c.directory);
}

INSTANTIATE_TEST_SUITE_P(Forms, ParseRestoreTest, ::testing::ValuesIn(kRestoreCases),
                         [](const ::testing::TestParamInfo<RestoreCase>& param) {
                           // Returns a std::string because GoogleTest requires one from a name
                           // generator; the row itself holds a plain C string.
                           return std::string(param.param.name);
                         });

}  // namespace
}  // namespace vxq::shell
