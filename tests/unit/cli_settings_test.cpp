// The settings command line on reader directories: names, values, the round trip, every
// kind of refusal with its place, and the files afterwards.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <set>
#include <sstream>

#include "cli/reader_settings.h"
#include "cli/setting_names.h"
#include "cli/setting_values.h"
#include "cli/settings_command.h"
#include "cli/settings_table.h"
#include "cli/settings_text.h"
#include "demo/demo_dir.h"
#include "exted/exted_record.h"
#include "fixtures/keyboard_fixture.h"
#include "fixtures/process_env.h"
#include "keyboard/help_update.h"
#include "keyboard/key_text.h"
#include "support/robustness_rig.h"
#include "support/settings_reader.h"

namespace vxq::cli {
namespace {

using testing::Bytes;
using testing::ReaderRig;
using testing::SnapshotDir;

TEST(SettingNames, LabelsBecomeNames) {
  struct Case {
    const char* label;
    const char* name;
  } cases[] = {
      {"Support path", "support-path"},
      {"Use 2 file names :", "use-2-file-names"},
      {"Character left", "character-left"},
      {"43 / 50 line mode (EGA / VGA)", "43-50-line-mode-ega-vga"},
      {" Normal Text", "normal-text"},
      {"Min. RAM free before smart swap :", "min-ram-free-before-smart-swap"},
      {"Abort command (1 char)", "abort-command-1-char"},
      {"Intense White ", "intense-white"},
  };
  for (const Case& c : cases) EXPECT_EQ(NameFromLabel(c.label), c.name) << c.label;
}

TEST(SettingNames, EveryNameIsUniqueAndEverySectionComplete) {
  std::set<std::string> names;
  std::map<Section, int> per_section;
  for (const Setting& s : AllSettings()) {
    EXPECT_TRUE(names.emplace(s.name).second) << "twice: " << s.name;
    EXPECT_EQ(s.name.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789-."), std::string::npos)
        << s.name;
    EXPECT_EQ(FindSetting(s.name), &s);
    ++per_section[s.section];
  }
  EXPECT_EQ(per_section[Section::kOptions], 80);
  EXPECT_EQ(per_section[Section::kEditor], 11);
  EXPECT_EQ(per_section[Section::kColours], 32);  // both sets' sixteen shown roles
  EXPECT_EQ(per_section[Section::kPalette], 17);
  EXPECT_EQ(per_section[Section::kKeys], 2 * 221);  // named codes 0-252
  EXPECT_NE(FindSetting("colours.normal-text-mono"), nullptr);
  EXPECT_NE(FindSetting("keys.go-to-options-menu.primary"), nullptr);  // not in the list
  EXPECT_EQ(FindSetting("keys.no-action.primary"), nullptr);           // never written
}

// Every kind of value: what the export writes, and that it reads back to the same value.
// The export's comment line of each kind of row: a saved export's comments stay as they were.
TEST(SettingNames, CommentsNameTheScreensWords) {
  struct Case {
    const char* name;
    const char* comment;
  } cases[] = {
      {"options.page-length", "Page length: Enter length of page for printing"},
      {"options.include-vxks-in-saved-qwks",
       "Include VXKs in saved QWKs: Press <Space> to select (No, Yes, Ask)"},
      {"editor.use-2-file-names",
       "Use 2 file names: Does your editor accept 2 file names on the command line?"},
      {"colours.normal-text", "Normal Text, colour set"},
      {"colours.normal-text-mono", "Normal Text, monochrome set"},
      {"palette.normal-black", "Palette register 0 (Normal Black), 0-63"},
      {"palette.border", "Border (overscan) register, 0-63"},
      {"keys.word-left.primary", "Word left, primary"},
      {"keys.word-left.secondary", "Word left, secondary"},
  };
  for (const Case& c : cases) {
    const Setting* s = FindSetting(c.name);
    ASSERT_NE(s, nullptr) << c.name;
    EXPECT_EQ(SettingComment(*s), c.comment) << c.name;
  }
}

TEST(SettingValues, FormatAndParseEveryKind) {
  struct Case {
    const char* name;
    Value value;
    const char* text;
  } cases[] = {
      {"options.work-path", {0, "C:\\MAIL WORK\\"}, "\"C:\\\\MAIL WORK\\\\\""},
      {"options.quote-prefix", {0, std::string(" \x01\"a\xE9 ", 6)}, "\" \\x01\\\"a\\xE9 \""},
      {"options.use-tag-lines", {1, {}}, "yes"},
      {"options.use-tag-lines", {0, {}}, "no"},
      {"options.use-tag-lines", {7, {}}, "7"},  // a damaged byte
      {"options.beep-on-personal", {2, {}}, "all"},
      {"options.auto-save-replies", {2, {}}, "ask"},
      {"options.conference-sort-order", {7, {}}, "Mail / Name"},
      {"options.conference-sort-order", {0, {}}, "0"},
      {"options.printer-port", {2, {}}, "File"},
      {"options.lines-to-keep-in-undo-buffer", {5000, {}}, "5000"},
      {"options.left-margin", {-3, {}}, "-3"},
      {"colours.normal-text", {0x1F, {}}, "0x1F"},
      {"palette.intense-white", {63, {}}, "63"},
      {"keys.character-left.primary", {0, "\x0B\x02"}, "<CtrlK><CtrlB>"},
      {"keys.character-left.primary",
       {0, std::string("\x00\x3B\x1B\x7F", 4)},
       "<F1><Esc><CtrlBks>"},
      {"keys.character-left.primary",
       {0, std::string("\x00\xC8<\\ \x80\x00", 7)},
       "\\x00\\xC8\\x3C\\x5C\\x20\\x80<Null>"},
      {"keys.character-left.secondary",
       {0,
        "\x11"
        "0"},
       "<CtrlQ>0"},
      {"keys.character-left.secondary", {0, ""}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + c.text);
    const Setting* s = FindSetting(c.name);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(FormatValue(*s, c.value), c.text);
    ParsedValue p = ParseValue(*s, c.text);
    ASSERT_TRUE(p.value.has_value()) << p.error;
    EXPECT_EQ(*p.value, c.value);
  }
}

TEST(SettingValues, WhatIsRefusedAndWhatIsTakenAsTyped) {
  struct Case {
    const char* name;
    const char* text;
    bool ok;
    Value value;  // when ok
  } cases[] = {
      {"options.work-path", "\"c:\\\\mail\"", true, {0, "c:\\mail"}},  // stored as written
      {"options.work-path", "\"\\x63:\"", true, {0, "c:"}},
      {"options.work-path", "C:\\MAIL", false, {}},  // no quotes
      {"options.work-path", "\"a\\qb\"", false, {}},
      {"options.work-path", "\"caf\xC3\xA9\"", false, {}},  // UTF-8 needs the code page byte
      {"options.use-tag-lines", "YES", true, {1, {}}},
      {"options.use-tag-lines", "y", true, {1, {}}},  // as the screen shows it
      {"options.use-tag-lines", "N", true, {0, {}}},
      {"options.use-tag-lines", "ye", false, {}},
      {"options.use-tag-lines", "no   # switched off", false, {}},
      {"options.printer-port", "lpt2", true, {1, {}}},
      {"options.printer-port", "LPT3", false, {}},
      {"options.fixed-tab-size", "1O", false, {}},
      {"options.fixed-tab-size", "+8", false, {}},
      {"colours.normal-text", "31", true, {31, {}}},  // decimal
      {"colours.normal-text", "0x1f", true, {0x1F, {}}},
      {"colours.normal-text", "255", true, {255, {}}},
      {"colours.normal-text", "256", false, {}},
      {"colours.normal-text", "-1", false, {}},
      {"colours.normal-text", "0x1", false, {}},
      {"colours.normal-text", "1F", false, {}},
      // The names the export's comment gives, "Normal" optional, in any case.
      {"colours.normal-text", "Intense White on Normal Blue", true, {0x1F, {}}},
      {"colours.normal-text", "white on blue", true, {0x17, {}}},
      {"colours.normal-text", "  YELLOW   on  intense black ", true, {0x86, {}}},
      {"colours.normal-text", "intense on blue", false, {}},
      {"colours.normal-text", "white", false, {}},
      {"colours.normal-text", "white on", false, {}},
      {"colours.normal-text", "white on blue on red", false, {}},
      {"colours.normal-text", "light white on blue", false, {}},
      {"keys.word-left.primary", "<CtrlK", false, {}},
      {"keys.word-left.primary", "<Shift>", false, {}},
      {"keys.word-left.primary", "<?>", false, {}},  // many scan codes have no name
      {"keys.word-left.primary", "a b", false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + c.text);
    ParsedValue p = ParseValue(*FindSetting(c.name), c.text);
    EXPECT_EQ(p.value.has_value(), c.ok) << p.error;
    if (c.ok && p.value) {
      EXPECT_EQ(*p.value, c.value);
    }
    if (!c.ok) {
      EXPECT_FALSE(p.error.empty());
    }
  }
}

// A key named as people name it, or in another case, is refused with the key editor's name
// for it; a name that is no key gets no guess.
TEST(SettingValues, KeyNamesTypedOtherwiseAreAnsweredWithTheEditorsName) {
  struct Case {
    const char* typed;
    const char* meant;  // "" for no guess
  } cases[] = {
      {"<f9>", "<F9>"},
      {"<ctrlw>", "<CtrlW>"},
      {"<Ctrl-W>", "<CtrlW>"},
      {"<Left>", "<Lft>"},
      {"<Ctrl+Left>", "<CtrlLft>"},
      {"<PageDown>", "<PgDn>"},
      {"<shift-f10>", "<ShiftF10>"},
      {"<Enter>", "<CtrlM>"},
      {"<Tab>", "<CtrlI>"},
      {"<Shift-Tab>", "<ShiftTab>"},
      {"<Backspace>", "<CtrlH>"},
      {"<Escape>", "<Esc>"},
      {"<Space>", "\\x20"},
      {"<Shift>", ""},
      {"<?>", ""},
  };
  const Setting& key = *FindSetting("keys.word-left.primary");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    const ParsedValue p = ParseValue(key, c.typed);
    EXPECT_FALSE(p.value.has_value());
    std::string expect = "value '" + std::string(c.typed) + "' refused: " + c.typed +
                         " is not a key the key editor shows";
    if (*c.meant) expect += std::string("; did you mean ") + c.meant + "?";
    EXPECT_EQ(p.error, expect);
  }
}

TEST(SettingsText, LinesCommentsAndValues) {
  const ParsedText p = ParseSettingsText(
      "# comment\r\n"
      "   # indented comment\n"
      "\n"
      "\toptions.a = \"x = y\"  \r\n"
      "keys.b.primary =\n"
      "=\n"
      "no assignment here\n"
      "c=1",
      "f.txt");
  ASSERT_EQ(p.assignments.size(), 3u);
  EXPECT_EQ(p.assignments[0].name, "options.a");
  EXPECT_EQ(p.assignments[0].value, "\"x = y\"");  // the first = splits; blanks go
  EXPECT_EQ(p.assignments[0].origin.line, 4);
  EXPECT_EQ(p.assignments[1].value, "");  // none: an empty key sequence
  EXPECT_EQ(p.assignments[2].name, "c");
  EXPECT_EQ(p.assignments[2].origin.line, 8);  // the last line needs no newline
  ASSERT_EQ(p.errors.size(), 2u);
  EXPECT_EQ(FormatRefusal(p.file, p.errors[0]),
            "f.txt:6: line '=' refused: a setting is written NAME = VALUE");
  EXPECT_EQ(p.errors[1].line, 7);
  // Outside bytes in a diagnostic are shown as glyphs, never sent as control bytes.
  const std::string shown = FormatRefusal("a\x1B[2Jb", {1, "x\x07"});
  EXPECT_EQ(shown.find('\x1B'), std::string::npos);
  EXPECT_EQ(shown.find('\x07'), std::string::npos);
  // A byte order mark that some editors put in front of UTF-8 text is no part of line 1.
  const ParsedText marked = ParseSettingsText("\xEF\xBB\xBF# exported\npalette.border = 1\n", "m");
  EXPECT_TRUE(marked.errors.empty());
  ASSERT_EQ(marked.assignments.size(), 1u);
  EXPECT_EQ(marked.assignments[0].origin.line, 2);
  EXPECT_EQ(ParseSettingsText("\xEF\xBB\xBFpalette.border=1", "m").assignments.at(0).name,
            "palette.border");
}

TEST(SettingsCommand, ExportNamesItsSourceAndExplainsEachSetting) {
  Reader r;
  const std::string text = r.Export();
  EXPECT_EQ(
      text.rfind("# Settings of " + r.rig.dir.path() + "/VX.EXE, exported by vxqinst 9.99.\n", 0),
      0u)
      << text.substr(0, 200);
  EXPECT_NE(text.find("\n# Work path: Enter Drive:Path to use for mail packets\n"
                      "options.work-path = \"C:\\\\VX\\\\WORK\\\\\"\n"),
            std::string::npos);
  EXPECT_NE(text.find("\n# Normal Text, colour set: Intense White on Normal Blue\n"
                      "colours.normal-text = 0x1F\n"),
            std::string::npos);
  EXPECT_NE(text.find("\neditor.options = \"/Q\"\n"), std::string::npos);
  EXPECT_NE(text.find("-mono"), std::string::npos);
  EXPECT_EQ(r.Get("options.work-path"), "\"C:\\\\VX\\\\WORK\\\\\"");
}

// Every value the export writes reads back to what the reader holds, and an import of the
// whole export changes no byte of any file, also where the records hold odd bytes.
TEST(SettingsCommand, RoundTripLeavesEveryFileAsItWas) {
  for (ReaderKind kind : {ReaderKind::kDemo, ReaderKind::kRig, ReaderKind::kUnusual}) {
    SCOPED_TRACE(static_cast<int>(kind));
    Reader r(kind);
    const auto before = r.Files();
    const std::string text = r.Export();
    fixtures::TempDir elsewhere;
    fixtures::WriteFile(elsewhere / "export.txt", Bytes(text.begin(), text.end()));
    EXPECT_EQ(r.Run(SettingsAction::kImport, {}, elsewhere / "export.txt"), 0) << r.err.str();
    EXPECT_EQ(r.ChangedSince(before), std::vector<std::string>{});
    EXPECT_EQ(r.Export(), text);

    ReaderSettings reader("");
    fixtures::ScopedCwd cwd(r.rig.dir.path());
    ASSERT_FALSE(reader.LoadRecords().has_value());
    ASSERT_FALSE(reader.LoadEditor().has_value());
    if (!reader.EditorExists()) {
      EXPECT_EQ(text.find("\neditor."), std::string::npos);
    }
    ASSERT_FALSE(reader.LoadKeys().has_value());
    for (const Setting& s : AllSettings()) {
      ParsedValue p = ParseValue(s, FormatValue(s, reader.Get(s)));
      ASSERT_TRUE(p.value) << s.name;
      EXPECT_EQ(*p.value, reader.Get(s)) << s.name;
    }
  }
}

// The second recipe: a configuration copied to a reader of another build reads back the
// same, settings for settings.
TEST(SettingsCommand, ImportCopiesAConfigurationToAnotherReader) {
  Reader from;
  ASSERT_EQ(from.Run(SettingsAction::kSet,
                     {"options.work-path=\"D:\\\\MAIL\\\\\"", "colours.menu-text-mono=0x4E",
                      "palette.normal-red=36", "editor.use-2-file-names=no",
                      "options.beep-on-personal=all"}),
            0)
      << from.err.str();
  const std::string text = from.Export();
  Reader to(true);
  fixtures::TempDir elsewhere;
  fixtures::WriteFile(elsewhere / "c.txt", Bytes(text.begin(), text.end()));
  ASSERT_EQ(to.Run(SettingsAction::kImport, {}, elsewhere / "c.txt"), 0) << to.err.str();
  std::string copied = to.Export(), original = text;
  copied = copied.substr(copied.find('\n'));  // the first line names the source
  original = original.substr(original.find('\n'));
  EXPECT_EQ(copied, original);
}

TEST(SettingsCommand, SetChangesOnlyTheNamedBytes) {
  Reader r;
  ASSERT_EQ(r.Run(SettingsAction::kSet,
                  {"options.fixed-tab-size=20", "options.quote-prefix=\" > \"",
                   "options.beep-on-personal=yes", "colours.normal-text=0x4E", "palette.border=63",
                   "editor.ram-to-make-free-in-shell-swap=600"}),
            0)
      << r.err.str();
  Bytes exe = r.rig.exe;
  const size_t main = r.rig.MainDataPos(), screen = r.rig.ScreenDataPos();
  exe[main + 57] = 20;
  exe[main + 58] = 0;
  exe[main + 806] = 3;
  exe[main + 807] = ' ';
  exe[main + 808] = '>';
  exe[main + 809] = ' ';
  exe[main + 689] = static_cast<uint8_t>((exe[main + 689] & ~0x30) | 0x10);  // group 6 = 1
  exe[screen + 23] = 0x4E;
  exe[screen + 62] = 63;
  const Bytes got = r.Files()["VX.EXE"];
  ASSERT_EQ(got.size(), exe.size());
  // Quit's close stamps the file; its bytes are all that count here.
  for (size_t i = 0; i < exe.size(); ++i) ASSERT_EQ(got[i], exe[i]) << "offset " << i;
  Bytes exted = r.rig.exted;
  exted[266] = 600 & 0xFF;
  exted[267] = 600 >> 8;
  EXPECT_EQ(r.Files()["VXEXTED.CFG"], exted);
  EXPECT_EQ(r.Files()["VX.HLP"], r.rig.help);  // no key changed
}

// A key set from the command line reaches the table and the help file's fields.
TEST(SettingsCommand, SetKeyUpdatesTableAndHelpFile) {
  Reader r;
  ASSERT_EQ(r.Run(SettingsAction::kSet, {"keys.character-left.primary=<CtrlQ><F9>"}), 0)
      << r.err.str();
  EXPECT_EQ(r.Get("keys.character-left.primary"), "<CtrlQ><F9>");
  const Bytes help = r.Files()["VX.HLP"];
  const fixtures::HelpLayout layout = fixtures::DemoHelpLayout();
  const std::string field = keyboard::KeyReferenceField(std::string("\x11\x00\x43", 3));
  ASSERT_FALSE(layout.positions[0][0].empty());
  for (uint32_t pos : layout.positions[0][0])
    EXPECT_EQ(std::string(help.begin() + pos, help.begin() + pos + 20), field) << pos;
  // The secondary was not touched: its fields keep their bytes.
  for (uint32_t pos : layout.positions[1][0])
    EXPECT_TRUE(std::equal(help.begin() + pos, help.begin() + pos + 20, r.rig.help.begin() + pos));
}

// An editor setting on a reader without VXEXTED.CFG sets the file up as the Editor screen
// does: the values of a new file, with the one named.
TEST(SettingsCommand, EditorSettingCreatesTheFile) {
  Reader r;
  std::filesystem::remove(r.rig / "VXEXTED.CFG");
  EXPECT_EQ(r.Run(SettingsAction::kGet, {"editor.options"}), 1);
  // Named as found: beside VX.EXE, found in the current directory.
  EXPECT_EQ(r.err.str(),
            "--get:1: VXEXTED.CFG does not exist: the external editor is not set up\n");
  ASSERT_EQ(r.Run(SettingsAction::kSet, {"editor.options=\"/X\""}), 0) << r.err.str();
  areas::MainRecord main{};
  std::copy_n(r.rig.spec.main_record.begin(), main.size(), main.begin());
  exted::ExtedRecord expect = exted::NewExtedRecord(main);
  areas::WriteString(expect, exted::kOptionsOffset, 64, "/X");
  EXPECT_EQ(r.Files()["VXEXTED.CFG"], Bytes(expect.begin(), expect.end()));
}

// Each kind of refusal names its file and line, and nothing is written.
TEST(SettingsCommand, ErrorsNameTheirLineAndChangeNothing) {
  Reader probe;
  const std::string taken = probe.Get("keys.character-right.primary");
  struct Case {
    const char* name;
    std::string text;
    std::vector<std::string> expect;  // each "LINE: sentence" after the file name
  } cases[] = {
      {"unknown name",
       "# x\noptions.no-such = 1\n",
       {"2: unknown setting options.no-such; vxqinst --list shows every name"}},
      {"bad value",
       "\noptions.use-tag-lines = maybe\n",
       {"2: options.use-tag-lines: value 'maybe' refused: must be yes or no (or y, n)"}},
      {"below and past the range",
       "options.fixed-tab-size = 1\noptions.fixed-tab-size-x = 2\noptions.mouse-menu-multiplier "
       "= 101\n",
       {"1: options.fixed-tab-size: value '1' refused: Value not in valid range (2 to 20)",
        "2: unknown setting options.fixed-tab-size-x; did you mean options.fixed-tab-size?",
        "3: options.mouse-menu-multiplier: value '101' refused: Value not in valid range (1 to "
        "100)"}},
      {"a comment after the value",
       "options.use-tag-lines = no   # switched off\n",
       {"1: options.use-tag-lines: value 'no   # switched off' refused: must be yes or no (or y, "
        "n); a comment stands on a line of its own, starting with #"}},
      {"a comment after a text",
       "options.work-path = \"C:\\\\WORK\" # mine\n",
       {"1: options.work-path: value '\"C:\\\\WORK\" # mine' refused: a text must stand in double "
        "quotes; a comment stands on a line of its own, starting with #"}},
      {"text too long",
       "options.default-extension = \"ABCD\"\n",
       {"1: options.default-extension: value '\"ABCD\"' refused: is 4 characters long; the "
        "field holds 3"}},
      {"duplicate line",
       "palette.border = 1\npalette.border = 2\n",
       {"2: palette.border is set twice; first on line 1"}},
      {"the same setting under the section's other spelling",
       "colours.menu-text = 0x17\ncolors.menu-text = 0x1F\n",
       {"2: colours.menu-text is set twice (here as colors.menu-text); first on line 1"}},
      {"not a setting line",
       "options.use-tag-lines\n",
       {"1: line 'options.use-tag-lines' refused: a setting is written NAME = VALUE"}},
      {"dependent option",
       "# x\n\noptions.enable-smart-shell-swapping = yes\n",
       {"3: options.enable-smart-shell-swapping = yes needs options.allow-disk-shell-swap = yes; "
        "set it as well"}},
      // Word wrap is already on: only the missing compress wrap is named.
      {"dependent option of a chain",
       "options.default-right-justify = yes\n",
       {"1: options.default-right-justify = yes needs options.default-compress-wrap-on = yes; set "
        "it as well"}},
      {"dependent editor field",
       "editor.smart-swap-shell = yes\n",
       {"1: editor.smart-swap-shell = yes needs editor.swapping-shell = yes; set it as well"}},
      {"key conflict",
       "keys.character-left.primary = " + taken + "\n",
       {"1: keys.character-left.primary = " + taken +
        " clashes with keys.character-right.primary (" + taken + ")"}},
      {"key too long",
       "keys.character-left.primary = <F1><F2><F3><F4>\n",
       {"1: keys.character-left.primary: value '<F1><F2><F3><F4>' refused: is 8 bytes long; a "
        "key sequence holds at most 6"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reader r;
    const auto before = r.Files();
    fixtures::TempDir elsewhere;
    fixtures::WriteFile(elsewhere / "in.txt", Bytes(c.text.begin(), c.text.end()));
    EXPECT_EQ(r.Run(SettingsAction::kImport, {}, elsewhere / "in.txt"), 1);
    std::string expect;
    for (const std::string& e : c.expect) expect += elsewhere / "in.txt" + ":" + e + "\n";
    EXPECT_EQ(r.err.str(), expect);
    EXPECT_EQ(r.ChangedSince(before), std::vector<std::string>{});
  }
}

// A key change needs the help file and its reference table; without them nothing is written,
// the command table included.
TEST(SettingsCommand, KeyChangeWithoutTheHelpFileIsRefused) {
  Reader r;
  std::filesystem::remove(r.rig / "VX.HLP");
  const auto before = r.Files();
  EXPECT_EQ(r.Run(SettingsAction::kSet, {"palette.border=5", "keys.word-left.primary=<F11>"}), 1);
  EXPECT_EQ(r.err.str(), "--set:2: VX.HLP help file not found\n");
  EXPECT_EQ(r.ChangedSince(before), std::vector<std::string>{});
}

// The data file is read and checked before anything is written: one the run may not use
// refuses the whole command, the option set beside the key included, with its cause.
TEST(SettingsCommand, KeyChangeWithARefusedDataFileChangesNothing) {
  struct Case {
    const char* name;
    std::function<void(const std::string& ref)> plant;
    std::string cause;  // after "VX.HLP.REF"
  } cases[] = {
      {"malformed",
       [](const std::string& ref) {
         fixtures::WriteFile(ref, Bytes{'b', 'a', 'd', '\n'});
       },
       ", line 1: unknown line: bad"},
      {"a FIFO",
       [](const std::string& ref) {
         std::filesystem::remove(ref);
         ASSERT_EQ(::mkfifo(ref.c_str(), 0644), 0);
       },
       ": a FIFO (named pipe), not a regular file"},
      {"over 1 MiB",
       [](const std::string& ref) {
         std::filesystem::resize_file(ref, (std::uintmax_t{1} << 20) + 1);
       },
       ": File too large"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reader r;
    c.plant(r.rig / "VX.HLP.REF");
    const auto before = r.Files();
    EXPECT_EQ(r.Run(SettingsAction::kSet, {"palette.border=5", "keys.word-left.primary=<F11>"}), 1);
    EXPECT_EQ(r.err.str(),
              "--set:2: Installation data file not found: VX.HLP.REF" + c.cause + "\n");
    EXPECT_EQ(r.ChangedSince(before), std::vector<std::string>{});
  }
}

// A reader as it is shipped has VX.HLP without its data file: the key positions are learned
// from the help file, as the keyboard installation learns them, written beside it and used,
// so the help file ends as it would with the data file supplied.
TEST(SettingsCommand, KeyChangeOnAShippedReaderLearnsTheHelpReferences) {
  const std::vector<std::string> change = {"keys.word-left.primary=<F11>"};
  Reader supplied;
  ASSERT_EQ(supplied.Run(SettingsAction::kSet, change), 0) << supplied.err.str();

  Reader shipped;
  std::filesystem::remove(shipped.rig / "VX.HLP.REF");
  ASSERT_EQ(shipped.Run(SettingsAction::kSet, change), 0) << shipped.err.str();
  EXPECT_EQ(fixtures::ReadFile(shipped.rig / "VX.HLP"),
            fixtures::ReadFile(supplied.rig / "VX.HLP"));
  EXPECT_EQ(fixtures::ReadFile(shipped.rig / "VX.EXE"),
            fixtures::ReadFile(supplied.rig / "VX.EXE"));
  EXPECT_TRUE(std::filesystem::exists(shipped.rig / "VX.HLP.REF"));
  EXPECT_NE(shipped.err.str().find("Learned from "), std::string::npos) << shipped.err.str();
  EXPECT_NE(shipped.err.str().find("Written to "), std::string::npos) << shipped.err.str();

  // The next change uses the written data file and learns nothing more.
  ASSERT_EQ(shipped.Run(SettingsAction::kSet, {"keys.word-left.primary="}), 0);
  EXPECT_EQ(shipped.err.str().find("Learned from "), std::string::npos) << shipped.err.str();
}

// A help file of another build teaches nothing: the table is written, the help file is left
// as it is, no data file is made, and the run says why.
TEST(SettingsCommand, KeyChangeWithAHelpFileOfAnotherBuildLeavesItAlone) {
  Reader r;
  std::filesystem::remove(r.rig / "VX.HLP.REF");
  const Bytes other(20000, 'x');
  fixtures::WriteFile(r.rig / "VX.HLP", other);
  const Bytes exe = fixtures::ReadFile(r.rig / "VX.EXE");
  ASSERT_EQ(r.Run(SettingsAction::kSet, {"keys.word-left.primary=<F11>"}), 0) << r.err.str();
  EXPECT_NE(fixtures::ReadFile(r.rig / "VX.EXE"), exe);
  EXPECT_EQ(fixtures::ReadFile(r.rig / "VX.HLP"), other);
  EXPECT_FALSE(std::filesystem::exists(r.rig / "VX.HLP.REF"));
  EXPECT_NE(r.err.str().find("not updated: its key fields match no key of"), std::string::npos)
      << r.err.str();
}

// A command whose named key is changed is checked with both its keys, as the key editor
// checks it: its other key clashing already with another command's stops the change before
// anything is written (the table and the help file among them).
TEST(SettingsCommand, ClashOfTheOtherKeyOfAChangedCommandIsRefused) {
  Reader r;
  std::vector<fixtures::KeyAssignment> keys = fixtures::DemoKeyAssignments();
  auto key = [&](uint8_t code) -> fixtures::KeyAssignment& {
    return *std::find_if(keys.begin(), keys.end(),
                         [&](const fixtures::KeyAssignment& k) { return k.code == code; });
  };
  key(0).secondary = key(1).primary;  // Character left's secondary is Character right's key
  r.rig.spec.keyboard_table = fixtures::CommandTableBytes(keys);
  fixtures::WriteFile(r.rig / "VX.EXE", fixtures::BuildExe(r.rig.spec));
  const auto before = r.Files();
  EXPECT_EQ(r.Run(SettingsAction::kSet, {"keys.character-left.primary=<F11>"}), 1);
  EXPECT_EQ(r.err.str(),
            "--set:1: keys.character-left.secondary = <Rgt> clashes with "
            "keys.character-right.primary (<Rgt>)\n");
  EXPECT_EQ(r.ChangedSince(before), std::vector<std::string>{});
  // A command that is not changed keeps its clash: the reader's own business.
  EXPECT_EQ(r.Run(SettingsAction::kSet, {"keys.word-left.primary=<F11>"}), 0) << r.err.str();
}

// The clash the key editor refuses (a key another command holds, given to "Word left") is
// refused here too, with both slots named, and nothing is written.
TEST(SettingsCommand, KeyTheKeyEditorRefusesIsRefused) {
  Reader r;
  const auto before = r.Files();
  EXPECT_EQ(r.Run(SettingsAction::kSet, {"keys.word-left.primary=<CtrlS>"}), 1);
  EXPECT_EQ(r.err.str(),
            "--set:1: keys.word-left.primary = <CtrlS> clashes with "
            "keys.character-left.secondary (<CtrlS>)\n");
  EXPECT_EQ(r.ChangedSince(before), std::vector<std::string>{});
}

// An export that cannot be written whole (a file size limit stands in for a full disk)
// keeps the earlier export that was there.
TEST(SettingsCommand, FailedExportKeepsTheFileBeforeIt) {
  Reader r;
  fixtures::TempDir elsewhere;
  const std::string file = elsewhere / "vx.conf";
  const std::string earlier = "# Settings of an older reader\n";
  const Bytes old(earlier.begin(), earlier.end());
  fixtures::WriteFile(file, old);
  EXPECT_EQ(fixtures::RunInChild([&] {
              fixtures::LimitFileSize(100);
              return r.Run(SettingsAction::kExport, {}, file) == 1 &&
                             r.err.str().rfind("Error writing " + file, 0) == 0
                         ? 0
                         : 2;
            }),
            0);
  EXPECT_EQ(fixtures::ReadFile(file), old);
  EXPECT_EQ(SnapshotDir(elsewhere.path()).size(), 1u);  // no scratch file is left
  EXPECT_EQ(r.Run(SettingsAction::kExport, {}, file), 0) << r.err.str();
  EXPECT_EQ(fixtures::ReadFile(file).size(), r.Export().size());
}

// A failed write stops the writes after it: VXEXTED.CFG cannot be written (a file size
// limit stands in for a full disk), so the records that come after it stay out of VX.EXE.
TEST(SettingsCommand, FailedWriteStopsTheWritesAfterIt) {
  Reader r;
  const auto before = r.Files();
  int rc = fixtures::RunInChild([&] {
    fixtures::LimitFileSize(100);
    const int code = r.Run(SettingsAction::kSet, {"editor.options=\"/X\"", "palette.border=5"});
    return code == 1 &&
                   r.err.str() == "Error writing VXEXTED.CFG: File too large; nothing was changed\n"
               ? 0
               : 2;
  });
  EXPECT_EQ(rc, 0);
  EXPECT_EQ(r.ChangedSince(before), std::vector<std::string>{});
}

// A reader directory that takes no new file, with files others may write: the changes go in
// place (the time stamp too only where the writer owns the file), and the command says once
// that no backup could be made.
TEST(SettingsCommand, ReadOnlyDirectoryIsWrittenInPlaceWithoutABackup) {
  Reader r;
  fixtures::OpenToAll(r.rig.dir.path());
  for (const auto& e : std::filesystem::directory_iterator(r.rig.dir.path()))
    std::filesystem::permissions(e.path(), std::filesystem::perms(0666));
  std::filesystem::permissions(r.rig.dir.path(), std::filesystem::perms(0555));
  int rc = fixtures::RunUnprivileged([&] {
    if (r.Run(SettingsAction::kSet, {"editor.options=\"/X\"", "palette.border=5"}) != 0) return 2;
    const std::string said = r.err.str();
    if (said.find("No backup of") == std::string::npos) return 3;
    return said.find("No backup of", said.find("No backup of") + 1) == std::string::npos ? 0 : 4;
  });
  std::filesystem::permissions(r.rig.dir.path(), std::filesystem::perms(0755));
  ASSERT_GE(rc, 0) << "no unprivileged child";
  EXPECT_EQ(rc, 0);
  EXPECT_EQ(r.Files()["VX.EXE"][r.rig.ScreenDataPos() + 62], 5);
  EXPECT_EQ(r.Files().count("VX.EXE.bak"), 0u);
}

TEST(SettingsCommand, SetArgumentsAreNumberedAndAValueAlreadyHeldIsNoChange) {
  Reader r;
  const auto before = r.Files();
  EXPECT_EQ(r.Run(SettingsAction::kSet, {"options.use-tag-lines=yes", "palette.border=64"}), 1);
  EXPECT_EQ(r.err.str(),
            "--set:2: palette.border: value '64' refused: Value not in valid range (0 to 63)\n");
  // Values the reader already holds write nothing at all, not even the date stamp.
  EXPECT_EQ(r.Run(SettingsAction::kSet, {"options.use-tag-lines=yes"}), 0);
  EXPECT_EQ(r.ChangedSince(before), std::vector<std::string>{});
  EXPECT_EQ(r.Run(SettingsAction::kGet, {"options.nothing"}), 1);
  EXPECT_EQ(r.err.str(),
            "--get:1: unknown setting options.nothing; vxqinst --list shows every name\n");
}

// A shell takes the double quotes off --set options.quote-prefix="AB>": the message says
// how to keep them. In a file the quotes are the user's own, and the sentence is the plain one.
TEST(SettingsCommand, TextWithoutItsQuotesOnTheCommandLineSaysWhereTheyWent) {
  Reader r;
  const auto before = r.Files();
  EXPECT_EQ(r.Run(SettingsAction::kSet, {"options.quote-prefix=AB>"}), 1);
  EXPECT_EQ(r.err.str(),
            "--set:1: options.quote-prefix: value 'AB>' refused: a text must stand in double "
            "quotes; the shell takes them off unless the whole argument is quoted: "
            "'options.quote-prefix=\"AB>\"'\n");
  fixtures::TempDir elsewhere;
  const std::string line = "options.quote-prefix = AB>\n";
  fixtures::WriteFile(elsewhere / "in.txt", Bytes(line.begin(), line.end()));
  EXPECT_EQ(r.Run(SettingsAction::kImport, {}, elsewhere / "in.txt"), 1);
  EXPECT_EQ(r.err.str(), elsewhere / "in.txt" +
                             ":1: options.quote-prefix: value 'AB>' refused: a text must stand "
                             "in double quotes\n");
  EXPECT_EQ(r.ChangedSince(before), std::vector<std::string>{});
}

// Export and get only read: a VX.EXE the user may only read gives its settings all the
// same, while a set on it is refused with the full screen's sentence and changes nothing.
TEST(SettingsCommand, ExportAndGetOfAReaderTheUserMayOnlyRead) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to switch to uid 65534";
  Reader r;
  const std::string expected = r.Export();
  const std::string key = r.Get("keys.character-left.primary");
  ASSERT_EQ(::chmod((r.rig / "VX.EXE").c_str(), 0444), 0);
  fixtures::OpenToAll(r.rig.dir.path());
  const auto before = r.Files();
  EXPECT_EQ(fixtures::RunUnprivileged([&] {
              if (r.Run(SettingsAction::kExport, {}) != 0 || r.out.str() != expected) return 2;
              if (r.Run(SettingsAction::kGet, {"keys.character-left.primary"}) != 0 ||
                  r.out.str() != key + "\n")
                return 3;
              if (r.Run(SettingsAction::kGet, {"palette.border"}) != 0) return 4;
              if (r.Run(SettingsAction::kSet, {"palette.border=5"}) != 1 ||
                  r.err.str() != "Unable to open VX.EXE: the file is read-only\n")
                return 5;
              return 0;
            }),
            0);
  EXPECT_EQ(r.ChangedSince(before), std::vector<std::string>{});
}

TEST(SettingsCommand, ReaderThatCannotBeFoundIsRefused) {
  fixtures::TempDir empty;
  fixtures::ScopedCwd cwd(empty.path());
  fixtures::ScopedEnv path("PATH", empty.path());
  std::ostringstream out, err;
  SettingsRequest r;
  r.own_directory = empty.path();
  EXPECT_EQ(RunSettingsCommand(r, out, err), 1);
  EXPECT_EQ(err.str(), "VX.EXE not found\n");
  EXPECT_EQ(out.str(), "");
}

// A VX.EXE that the start-up or the keyboard routines refuse: each command that needs
// the part at fault answers with the full screen's line alone, writes nothing and returns
// 1; a command that does not need it still works.
TEST(SettingsCommand, ADamagedReaderIsTheCommandsAnswer) {
  const Setting* key = nullptr;
  for (const Setting& s : AllSettings())
    if (s.kind == Kind::kKey && !key) key = &s;
  ASSERT_NE(key, nullptr);
  const std::string key_name(key->name);
  struct Fault {
    const char* name;
    std::function<void(Bytes& exe, const ReaderRig& rig)> damage;
    std::string line;
    bool options_readable;  // the records are fine: a get of an option works
  } faults[] = {
      {"no main area",
       [](Bytes& exe, const ReaderRig& rig) { exe[rig.spec.main_offset + 1] ^= 0x20; },
       "ID string (MAIN INST_05_TION AREA) not found\nVX.EXE does not contain it", false},
      {"no keyboard area",
       [](Bytes& exe, const ReaderRig& rig) { exe[rig.spec.keyboard_offset + 1] ^= 0x20; },
       "Unable to locate keyboard installation area", true},
      {"table length past the area",
       [](Bytes& exe, const ReaderRig& rig) {
         exe[rig.TablePos() - 2] = 0xFF;
         exe[rig.TablePos() - 1] = 0x7F;
       },
       "Command list is too large. VX.EXE may be corrupted.", true},
  };
  struct Command {
    SettingsAction action;
    std::vector<std::string> items;
    bool needs_keys;
  } commands[] = {
      {SettingsAction::kExport, {}, true},
      {SettingsAction::kCheck, {}, true},
      {SettingsAction::kGet, {key_name}, true},
      {SettingsAction::kSet, {key_name + "=<F9>"}, true},
      {SettingsAction::kSet, {"palette.border=5"}, false},
  };
  for (const Fault& f : faults) {
    Reader r;
    Bytes exe = r.rig.exe;
    f.damage(exe, r.rig);
    fixtures::WriteFile(r.rig / "VX.EXE", exe);
    const auto before = r.Files();
    for (const Command& c : commands) {
      SCOPED_TRACE(std::string(f.name) + ", " + (c.items.empty() ? "" : c.items.front()) +
                   " action " + std::to_string(static_cast<int>(c.action)));
      int rc = -1;
      EXPECT_NO_THROW(rc = r.Run(c.action, c.items));
      if (!c.needs_keys && f.options_readable) {
        EXPECT_EQ(rc, 0) << r.err.str();
        continue;
      }
      EXPECT_EQ(rc, 1);
      EXPECT_EQ(r.err.str(), f.line + "\n");
      EXPECT_EQ(r.out.str(), "");
      EXPECT_EQ(r.ChangedSince(before), std::vector<std::string>{});
    }
    if (f.options_readable) r.Get("options.work-path");  // fails the test unless it works
  }
}

}  // namespace
}  // namespace vxq::cli

namespace vxq::cli {
namespace {

// The file layer names some causes itself and leaves others to its callers; a failure's
// sentence gets its cause exactly once.
TEST(FileFailureSentence, EveryCauseIsNamedOnce) {
  fixtures::TempDir dir;
  const std::string link = dir / "VXEXTED.CFG";
  ASSERT_EQ(symlink("elsewhere.cfg", link.c_str()), 0);
  const std::string file = dir / "VX.EXE";
  struct Case {
    int code;
    std::string path, cause;
  } cases[] = {
      {ENOSPC, file, std::strerror(ENOSPC)},
      {EACCES, file, std::strerror(EACCES)},
      {platform::kShortTransfer, file, "fewer bytes were moved than asked"},
      {platform::kReadOnly, file, "the file is read-only"},
      {platform::kTooLarge, file, "too large for the reader's 32-bit positions"},
      {platform::kUnsafeOwner, file, "it belongs to another user than its directory"},
      {platform::kManyLinks, file, "it has more than one name"},
      {platform::kLinkRefused, link, "a link to elsewhere.cfg"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    const std::string sentence =
        platform::FileFailure{c.code, c.path, "Error writing " + c.path}.Sentence();
    EXPECT_EQ(sentence.rfind("Error writing " + c.path + ": ", 0), 0u) << sentence;
    EXPECT_NE(sentence.find(c.cause), std::string::npos) << sentence;
    // One cause: nothing after it repeats the separator.
    EXPECT_EQ(sentence.find(": ", sentence.find(c.cause)), std::string::npos) << sentence;
  }
}

}  // namespace
}  // namespace vxq::cli
