// Learning the key field positions from the help file itself: which fields are tied to
// which slot, which are left and why, the function-key page, and the data file written.
#include <gtest/gtest.h>

#include <sstream>

#include "fixtures/keyboard_fixture.h"
#include "keyboard/help_learning.h"
#include "keyboard/help_update.h"

namespace vxq::keyboard {
namespace {

std::string Ext(uint8_t scan) { return std::string{'\0', static_cast<char>(scan)}; }

// A table of our own: pairs with both keys, pairs with one empty, a command with no keys,
// two keys whose texts are the same, a text longer than a field, a key of code 254.
CommandRecords SmallTable() {
  CommandRecords r;
  InitRecords(r);
  r[0].primary.sequence = Ext(75);                          // <Lft>
  r[0].secondary.sequence = "\x13";                         // <CtrlS>
  r[1].primary.sequence = Ext(77);                          // <Rgt>; no secondary
  r[2].primary.sequence = Ext(200);                         // <?>
  r[3].primary.sequence = Ext(201);                         // <?> as well
  r[6].secondary.sequence = "\x17";                         // <CtrlW>; no primary
  r[10].primary.sequence = Ext(119);                        // <CtrlHome>
  r[10].secondary.sequence = "\x11\x05";                    // <CtrlQ><CtrlE>
  r[12].primary.sequence = Ext(115) + Ext(116) + Ext(118);  // 25 characters of text
  r[43].primary.sequence = Ext(60);                         // <F2>
  r[50].primary.sequence = Ext(84);                         // <ShiftF1>
  r[174].primary.sequence = Ext(59);                        // <F1>
  r[254].primary.sequence = Ext(103);                       // <CtrlF10>
  return r;
}

// The help file for that table, laid out as the shipped one: paragraphs naming a
// command's two keys 27 bytes apart, a summary with 7 bytes between them, fields that
// look like key fields but are none, and the function-key page (here from 2000).
std::string SmallHelp(const CommandRecords& r) {
  std::string help;
  const std::string sentence = "Help text of our own, written for the learning tests. ";
  while (help.size() < 4300) help += sentence;
  help.resize(4300);
  auto put = [&](size_t at, std::string_view s) { help.replace(at, s.size(), s); };
  auto field = [&](int code, int slot) {
    return KeyReferenceField(slot == 0 ? r[code].primary.sequence : r[code].secondary.sequence);
  };
  const std::string none = KeyReferenceField("");
  auto paragraph = [&](size_t at, const std::string& a, const std::string& b) {
    put(at - 30, "\r\n");
    put(at, a);
    put(at + 20, " or, as a second choice,   ");
    put(at + 47, b);
  };
  paragraph(200, field(10, 0), field(10, 1));
  paragraph(300, none, field(6, 1));
  paragraph(400, field(12, 0), none);
  put(470, "\r\n\x02<F9>\r\n");                 // 02h without its 03h
  put(560, KeyReferenceField("\x11Z"));         // <CtrlQ>Z: no key of the table
  put(600, field(2, 0));                        // shared by codes 2 and 3
  put(650, field(254, 0));                      // code 254 has no fields
  for (size_t at = 700; at <= 900; at += 50) {  // a fifth field for one key
    put(at - 30, "\r\n");
    put(at, field(43, 0));
  }
  put(920, "\r\n");
  put(950, none);                      // beside nothing
  paragraph(1000, field(0, 0), none);  // code 0's secondary is not empty
  put(1070, "\r\n");
  put(1100, field(1, 0));
  put(1120, "\r\n");  // a line break parts the two
  put(1125, none);
  auto summary = [&](size_t line, const std::string& name, const std::string& a,
                     const std::string& b) {
    std::string head = "\r\n" + name;
    head.resize(22, ' ');
    put(line, head);
    put(line + 22, a);
    put(line + 42, " or    ");
    put(line + 49, b);
  };
  summary(1178, "Character left", field(0, 0), field(0, 1));
  summary(1248, "Character right", field(1, 0), none);
  summary(1318, "Top of window", field(10, 0), field(10, 1));
  summary(1388, "Scroll down", none, none);
  summary(1458, "Scroll up", none, field(6, 1));
  put(1528, "\r\n");
  put(1700, FunctionKeyField("Help menu"));  // F1's line alone is no page
  const char* labels[4] = {"", "Shift", "Ctrl", "Alt"};
  for (int b = 0; b < 4; ++b) {
    put(2000 + 556 * b - 4, "\r\n\r\n");
    for (int k = 1; k <= 12; ++k) {
      const size_t at = 2000 + 556 * static_cast<size_t>(b) + 41 * static_cast<size_t>(k - 1);
      put(at, FunctionKeyField(FunctionKeyCommandName(r, PageKeyScan(b, k))));
      std::string label = std::string(" is on ") + labels[b] + "F" + std::to_string(k);
      label.resize(19, ' ');
      put(at + 20, label + "\r\n");
    }
  }
  return help;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::string FunctionKeyLines(uint32_t base) {
  std::string out;
  for (uint8_t scan : kFunctionKeyOrder)
    for (int b = 0; b < 4; ++b)
      for (int k = 1; k <= 12; ++k)
        if (PageKeyScan(b, k) == scan)
          out += "fkey " + std::to_string(scan) + " " +
                 std::to_string(base + 556 * static_cast<uint32_t>(b) +
                                41 * static_cast<uint32_t>(k - 1)) +
                 "\n";
  return out;
}

TEST(HelpLearning, OurHelpFileGivesTheExpectedDataFile) {
  const CommandRecords r = SmallTable();
  const std::string help = SmallHelp(r);
  const LearnedReferences learned = LearnHelpReferences(help, r);
  EXPECT_EQ(learned.tied, 20u);
  EXPECT_EQ(learned.untied, 9u);
  EXPECT_EQ(learned.page, 2000u);

  const std::string expected =
      "# Key field positions of VX.HLP, learned by VXQINST from the file itself: a field\n"
      "# that shows the key text of exactly one key of the command table belongs to\n"
      "# that key (format: docs/help-references.md). Correct or add lines where you\n"
      "# know better; VXQINST uses this file as it stands and never overwrites it.\n"
      "# 20 key fields tied, 9 left untied; the function-key page at 2000.\n"
      "\n"
      "# code 0 \"Character left\"\n"
      "primary 0 1000 1200\n"
      "secondary 0 1227\n"
      "\n"
      "# code 1 \"Character right\"\n"
      "primary 1 1100 1270\n"
      "secondary 1 1297\n"
      "\n"
      "# code 6 \"Scroll up\"\n"
      "primary 6 300 1480\n"
      "secondary 6 347 1507\n"
      "\n"
      "# code 10 \"Top of window\"\n"
      "primary 10 200 1340\n"
      "secondary 10 247 1367\n"
      "\n"
      "# code 12 \"Cursor to left side\"\n"
      "primary 12 400\n"
      "secondary 12 447\n"
      "\n"
      "# code 43 \"Save and continue edit\"\n"
      "primary 43 700 750 800 850\n"
      "\n"
      "# The function-key page: four blocks (plain, Shift, Ctrl, Alt) of F1 to F12.\n" +
      FunctionKeyLines(2000) +
      "\n"
      "# Fields left untied (position, text, why):\n"
      "# 560 \"<CtrlQ>Z\": the text of no key in the table\n"
      "# 600 \"<?>\": the text of 2 keys (primary 2, primary 3)\n"
      "# 650 \"<CtrlF10>\": a key of code 254, which has no fields\n"
      "# 900 \"<F2>\": its key has 4 fields already\n"
      "# 950 \"(None)\": no field of a command with that key empty beside it\n"
      "# 1047 \"(None)\": no field of a command with that key empty beside it\n"
      "# 1125 \"(None)\": no field of a command with that key empty beside it\n"
      "# 1410 \"(None)\": no field of a command with that key empty beside it\n"
      "# 1437 \"(None)\": no field of a command with that key empty beside it\n";
  const std::string text = LearnedReferencesText(learned, r, "VX.HLP");
  const std::vector<std::string> got = Lines(text), want = Lines(expected);
  for (size_t i = 0; i < std::max(got.size(), want.size()); ++i) {
    SCOPED_TRACE("line " + std::to_string(i + 1));
    EXPECT_EQ(i < got.size() ? got[i] : "(none)", i < want.size() ? want[i] : "(none)");
  }

  // The file reads back as the positions learned, and the update writes every one of
  // them with the key it was tied to: the help file comes out as it was.
  HelpReferencesParse parsed = ParseHelpReferences(text, help.size());
  ASSERT_TRUE(parsed.refs) << parsed.line << ": " << parsed.reason;
  EXPECT_EQ(parsed.refs->positions, learned.refs.positions);
  EXPECT_EQ(parsed.refs->function_keys, learned.refs.function_keys);
  CommandRecords all = r;
  for (auto& rec : all) rec.primary.changed = rec.secondary.changed = true;
  std::string again = help;
  ASSERT_TRUE(ApplyHelpReferences(again, learned.refs, all));
  EXPECT_EQ(again, help);
}

TEST(HelpLearning, BlocksOfAnySizeLearnTheSame) {
  const CommandRecords r = fixtures::DecodedRecords(fixtures::DemoKeyAssignments());
  const std::vector<uint8_t> bytes = fixtures::BuildReaderHelpFile(fixtures::DemoKeyAssignments());
  const std::string help(bytes.begin(), bytes.end());
  const LearnedReferences whole = LearnHelpReferences(help, r);
  EXPECT_EQ(whole.page, 95707u);
  EXPECT_GT(whole.tied, 600u);
  for (size_t block : {size_t{1}, size_t{2500}, size_t{4096}, size_t{65519}}) {
    SCOPED_TRACE(block);
    const LearnedReferences part = LearnHelpReferences(help, r, block);
    EXPECT_EQ(part.refs.positions, whole.refs.positions);
    EXPECT_EQ(part.refs.function_keys, whole.refs.function_keys);
    EXPECT_EQ(part.untied, whole.untied);
    EXPECT_EQ(LearnedReferencesText(part, r, "VX.HLP"), LearnedReferencesText(whole, r, "VX.HLP"));
  }
  // Every learned position lies where the demo's own data file has it.
  const HelpReferencesParse demo = ParseHelpReferences(fixtures::HelpReferencesText(), help.size());
  ASSERT_TRUE(demo.refs);
  for (size_t code = 0; code < whole.refs.positions.size(); ++code)
    for (size_t s = 0; s < 2; ++s)
      for (uint32_t pos : whole.refs.positions[code][s]) {
        const auto& run = demo.refs->positions[code][s];
        EXPECT_NE(std::find(run.begin(), run.end(), pos), run.end()) << code << " " << s;
      }
  EXPECT_EQ(whole.refs.function_keys, demo.refs->function_keys);
}

TEST(HelpLearning, AHelpFileOfAnotherBuildTiesNothing) {
  // The demo help file against a table whose keys it never showed.
  CommandRecords r;
  InitRecords(r);
  r[0].primary.sequence = "\x1C\x1D";
  r[1].primary.sequence = Ext(133);  // F11, so the page's names differ too
  const std::vector<uint8_t> bytes = fixtures::BuildReaderHelpFile(fixtures::DemoKeyAssignments());
  const LearnedReferences learned = LearnHelpReferences(
      std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), r);
  EXPECT_EQ(learned.tied, 0u);
  EXPECT_FALSE(learned.page);
  EXPECT_FALSE(learned.Learned());
  EXPECT_GT(learned.untied, 600u);
  EXPECT_EQ(learned.untied_listed.size(), kListedUntied);
  const std::string text = LearnedReferencesText(learned, r, "VX.HLP");
  EXPECT_NE(text.find("# and " + std::to_string(learned.untied - kListedUntied) + " more\n"),
            std::string::npos);
  EXPECT_NE(text.find("# No function-key page"), std::string::npos);
}

TEST(HelpLearning, FieldShapes) {
  CommandRecords r;
  InitRecords(r);
  r[43].primary.sequence = Ext(60);                         // <F2>
  r[12].primary.sequence = Ext(115) + Ext(116) + Ext(118);  // cut at 19 characters
  const std::string f2 = KeyReferenceField(Ext(60));
  struct Case {
    const char* name;
    std::string help;
    size_t tied, untied;
  };
  const std::string pad(30, ' ');
  const Case cases[] = {
      {"field_at_the_very_end", pad + f2, 1, 0},
      {"field_cut_by_the_end", pad + f2.substr(0, 19), 0, 0},
      {"long_text", pad + KeyReferenceField(r[12].primary.sequence) + pad, 1, 0},
      {"empty_text", pad + "\x02\x03" + std::string(18, '\xFF') + pad, 0, 0},
      {"no_ff_after_03h", pad + "\x02<F2>\x03" + std::string(15, ' ') + pad, 0, 0},
      {"control_byte_in_text", pad + "\x02<F\t>\x03" + std::string(14, '\xFF') + pad, 0, 0},
      {"nineteen_other_characters", pad + "\x02" + std::string(19, 'x') + pad, 0, 1},
      {"field_at_the_start", f2 + pad, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const LearnedReferences l = LearnHelpReferences(c.help, r);
    EXPECT_EQ(l.tied, c.tied);
    EXPECT_EQ(l.untied, c.untied);
  }
}

}  // namespace
}  // namespace vxq::keyboard
