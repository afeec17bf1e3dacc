/*
 * Draws a page of texts and fields in a framed window and lets the user edit one field at a time.
 * Process is the loop: it draws, reads a key, and HandleKey finds the action in the map of the
 * current prefix and hands it to Run. Typing changes only buffer_, which EnterField loads from the
 * field's storage and LeaveField checks and stores, so a move to another field goes through that
 * pair. Choice fields differ: they write their storage at each step. The editing methods rely on
 * current_ being a valid index, which Process sees to first.
 */
#include "toolkit/entry_form.h"

#include <algorithm>
#include <cctype>

#include "platform/little_endian.h"
#include "platform/text.h"
#include "toolkit/colour_set.h"
#include "toolkit/frame.h"
#include "toolkit/status_line.h"

namespace vxq::toolkit {

using platform::KeyEvent;
using platform::Rect;
namespace keys = platform::keys;

namespace {

bool IsBlank(char c) { return c == ' '; }

// A number field's storage is a signed 32- or 16-bit word, or one unsigned byte.
int32_t ReadLe(std::span<const uint8_t> s) {
  if (s.size() >= 4) return static_cast<int32_t>(platform::LoadLe32(s, 0));
  // The cast to int16_t carries the sign over: the bytes FF FF read as -1, not 65535. A single
  // byte has no sign and reads as 0 to 255.
  if (s.size() >= 2) return static_cast<int16_t>(platform::LoadLe16(s, 0));
  return s.empty() ? 0 : s[0];
}

void WriteLe(std::span<uint8_t> s, int32_t v) {
  // Going through unsigned keeps the low bytes of a negative value: -1 goes into a 16-bit field as
  // FF FF, which ReadLe turns back into -1.
  const auto u = static_cast<uint32_t>(v);
  if (s.size() >= 4)
    platform::StoreLe32(s, 0, u);
  else if (s.size() >= 2)
    platform::StoreLe16(s, 0, static_cast<uint16_t>(u));
  else if (!s.empty())
    s[0] = static_cast<uint8_t>(u);
}

// Whether ch may stand at a position of this picture character.
bool FitsPicture(char pic, char ch) {
  switch (pic) {
    case '9':
      // A blank fits a digit position, so a number with blanks around it passes the picture;
      // Validate trims a copy before it reads the value.
      return std::isdigit(static_cast<unsigned char>(ch)) || ch == ' ';
    case 'Y':
      return ch == 'Y' || ch == 'N';
    default:
      return true;  // '!' and 'X' take any character
  }
}

// Whether t is a whole number, a sign allowed: a stored negative value reads as one, so it
// is refused for its range like any other value the field cannot hold.
bool IsNumber(const std::string& t) {
  const size_t sign = !t.empty() && t[0] == '-' ? 1 : 0;
  // The size test refuses an empty text and a lone "-", for which all_of would be true over no
  // characters.
  return t.size() > sign &&
         std::all_of(t.begin() + static_cast<std::ptrdiff_t>(sign), t.end(),
                     [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
}

}  // namespace

// The page is never shorter than the window, so the scroll limits always have room for one full
// window.
EntryForm::EntryForm(Ui& ui, Rect interior, int page_rows)
    : ui_(ui), interior_(interior), page_rows_(std::max(page_rows, interior.Height())) {}

EntryForm::~EntryForm() { Close(); }

void EntryForm::AddText(int row, int col, std::string text, bool section) {
  texts_.push_back(Text{row, col, std::move(text), section});
}

int EntryForm::AddField(EntryField f) {
  // The id is the field's index in fields_, and the other methods index by it, so fields must not
  // be reordered or removed. The form's options_ at this moment replace whatever options the
  // caller put in f.
  f.id = static_cast<int>(fields_.size());
  f.options = options_;
  fields_.push_back(std::move(f));
  return fields_.back().id;
}

int EntryForm::ShownWidth(const EntryField& f) const {
  int len = PicLen(f);
  return f.shown_width > 0 ? std::min(f.shown_width, len) : len;
}

std::string EntryForm::FormatFromStorage(const EntryField& f) const {
  switch (f.kind) {
    case EntryKind::kText: {
      if (f.storage.empty()) return {};
      // The first byte is the length, and it is not taken at its word: with 9 bytes of storage and
      // a picture of 8, a length byte of 200 still gives 8 characters.
      size_t len = std::min<size_t>({f.storage[0], f.storage.size() - 1, f.picture.size()});
      return std::string(f.storage.begin() + 1,
                         f.storage.begin() + 1 + static_cast<std::ptrdiff_t>(len));
    }
    case EntryKind::kYesNo:
      return (!f.storage.empty() && f.storage[0] != 0) ? "Y" : "N";
    case EntryKind::kNumber:
      return std::to_string(ReadLe(f.storage));
    case EntryKind::kChoice:
      // Step 0 asks the callback for the text to show; StepChoice passes +1 or -1.
      return f.step ? f.step(f.storage, f.id, 0) : std::string();
  }
  return {};
}

void EntryForm::Open() {
  // A second save would take the form's own cells for what lay beneath, and Close would then put
  // the form back instead of removing it.
  if (open_) return;
  beneath_ = ui_.screen.Save(FramedArea(interior_, shadow_));
  open_ = true;
  DrawFrame(ui_.screen, interior_, Colour(ui_.screen, kFrame));
  if (!header_.empty())
    DrawHeaderCentred(ui_.screen, interior_, header_, Colour(ui_.screen, kHeader));
  if (!right_header_.empty())
    DrawHeaderRight(ui_.screen, interior_, right_header_, Colour(ui_.screen, kHeader));
  if (shadow_) DrawShadow(ui_.screen, interior_, Colour(ui_.screen, kShadow));
  DrawPage();
}

void EntryForm::Close() {
  if (!open_) return;
  ui_.screen.Restore(beneath_);
  open_ = false;
}

void EntryForm::DrawPage() {
  if (!open_) return;
  auto& s = ui_.screen;
  s.Fill(interior_, ' ', Colour(s, kPrompt));
  int bottom = top_row_ + interior_.Height() - 1;
  for (const Text& t : texts_) {
    if (t.row < top_row_ || t.row > bottom) continue;
    // Room from the text's first column to the right edge, both included: with left 5, right 44
    // and col 11 the text starts in screen column 15 and has 30 columns.
    int width = interior_.right - (interior_.left + t.col - 1) + 1;
    if (width <= 0) continue;
    s.Write(ScreenRow(t.row), interior_.left + t.col - 1,
            std::string_view(t.text).substr(0, static_cast<size_t>(width)),
            Colour(s, t.section ? kSectionText : kPrompt));
  }
  for (const EntryField& f : fields_) DrawField(f.id);
  DrawScrollBar();
}

void EntryForm::DrawField(int id) {
  if (!open_ || id < 0 || id >= FieldCount()) return;
  const EntryField& f = fields_[static_cast<size_t>(id)];
  if (f.row < top_row_ || f.row > top_row_ + interior_.Height() - 1) return;
  // While a field is edited its storage is behind the screen, so the text comes from buffer_,
  // shifted by hoff_. Other fields are formatted from storage each time.
  bool current = editing_ && id == current_;
  std::string text = current ? buffer_ : FormatFromStorage(f);
  int width = ShownWidth(f);
  int offset = current ? hoff_ : 0;
  std::string shown =
      offset < static_cast<int>(text.size()) ? text.substr(static_cast<size_t>(offset)) : "";
  // Padding to the full width wipes characters left from a longer text.
  shown.resize(static_cast<size_t>(width), ' ');
  int col = interior_.left + f.col - 1;
  int room = interior_.right - col + 1;
  if (room <= 0) return;
  if (width > room) shown.resize(static_cast<size_t>(room));
  ui_.screen.Write(ScreenRow(f.row), col, shown,
                   Colour(ui_.screen, current ? kSelectedItem : kField));
}

// For storage that was changed behind the editor's back. If the field is being edited, buffer_ is
// read again, since LeaveField would otherwise store the old text over the new value; typing not
// yet accepted is lost.
void EntryForm::RedrawField(int id) {
  if (id == current_ && editing_) {
    const EntryField& f = fields_[static_cast<size_t>(id)];
    buffer_ = FormatFromStorage(f);
    pos_ = std::min(pos_, EndOfText());
  }
  DrawField(id);
}

void EntryForm::SetByte(int id, uint8_t value) {
  fields_[static_cast<size_t>(id)].storage[0] = value;
  RedrawField(id);
}

void EntryForm::DrawScrollBar() {
  if (!open_ || !scroll_bar_ || fields_.empty()) return;
  // The bar lies one column right of the interior, and its position follows the field's index, not
  // the page row.
  DrawVerticalScrollBar(ui_.screen, interior_.right + 1, interior_.top, interior_.bottom, current_,
                        FieldCount(), Colour(ui_.screen, kScrollBar));
}

// The furthest cursor position. With a picture of 8, a text of 3 characters gives 3, the place to
// append; a full text gives 7, on the last character, because there is no position after it.
int EntryForm::EndOfText() const {
  const EntryField& f = fields_[static_cast<size_t>(current_)];
  int last = std::max(0, PicLen(f) - 1);
  return std::min(static_cast<int>(buffer_.size()), last);
}

void EntryForm::PlaceCursor() {
  const EntryField& f = fields_[static_cast<size_t>(current_)];
  int col = interior_.left + f.col - 1;
  // Only text and number fields have a cursor that moves; in the others it stands on the first
  // column.
  if (f.kind == EntryKind::kText || f.kind == EntryKind::kNumber) col += pos_ - hoff_;
  ui_.screen.SetCursor(ScreenRow(f.row), col);
  ui_.screen.SetCursorShape(insert_ ? platform::CursorShape::kNormal
                                    : platform::CursorShape::kBlock);
}

// Scrolls just as far as needed and tells whether it did, so that the caller can save a redraw.
// With height 10 and top row 1, a field on row 14 makes row 5 the top.
bool EntryForm::ScrollIntoView(int id) {
  const EntryField& f = fields_[static_cast<size_t>(id)];
  int height = interior_.Height();
  int old = top_row_;
  if (f.row < top_row_) top_row_ = f.row;
  if (f.row > top_row_ + height - 1) top_row_ = f.row - height + 1;
  top_row_ = std::clamp(top_row_, 1, std::max(1, page_rows_ - height + 1));
  return top_row_ != old;
}

void EntryForm::EnterField() {
  EntryField& f = fields_[static_cast<size_t>(current_)];
  // Two records of the field's state are taken: the bytes, to undo changes and to detect them, and
  // the text, to see whether buffer_ was touched. Both must be taken before pre_edit, which could
  // change the storage.
  snapshot_.assign(f.storage.begin(), f.storage.end());
  entry_text_ = FormatFromStorage(f);
  buffer_ = entry_text_;
  editing_ = true;
  first_key_ = true;
  stepped_ = false;
  prefix_ = Prefix::kNone;
  pos_ = f.options.cursor_at_end ? EndOfText() : 0;
  hoff_ = 0;
  AdjustOffset();
  // editing_ is already true here, so a SetByte on this field from the hook also refreshes
  // buffer_.
  if (pre_edit) pre_edit(current_);
  DrawField(current_);
}

// Moves the visible part of the text so that the cursor is inside it: in a field 10 wide, pos_ 12
// gives offset 3. To be called after pos_ changes.
void EntryForm::AdjustOffset() {
  const EntryField& f = fields_[static_cast<size_t>(current_)];
  int width = ShownWidth(f);
  if (pos_ < hoff_) hoff_ = pos_;
  if (pos_ > hoff_ + width - 1) hoff_ = pos_ - width + 1;
  hoff_ = std::max(0, hoff_);
}

void EntryForm::Report(int code, std::string_view message) {
  if (on_error) {
    on_error(code, message);
  } else {
    ReportToolkitError(ui_, code, message);
  }
}

void EntryForm::Refuse() {
  if (fields_[static_cast<size_t>(current_)].options.bell_on_refused) ui_.console.Bell();
}

// Only text and numbers can fail here: TypeChar lets nothing but Y or N into a yes/no field, and a
// choice gets its text from its step callback.
bool EntryForm::Validate(const EntryField& f, const std::string& text) {
  // A number is judged as a number first: a stored value too long for the picture is out of
  // range, which says what is wrong, and not an illegal character.
  if (f.kind == EntryKind::kNumber) {
    const std::string t(platform::Trim(text));
    if (!IsNumber(t)) {
      Report(entry_error::kInvalidNumber, "Invalid number");
      return false;
    }
    const long long v = std::stoll(t);  // at most 11 characters: a stored 32-bit value
    if (v < f.min || v > f.max) {
      Report(entry_error::kOutOfRange, "Value not in valid range");
      return false;
    }
  }
  // This looks at the untrimmed text, numbers included, so a value within its range is still
  // refused if it is longer than the picture.
  if (f.kind == EntryKind::kText || f.kind == EntryKind::kNumber) {
    for (size_t i = 0; i < text.size(); ++i) {
      if (i >= f.picture.size() || !FitsPicture(f.picture[i], text[i])) {
        Report(entry_error::kIllegalChar, "Illegal character entered");
        return false;
      }
    }
  }
  return true;
}

void EntryForm::StoreBuffer(EntryField& f) {
  // An untouched value is not written back, so bytes the user did not change (a damaged
  // yes/no byte, positions beyond a string's length) stay exactly as they were.
  if (buffer_ == entry_text_) return;
  switch (f.kind) {
    case EntryKind::kText: {
      // Storage of 9 bytes takes at most 8 characters after its length byte. Bytes beyond the new
      // length keep what they held.
      size_t len = std::min(buffer_.size(), f.storage.size() - 1);
      f.storage[0] = static_cast<uint8_t>(len);
      std::copy_n(buffer_.begin(), len, f.storage.begin() + 1);
      break;
    }
    case EntryKind::kYesNo:
      f.storage[0] = buffer_ == "Y" ? 1 : 0;
      break;
    case EntryKind::kNumber:
      // Needs a text that Validate has passed, since stoll throws on one that is not a number.
      WriteLe(f.storage, static_cast<int32_t>(std::stoll(std::string(platform::Trim(buffer_)))));
      break;
    case EntryKind::kChoice:
      break;  // steps write the storage at once
  }
}

// Every accepted way out of a field runs through here. On false the field is still being edited
// and nothing was stored, so the caller must leave current_ alone.
bool EntryForm::LeaveField() {
  EntryField& f = fields_[static_cast<size_t>(current_)];
  // This comes before StoreBuffer compares texts, so a stored value that the trim shortens is
  // written back even if the user typed nothing.
  if (f.kind == EntryKind::kText && f.options.trim_blanks)
    buffer_ = std::string(platform::Trim(buffer_));
  if (!Validate(f, buffer_)) {
    pos_ = std::min(pos_, EndOfText());
    AdjustOffset();
    DrawField(current_);
    return false;
  }
  StoreBuffer(f);
  // Bytes are compared, not keystrokes: a value typed over with the same value is no change.
  field_changed_ = stepped_ || !std::equal(snapshot_.begin(), snapshot_.end(), f.storage.begin(),
                                           f.storage.end());
  // Cleared before the drawing so that the field is shown from storage and in the colour of a
  // field that is not current. post_edit comes last and finds the new value stored and
  // field_changed_ set.
  editing_ = false;
  DrawField(current_);
  if (post_edit) post_edit(current_);
  return true;
}

// Works out the field a move leads to without going there. With nowhere to go it gives current_,
// which MoveTo takes as nothing to do.
int EntryForm::Target(Move m, int to) const {
  int n = FieldCount();
  const EntryField& cur = fields_[static_cast<size_t>(current_)];
  switch (m) {
    case Move::kStay:
      return current_;
    case Move::kNext:
      return std::min(current_ + 1, n - 1);
    case Move::kPrev:
      return std::max(current_ - 1, 0);
    case Move::kFirst:
      return 0;
    case Move::kLast:
      return n - 1;
    case Move::kTo:
      return std::clamp(to, 0, n - 1);
    case Move::kDown:
    case Move::kUp: {
      // The nearest field on the nearest row in that direction, by column.
      int best = current_;
      int best_row = 0, best_dist = 0;
      for (const EntryField& f : fields_) {
        bool ahead = m == Move::kDown ? f.row > cur.row : f.row < cur.row;
        if (!ahead) continue;
        int row_dist = std::abs(f.row - cur.row);
        int col_dist = std::abs(f.col - cur.col);
        // The current field is never ahead of itself, so best == current_ means none has been
        // found yet. Rows count before columns: from row 5, column 20, a field at row 6, column 25
        // wins over one at row 6, column 1 and one at row 7, column 20. The first field added wins
        // a tie.
        if (best == current_ || row_dist < best_row ||
            (row_dist == best_row && col_dist < best_dist)) {
          best = f.id;
          best_row = row_dist;
          best_dist = col_dist;
        }
      }
      return best;
    }
    case Move::kPageDown: {
      // With height 10, a field on row 3 leads to the first later field on row 13 or below, or
      // else to the last field.
      int goal = cur.row + interior_.Height();
      for (const EntryField& f : fields_)
        if (f.id > current_ && f.row >= goal) return f.id;
      return n - 1;
    }
    case Move::kPageUp: {
      int goal = cur.row - interior_.Height();
      for (int i = current_ - 1; i >= 0; --i)
        if (fields_[static_cast<size_t>(i)].row <= goal) return i;
      return 0;
    }
  }
  return current_;
}

void EntryForm::Accept() {
  // MoveTo returns at once for the current field and would skip the check, so the last field is
  // left and entered again here. Its new snapshot means that Restore can no longer bring back the
  // value from before.
  int next = Target(Move::kNext, 0);
  if (next != current_) {
    MoveTo(next);
  } else if (LeaveField()) {
    // The last field: accepted and checked like any other, and the cursor stays in it.
    EnterField();
  }
}

// LeaveField works on the old current_ and EnterField on the new one, so the index changes between
// them. A refused value keeps the user in the field and gives false.
bool EntryForm::MoveTo(int id) {
  if (id == current_) return true;
  if (!LeaveField()) return false;
  current_ = id;
  if (ScrollIntoView(current_)) DrawPage();
  EnterField();
  return true;
}

void EntryForm::StepChoice(int step) {
  EntryField& f = fields_[static_cast<size_t>(current_)];
  if (!f.step) return;
  // The callback is handed the storage itself, so a step takes effect before the field is left;
  // undoing it needs the snapshot.
  buffer_ = f.step(f.storage, f.id, step);
  // A step is a change even when the steps come round to the value the field had.
  stepped_ = true;
}

void EntryForm::TypeChar(uint8_t ch, bool literal) {
  EntryField& f = fields_[static_cast<size_t>(current_)];
  bool first = first_key_;
  first_key_ = false;  // before any move: the next field starts afresh
  switch (f.kind) {
    case EntryKind::kChoice:
      if (literal) return Refuse();
      if (ch == ' ' || ch == '+') return StepChoice(+1);
      if (ch == '-') return StepChoice(-1);
      return Refuse();
    case EntryKind::kYesNo: {
      int up = std::toupper(ch);
      if (literal || (up != 'Y' && up != 'N')) return Refuse();
      // The letter replaces the whole text; pos_ plays no part in yes/no fields.
      buffer_ = std::string(1, static_cast<char>(up));
      if (f.options.auto_advance) Accept();
      return;
    }
    case EntryKind::kText:
    case EntryKind::kNumber:
      break;
  }
  int len = PicLen(f);
  char c = static_cast<char>(ch);
  // A refused key is only a bell: it must not clear the old value as a first key would.
  if (len == 0 || (!literal && f.kind == EntryKind::kNumber && !FitsPicture('9', c))) {
    first_key_ = first;
    return Refuse();
  }
  // With "120" in the field, typing 7 as the first key leaves "7". After Home, which counts as a
  // first key, the same 7 in insert mode gives "7120", if the picture has room.
  if (first && f.options.clear_on_first_char) {
    buffer_.clear();
    pos_ = 0;
    hoff_ = 0;
  }
  if (!literal && f.picture[static_cast<size_t>(std::min(pos_, len - 1))] == '!')
    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  size_t p = static_cast<size_t>(pos_);
  // Insert mode needs a free position and is refused in a full field. Overwriting needs none,
  // except at the text's end, where the character is appended.
  if (insert_ || p >= buffer_.size()) {
    if (static_cast<int>(buffer_.size()) >= len) return Refuse();
    buffer_.insert(buffer_.begin() + static_cast<std::ptrdiff_t>(p), c);
  } else {
    buffer_[p] = c;
  }
  // The last position, where the cursor cannot move on. With picture 999 the third digit lands
  // here at pos_ 2: auto_advance accepts the field, otherwise the cursor stays and overwriting
  // replaces that digit.
  if (pos_ >= len - 1) {
    if (f.options.auto_advance) {
      AdjustOffset();
      DrawField(current_);
      Accept();
    }
    return;
  }
  ++pos_;
  AdjustOffset();
}

const EntryKeyMap& EntryForm::CurrentMap() const {
  switch (prefix_) {
    case Prefix::kCtrlQ:
      return entry_keys::kCtrlQMap;
    case Prefix::kCtrlK:
      return entry_keys::kCtrlKMap;
    case Prefix::kCtrlP:
      return entry_keys::kCtrlPMap;
    case Prefix::kNone:
      break;
  }
  return entry_keys::kPlainMap;
}

int EntryForm::HandleKey(const KeyEvent& e) {
  const EntryAction action = LookUp(CurrentMap(), e.key);
  // Whatever follows Ctrl Q counts as a key in the field, a refused one too.
  if (prefix_ == Prefix::kCtrlQ || CountsAsFirstKey(action)) first_key_ = false;
  // Cleared after the look-up, which needs it, and before Run, which may set the next prefix. A
  // prefix therefore lasts for one key.
  prefix_ = Prefix::kNone;
  return Run(action, e);
}

// A prefix key does not count itself. kDone does not either, so if the value is refused the next
// character typed can still clear it.
bool EntryForm::CountsAsFirstKey(EntryAction a) {
  switch (a) {
    case EntryAction::kDone:
    case EntryAction::kBreak:
    case EntryAction::kRefuse:
    case EntryAction::kType:  // typing keeps its own account
    case EntryAction::kTypeLiteral:
    case EntryAction::kCtrlQ:
    case EntryAction::kCtrlK:
    case EntryAction::kCtrlP:
      return false;
    default:
      return true;
  }
}

// Gives 0 to stay in the form, or the command with which Process is to return.
int EntryForm::Run(EntryAction a, const KeyEvent& e) {
  using A = EntryAction;
  const uint8_t ch = platform::KeyChar(e.key);
  switch (a) {
    case A::kIgnore:
      return 0;
    case A::kRefuse:
      Refuse();
      return 0;
    case A::kType:
      TypeChar(ch, false);
      return 0;
    case A::kTypeLiteral:
      TypeChar(ch, true);
      return 0;
    case A::kDone:
      return LeaveField() ? cmd::kDone : 0;
    case A::kAccept:
      Accept();
      return 0;
    case A::kBreak:
      return Break();
    case A::kClick:
      return Click(e);
    case A::kPrevField:
      return MoveField(Move::kPrev);
    case A::kFieldDown:
      return MoveField(Move::kDown);
    case A::kFieldUp:
      return MoveField(Move::kUp);
    case A::kFirstField:
      return MoveField(Move::kFirst);
    case A::kLastField:
      return MoveField(Move::kLast);
    case A::kPageDown:
      return Page(+1);
    case A::kPageUp:
      return Page(-1);
    case A::kRight:
      return CursorRight();
    case A::kLeft:
      return CursorLeft();
    case A::kWordRight:
      return Edit([this] { WordRight(); });
    case A::kWordLeft:
      return Edit([this] { WordLeft(); });
    case A::kHome:
      return Edit([this] { pos_ = 0; });
    case A::kEnd:
      return Edit([this] { pos_ = EndOfText(); });
    case A::kDeleteChar:
      return Edit([this] { Erase(pos_, pos_ + 1); });
    case A::kBackspace:
      return Edit([this] {
        if (pos_ == 0) return;
        // In a full field End puts the cursor on the last character, so Backspace takes the one
        // before it: "ABCDEFGH" with a picture of 8 loses its G.
        Erase(pos_ - 1, pos_);
        --pos_;
      });
    case A::kDeleteWord:
      return Edit([this] { DeleteWord(); });
    case A::kClearField:
      return Edit([this] {
        buffer_.clear();
        pos_ = 0;
      });
    case A::kDeleteToEnd:
      return Edit([this] { Erase(pos_, static_cast<int>(buffer_.size())); });
    case A::kDeleteToStart:
      return Edit([this] {
        Erase(0, pos_);
        pos_ = 0;
      });
    case A::kRestore:
      // Not run through Edit, because yes/no and choice fields can be restored too; the offset is
      // therefore adjusted here.
      RestoreField();
      AdjustOffset();
      return 0;
    case A::kToggleInsert:
      insert_ = !insert_;
      return 0;
    case A::kHelp:
      ui_.Help(fields_[static_cast<size_t>(current_)].help);
      return 0;
    case A::kCtrlQ:
      prefix_ = Prefix::kCtrlQ;
      return 0;
    case A::kCtrlK:
      prefix_ = Prefix::kCtrlK;
      return 0;
    case A::kCtrlP:
      prefix_ = Prefix::kCtrlP;
      return 0;
  }
  return 0;
}

bool EntryForm::Editable() const {
  EntryKind k = fields_[static_cast<size_t>(current_)].kind;
  return k == EntryKind::kText || k == EntryKind::kNumber;
}

// The frame around the cursor and cutting keys. A step may leave pos_ beyond a shortened text, so
// it is limited afterwards. Steps need not draw, since Process redraws the field before the next
// key.
template <typename Step>
int EntryForm::Edit(Step step) {
  if (!Editable()) return 0;  // yes/no and choice fields have no cursor and no text to cut
  step();
  pos_ = std::min(pos_, EndOfText());
  AdjustOffset();
  return 0;
}

void EntryForm::Erase(int from, int to) {
  // Both ends are limited to the text, so Delete at the end of a 3-character text asks for 3 to 4,
  // gets 3 to 3 and removes nothing. The cursor is left to the caller.
  from = std::clamp(from, 0, static_cast<int>(buffer_.size()));
  to = std::clamp(to, from, static_cast<int>(buffer_.size()));
  buffer_.erase(static_cast<size_t>(from), static_cast<size_t>(to - from));
}

void EntryForm::RestoreField() {
  EntryField& f = fields_[static_cast<size_t>(current_)];
  // Clearing buffer_ alone would not do: choice steps and SetByte have already changed the
  // storage.
  std::copy(snapshot_.begin(), snapshot_.end(), f.storage.begin());
  buffer_ = entry_text_;
  stepped_ = false;
  pos_ = EndOfText();
}

int EntryForm::MoveField(Move m) {
  MoveTo(Target(m, 0));
  return 0;
}

// Right and Left move the cursor; at the text's end and start, and in fields without a
// cursor, they change fields.
int EntryForm::CursorRight() {
  if (!Editable() || pos_ >= EndOfText()) return MoveField(Move::kNext);
  ++pos_;
  AdjustOffset();
  return 0;
}

int EntryForm::CursorLeft() {
  if (!Editable() || pos_ == 0) return MoveField(Move::kPrev);
  --pos_;
  AdjustOffset();
  return 0;
}

int EntryForm::Page(int direction) {
  const int target = Target(direction > 0 ? Move::kPageDown : Move::kPageUp, 0);
  const int height = interior_.Height();
  // The page moves a window height even at the form's ends, so the rows beyond the first
  // and last fields can be seen.
  const int top = top_row_ + direction * height;
  // A refused value stops the page from moving. When the target is the current field it is neither
  // left nor entered again, so the typing in it and its snapshot survive.
  if (target != current_ && !LeaveField()) return 0;
  const bool entering = target != current_;
  current_ = target;
  top_row_ = std::clamp(top, 1, std::max(1, page_rows_ - height + 1));
  // Has the last word over the page move. With height 10 and 30 page rows, paging down from top
  // row 11 gives 21, but if the current field is on row 12 the top goes back to 12.
  ScrollIntoView(current_);
  DrawPage();
  if (entering) EnterField();
  return 0;
}

// Undoes the current field only; fields accepted earlier keep their new values. post_edit is not
// called.
int EntryForm::Break() {
  RestoreField();
  editing_ = false;
  DrawField(current_);
  return entry_cmd::kBreak;
}

int EntryForm::Click(const KeyEvent& e) {
  if (interior_.Contains(e.row, e.col)) {
    // From screen to page position, the way back from drawing: with the window's top at 5 and
    // top_row_ 11, a click on screen row 7 is page row 13.
    int page_row = e.row - interior_.top + top_row_;
    int page_col = e.col - interior_.left + 1;
    for (const EntryField& g : fields_) {
      if (g.row != page_row || page_col < g.col || page_col >= g.col + ShownWidth(g)) continue;
      if (g.id != current_) {
        // The first click only moves to the field; it takes another to step a choice or place the
        // cursor.
        MoveTo(g.id);
      } else if (g.kind == EntryKind::kChoice) {
        StepChoice(+1);
      } else if (Editable()) {
        // The hidden part of the text counts too: with offset 3, a click on the field's second
        // column gives position 4.
        pos_ = std::min(hoff_ + page_col - g.col, EndOfText());
      }
      return 0;
    }
  }
  // A click on a blank spot inside the window ends up here as well as one beyond it. The form ends
  // only if the current value is accepted.
  return LeaveField() ? entry_cmd::kClickOutside : 0;
}

void EntryForm::WordRight() {
  int n = static_cast<int>(buffer_.size());
  int p = pos_;
  while (p < n && !IsBlank(buffer_[static_cast<size_t>(p)])) ++p;
  while (p < n && IsBlank(buffer_[static_cast<size_t>(p)])) ++p;
  // From the start of "AB  CD" this gives 4. Past the last word p reaches the text's length, which
  // a full field has no cursor position for.
  pos_ = std::min(p, EndOfText());
}

// Looks at the character before the cursor, so from the start of a word it goes to the start of
// the one before: in "AB  CD" from 4 to 0.
void EntryForm::WordLeft() {
  int p = pos_;
  while (p > 0 && IsBlank(buffer_[static_cast<size_t>(p - 1)])) --p;
  while (p > 0 && !IsBlank(buffer_[static_cast<size_t>(p - 1)])) --p;
  pos_ = p;
}

void EntryForm::DeleteWord() {
  int n = static_cast<int>(buffer_.size());
  if (pos_ >= n) return;
  int e = pos_;
  // On a blank only the blanks go, otherwise the rest of the word and the blanks after it. In "AB
  // CD", position 2 leaves "ABCD" and position 0 leaves "CD".
  if (IsBlank(buffer_[static_cast<size_t>(e)])) {
    while (e < n && IsBlank(buffer_[static_cast<size_t>(e)])) ++e;
  } else {
    while (e < n && !IsBlank(buffer_[static_cast<size_t>(e)])) ++e;
    while (e < n && IsBlank(buffer_[static_cast<size_t>(e)])) ++e;
  }
  buffer_.erase(static_cast<size_t>(pos_), static_cast<size_t>(e - pos_));
}

int EntryForm::Process() {
  last_command_ = 0;
  // Without a field there is no valid current_, and everything below indexes by it.
  if (fields_.empty()) return last_command_ = cmd::kError;
  if (!open_) Open();
  current_ = std::clamp(current_, 0, FieldCount() - 1);
  ScrollIntoView(current_);
  DrawPage();
  EnterField();
  for (;;) {
    // Drawing at the top of the loop shows the result of the last key, whichever handler ran. The
    // cursor is placed after the drawing and just before the wait for a key.
    DrawField(current_);
    DrawScrollBar();
    PlaceCursor();
    KeyEvent e = ui_.console.ReadKey();
    int command = HandleKey(e);
    if (command != 0) {
      // The window stays open with its fields drawn as not current, and current_ is kept, so
      // another call goes on from the same field. Only Close, or the destructor, gives the screen
      // back.
      editing_ = false;
      DrawField(current_);
      last_command_ = command;
      return command;
    }
  }
}

}  // namespace vxq::toolkit
