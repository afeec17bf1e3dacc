#include "areas/patch_file.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>

namespace vxq::areas {

bool PatchFile::Open(const std::string& name) {
  Close();
  last_error_ = 0;
  open_error_ = file_.Open(name, platform::OpenMode::kReadWrite);
  if (open_error_ == 0) open_error_ = file_.GetStamp(&stamp_);
  if (open_error_ == 0) open_error_ = file_.Identity(&identity_);
  if (open_error_ != 0) {
    file_.Close();
    return false;
  }
  buffer_.assign(kBufferSize, 0);
  return true;
}

int64_t PatchFile::Search(const std::vector<uint8_t>& buf, size_t n, const uint8_t* pattern,
                          size_t length) {
  if (n < length) return -1;
  auto end = buf.begin() + static_cast<std::ptrdiff_t>(n);
  auto it = std::search(buf.begin(), end, pattern, pattern + length);
  return it == end ? -1 : it - buf.begin();
}

bool PatchFile::FindString(const uint8_t* pattern, size_t length, size_t skip) {
  const int64_t b = static_cast<int64_t>(kBufferSize);
  const int64_t l = static_cast<int64_t>(length);
  if (!IsOpen() || length == 0 || l >= b) return false;
  const int64_t step = b - l;

  int64_t size = 0;
  if (int rc = file_.Size(&size)) {
    Record(rc);
    return false;
  }
  // Positions are kept in 32 bits, as the reader's format has them.
  if (size > INT32_MAX) {
    Record(EFBIG);
    return false;
  }
  int64_t pos = std::max<int64_t>(size - static_cast<int64_t>(skip) - b, 0);
  size_t n = 0;
  int rc = file_.Seek(pos);
  if (rc == 0) rc = file_.Read(buffer_.data(), kBufferSize, &n);
  Record(rc);
  if (rc != 0) return false;
  int64_t k = Search(buffer_, n, pattern, length);

  while (k < 0) {
    if (pos == 0) return false;
    // The window's first bytes follow the earlier bytes, so a match across the seam shows.
    std::memmove(buffer_.data() + step, buffer_.data(), length);
    int64_t start = std::max<int64_t>(pos - step, 0);
    size_t count = static_cast<size_t>(pos - start);
    pos = start;
    size_t m = 0;
    rc = file_.Seek(pos);
    if (rc == 0) rc = file_.Read(buffer_.data(), count, &m);
    Record(rc);
    if (rc != 0) return false;
    if (m < static_cast<size_t>(step))
      std::memmove(buffer_.data() + m, buffer_.data() + step, length);
    if (m > 0) {
      n = m + length;
      k = Search(buffer_, n, pattern, length);
    }
  }
  position_ = static_cast<int32_t>(pos + k);
  return true;
}

void PatchFile::ReadAt(int32_t pos, void* dest, size_t count) {
  int rc = file_.Seek(pos);
  if (rc == 0) rc = file_.ReadExact(dest, count);
  Record(rc);
}

void PatchFile::WriteAt(int32_t pos, const void* src, size_t count) {
  int rc = file_.Seek(pos);
  if (rc == 0) rc = file_.WriteExact(src, count);
  Record(rc);
}

void PatchFile::Sync() { Record(file_.Sync()); }

void PatchFile::Close() {
  buffer_.clear();
  buffer_.shrink_to_fit();
  if (!IsOpen()) return;
  last_error_ = static_cast<uint16_t>(file_.Close());
}

}  // namespace vxq::areas
