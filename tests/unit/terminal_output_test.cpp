// The console drawing into a file instead of a terminal: what it sends for a change.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cctype>
#include <string>
#include <vector>

#include "platform/terminal_console.h"
#include "support/file_console.h"

namespace vxq::platform {
namespace {

using testing::FileConsole;

// The rows that cursor movements of the output go to (CSI r;c H and CSI r d), apart from
// the final move home where the text cursor rests.
std::vector<int> RowsAddressed(const std::string& out, int cursor_row) {
  std::vector<int> rows;
  for (size_t at = out.find("\x1b["); at != std::string::npos; at = out.find("\x1b[", at + 1)) {
    size_t end = at + 2;
    while (end < out.size() &&
           (std::isdigit(static_cast<unsigned char>(out[end])) || out[end] == ';'))
      ++end;
    if (end == at + 2 || end >= out.size() || (out[end] != 'H' && out[end] != 'd')) continue;
    rows.push_back(std::stoi(out.substr(at + 2, end - at - 2)));
  }
  if (!rows.empty() && rows.back() == cursor_row) rows.pop_back();
  return rows;
}

TEST(TerminalOutput, SendsOnlyWhatChanged) {
  TextScreen screen(25);
  screen.Fill(Rect{1, 1, 25, 80}, 176, 0x17);
  FileConsole fc(screen);
  fc.Console().Flush();
  const std::string full = fc.Take();
  EXPECT_NE(full.find("\xe2\x96\x91"), std::string::npos);  // the shade glyph

  fc.Console().Flush();
  EXPECT_EQ(fc.Take(), "");  // nothing changed, nothing sent

  screen.Put(7, 33, 'X', 0x17);
  fc.Console().Flush();
  std::string one = fc.Take();
  EXPECT_NE(one.find('X'), std::string::npos);
  EXPECT_LT(one.size(), 64u) << one;
  EXPECT_EQ(RowsAddressed(one, 1), std::vector<int>{7});

  screen.FillAttr(Rect{9, 1, 9, 80}, 0x70);  // a highlight bar
  fc.Console().Flush();
  std::string row = fc.Take();
  EXPECT_LT(row.size(), 80u * 4) << row.size();
  EXPECT_LT(row.size() * 5, full.size());
  EXPECT_EQ(RowsAddressed(row, 1), std::vector<int>{9});
}

TEST(TerminalOutput, NeverSendsAControlByteFromTheScreen) {
  TextScreen screen(25);
  for (int i = 0; i < 256; ++i) screen.Put(1 + i / 80, 1 + i % 80, static_cast<uint8_t>(i), 0x07);
  for (bool utf8 : {true, false}) {
    FileConsole fc(screen, utf8);
    fc.Console().Flush();
    const std::string out = fc.Take();
    // Every control byte the output holds belongs to an escape sequence of the console's.
    for (size_t i = 0; i < out.size(); ++i) {
      const unsigned char c = static_cast<unsigned char>(out[i]);
      if (c >= 0x20 && c != 0x7F) continue;
      ASSERT_TRUE(c == 0x1B || c == '\r' || c == '\n' || c == '\b' || c == '\a')
          << "byte " << int(c) << " at " << i << (utf8 ? " (UTF-8)" : " (ASCII)");
    }
    if (!utf8) {
      for (unsigned char c : out) EXPECT_LT(c, 0x80);
    }
  }
}

}  // namespace
}  // namespace vxq::platform

namespace vxq::platform {
namespace {

// After a full redraw every cell is drawn, whatever it holds: a code 0 in attribute FFh
// (a blank on intense white with the blink switch off) must not pass for "already shown".
TEST(TerminalOutput, FullRedrawDrawsEveryCell) {
  TextScreen screen(25);
  screen.SetBlink(false);
  screen.Put(5, 5, 0, 0xFF);
  FileConsole fc(screen);
  fc.Console().Flush();
  const std::string out = fc.Take();
  EXPECT_NE(out.find("107m"), std::string::npos) << "intense white background never sent";
}

}  // namespace
}  // namespace vxq::platform
