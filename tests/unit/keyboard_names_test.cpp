// The command names, the display list and the key names against the reader's vocabulary.
#include <gtest/gtest.h>

#include <set>

#include "keyboard/command_names.h"
#include "keyboard/key_text.h"

namespace vxq::keyboard {
namespace {

// Splits the command codes into named and unnamed ones and pins both sides. The count alone would
// miss one name vanishing while another appears, so the exact set of blank codes is compared too.
// The set holds 17 single codes, 7 from 208 to 214 and 8 from 241 to 248, 32 in all; with the 223
// named ones that makes 255 codes, 0 to 254.
TEST(CommandNames, TwoHundredTwentyThreeNamedCodesAndTheUnnamedOnes) {
  int named = 0;
  std::set<int> unnamed;
  for (int c = 0; c < kCommandCount; ++c) {
    // One name is longer than a record holds; the records cut it (see the table tests).
    EXPECT_LE(CommandName(c).size(), c == 125 ? 28u : 26u) << c;
    if (CommandName(c).empty())
      unnamed.insert(c);
    else
      ++named;
  }
  EXPECT_EQ(named, 223);
  std::set<int> want = {163, 164, 169, 170, 187, 196, 197, 199, 204,
                        222, 230, 231, 232, 233, 235, 236, 250};
  for (int c = 208; c <= 214; ++c) want.insert(c);
  for (int c = 241; c <= 248; ++c) want.insert(c);
  EXPECT_EQ(unnamed, want);
}

TEST(CommandNames, SpotChecks) {
  const std::pair<int, const char*> cases[] = {{0, "Character left"},
                                               {10, "Top of window"},
                                               {25, "Insert control char"},
                                               {33, "Delete Line (no undo)"},
                                               {43, "Save and continue edit"},
                                               {125, "Bulk write to default folder"},
                                               {175, "Status help"},
                                               {220, "Go to Options Menu"},
                                               {249, "Toggle column / line mode"},
                                               {252, "Abort command (1 char)"},
                                               {253, "No action"},
                                               {254, "No action (main)"},
                                               {163, ""},
                                               {250, ""}};
  for (auto [code, name] : cases) EXPECT_EQ(CommandName(code), name) << code;
}

// Walks the list once, counting separators, collecting codes and measuring the groups between
// separators. The totals must agree with each other: 220 codes and 22 separators give 242 entries,
// so the last index is 241.
TEST(DisplayList, GroupsSeparatorsAndCodes) {
  int separators = 0;
  std::set<int> codes;
  // Starts with one zero for the group before the first separator; each separator opens another,
  // so there is one more group than there are separators.
  std::vector<int> group_sizes{0};
  for (size_t i = 0; i < kDisplayList.size(); ++i) {
    const uint8_t e = kDisplayList[i];
    if (e == kSeparator) {
      ++separators;
      // A separator may not open or close the list or follow another one, so no group is ever
      // empty.
      EXPECT_NE(i, 0u);
      EXPECT_NE(i, kDisplayList.size() - 1);
      EXPECT_NE(kDisplayList[i - 1], kSeparator);
      group_sizes.push_back(0);
      continue;
    }
    EXPECT_FALSE(CommandName(e).empty()) << "unnamed code listed: " << int(e);
    // The second member of the insert result is false when the code is already in the set, which
    // is how a duplicate shows up.
    EXPECT_TRUE(codes.insert(e).second) << "listed twice: " << int(e);
    ++group_sizes.back();
  }
  EXPECT_EQ(separators, 22);
  EXPECT_EQ(group_sizes.size(), 23u);
  EXPECT_EQ(codes.size(), 220u);
  // Every named code is listed except the three that cannot be edited.
  for (int c = 0; c < kCommandCount; ++c)
    if (!CommandName(c).empty()) {
      // Checks both directions: a named code missing from the list fails, and so does 220, 253 or
      // 254 appearing in it. 223 named codes less these three are the 220 counted above.
      EXPECT_EQ(codes.count(c) == 1, c != 220 && c != 253 && c != 254) << c;
    }
  const std::vector<int> sizes = {16, 33, 9, 4, 8, 6, 8, 24, 16, 4,  4, 4,
                                  12, 8,  4, 2, 7, 8, 2, 12, 6,  17, 6};
  EXPECT_EQ(group_sizes, sizes);
  EXPECT_EQ(kDisplayList[0], 0);
  EXPECT_EQ(kDisplayList[16], kSeparator);
  EXPECT_EQ(kDisplayList[18], 19);    // "Go to column" second in group 2
  EXPECT_EQ(kDisplayList[19], 129);   // "Go to page"
  EXPECT_EQ(kDisplayList[241], 124);  // "Flush undo buffer" ends the list
}

// Pins how many byte values have a key name; "?" is what KeyName gives for the rest.
TEST(KeyNames, TableAndUnnamedCodes) {
  int named = 0;
  // The counter is an int because a uint8_t would wrap from 255 to 0 and the loop would not end.
  for (int s = 0; s < 256; ++s) {
    EXPECT_LE(KeyName(static_cast<uint8_t>(s)).size(), 8u);
    if (KeyName(static_cast<uint8_t>(s)) != "?") ++named;
  }
  EXPECT_EQ(named, 156);
  const std::pair<int, const char*> cases[] = {
      {0, "?"},        {1, "AltEsc"},   {3, "Ctrl@"},     {41, "Alt`"}, {43, "Alt\\"},
      {59, "F1"},      {68, "F10"},     {75, "Lft"},      {76, "Ctr"},  {93, "ShiftF10"},
      {133, "F11"},    {140, "AltF12"}, {148, "CtrlTab"}, {149, "?"},   {163, "AltDel"},
      {165, "AltTab"}, {177, "Ctrl="},  {179, "Ctrl`"},   {182, "?"},   {183, "?"},
      {186, "Ctrl;"},  {190, "Ctrl."},  {193, "Ctrl9"},   {194, "?"},   {255, "?"}};
  for (auto [scan, name] : cases) EXPECT_EQ(KeyName(static_cast<uint8_t>(scan)), name) << scan;
}

// A zero byte followed by another byte is an extended key, and the second byte is looked up as a
// scan code: 0x3B is 59, hence <F1>. A zero with nothing behind it becomes <Null>. In "\0\0" the
// second zero is therefore a scan code, and as code 0 has no name the text is <?>.
TEST(KeySequenceText, Examples) {
  // Sequences containing a zero byte are built with an explicit length, since a plain literal
  // would end at the zero. The literal "\x11" "0" is split because the hex escape would otherwise
  // take the 0 as another digit.
  const std::pair<std::string, std::string> cases[] = {
      {"", ""},
      {"\x0B\x02", "<CtrlK><CtrlB>"},
      {std::string("\0\x3B", 2), "<F1>"},
      {std::string("\0\xC8", 2), "<?>"},
      {"\x11"
       "0",
       "<CtrlQ>0"},
      {std::string("\x01\x0D\x1E\x1F", 4), "<CtrlA><CtrlM><Ctrl^><Ctrl_>"},
      {"\x1B", "<Esc>"},
      {"\x7F", "<CtrlBks>"},
      {std::string("\x0B\0", 2), "<CtrlK><Null>"},
      {std::string("\0\0", 2), "<?>"},
      {std::string("\0", 1), "<Null>"},
      {"a~\x80\xFF", "a~\x80\xFF"},
      {std::string("\0\x4B\0\x4D\0\x73", 6), "<Lft><Rgt><CtrlLft>"},
  };
  for (const auto& [seq, text] : cases) EXPECT_EQ(KeySequenceText(seq), text);
}

TEST(KeySequenceText, CutAtEightyCharacters) {
  // Eleven extended keys give more than 80 characters; the text stops at 80.
  std::string seq;
  // Each <CtrlPgDn> takes 10 characters, so eleven would give 110 and the limit of 80 falls
  // exactly behind the eighth.
  for (int i = 0; i < 11; ++i) seq += std::string("\0\x76", 2);  // <CtrlPgDn>
  EXPECT_EQ(KeySequenceText(seq).size(), 80u);
  EXPECT_EQ(KeySequenceText(seq).substr(0, 10), "<CtrlPgDn>");
}

}  // namespace
}  // namespace vxq::keyboard
