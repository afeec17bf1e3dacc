// F1 in a data-entry screen: the current field's help number picks the topic; 0 shows
// nothing.
#include <gtest/gtest.h>

#include <array>

#include "platform/scripted_console.h"
#include "support/help_fixture.h"
#include "toolkit/entry_form.h"
#include "toolkit/help_window.h"

namespace vxq::toolkit {
namespace {

using platform::Rect;
using platform::TextScreen;
namespace keys = platform::keys;

// Runs a form of two yes/no fields, the first with help number 0 and the second with 91, against a
// help file compiled in memory.
TEST(HelpInEntryScreen, F1ShowsTheFieldsTopicAndNothingForZero) {
  TextScreen screen;
  platform::ScriptedConsole console(screen);
  Ui ui{screen, console, {}};
  std::unique_ptr<helpfile::HelpFile> file;
  ASSERT_EQ(helpfile::HelpFile::FromBytes(testing::CompileHelp(":topic 91 Min. RAM\nswap limit\n"),
                                          &file),
            helpfile::kHelpOk);
  HelpWindow window(std::move(file));
  std::vector<int> shown;
  // Records the topic before drawing it, so the test can tell a request that showed nothing from
  // no request at all.
  ui.help = [&](int topic) {
    shown.push_back(topic);
    ShowHelpTopic(ui, window, topic);
  };

  std::array<uint8_t, 2> values{1, 0};
  EntryForm form(ui, Rect{5, 15, 16, 75}, 12);
  auto yes_no = [&](int id, int help) {
    EntryField f;
    f.id = id;
    f.row = 2 + id;
    f.col = 21;
    f.kind = EntryKind::kYesNo;
    f.picture = "Y";
    // Each field edits its own byte of values in place, so the array must outlive the form.
    f.storage = std::span(values).subspan(static_cast<size_t>(id), 1);
    f.help = help;
    return f;
  };
  form.AddField(yes_no(0, 0));
  form.AddField(yes_no(1, 91));
  form.Open();

  platform::SavedRect before, after_zero;
  std::string help_row;
  console.Then([&](TextScreen& s) { before = s.Save(Rect{1, 1, 25, 80}); });
  // The whole screen is compared with the copy taken before F1, so even a stray message would
  // show.
  console.Key(keys::kF1).Then([&](TextScreen& s) { after_zero = s.Save(Rect{1, 1, 25, 80}); });
  console.Key(keys::kDown).Key(keys::kF1).Then([&](TextScreen& s) { help_row = s.Text(8, 9, 10); });
  // The first Esc closes just the help window, leaving the second field current; another is needed
  // to end the form.
  console.Key(keys::kEsc).Then([&](TextScreen&) { EXPECT_EQ(form.CurrentField(), 1); });
  console.Key(keys::kEsc);
  form.Process();
  form.Close();
  EXPECT_EQ(after_zero.cells, before.cells);
  EXPECT_EQ(shown, std::vector<int>{91});
  EXPECT_EQ(help_row, "swap limit");
  EXPECT_EQ(values[0], 1);
  EXPECT_EQ(values[1], 0);
}

}  // namespace
}  // namespace vxq::toolkit
