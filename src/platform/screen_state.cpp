/*
 * Puts back on destruction whichever parts of the screen state were saved, cells first and the
 * cursor's shape last.
 */
#include "platform/screen_state.h"

namespace vxq::platform {

ScreenStateGuard::~ScreenStateGuard() {
  if (cells_) screen_.Restore(*cells_);
  if (window_) screen_.SetWindow(*window_);
  if (text_attr_) screen_.SetTextAttr(*text_attr_);
  if (cursor_) screen_.SetCursor(cursor_->first, cursor_->second);
  if (cursor_shape_) screen_.SetCursorShape(*cursor_shape_);
}

}  // namespace vxq::platform
