#pragma once
// Puts back the parts of the screen state a piece of code borrowed, when it goes out of
// scope: the cells of a rectangle, the text window, the text attribute, the cursor's
// position, its shape. Only what was kept is restored, so the guard says what its user
// changes and nothing else.

#include <optional>
#include <utility>

#include "platform/text_screen.h"

namespace vxq::platform {

class ScreenStateGuard {
 public:
  explicit ScreenStateGuard(TextScreen& s) : screen_(s) {}
  ~ScreenStateGuard();
  ScreenStateGuard(const ScreenStateGuard&) = delete;
  ScreenStateGuard& operator=(const ScreenStateGuard&) = delete;

  ScreenStateGuard& KeepCells(const Rect& r) { return KeepCells(screen_.Save(r)); }
  // Cells saved beforehand, where saving them may fail and the caller answers that.
  ScreenStateGuard& KeepCells(SavedRect saved) {
    cells_ = std::move(saved);
    return *this;
  }
  ScreenStateGuard& KeepWindow() {
    window_ = screen_.Window();
    return *this;
  }
  ScreenStateGuard& KeepTextAttr() {
    text_attr_ = screen_.TextAttr();
    return *this;
  }
  ScreenStateGuard& KeepCursor() {
    cursor_ = {screen_.CursorRow(), screen_.CursorCol()};
    return *this;
  }
  ScreenStateGuard& KeepCursorShape() {
    cursor_shape_ = screen_.GetCursorShape();
    return *this;
  }

 private:
  TextScreen& screen_;
  std::optional<SavedRect> cells_;
  std::optional<Rect> window_;
  std::optional<uint8_t> text_attr_;
  std::optional<std::pair<int, int>> cursor_;  // row, column
  std::optional<CursorShape> cursor_shape_;
};

}  // namespace vxq::platform
