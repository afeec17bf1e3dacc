/*
 * Writes one progress line to the stream when there is one, otherwise to the file.
 */
#include "platform/line_out.h"

namespace vxq::platform {

void LineOut::Line(std::string_view text) const {
  if (stream_ != nullptr) {
    *stream_ << text << std::endl;
    return;
  }
  std::fwrite(text.data(), 1, text.size(), file_);
  std::fputc('\n', file_);
  std::fflush(file_);
}

}  // namespace vxq::platform
