// The command line: what each form of arguments asks for, and the texts --help and
// --version print.
#include "shell/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vxq::shell {
namespace {

struct ParseCase {
  const char* name;
  std::vector<std::string> args;  // after the program name
  CommandAction action;
  const char* directory;
  const char* error;  // kUsageError only
};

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
    {"UnknownShortOption", {"-h"}, CommandAction::kUsageError, "", "unknown option '-h'"},
    {"UnknownOptionBeatsHelp",
     {"--help", "--x"},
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

class ParseCommandLineTest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParseCommandLineTest, GivesTheActionAndItsValues) {
  const ParseCase& c = GetParam();
  std::vector<std::string> args{"vxqinst"};
  args.insert(args.end(), c.args.begin(), c.args.end());
  CommandLine line = ParseCommandLine(args);
  EXPECT_EQ(line.action, c.action);
  EXPECT_EQ(line.directory, c.directory);
  EXPECT_EQ(line.error, c.error);
}

INSTANTIATE_TEST_SUITE_P(Forms, ParseCommandLineTest, ::testing::ValuesIn(kParseCases),
                         [](const ::testing::TestParamInfo<ParseCase>& param) {
                           return std::string(param.param.name);
                         });

TEST(CommandLineTexts, VersionIsTheProjectVersion) { EXPECT_EQ(VersionText(), "vxqinst 1.06\n"); }

TEST(CommandLineTexts, UsageNamesEveryFormAndTheExitCodes) {
  const std::string usage = UsageText();
  EXPECT_EQ(usage.rfind("Usage: vxqinst [--help] [--version] [DIR]\n", 0), 0u);
  for (const char* part :
       {"  DIR ", "  --help ", "  --version ", "VX.EXE", "VXMAIN.CFG", "../share/vxqinst", "PATH",
        "0 normal end", "1 fatal failure", "2 wrong command line"})
    EXPECT_NE(usage.find(part), std::string::npos) << part;
  size_t start = 0;
  while (start < usage.size()) {
    const size_t end = usage.find('\n', start);
    EXPECT_LE(end - start, 80u) << usage.substr(start, end - start);
    start = end + 1;
  }
}

}  // namespace
}  // namespace vxq::shell
