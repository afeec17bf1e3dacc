#include "areas/patch_file.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <memory>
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
// the seam shows; the first window with a match decides, and in it the lowest offset.
struct PatchFile::Walk {
  std::string_view pattern;
  int64_t pos = 0, end = 0;  // the next window: [pos, end)
  bool done = false;
  std::optional<int32_t> found;

  Walk(std::string_view wanted, int64_t size, size_t skip) : pattern(wanted) {
    const int64_t b = static_cast<int64_t>(kBufferSize);
    done = pattern.empty() || static_cast<int64_t>(pattern.size()) >= b;
    // The first window holds up to kBufferSize bytes before the skipped tail (from the
    // start of a shorter file, all of it).
    pos = std::max<int64_t>(size - static_cast<int64_t>(skip) - b, 0);
    end = std::min(pos + b, size);
  }

  // Searches the windows that lie within the block of file bytes [from, to) at block; each
  // further window starts kBufferSize - length bytes earlier and ends length bytes into the
  // window after it.
  void Advance(const uint8_t* block, int64_t from, int64_t to) {
    const int64_t l = static_cast<int64_t>(pattern.size());
    const int64_t step = static_cast<int64_t>(kBufferSize) - l;
    while (!done && pos >= from && end <= to) {
      const std::string_view window(reinterpret_cast<const char*>(block) + (pos - from),
                                    static_cast<size_t>(end - pos));
      if (size_t at = window.find(pattern); at != window.npos) {
        found = static_cast<int32_t>(pos + static_cast<int64_t>(at));
        done = true;
      } else if (pos == 0) {
        done = true;
      } else {
        end = pos + l;
        pos = std::max<int64_t>(pos - step, 0);
      }
    }
  }
};

// The windows are read kReadBlock bytes at a time and searched in memory: a seek and a read
// for each window made the start-up search of a large file slow. The backward searches go
// through the same blocks, and the forward one then reads only the front part they did not
// reach, since the lowest match in the blocks already read is its answer when the front
// holds none.
int PatchFile::Scan(std::span<Walk> walks, int64_t size, std::string_view first,
                    std::optional<int64_t>* first_at) {
  const int64_t seam = first.empty() ? 0 : static_cast<int64_t>(first.size()) - 1;
  const int64_t block = static_cast<int64_t>(std::min<size_t>(kReadBlock, size));
  // No more than the file, left unfilled (the reads fill it), and gone when the search is:
  // the program keeps the file open for its whole run, and a block kept with it was the
  // largest part of its memory at the menu.
  const std::unique_ptr<uint8_t[]> buffer =
      std::make_unique_for_overwrite<uint8_t[]>(static_cast<size_t>(block));
  auto read = [&](int64_t from, int64_t to) {
    int rc = file_.Seek(from);
    return rc != 0 ? rc : file_.ReadExact(buffer.get(), static_cast<size_t>(to - from));
  };
  auto find_first = [&](int64_t from, int64_t to) -> std::optional<int64_t> {
    const std::string_view bytes(reinterpret_cast<const char*>(buffer.get()),
                                 static_cast<size_t>(to - from));
    size_t at = first.empty() ? bytes.npos : bytes.find(first);
    if (at == bytes.npos) return std::nullopt;
    return from + static_cast<int64_t>(at);
  };

  int64_t block_start = size;  // the file bytes in the buffer: none yet
  int64_t read_from = size;    // [read_from, size) has been searched for first
  std::optional<int64_t> lowest;
  for (;;) {
    // The block ends where the search furthest from the start needs it to, and overlaps
    // the block before it enough for first to show across the seam.
    int64_t to = -1;
    for (const Walk& w : walks)
      if (!w.done) to = std::max(to, w.end);
    if (to < 0) break;
    if (block_start < size) to = std::min(size, std::max(to, block_start + seam));
    block_start = std::max<int64_t>(to - block, 0);
    if (int rc = read(block_start, to)) return rc;
    read_from = std::min(read_from, block_start);
    if (std::optional<int64_t> at = find_first(block_start, to); at && (!lowest || *at < *lowest))
      lowest = at;
    for (Walk& w : walks) w.Advance(buffer.get(), block_start, to);
  }
  if (first.empty()) return 0;
  if (read_from == 0 && block_start < size) {
    *first_at = lowest;  // the backward searches read it all
    return 0;
  }
  // A match that starts in front of what was read ends at most seam bytes into it.
  const int64_t limit = read_from == size ? size : std::min(size, read_from + seam);
  for (int64_t from = 0; from < limit;) {
    const int64_t to = std::min(from + block, limit);
    if (int rc = read(from, to)) return rc;
    if (std::optional<int64_t> at = find_first(from, to)) {
      *first_at = at;
      return 0;
    }
    if (to == limit) break;
    from = to - seam;
  }
  *first_at = lowest;
  return 0;
}

int PatchFile::SearchedSize(int64_t* size) {
  if (int rc = file_.Size(size)) return rc;
  // Positions are kept in 32 bits, as the reader's format has them.
  return *size > INT32_MAX ? EFBIG : 0;
}

bool PatchFile::FindString(const uint8_t* pattern, size_t length, size_t skip) {
  if (!IsOpen() || length == 0 || length >= kBufferSize) return false;
  int64_t size = 0;
  int rc = SearchedSize(&size);
  Walk walk(std::string_view(reinterpret_cast<const char*>(pattern), length), size, skip);
  if (rc == 0) rc = Scan(std::span<Walk>(&walk, 1), size, {}, nullptr);
  if (rc != 0) {
    Record(rc);
    return false;
  }
  if (!walk.found) return false;
  position_ = *walk.found;
  return true;
}

bool PatchFile::FindStrings(std::span<const std::string_view> last, std::string_view first,
                            Found* found) {
  *found = {};
  if (!IsOpen()) return false;
  int64_t size = 0;
  int rc = SearchedSize(&size);
  std::vector<Walk> walks;
  for (std::string_view pattern : last) walks.emplace_back(pattern, size, 0);
  if (rc == 0) rc = Scan(walks, size, first, &found->first);
  if (rc != 0) {
    Record(rc);
    return false;
  }
  for (const Walk& w : walks) found->last.push_back(w.found);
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
  if (!IsOpen()) return;
  last_error_ = file_.Close();
}

}  // namespace vxq::areas
