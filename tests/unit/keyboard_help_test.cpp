// Key fields of the reader's help file and the data file that places them.
#include <gtest/gtest.h>

#include "fixtures/keyboard_fixture.h"
#include "keyboard/help_update.h"
#include "platform/files.h"
#include "support/robustness_rig.h"

namespace vxq::keyboard {
namespace {

TEST(KeyReferenceField, TextBetweenMarkersCutAndFilled) {
  const std::pair<std::string, std::string> cases[] = {
      {"\x0B\x02", "\x02<CtrlK><CtrlB>\x03\xFF\xFF\xFF\xFF"},
      {"", "\x02(None)\x03\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF"},
      // 18 characters of text: the closing marker is the last byte.
      {std::string("\0\x76\x01"
                   "1",
                   4),
       "\x02<CtrlPgDn><CtrlA>1\x03"},
      // 19 characters and more: the closing marker is cut off.
      {std::string("\0\x76\x01"
                   "12",
                   5),
       "\x02<CtrlPgDn><CtrlA>12"},
      {std::string("\0\x76\0\x76\0\x76", 6), "\x02<CtrlPgDn><CtrlPgDn"},
  };
  for (const auto& [seq, field] : cases) {
    EXPECT_EQ(KeyReferenceField(seq), field);
    EXPECT_EQ(KeyReferenceField(seq).size(), 20u);
  }
}

TEST(FunctionKeyField, PaddedAndCut) {
  EXPECT_EQ(FunctionKeyField("Help menu"), "Help menu           ");
  EXPECT_EQ(FunctionKeyField("Bulk write to default fold"), "Bulk write to defaul");
  EXPECT_EQ(FunctionKeyField(""), std::string(20, ' '));
  EXPECT_EQ(FunctionKeyField("(None)"), "(None)              ");
}

TEST(HelpFilePath, DirectoryAndNameWithHlp) {
  EXPECT_EQ(HelpFilePath("/opt/vx/VX.EXE"), "/opt/vx/VX.HLP");
  EXPECT_EQ(HelpFilePath("VX.EXE"), "VX.HLP");
  EXPECT_EQ(HelpFilePath("/opt/vx/vx.exe"), "/opt/vx/vx.HLP");
  EXPECT_EQ(HelpFilePath("/opt/v.x/READER"), "/opt/v.x/READER.HLP");
  EXPECT_EQ(HelpFilePath("/a/b.c/VX.NEW.EXE"), "/a/b.c/VX.NEW.HLP");
}

std::string FunctionKeyLines() {
  std::string out;
  for (uint8_t scan : kFunctionKeyOrder)
    out += "fkey " + std::to_string(scan) + " " + std::to_string(900 + scan) + "\n";
  return out;
}

TEST(HelpReferencesParser, ReadsRunsAndFunctionKeys) {
  const std::string text =
      "# demo\n\nprimary 0 10\r\nsecondary 0 40   # trailing note\n"
      "primary 43 100 200 300 400\n" +
      FunctionKeyLines();
  HelpReferencesParse p = ParseHelpReferences(text, 2000);
  ASSERT_TRUE(p.refs) << p.line << ": " << p.reason;
  EXPECT_EQ(p.refs->positions[0][0], std::vector<uint32_t>{10});
  EXPECT_EQ(p.refs->positions[0][1], std::vector<uint32_t>{40});
  EXPECT_EQ(p.refs->positions[43][0], (std::vector<uint32_t>{100, 200, 300, 400}));
  EXPECT_TRUE(p.refs->positions[43][1].empty());
  EXPECT_EQ(p.refs->FunctionKeyPosition(59), 959u);
  EXPECT_EQ(p.refs->FunctionKeyPosition(140), 1040u);
  EXPECT_FALSE(p.refs->FunctionKeyPosition(69));
}

TEST(HelpReferencesParser, RefusalsNameTheLine) {
  struct Case {
    const char* name;
    std::string text;
    int line;
  };
  const std::string fk = FunctionKeyLines();
  const Case cases[] = {
      {"unknown_code", "primary 0 10\nprimary 254 10\n" + fk, 2},
      {"code_not_a_number", "primary x 10\n" + fk, 1},
      {"position_past_end", "\nsecondary 5 10 2000\n" + fk, 2},
      {"position_not_a_number", "primary 5 10 2a\n" + fk, 1},
      {"negative_position", "primary 5 -1\n" + fk, 1},
      {"empty_run", "primary 5\n" + fk, 1},
      {"run_of_five", "primary 5 1 2 3 4 5\n" + fk, 1},
      {"same_run_twice", "primary 5 1\nprimary 5 2\n" + fk, 2},
      {"unknown_word", "primery 5 1\n" + fk, 1},
      {"not_a_function_key", "fkey 69 10\n" + fk, 1},
      {"function_key_twice", fk + "fkey 59 10\n", 49},
      {"function_key_missing", fk.substr(0, fk.rfind("fkey")), 48},
      {"empty_file", "", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HelpReferencesParse p = ParseHelpReferences(c.text, 2000);
    EXPECT_FALSE(p.refs);
    EXPECT_EQ(p.line, c.line);
    EXPECT_FALSE(p.reason.empty());
  }
}

// A learned data file may lack the page; the update then leaves the page as it is.
TEST(HelpReferencesParser, WithoutFunctionKeysThePageIsLeftAlone) {
  HelpReferencesParse p = ParseHelpReferences("primary 0 100\n", 3000);
  ASSERT_TRUE(p.refs) << p.reason;
  EXPECT_TRUE(p.refs->function_keys.empty());
  CommandRecords records;
  InitRecords(records);
  records[0].primary = {true, false, std::string("\0\x3B", 2), 31, 52};  // F1
  std::string help(3000, '.');
  ASSERT_TRUE(ApplyHelpReferences(help, *p.refs, records));
  std::string want(3000, '.');
  want.replace(100, 20, KeyReferenceField(records[0].primary.sequence));
  EXPECT_EQ(help, want);
}

// A help file of dots with a few fields, and records to apply to it.
struct SmallHelp {
  std::string help = std::string(3000, '.');
  HelpReferences refs;
  CommandRecords records;
  SmallHelp() {
    InitRecords(records);
    refs.positions[0][0] = {100};
    refs.positions[0][1] = {200};
    refs.positions[25][0] = {300, 400};
    refs.positions[25][1] = {500};
    refs.positions[175] = {};
    for (size_t i = 0; i < kFunctionKeyOrder.size(); ++i)
      refs.function_keys.emplace_back(kFunctionKeyOrder[i], 1000 + 41 * static_cast<uint32_t>(i));
  }
  std::string At(uint32_t pos) const { return help.substr(pos, 20); }
  uint32_t FKey(uint8_t scan) const { return *refs.FunctionKeyPosition(scan); }
};

// Changed or not, every slot with references gets its key text, so a stale help file is put
// right by the next write; nothing else moves.
TEST(ApplyHelpReferences, EverySlotWithReferencesChangedOrNot) {
  SmallHelp h;
  h.records[0].primary = {true, false, "\x0B\x02", 31, 52};
  h.records[0].secondary.sequence = "\x13";                // unchanged: written all the same
  h.records[25].secondary = {true, false, "", 57, 79};     // cleared by the user
  h.records[175].primary = {true, false, "\x01", 31, 52};  // no references
  h.refs.positions[30][1] = {600};                         // secondary only, left empty
  const std::string before = h.help;
  ASSERT_TRUE(ApplyHelpReferences(h.help, h.refs, h.records));
  EXPECT_EQ(h.At(100), "\x02<CtrlK><CtrlB>\x03\xFF\xFF\xFF\xFF");
  EXPECT_EQ(h.At(200), KeyReferenceField("\x13"));
  EXPECT_EQ(h.At(300), KeyReferenceField(""));
  EXPECT_EQ(h.At(400), KeyReferenceField(""));
  EXPECT_EQ(h.At(500), KeyReferenceField(""));
  EXPECT_EQ(h.At(600), KeyReferenceField(""));
  // Outside the fields and the page nothing moved.
  std::string masked = h.help, masked_before = before;
  for (uint32_t pos : {100u, 200u, 300u, 400u, 500u, 600u})
    masked.replace(pos, 20, 20, '#'), masked_before.replace(pos, 20, 20, '#');
  for (const auto& fk : h.refs.function_keys)
    masked.replace(fk.second, 20, 20, '#'), masked_before.replace(fk.second, 20, 20, '#');
  EXPECT_EQ(masked, masked_before);
  EXPECT_EQ(h.help.size(), before.size());
  // A second write over the result changes nothing: the file already says what the table says.
  const std::string once = h.help;
  ASSERT_TRUE(ApplyHelpReferences(h.help, h.refs, h.records));
  EXPECT_EQ(h.help, once);
}

TEST(ApplyHelpReferences, FunctionKeyPageFirstCommandWins) {
  SmallHelp h;
  const std::string f1("\0\x3B", 2), f2("\0\x3C", 2), f3("\0\x3D", 2), af12("\0\x8C", 2);
  h.records[174].primary.sequence = f1;    // "Help menu"
  h.records[50].secondary.sequence = f1;   // lower code, secondary: wins
  h.records[254].primary.sequence = f2;    // only holder: 254 counts here
  h.records[125].primary.sequence = f3;    // long name cut
  h.records[163].primary.sequence = af12;  // unnamed code: an empty name
  ASSERT_TRUE(ApplyHelpReferences(h.help, h.refs, h.records));
  EXPECT_EQ(h.At(h.FKey(59)), "Show help summary   ");
  EXPECT_EQ(h.At(h.FKey(60)), "No action (main)    ");
  EXPECT_EQ(h.At(h.FKey(61)), "Bulk write to defaul");
  EXPECT_EQ(h.At(h.FKey(140)), std::string(20, ' '));
  EXPECT_EQ(h.At(h.FKey(62)), "(None)              ");
  EXPECT_EQ(h.At(h.FKey(113)), "(None)              ");
}

TEST(ApplyHelpReferences, FieldRunningPastTheEndIsAShortWrite) {
  SmallHelp h;
  h.refs.positions[0][0] = {2990};
  h.records[0].primary.changed = true;
  EXPECT_FALSE(ApplyHelpReferences(h.help, h.refs, h.records));
  SmallHelp k;
  k.refs.function_keys.back().second = 2981;
  EXPECT_FALSE(ApplyHelpReferences(k.help, k.refs, k.records));
  k.refs.function_keys.back().second = 2980;
  EXPECT_TRUE(ApplyHelpReferences(k.help, k.refs, k.records));
}

TEST(DemoHelpFile, LayoutHasTheTellingRows) {
  fixtures::HelpLayout l = fixtures::DemoHelpLayout();
  EXPECT_EQ(l.positions[0][0], std::vector<uint32_t>{73029});
  EXPECT_EQ(l.positions[1][0], std::vector<uint32_t>{73056});
  EXPECT_EQ(l.positions[0][10], (std::vector<uint32_t>{1595, 73737}));
  EXPECT_EQ(l.positions[1][10], (std::vector<uint32_t>{1642, 73764}));
  EXPECT_EQ(l.positions[0][25].size(), 2u);
  EXPECT_EQ(l.positions[1][25].size(), 1u);
  EXPECT_EQ(l.positions[0][43].size(), 4u);
  EXPECT_EQ(l.positions_total, 689u);
  int without = 0;
  for (int c = 0; c < kReferencedCodes; ++c) without += l.positions[0][c].empty();
  EXPECT_EQ(without, 41);
  EXPECT_TRUE(l.positions[0][175].empty());
  // Runs numbered in code order give code 43 the list entries 124 to 131.
  size_t number = 1;
  for (int c = 0; c < 43; ++c) number += l.positions[0][c].size() + l.positions[1][c].size();
  EXPECT_EQ(number, 124u);
  EXPECT_EQ(l.FunctionKeyPosition(3, 12), 95707u + 556 * 3 + 41 * 11);
}

TEST(DemoHelpFile, DataFileParsesAndFieldsShowTheDemoKeys) {
  std::vector<uint8_t> bytes = fixtures::BuildReaderHelpFile(fixtures::DemoKeyAssignments());
  std::string help(bytes.begin(), bytes.end());
  HelpReferencesParse p = ParseHelpReferences(fixtures::HelpReferencesText(), help.size());
  ASSERT_TRUE(p.refs) << p.line << ": " << p.reason;
  EXPECT_EQ(help.substr(73029, 20), "\x02<Lft>\x03" + std::string(13, '\xFF'));
  EXPECT_EQ(help.substr(73056, 20), "\x02<CtrlS>\x03" + std::string(11, '\xFF'));
  EXPECT_EQ(help.substr(1595 - 21, 21), "Top of window: press ");
  EXPECT_EQ(help.substr(95707, 20), "Help menu           ");
  EXPECT_EQ(help.substr(95707 + 41 * 9, 20), "Activate menus      ");   // F10
  EXPECT_EQ(help.substr(95707 + 556 * 3, 20), "Playback macro 1    ");  // Alt F1
  EXPECT_EQ(help.substr(95707 + 41 * 11, 20), "(None)              ");  // F12
}

// A failed write of the help file comes back with its code, the file and the step, so that
// whoever reports it names the real cause; a help file in step is not written at all.
TEST(WriteHelpUpdate, AFailureNamesItsFileAndStep) {
  testing::ReaderRig rig;
  CommandRecords none;
  InitRecords(none);
  const HelpUpdate update = PrepareHelpUpdate(rig / "VX.EXE", none);
  ASSERT_EQ(update.error, "");
  ASSERT_FALSE(update.patches.empty());
  // Grown by another program after the update was prepared.
  std::vector<uint8_t> grown = rig.help;
  grown.push_back(0);
  fixtures::WriteFile(rig / "VX.HLP", grown);
  const platform::FileFailure failed = WriteHelpUpdate(update);
  ASSERT_TRUE(failed);
  EXPECT_EQ(failed.code, platform::kChanged);
  EXPECT_EQ(failed.path, rig / "VX.HLP");
  EXPECT_EQ(failed.step, "Error writing help file");
  EXPECT_EQ(failed.Sentence(), rig / "VX.HLP" + " was changed by another program");
  EXPECT_EQ(fixtures::ReadFile(rig / "VX.HLP"), grown);

  fixtures::WriteFile(rig / "VX.HLP", rig.help);
  EXPECT_FALSE(WriteHelpUpdate(PrepareHelpUpdate(rig / "VX.EXE", none)));
  const std::vector<uint8_t> written = fixtures::ReadFile(rig / "VX.HLP");
  EXPECT_NE(written, rig.help);
  const HelpUpdate in_step = PrepareHelpUpdate(rig / "VX.EXE", none);
  EXPECT_TRUE(in_step.patches.empty());
  EXPECT_FALSE(WriteHelpUpdate(in_step));
}

}  // namespace
}  // namespace vxq::keyboard
