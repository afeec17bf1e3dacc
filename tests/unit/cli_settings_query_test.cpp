// Finding settings: the names suggested for one that is none, --list, --get of several
// names and prefixes in the export's own lines, and --describe.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "cli/setting_suggestions.h"
#include "cli/settings_command.h"
#include "cli/settings_query.h"
#include "cli/settings_table.h"
#include "fixtures/process_env.h"
#include "support/robustness_rig.h"
#include "support/settings_reader.h"

namespace vxq::cli {
namespace {

TEST(SettingSuggestions, TheNearestNamesForWhatWasMeant) {
  struct Case {
    const char* typed;
    const char* sentence;
  } cases[] = {
      // The label says "pallet"; the word people type is "palette".
      {"options.use-custom-palette",
       "unknown setting options.use-custom-palette; did you mean options.use-custom-pallet?"},
      {"colors.normal-txt", "unknown setting colors.normal-txt; did you mean colours.normal-text?"},
      // A key without its slot: both slots.
      {"keys.scroll-up",
       "unknown setting keys.scroll-up; did you mean keys.scroll-up.primary or "
       "keys.scroll-up.secondary?"},
      {"keys.word-left.primry",
       "unknown setting keys.word-left.primry; did you mean keys.word-left.primary?"},
      // The words in another order, and the label as the screen spells it.
      {"options.path-work", "unknown setting options.path-work; did you mean options.work-path?"},
      {"Options.Work Path", "unknown setting Options.Work Path; did you mean options.work-path?"},
      {"options.work_path", "unknown setting options.work_path; did you mean options.work-path?"},
      // The section left out.
      {"use-tag-lines", "unknown setting use-tag-lines; did you mean options.use-tag-lines?"},
      // Nothing near, and a section alone: no guess among hundreds.
      {"zzzz", "unknown setting zzzz; vxqinst --list shows every name"},
      {"options.qqqqqqqqqqqqqqqqqq",
       "unknown setting options.qqqqqqqqqqqqqqqqqq; vxqinst --list shows every name"},
      {"keys", "unknown setting keys; vxqinst --list shows every name"},
      {"", "unknown setting ; vxqinst --list shows every name"},
  };
  for (const Case& c : cases) EXPECT_EQ(UnknownSettingSentence(c.typed), c.sentence) << c.typed;
  EXPECT_EQ(UnknownPrefixSentence("option."),
            "no setting name starts with option.; did you mean options.?");
  EXPECT_EQ(UnknownPrefixSentence("keys.wrod-left."),
            "no setting name starts with keys.wrod-left.; did you mean keys.word-left.?");
  // A line of an import that is one long name costs its length, not its length times
  // every name: this one would take minutes and gigabytes that way.
  const std::string huge = "options." + std::string(1 << 20, 'a') + "-" + std::string(1 << 16, 'b');
  EXPECT_TRUE(UnknownSettingSentence(huge).ends_with("; vxqinst --list shows every name"));
  // At most three, however many are near.
  EXPECT_EQ(NearestNames("colours.menu", {"colours.menu-text", "colours.menu-frame",
                                          "colours.menu-select", "colours.menu-hilite"})
                .size(),
            3u);
}

struct Query : Reader {
  // The export's "name = value" lines, without their comments and blanks at the end.
  std::vector<std::string> ExportedLines() {
    EXPECT_EQ(Run(SettingsAction::kExport, {}), 0) << err.str();
    std::vector<std::string> lines;
    std::istringstream text(out.str());
    for (std::string line; std::getline(text, line);) {
      if (line.empty() || line[0] == '#') continue;
      while (line.back() == ' ') line.pop_back();
      lines.push_back(line);
    }
    return lines;
  }
  std::vector<std::string> OutLines() const {
    std::vector<std::string> lines;
    std::istringstream text(out.str());
    for (std::string line; std::getline(text, line);) lines.push_back(line);
    return lines;
  }
};

TEST(SettingsGet, PrefixesAndSeveralNamesPrintTheExportsOwnLines) {
  Query q;
  const std::vector<std::string> exported = q.ExportedLines();
  ASSERT_EQ(exported.size(), AllSettings().size());
  ASSERT_EQ(q.Run(SettingsAction::kGet, {"options.", "editor.", "colors.", "palette.", "keys."}), 0)
      << q.err.str();
  EXPECT_EQ(q.OutLines(), exported);
  EXPECT_EQ(q.err.str(), "");

  // Names and prefixes mixed, each setting once, in the order asked.
  ASSERT_EQ(q.Run(SettingsAction::kGet, {"palette.border", "keys.word-left.", "palette.border",
                                         "keys.word-left.secondary", "options.use-tag-lines"}),
            0)
      << q.err.str();
  auto line_of = [&](const std::string& name) {
    for (const std::string& l : exported)
      if (l.rfind(name + " =", 0) == 0) return l;
    return std::string("none for ") + name;
  };
  EXPECT_EQ(q.OutLines(),
            (std::vector<std::string>{line_of("palette.border"), line_of("keys.word-left.primary"),
                                      line_of("keys.word-left.secondary"),
                                      line_of("options.use-tag-lines")}));

  // One name keeps printing its bare value, which is what a script's $(...) wants.
  ASSERT_EQ(q.Run(SettingsAction::kGet, {"colors.normal-text"}), 0);
  EXPECT_EQ(q.out.str(), "0x1F\n");
  // A prefix alone is still lines, even when it holds one setting.
  ASSERT_EQ(q.Run(SettingsAction::kGet, {"palette.border."}), 1);
  ASSERT_EQ(q.Run(SettingsAction::kGet, {"keys.word-left."}), 0);
  EXPECT_EQ(q.OutLines().size(), 2u);
}

TEST(SettingsGet, UnknownNamesAreAllReportedAndNothingIsPrinted) {
  Query q;
  EXPECT_EQ(q.Run(SettingsAction::kGet,
                  {"options.use-tag-lines", "options.use-custom-palette", "option.", "keys.x."}),
            1);
  EXPECT_EQ(q.out.str(), "");
  EXPECT_EQ(q.err.str(),
            "--get:2: unknown setting options.use-custom-palette; did you mean "
            "options.use-custom-pallet?\n"
            "--get:3: no setting name starts with option.; did you mean options.?\n"
            "--get:4: no setting name starts with keys.x.; did you mean keys.?\n");
  // The editor's settings need its file; the other sections do not.
  std::filesystem::remove(q.rig / "VXEXTED.CFG");
  EXPECT_EQ(q.Run(SettingsAction::kGet, {"options.", "editor."}), 1);
  EXPECT_EQ(q.out.str(), "");
  EXPECT_EQ(q.err.str(),
            "--get:1: VXEXTED.CFG does not exist: the external editor is not set up\n");
  EXPECT_EQ(q.Run(SettingsAction::kGet, {"options.", "keys."}), 0) << q.err.str();
}

TEST(SettingsList, NamesByPrefixWithoutAReader) {
  // An empty directory: no reader anywhere, and --list does not need one.
  fixtures::TempDir empty;
  fixtures::ScopedCwd cwd(empty.path());
  struct Case {
    const char* prefix;
    size_t count;
    const char* first;
  } cases[] = {
      {"", 582, "options.support-path"},
      {"keys.", 442, "keys.character-left.primary"},
      {"colors.menu-t", 2, "colours.menu-text"},
      // The menu's spelling while it is still being typed, before its dot.
      {"color", 32, "colours.normal-text"},
      {"colors", 32, "colours.normal-text"},
      {"colo", 32, "colours.normal-text"},
      {"keys.word-left.", 2, "keys.word-left.primary"},
      {"options.use-tag-lines", 1, "options.use-tag-lines"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.prefix);
    std::ostringstream out, err;
    ASSERT_EQ(ListSettings(c.prefix, out, err), 0) << err.str();
    const std::string text = out.str();
    EXPECT_EQ(static_cast<size_t>(std::count(text.begin(), text.end(), '\n')), c.count);
    EXPECT_EQ(text.substr(0, text.find('\n')), c.first);
  }
  std::ostringstream out, err;
  EXPECT_EQ(ListSettings("option.", out, err), 1);
  EXPECT_EQ(out.str(), "");
  EXPECT_EQ(err.str(), "--list:1: no setting name starts with option.; did you mean options.?\n");
}

TEST(SettingsDescribe, EveryKindSaysWhatItTakesAndItsValue) {
  Query q;
  ASSERT_EQ(q.Run(SettingsAction::kDescribe, {"options.use-tag-lines"}), 0) << q.err.str();
  EXPECT_EQ(q.out.str(),
            "name:   options.use-tag-lines\n"
            "label:  Use tag lines\n"
            "prompt: Use tag lines in messages you write?\n"
            "type:   yes or no (y and n will do)\n"
            "where:  VX.EXE, byte 695 of the main configuration record (VXMAIN.CFG keeps a "
            "copy)\n"
            "value:  yes\n");
  struct Case {
    const char* name;
    std::vector<const char*> lines;
  } cases[] = {
      {"options.work-path",
       {"label:  Work path\n",
        "type:   text of at most 64 characters, in double quotes; blanks at either end are "
        "dropped\n",
        "value:  \"C:\\\\VX\\\\WORK\\\\\"\n"}},
      {"options.quote-prefix", {"blanks are kept\n"}},
      {"options.beep-on-personal", {"type:   one of No, Yes, All\n"}},
      {"options.fixed-tab-size", {"type:   whole number from 2 to 20\n"}},
      {"colors.normal-text",
       {"name:   colours.normal-text\n", "label:  Normal Text\n",
        "value:  0x1F (Intense White on Normal Blue)\n"}},
      {"palette.border", {"type:   palette register: a number from 0 to 63\n"}},
      {"editor.use-2-file-names", {"label:  Use 2 file names\n", "where:  VXEXTED.CFG, byte 0\n"}},
      {"keys.word-left.secondary",
       {"label:  Word left\n",
        "where:  VX.EXE, command table, command code 2; VX.HLP names the key\n",
        "type:   key sequence of at most 6 bytes"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(q.Run(SettingsAction::kDescribe, {c.name}), 0) << q.err.str();
    for (const char* line : c.lines)
      EXPECT_NE(q.out.str().find(line), std::string::npos) << line << "\nin:\n" << q.out.str();
  }
  // Where the screen has no prompt there is no prompt line.
  EXPECT_EQ(q.out.str().find("prompt:"), std::string::npos);

  EXPECT_EQ(q.Run(SettingsAction::kDescribe, {"keys.scroll-up"}), 1);
  EXPECT_EQ(q.out.str(), "");
  EXPECT_EQ(q.err.str(),
            "--describe:1: unknown setting keys.scroll-up; did you mean keys.scroll-up.primary or "
            "keys.scroll-up.secondary?\n");
}

TEST(SettingsDescribe, WithoutAReaderWhatItTakesIsStillShown) {
  Query q;
  std::filesystem::remove(q.rig / "VX.EXE");
  EXPECT_EQ(q.Run(SettingsAction::kDescribe, {"palette.border"}), 1);
  EXPECT_EQ(q.out.str(), DescriptionText(*FindSetting("palette.border")));
  EXPECT_NE(q.err.str().find("VX.EXE"), std::string::npos) << q.err.str();
}

// The kinder spellings reach the files as the strict ones do.
TEST(SettingsSet, OtherSpellingsWriteWhatTheStrictOnesWrite) {
  Query q;
  ASSERT_EQ(q.Run(SettingsAction::kSet, {"colors.normal-text=white on blue",
                                         "colours.menu-text-mono=30", "options.use-tag-lines=N"}),
            0)
      << q.err.str();
  ASSERT_EQ(q.Run(SettingsAction::kGet,
                  {"colours.normal-text", "colours.menu-text-mono", "options.use-tag-lines"}),
            0);
  EXPECT_EQ(q.out.str(),
            "colours.normal-text = 0x17\ncolours.menu-text-mono = 0x1E\noptions.use-tag-lines = "
            "no\n");
}

}  // namespace
}  // namespace vxq::cli
