#include "areas/patch_file.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <string_view>

namespace vxq::areas {

bool PatchFile::Open(const std::string& name, platform::OpenMode mode) {
  Close();
  last_error_ = 0;
  open_error_ = file_.Open(name, mode);
  if (open_error_ == 0) open_error_ = file_.GetStamp(&stamp_);
  if (open_error_ == 0) open_error_ = file_.Identity(&identity_);
  struct stat st {};
  if (open_error_ == 0 && ::fstat(file_.Fd(), &st) != 0) open_error_ = errno;
  changed_at_ = st.st_mtim;
  if (open_error_ != 0) {
    file_.Close();
    return false;
  }
  buffer_.assign(kReadBlock, 0);
  return true;
}

bool PatchFile::ChangedSinceOpen() const {
  struct stat st {};
  if (!IsOpen() || ::fstat(file_.Fd(), &st) != 0) return true;
  return st.st_size != identity_.size || st.st_mtim.tv_sec != changed_at_.tv_sec ||
         st.st_mtim.tv_nsec != changed_at_.tv_nsec;
}

// The scan looks at the file in windows of kBufferSize bytes from its end towards its
// start, each overlapping the one after it by the pattern's length so that a match across
// the seam shows; the first window with a match decides, and in it the lowest offset. The
// windows are read kReadBlock bytes at a time and searched in memory: a seek and a read for
// each window made the start-up search of a large file slow.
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
  int64_t block_start = 0, block_end = -1;  // the file bytes in the buffer: none yet
  // Brings [from, to) into the buffer: the block that ends at `to`.
  auto load = [&](int64_t from, int64_t to) {
    if (from >= block_start && to <= block_end) return true;
    block_end = to;
    block_start = std::max<int64_t>(to - static_cast<int64_t>(kReadBlock), 0);
    int rc = file_.Seek(block_start);
    if (rc == 0) rc = file_.ReadExact(buffer_.data(), static_cast<size_t>(block_end - block_start));
    Record(rc);
    return rc == 0;
  };

  const std::string_view wanted(reinterpret_cast<const char*>(pattern), length);

  // The first window holds up to kBufferSize bytes before the skipped tail (from the start
  // of a shorter file, all of it); each further one starts step bytes earlier and ends
  // length bytes into the window after it.
  int64_t pos = std::max<int64_t>(size - static_cast<int64_t>(skip) - b, 0);
  int64_t end = std::min(pos + b, size);
  for (;;) {
    if (!load(pos, end)) return false;
    const std::string_view window(
        reinterpret_cast<const char*>(buffer_.data()) + (pos - block_start),
        static_cast<size_t>(end - pos));
    if (size_t at = window.find(wanted); at != window.npos) {
      position_ = static_cast<int32_t>(pos + static_cast<int64_t>(at));
      return true;
    }
    if (pos == 0) return false;
    end = pos + l;
    pos = std::max<int64_t>(pos - step, 0);
  }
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
  last_error_ = file_.Close();
}

}  // namespace vxq::areas
