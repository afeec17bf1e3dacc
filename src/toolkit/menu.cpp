/*
 * Runs a vertical menu modally and hands back a command code. Process checks that something can be
 * chosen and that the frame fits, saves what lies beneath, then loops over drawing, reading a key
 * and moving the bar. The menu stays on the screen after it returns, so the caller reads
 * CurrentKey for the choice and calls Erase to put the background back.
 */
#include "toolkit/menu.h"

#include <cctype>

#include "toolkit/colour_set.h"
#include "toolkit/frame.h"

namespace vxq::toolkit {

using platform::KeyEvent;
using platform::Rect;
using platform::TextScreen;
namespace keys = platform::keys;

Menu::Menu(int top, int left, int width) : top_(top), left_(left), width_(width) {}

void Menu::AddItem(std::string label, int key, std::string description) {
  items_.push_back(MenuItem{std::move(label), key, std::move(description), true});
}

Rect Menu::Interior() const {
  int rows = items_.empty() ? 1 : static_cast<int>(items_.size());
  // Both ends are inclusive: top 5 with three items ends at row 7. An empty menu still counts as
  // one row, so the rectangle never turns inside out.
  return Rect{top_, left_, top_ + rows - 1, left_ + width_ - 1};
}

bool Menu::IsEnabled(int key) const {
  for (const auto& item : items_)
    if (item.key == key) return item.enabled;
  return false;
}

// Tries up to n steps, the last landing on from itself, so a sole enabled item finds itself. With
// no items the loop is skipped and nothing is divided by zero.
std::optional<size_t> Menu::NextEnabled(size_t from, int direction) const {
  size_t n = items_.size();
  for (size_t step = 1; step <= n; ++step) {
    // Adding n first keeps the unsigned index from wrapping below zero: of 4 items, one step up
    // from 0 gives (0 + 4 - 1) % 4 = 3.
    size_t i = direction > 0 ? (from + step) % n : (from + n - step % n) % n;
    if (items_[i].enabled) return i;
  }
  return std::nullopt;
}

void Menu::SetEnabled(int key, bool enabled) {
  for (auto& item : items_)
    if (item.key == key) item.enabled = enabled;
  if (current_ < items_.size() && !items_[current_].enabled) {
    // The hook is not called here; Process reports the current item on entry. With nothing left
    // enabled, current_ stays put and Process fails with kErrorNoItems.
    if (auto next = NextEnabled(current_, +1)) current_ = *next;
  }
}

int Menu::CurrentKey() const { return current_ < items_.size() ? items_[current_].key : 0; }

void Menu::SetCurrent(size_t index) {
  current_ = index;
  if (on_current_) on_current_(items_[current_]);
}

void Menu::Draw(TextScreen& s) const {
  Rect in = Interior();
  s.Fill(in, ' ', Colour(s, kMenuItem));
  DrawFrame(s, in, Colour(s, kFrame));
  DrawShadow(s, in, Colour(s, kShadow));
  for (size_t i = 0; i < items_.size(); ++i) {
    const MenuItem& item = items_[i];
    int row = top_ + static_cast<int>(i);
    uint8_t attr = !item.enabled   ? Colour(s, kProtectedItem)
                   : i == current_ ? Colour(s, kSelectedItem)
                                   : Colour(s, kMenuItem);
    std::string text = " " + item.label;
    // Cuts or pads to the exact width, so the bar spans the row and a long label cannot run over
    // the frame.
    text.resize(static_cast<size_t>(width_), ' ');
    s.Write(row, left_, text, attr);
    // The first letter selects the item; it stands out where the item can be chosen.
    if (item.enabled && i != current_ && !item.label.empty())
      s.PutAttr(row, left_ + 1, Colour(s, kHotKey));
  }
}

void Menu::Erase(TextScreen& s) {
  if (beneath_) s.Restore(*beneath_);
  beneath_.reset();
}

int Menu::Process(Ui& ui) {
  TextScreen& s = ui.screen;
  auto fail = [&](int code) {
    if (on_error_) on_error_(code);
    return cmd::kError;
  };
  if (items_.empty()) return fail(kErrorNoItems);
  Rect area = FramedArea(Interior(), true);
  if (Interior().top < 2 || area.bottom > s.Rows() || Interior().left < 2 ||
      Interior().right >= s.Cols())
    return fail(kErrorOffScreen);
  if (!items_[current_].enabled) {
    auto next = NextEnabled(current_, +1);
    if (!next) return fail(kErrorNoItems);
    current_ = *next;
  }
  // Saved only once until Erase: on a second Process the menu itself may still be showing and must
  // not become the background.
  if (!beneath_) beneath_ = s.Save(area);

  // The bar marks the current item; a text cursor left where the last screen had it would
  // blink in the middle of the menu, and on a short terminal pull the view after it.
  platform::ScreenStateGuard keep(s);
  keep.KeepCursorShape();
  s.SetCursorShape(platform::CursorShape::kHidden);
  Draw(s);
  SetCurrent(current_);
  for (;;) {
    Draw(s);
    KeyEvent e = ui.console.ReadKey();
    if (e.key == keys::kMouseRight || e.key == keys::kEsc) return cmd::kQuit;
    if (e.key == keys::kEnter) return cmd::kSelect;
    if (e.key == keys::kF1) {
      ui.Help(items_[current_].key + kHelpTopicBase);
      continue;
    }
    if (e.key == keys::kMouseLeft) {
      Rect in = Interior();
      if (!in.Contains(e.row, e.col)) continue;
      size_t i = static_cast<size_t>(e.row - top_);
      if (!items_[i].enabled) continue;
      if (i != current_) SetCurrent(i);
      Draw(s);
      return cmd::kSelect;
    }
    std::optional<size_t> move;
    switch (e.key) {
      case keys::kUp:
        move = NextEnabled(current_, -1);
        break;
      case keys::kDown:
        move = NextEnabled(current_, +1);
        break;
      case keys::kHome:
        // Starting at the last item, the first step wraps to index 0, so a disabled first item is
        // passed over. End mirrors this.
        move = NextEnabled(items_.size() - 1, +1);
        break;
      case keys::kEnd:
        move = NextEnabled(0, -1);
        break;
      case keys::kWheelUp:
      case keys::kWheelDown: {
        // The wheel stops at the ends: a turn that went round would lose the user's place.
        const int dir = e.key == keys::kWheelDown ? +1 : -1;
        move = NextEnabled(current_, dir);
        // A move against the wheel's direction means it wrapped: down from 3 to 0 is dropped.
        if (move && (dir > 0) != (*move > current_)) move.reset();
        break;
      }
      default:
        break;
    }
    if (move) {
      if (*move != current_) SetCurrent(*move);
      continue;
    }
    int ch = std::toupper(platform::KeyChar(e.key));
    if (ch <= ' ') continue;
    // Where enabled items share a first letter, the topmost wins.
    for (size_t i = 0; i < items_.size(); ++i) {
      const MenuItem& item = items_[i];
      if (item.enabled && !item.label.empty() &&
          std::toupper(static_cast<unsigned char>(item.label[0])) == ch) {
        if (i != current_) SetCurrent(i);
        Draw(s);
        return cmd::kSelect;
      }
    }
  }
}

}  // namespace vxq::toolkit
