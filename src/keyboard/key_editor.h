#pragma once
// The key sequence editors: the line editor for one slot, the fast entry that walks every
// command once, and the full screen key editor over the whole display list.

#include <functional>
#include <string>
#include <utility>

#include "keyboard/command_table.h"
#include "keyboard/kbd_prompts.h"
#include "keyboard/kbd_screen.h"
#include "platform/console.h"

namespace vxq::keyboard {

inline constexpr int kFirstCommandRow = 4;
inline constexpr int kLastCommandRow = 25;
inline constexpr int kPageRows = kLastCommandRow - kFirstCommandRow + 1;  // 22
inline constexpr int kLastTop = kDisplayListSize - kPageRows + 1;         // 221
// Rows one notch of the wheel moves in the full screen editor.
inline constexpr int kWheelRows = 3;
// The topic of VXQINST.HLP that F1 shows in the full screen editor.
inline constexpr int kKeyEditorHelpTopic = 405;

// Shows a topic of the installer's help and gives the screen back as it was.
using HelpHook = std::function<void(int topic)>;

// Row 1: the header text centred in double lines.
void DrawHeader(KbdScreen& screen);
// Row 2 help lines.
void DrawBrowseHelp(KbdScreen& screen);
void DrawEditHelp(KbdScreen& screen);

struct LineEditResult {
  bool changed = false;
  bool escape = false;
};

class KeyEditor {
 public:
  KeyEditor(KbdScreen& screen, KbdPrompts& prompts, platform::Console& console,
            CommandRecords& working, const CommandRecords& defaults, HelpHook help = {})
      : screen_(screen),
        prompts_(prompts),
        console_(console),
        working_(working),
        defaults_(defaults),
        help_(std::move(help)) {}

  // Edits the slot's sequence in place on the given row, between its columns.
  LineEditResult EditLine(KeySlot& slot, int row);
  void DrawSlot(uint8_t attr, int row, const KeySlot& slot);
  void DrawCommandRow(uint8_t entry, int row);
  void DrawPage(int top);
  // The guided pass over every listed command, as teletype lines.
  void FastEntry();
  // Browses and edits until Esc. F1 shows the editor's help while no slot is being edited;
  // in a slot it is a key like any other.
  void FullScreen();

  // Position in the display list, top position, row and column, for tests.
  int Position() const { return pos_; }
  int Top() const { return top_; }
  int Row() const { return row_; }
  bool OnSecondary() const { return secondary_; }

 private:
  uint8_t SlotAttr(const KeySlot& slot) const;
  // Polls Scroll Lock while waiting, keeping the mode indicator up to date; returns
  // whether literal mode was on at the last look.
  bool WaitShowingMode(int& shown);
  void EditCurrentSlot();
  void StepUp();
  void StepDown();
  CommandRecord& Current();

  KbdScreen& screen_;
  KbdPrompts& prompts_;
  platform::Console& console_;
  CommandRecords& working_;
  const CommandRecords& defaults_;
  HelpHook help_;
  int pos_ = 1;
  int top_ = 1;
  int row_ = kFirstCommandRow;
  bool secondary_ = false;
};

}  // namespace vxq::keyboard
