#pragma once
// The patch file's search as it was first written: one seek and one read of 4096 bytes per
// window, backwards from the end, the first L bytes of each window carried to the end of
// the buffer for the next. The search now reads large blocks; tests compare the two on
// every layout, and the benchmark times them side by side.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "platform/files.h"

namespace vxq::testing {

// The match's offset, or nothing (also on an I/O error).
inline std::optional<int64_t> WindowScan(const std::string& path, const uint8_t* pattern,
                                         size_t length, size_t skip) {
  constexpr int64_t b = 4096;
  const int64_t l = static_cast<int64_t>(length);
  if (length == 0 || l >= b) return std::nullopt;
  platform::DosFile file;
  if (file.Open(path, platform::OpenMode::kRead) != 0) return std::nullopt;
  const int64_t step = b - l;
  int64_t size = 0;
  if (file.Size(&size) != 0) return std::nullopt;
  std::vector<uint8_t> buffer(b);
  auto search = [&](size_t n) -> int64_t {
    if (n < length) return -1;
    auto end = buffer.begin() + static_cast<std::ptrdiff_t>(n);
    auto it = std::search(buffer.begin(), end, pattern, pattern + length);
    return it == end ? -1 : it - buffer.begin();
  };
  int64_t pos = std::max<int64_t>(size - static_cast<int64_t>(skip) - b, 0);
  size_t n = 0;
  if (file.Seek(pos) != 0 || file.Read(buffer.data(), b, &n) != 0) return std::nullopt;
  int64_t k = search(n);
  while (k < 0) {
    if (pos == 0) return std::nullopt;
    std::memmove(buffer.data() + step, buffer.data(), length);
    int64_t start = std::max<int64_t>(pos - step, 0);
    size_t count = static_cast<size_t>(pos - start);
    pos = start;
    size_t m = 0;
    if (file.Seek(pos) != 0 || file.Read(buffer.data(), count, &m) != 0) return std::nullopt;
    if (m < static_cast<size_t>(step))
      std::memmove(buffer.data() + m, buffer.data() + step, length);
    if (m > 0) {
      n = m + length;
      k = search(n);
    }
  }
  return pos + k;
}

}  // namespace vxq::testing
