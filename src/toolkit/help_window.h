#pragma once
// The help window: one topic at a time in a framed window (interior columns 9-72,
// rows 8-18), paged and scrolled, with cross references that lead to other topics
// and a topic index. It saves what it covers and puts it back when it is left.
//
// Keys inside the window:
//   PgUp / PgDn           previous / next page
//   Up / Down             scroll one row
//   Home / End            first / last page (also Ctrl PgUp / Ctrl PgDn)
//   Tab / Right           next cross reference;  Shift Tab / Left  the previous one
//   Enter                 follow the chosen cross reference
//   left mouse button     follow the cross reference clicked
//   Backspace             back to the topic shown before
//   the wheel             scroll three rows
//   F1                    the topic index (Up, Down, PgUp, PgDn, Home, End to move, the
//                         wheel to scroll three rows, Enter or a click to choose, Esc to
//                         go back to the topic)
//   Esc, right button     leave the window

#include <memory>
#include <string>
#include <vector>

#include "helpfile/help_file.h"
#include "helpfile/help_topic.h"
#include "toolkit/ui.h"

namespace vxq::toolkit {

constexpr platform::Rect kHelpInterior{8, 9, 18, 72};

class HelpWindow {
 public:
  explicit HelpWindow(std::unique_ptr<helpfile::HelpFile> file) : file_(std::move(file)) {}
  helpfile::HelpFile& File() { return *file_; }
  // The topic shown last; it stays when a missing topic is asked for.
  int CurrentTopic() const { return current_; }

  // Shows the topic until the user leaves; for 0 returns at once. A topic that is not
  // in the file leaves everything as it was and says so on the status line.
  void Show(Ui& ui, int topic);

 private:
  struct View;
  bool Load(int topic, View& view);
  void Draw(Ui& ui, const View& view);
  // The topic chosen in the index, or 0 when the user goes back.
  int RunIndex(Ui& ui);

  std::unique_ptr<helpfile::HelpFile> file_;
  int current_ = 0;
};

// The installer's help hook: shows the topic in the one help window of the run.
void ShowHelpTopic(Ui& ui, HelpWindow& window, int topic);

}  // namespace vxq::toolkit
