#pragma once
// The data-entry screen: a form of fields on a page that scrolls inside a framed
// window. Each field is bound to its bytes in a record and edits them in place.
// The options screen and the external editor setup are both built on it.

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/keys.h"
#include "platform/text_screen.h"
#include "toolkit/entry_bindings.h"
#include "toolkit/ui.h"

namespace vxq::toolkit {

// The keystroke word the keyboard gives for Ctrl Break.
constexpr platform::Key kCtrlBreakKey = platform::keys::kCtrlBreak;

// Commands that end processing besides cmd::kDone.
namespace entry_cmd {
constexpr int kBreak = 100;         // Ctrl Break: the current field's edits undone
constexpr int kClickOutside = 101;  // left button outside the window
}  // namespace entry_cmd

// Error codes the form passes to its error hook with their message.
namespace entry_error {
constexpr int kInvalidNumber = 1;
constexpr int kOutOfRange = 2;
constexpr int kIllegalChar = 3;
}  // namespace entry_error

enum class EntryKind { kText, kYesNo, kNumber, kChoice };

// Called with the field's storage, its ID and a step of -1, 0 or +1: applies the step
// to the storage and returns the text to show.
using ChoiceStep = std::function<std::string(std::span<uint8_t> storage, int id, int step)>;

// Options that apply to the fields added after they are set.
struct EntryOptions {
  bool cursor_at_end = true;        // the cursor starts behind the existing text
  bool clear_on_first_char = true;  // a character as first key replaces the old text
  bool auto_advance = true;         // typing into the last position accepts the field
  bool trim_blanks = true;          // leading and trailing blanks go when a text is left
  bool bell_on_refused = true;
};

struct EntryField {
  int id = 0;
  int row = 1;  // page row
  int col = 1;  // page column of the input area
  EntryKind kind = EntryKind::kText;
  std::string picture;  // one character per position: '!' upper case, 'X' any, '9' digit
  int shown_width = 0;  // 0: the picture's length
  // The field's bytes: a text is a length byte and the characters, a yes/no one byte, a
  // number 2 or 4 bytes little-endian, a choice whatever its callback reads.
  std::span<uint8_t> storage;
  int32_t min = 0, max = 0;  // number range
  ChoiceStep step;           // choice fields
  int help = 0;              // topic for F1
  EntryOptions options;
};

class EntryForm {
 public:
  // interior: the window's inside on the screen; page_rows: the form's page height.
  EntryForm(Ui& ui, platform::Rect interior, int page_rows);
  ~EntryForm();
  EntryForm(const EntryForm&) = delete;
  EntryForm& operator=(const EntryForm&) = delete;

  void SetHeader(std::string text) { header_ = std::move(text); }
  void SetRightHeader(std::string text) { right_header_ = std::move(text); }
  void SetShadow(bool on) { shadow_ = on; }
  void SetScrollBar(bool on) { scroll_bar_ = on; }
  void SetOptions(const EntryOptions& o) { options_ = o; }
  const EntryOptions& Options() const { return options_; }

  // A fixed text at a page position: a section heading or a label.
  void AddText(int row, int col, std::string text, bool section = false);
  // Adds a field with the current options; its ID is its number in the order added.
  int AddField(EntryField f);

  std::function<void(int id)> pre_edit;
  std::function<void(int id)> post_edit;
  std::function<void(int code, std::string_view message)> on_error;

  // Saves the screen beneath and draws the window. Close() puts the screen back.
  void Open();
  void Close();

  // Runs the form from the current field until a command ends it; returns that command.
  int Process();
  int LastCommand() const { return last_command_; }
  // Whether the field just left had its value changed while it was current.
  bool FieldChanged() const { return field_changed_; }
  // Shows one field anew from its storage.
  void RedrawField(int id);
  // Sets a one-byte field (a yes/no) from outside the editing, shown at once: the rules
  // that keep dependent options consistent.
  void SetByte(int id, uint8_t value);

  int CurrentField() const { return current_; }
  void SetCurrentField(int id) { current_ = id; }
  int TopRow() const { return top_row_; }
  bool InsertMode() const { return insert_; }
  const EntryField& Field(int id) const { return fields_[static_cast<size_t>(id)]; }
  int FieldCount() const { return static_cast<int>(fields_.size()); }

 private:
  struct Text {
    int row, col;
    std::string text;
    bool section;
  };
  enum class Move { kStay, kNext, kPrev, kDown, kUp, kFirst, kLast, kPageDown, kPageUp, kTo };

  int ShownWidth(const EntryField& f) const;
  int PicLen(const EntryField& f) const { return static_cast<int>(f.picture.size()); }
  std::string FormatFromStorage(const EntryField& f) const;
  void DrawPage();
  void DrawField(int id);
  void DrawScrollBar();
  void PlaceCursor();
  bool ScrollIntoView(int id);
  int ScreenRow(int page_row) const { return interior_.top + page_row - top_row_; }

  void EnterField();
  // Checks, stores and runs the post-edit hook; false when the value was refused.
  bool LeaveField();
  bool Validate(const EntryField& f, const std::string& text);
  void StoreBuffer(EntryField& f);
  int Target(Move m, int to) const;
  // Leaves the current field and makes another current; false when refused.
  bool MoveTo(int id);
  // Enter: accepts the field and goes on to the next; the last field is re-entered.
  void Accept();
  // Looks the key up in the binding table of the prefix state and runs its action.
  // Returns a command when the key ended processing, else 0.
  int HandleKey(const platform::KeyEvent& e);
  const EntryKeyMap& CurrentMap() const;
  // Whether the action ends the field's "first key", after which a typed character no
  // longer replaces the old text.
  static bool CountsAsFirstKey(EntryAction a);
  // One handler per action; each returns a command that ends processing, or 0.
  int Run(EntryAction a, const platform::KeyEvent& e);
  int MoveField(Move m);
  int CursorRight();
  int CursorLeft();
  int Page(int direction);
  int Break();
  int Click(const platform::KeyEvent& e);
  // Runs a cursor or text step in a text or number field; other fields ignore it.
  template <typename Step>
  int Edit(Step step);
  bool Editable() const;
  void Erase(int from, int to);  // [from, to) of the buffer
  // Puts back the value the field had when it became current.
  void RestoreField();
  void TypeChar(uint8_t ch, bool literal);
  void StepChoice(int step);
  void Refuse();
  void Report(int code, std::string_view message);
  int EndOfText() const;
  void AdjustOffset();
  void WordRight();
  void WordLeft();
  void DeleteWord();

  Ui& ui_;
  platform::Rect interior_;
  int page_rows_;
  std::string header_, right_header_;
  bool shadow_ = true;
  bool scroll_bar_ = true;
  EntryOptions options_;
  std::vector<Text> texts_;
  std::vector<EntryField> fields_;
  bool open_ = false;
  platform::SavedRect beneath_;

  int current_ = 0;
  int top_row_ = 1;
  int last_command_ = 0;
  bool field_changed_ = false;
  bool insert_ = true;

  // The current field's edit state.
  std::string buffer_;
  int pos_ = 0;
  bool first_key_ = true;
  bool editing_ = false;
  bool stepped_ = false;           // a choice was stepped since the field became current
  int hoff_ = 0;                   // first shown position of a field wider than its window
  std::vector<uint8_t> snapshot_;  // storage bytes when the field became current
  std::string entry_text_;         // its text then, for restoring
  enum class Prefix { kNone, kCtrlQ, kCtrlK, kCtrlP } prefix_ = Prefix::kNone;
};

}  // namespace vxq::toolkit
