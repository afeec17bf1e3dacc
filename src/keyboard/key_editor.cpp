/*
 * Edits the key sequences of the working command records, either slot by slot down the teletype or
 * by moving about a scrolling page. Both ways run the same line editor on a separate slot and
 * store its result in the records afterwards. The full screen side keeps a list position, the
 * position of the top row and the screen row, and these must move together: the position equals
 * the top plus the row's distance from the first command row. Separator entries in the list have
 * no record, so they are tested for before a record is looked up.
 */
#include "keyboard/key_editor.h"

#include <cctype>

#include "keyboard/key_text.h"
#include "platform/keys.h"

namespace vxq::keyboard {
namespace {

constexpr char kDoubleLine = '\xCD';
constexpr int kIndicatorCol = 70;
constexpr int kFastFieldWidth = 21;  // columns of the fast entry's field
constexpr platform::Rect kCommandRows{kFirstCommandRow, 1, kLastCommandRow, 80};

constexpr char kBrowseHelp[] =
    "\x18-\x19-scroll  PgUp-PgDn-page  \x11\xD9-modify  R-restore defaults  ESC-exit";
constexpr char kEditHelp[] =
    "\x1B-backspace  C-clear  R-restore  \x11\xD9-accept edit  <Scroll Lock> literal";

constexpr const char* kFastEntryIntro[] = {
    "Press <Enter> to accept default",
    "Press keys followed by <Enter> for new key sequence",
    "Press <Bksp> to back up one keystroke, C to Clear, R to Restore",
    "Press <ScrollLock> to toggle literal mode",
    "Press <Escape> to quit entering commands",
    "Random access editing is available when you are finished",
};

// Positions count from 1, as pos_ and top_ do; 0 would index far outside the list.
uint8_t EntryAt(int pos) { return kDisplayList[static_cast<size_t>(pos - 1)]; }

void AppendExtended(std::string& seq, uint8_t scan) {
  // Needs room for both bytes. With one byte free the key is dropped whole, so a zero byte is not
  // left without its scan code.
  if (seq.size() < kMaxKeyBytes - 1) {
    seq.push_back('\0');
    seq.push_back(static_cast<char>(scan));
  }
}

void AppendByte(std::string& seq, uint8_t ch) {
  if (seq.size() < kMaxKeyBytes) seq.push_back(static_cast<char>(ch));
}

}  // namespace

void DrawHeader(KbdScreen& screen) {
  screen.WriteAt(CentredField(" Installing: VX.EXE ", kDoubleLine, 80), 1, 1, screen.Attr().frame);
}

void DrawBrowseHelp(KbdScreen& screen) { screen.CentredLine(2, screen.Attr().frame, kBrowseHelp); }

void DrawEditHelp(KbdScreen& screen) { screen.CentredLine(2, screen.Attr().edit, kEditHelp); }

uint8_t KeyEditor::SlotAttr(const KeySlot& slot) const {
  const KbdAttributes& a = screen_.Attr();
  if (slot.conflict) return a.conflict;
  if (slot.changed) return a.changed;
  return a.normal;
}

void KeyEditor::DrawSlot(uint8_t attr, int row, const KeySlot& slot) {
  const int width = slot.last_col - slot.first_col + 1;
  std::string text = KeySequenceText(slot.sequence);
  // Cut here because RightPad returns a longer text unchanged, and it would run over what stands
  // to the right of the slot.
  if (static_cast<int>(text.size()) > width) text.resize(static_cast<size_t>(width));
  screen_.WriteAt(RightPad(text, width), row, slot.first_col, attr);
  screen_.PlaceCursor(row, slot.first_col + static_cast<int>(text.size()));
}

void KeyEditor::DrawCommandRow(uint8_t entry, int row) {
  const uint8_t frame = screen_.Attr().frame;
  // This test has to come before the lookup: kSeparator is a mark in the list, not an index into
  // the records.
  if (entry == kSeparator) {
    screen_.WriteAt(std::string(80, '\xC4'), row, 1, frame);
    return;
  }
  const CommandRecord& r = working_[entry];
  screen_.ClearRow(1, row, frame);
  screen_.WriteAt(r.name, row, 1, frame);
  screen_.WriteAt("P:", row, 28, frame);
  screen_.WriteAt("S:", row, 54, frame);
  DrawSlot(SlotAttr(r.primary), row, r.primary);
  DrawSlot(SlotAttr(r.secondary), row, r.secondary);
}

void KeyEditor::DrawPage(int top) {
  for (int i = 0; i < kPageRows; ++i) DrawCommandRow(EntryAt(top + i), kFirstCommandRow + i);
}

bool KeyEditor::WaitShowingMode(int& shown) {
  auto look = [&] {
    const bool on = console_.ScrollLock();
    // shown is -1 before the first look, then 0 or 1. No look equals -1, so a new edit writes the
    // indicator at once; later only a change does.
    if (static_cast<int>(on) != shown) {
      screen_.WriteAt(on ? "Literal" : "Command", 1, kIndicatorCol, screen_.Attr().normal);
      shown = on;
    }
    return on;
  };
  for (;;) {
    look();
    // Looks once more after the key has arrived, so a Scroll Lock change made during the wait
    // already counts for this key.
    if (console_.WaitForKey(100)) return look();
  }
}

LineEditResult KeyEditor::EditLine(KeySlot& slot, int row) {
  // R goes back to this text, and the result is judged against it: keys typed and then taken back
  // count as no change.
  const std::string restore = slot.sequence;
  LineEditResult result;
  int shown = -1;
  bool done = false;
  while (!done) {
    DrawSlot(screen_.Attr().edit, row, slot);
    const bool literal = WaitShowingMode(shown);
    const platform::KeyEvent ev = console_.ReadKey();
    if (ev.IsMouse()) continue;  // a click is no keystroke
    std::string& seq = slot.sequence;
    const uint8_t ch = platform::KeyChar(ev.key);
    // Extended keys are stored in both modes, so cursor and function keys cannot steer the line
    // editor.
    if (platform::IsExtended(ev.key)) {
      AppendExtended(seq, platform::KeyScan(ev.key));
      continue;
    }
    if (literal) {
      // In literal mode Enter, Esc, Backspace, C and R are stored too, so the edit can end only
      // once Scroll Lock is off.
      AppendByte(seq, ch);
      continue;
    }
    const auto upper = static_cast<uint8_t>(std::toupper(ch));
    switch (upper) {
      case platform::chars::kEnter:
        done = true;
        break;
      case platform::chars::kEsc:
        // Esc keeps what was typed, as Enter does; only this flag tells the caller which of them
        // ended the edit.
        result.escape = true;
        done = true;
        break;
      case platform::chars::kBackspace:
        if (!seq.empty()) {
          // With 1B 00 3B the first pop takes 3B and the second the 00 before it, leaving 1B.
          seq.pop_back();
          // An extended key goes as a whole.
          if (!seq.empty() && seq.back() == '\0') seq.pop_back();
        }
        break;
      case 'C':
        seq.clear();
        break;
      case 'R':
        seq = restore;
        break;
      default:
        // Letters and punctuation belong to the reader's text, never to a command key.
        if ((upper >= 32 && upper <= 47) || (upper >= 58 && upper <= 126) || upper >= 128) break;
        // What gets here is a digit, 127 or a control code other than Enter, Esc and Backspace.
        AppendByte(seq, ch);
        break;
    }
  }
  result.changed = slot.sequence != restore;
  // Both mode words are seven letters long, so seven double lines cover either and close the
  // header row again.
  screen_.WriteAt(std::string(7, kDoubleLine), 1, kIndicatorCol, screen_.Attr().frame);
  return result;
}

void KeyEditor::FastEntry() {
  screen_.NewLine();
  for (const char* line : kFastEntryIntro) {
    screen_.Tty(line);
    screen_.NewLine();
  }
  screen_.NewLine();
  bool escape = false;
  for (int pos = 1; pos <= kDisplayListSize && !escape; ++pos) {
    const uint8_t entry = EntryAt(pos);
    if (entry == kSeparator) continue;
    CommandRecord& r = working_[entry];
    for (int which = 0; which < 2 && !escape; ++which) {
      KeySlot& target = which == 0 ? r.primary : r.secondary;
      // Normally 26 + 13 + 18 + 1 = 58 columns, which puts the field in columns 59 to 79. Only a
      // longer name or key text pushes it further right.
      screen_.Tty(RightPad(r.name, 26) + (which == 0 ? "( Primary ): " : "(Secondary): ") +
                  RightPad(KeySequenceText(target.sequence), 18) + " ");
      platform::TextScreen& s = screen_.Screen();
      // A line that filled the row has moved the teletype on to the next one; the field
      // goes there, not past column 80 where nothing shows.
      if (s.CursorCol() > s.Window().right) screen_.NewLine();
      int row = s.CursorRow();
      const auto col = static_cast<uint8_t>(s.CursorCol());
      // A field that passes column 80 goes on at the start of the next row; on the last
      // row the teletype scrolls first, so that the row is there to be seen.
      if (col + kFastFieldWidth - 1 > s.Window().right && row == s.Window().bottom) {
        // The scroll moves the prompt up one row, so row is lowered to follow it and the cursor
        // goes back behind the prompt.
        screen_.NewLine();
        s.SetCursor(--row, col);
      }
      // The field starts empty, not with the old keys, so Enter alone is no change and leaves the
      // target as it was. For the same reason this pass cannot empty a slot.
      KeySlot fresh{false, false, {}, col, static_cast<uint8_t>(col + kFastFieldWidth - 1)};
      const LineEditResult res = EditLine(fresh, row);
      if (res.changed) {
        target.sequence = fresh.sequence;
        target.changed = true;
        target.conflict = false;
        DrawSlot(screen_.Attr().changed, row, fresh);
      } else {
        DrawSlot(screen_.Attr().normal, row, fresh);
      }
      screen_.NewLine();
      // Read after the slot was stored: Esc ends the whole pass, but keys typed before it are
      // kept.
      escape = res.escape;
    }
  }
  screen_.NewLine();
  screen_.Tty("Press a key to invoke full screen key editor ");
  prompts_.ReadKey();
}

// Only valid while pos_ is on a command; FullScreen checks for a separator before it starts an
// edit.
CommandRecord& KeyEditor::Current() { return working_[EntryAt(pos_)]; }

void KeyEditor::StepUp() {
  if (pos_ <= 1) return;
  --pos_;
  // On the first row the page scrolls and just the uncovered row is drawn; elsewhere only the
  // cursor row changes.
  if (row_ == kFirstCommandRow) {
    screen_.Screen().ScrollWindowDown(kCommandRows, 1, screen_.Attr().frame);
    DrawCommandRow(EntryAt(pos_), kFirstCommandRow);
    top_ = pos_;
  } else {
    --row_;
  }
}

void KeyEditor::StepDown() {
  if (pos_ >= kDisplayListSize) return;
  ++pos_;
  if (row_ == kLastCommandRow) {
    screen_.Screen().ScrollWindowUp(kCommandRows, 1, screen_.Attr().frame);
    DrawCommandRow(EntryAt(pos_), kLastCommandRow);
    ++top_;
  } else {
    ++row_;
  }
}

void KeyEditor::EditCurrentSlot() {
  DrawEditHelp(screen_);
  CommandRecord& r = Current();
  KeySlot& slot = secondary_ ? r.secondary : r.primary;
  // The copy brings the slot's columns and marks along, and the record keeps its old slot until
  // the last line here.
  KeySlot copy = slot;
  const LineEditResult res = EditLine(copy, row_);
  // The flag says whether this edit altered the sequence, whatever earlier edits did.
  copy.changed = res.changed;
  if (copy.changed) {
    // The conflict mark belonged to the old sequence, so a new one drops it.
    copy.conflict = false;
    DrawSlot(screen_.Attr().changed, row_, copy);
  } else {
    DrawSlot(SlotAttr(copy), row_, copy);
  }
  DrawBrowseHelp(screen_);
  slot = copy;
}

void KeyEditor::FullScreen() {
  DrawBrowseHelp(screen_);
  screen_.WriteAt(std::string(80, kDoubleLine), 3, 1, screen_.Attr().frame);
  pos_ = 1;
  top_ = 1;
  row_ = kFirstCommandRow;
  secondary_ = false;
  DrawPage(top_);
  for (;;) {
    // Set again on every pass because drawing a slot moves the cursor. The columns lie three to
    // the right of the P: and S: labels.
    screen_.Screen().SetCursor(row_, secondary_ ? 57 : 31);
    const int code = prompts_.NavigationKey();
    switch (code) {
      case nav::kUp:
      case nav::kUpAlt:
        StepUp();
        break;
      case nav::kDown:
      case nav::kDownAlt:
        StepDown();
        break;
      case nav::kLeft:
        secondary_ = false;
        break;
      case nav::kRight:
        secondary_ = true;
        break;
      case nav::kPgUp:
        if (pos_ > 1) {
          const int old_top = top_;
          for (int i = 0; i < 21 && pos_ > 1; ++i) {
            --pos_;
            if (row_ > kFirstCommandRow)
              --row_;
            else
              --top_;
          }
          if (top_ != old_top) DrawPage(top_);
        }
        break;
      case nav::kPgDn:
        if (pos_ < kDisplayListSize) {
          const int old_top = top_;
          // One step less than the 22 rows. From position 1 the first press only moves the cursor
          // to the bottom row, position 22; the second makes 22 the top row and 43 the position.
          for (int i = 0; i < 21 && pos_ < kDisplayListSize; ++i) {
            ++pos_;
            if (row_ < kLastCommandRow)
              ++row_;
            else
              ++top_;
          }
          if (top_ != old_top) DrawPage(top_);
        }
        break;
      case nav::kHome:
        if (pos_ > 1) {
          pos_ = 1;
          row_ = kFirstCommandRow;
          top_ = 1;
          secondary_ = false;
          DrawPage(top_);
        }
        break;
      case nav::kEnd:
        if (pos_ < kDisplayListSize) {
          // The last top puts the last list entry exactly on the last row, which keeps position,
          // top and row in step.
          top_ = kLastTop;
          DrawPage(top_);
          pos_ = kDisplayListSize;
          row_ = kLastCommandRow;
          secondary_ = true;
        }
        break;
      case nav::kEnter:
        if (EntryAt(pos_) != kSeparator) EditCurrentSlot();
        break;
      case 'R':
        // Replaces every record, marks included, not just the current one; the position stays
        // where it is.
        working_ = defaults_;
        DrawPage(top_);
        break;
      case nav::kWheelUp:
        // Each step stops by itself at the end of the list, so from position 2 a notch moves one
        // row.
        for (int i = 0; i < kWheelRows; ++i) StepUp();
        break;
      case nav::kWheelDown:
        for (int i = 0; i < kWheelRows; ++i) StepDown();
        break;
      case nav::kHelp:
        // The hook is optional, and calling an empty std::function would throw.
        if (help_) help_(kKeyEditorHelpTopic);
        break;
      case nav::kEsc:
        return;
      default:
        break;  // 1, 6, 8 and C do nothing here
    }
  }
}

}  // namespace vxq::keyboard
