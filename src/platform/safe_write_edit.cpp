/*
 * Records a change to a file through chained calls, then works out what it means for the bytes.
 * The building calls touch no file; they only fill the edit that a write reads later. A write
 * takes the length before the tail from BaseSize, and a scratch copy has its patched blocks filled
 * by Overlay. The helpers that work on a descriptor return 0 or an errno value.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <ctime>

#include "platform/safe_write.h"
#include "platform/safe_write_internal.h"

namespace vxq::platform {

FileEdit FileEdit::WholeBytes(std::vector<uint8_t> bytes) {
  FileEdit e;
  e.whole_ = true;
  e.bytes_ = std::move(bytes);
  e.create_if_missing_ = true;
  return e;
}

FileEdit FileEdit::OfOldFile() { return FileEdit{}; }

// Only the descriptor's number is kept, so it must stay open until the content has been written.
FileEdit FileEdit::CopyOf(int fd) {
  FileEdit e;
  e.copy_of_ = fd;
  e.create_if_missing_ = true;
  return e;
}

FileEdit& FileEdit::Put(int64_t offset, std::vector<uint8_t> bytes) {
  patches_.push_back({offset, std::move(bytes)});
  return *this;
}

FileEdit& FileEdit::Resize(int64_t new_size) {
  new_size_ = new_size;
  return *this;
}

FileEdit& FileEdit::Append(std::vector<uint8_t> tail) {
  tail_.insert(tail_.end(), tail.begin(), tail.end());
  return *this;
}

FileEdit& FileEdit::CreateIfMissing() {
  create_if_missing_ = true;
  return *this;
}

FileEdit& FileEdit::OnlyIfNew() {
  create_if_missing_ = true;
  only_if_new_ = true;
  return *this;
}

FileEdit& FileEdit::Expect(int64_t offset, std::vector<uint8_t> bytes) {
  expectations_.push_back({offset, std::move(bytes)});
  return *this;
}

FileEdit& FileEdit::ExpectWhenPresent(std::vector<uint8_t> beginning) {
  beginning_ = std::move(beginning);
  return *this;
}

FileEdit& FileEdit::ExpectIdentity(FileIdentity opened) {
  expected_identity_ = opened;
  return *this;
}

FileEdit& FileEdit::StampTodayWithTimeOf(uint32_t dos_stamp) {
  stamp_ = dos_stamp;
  return *this;
}

FileEdit& FileEdit::Part(std::string part) {
  parts_.push_back(std::move(part));
  return *this;
}

namespace safe_write_internal {

// Patches go on in the order they were put, so a later one wins where two overlap. With pos 100
// and n 50, ten bytes put at 95 give from 100 and to 105: the last five land at the block's start.
void Overlay(const FileEdit& edit, int64_t pos, uint8_t* block, size_t n) {
  for (const auto& p : edit.patches()) {
    int64_t from = std::max(pos, p.offset);
    int64_t to = std::min(pos + static_cast<int64_t>(n), p.offset + int64_t(p.bytes.size()));
    if (from >= to) continue;
    std::copy(p.bytes.begin() + (from - p.offset), p.bytes.begin() + (to - p.offset),
              block + (from - pos));
  }
}

bool PatchMeets(const FileEdit& edit, int64_t pos, size_t n) {
  for (const auto& p : edit.patches())
    if (p.offset < pos + static_cast<int64_t>(n) && p.offset + int64_t(p.bytes.size()) > pos)
      return true;
  return false;
}

// A set size outranks the patches, which are then cut there; without one a patch may lengthen the
// file: 5 bytes at 98 of 100 give 103.
int64_t BaseSize(const FileEdit& edit, int64_t old_size) {
  if (edit.whole()) return static_cast<int64_t>(edit.bytes().size());
  if (edit.new_size()) return *edit.new_size();
  int64_t size = old_size;
  for (const auto& p : edit.patches())
    size = std::max(size, p.offset + static_cast<int64_t>(p.bytes.size()));
  return size;
}

// FAT through FUSE is one that refuses a cut to the size a file already has.
int TruncateTo(int fd, int64_t size) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) return errno;
  if (st.st_size == size) return 0;
  return ::ftruncate(fd, static_cast<off_t>(size)) != 0 ? errno : 0;
}

int ApplyStamp(const FileEdit& edit, int fd) {
  if (!edit.stamp()) return 0;
  // Today's date shows when the settings changed; the time of day stays as it was.
  uint32_t today = ToDosStamp(std::time(nullptr)) & 0xFFFF0000u;
  struct timespec times[2];
  times[0].tv_sec = 0;
  // The access time stays as it is; only the modification time is set.
  times[0].tv_nsec = UTIME_OMIT;
  times[1].tv_sec = FromDosStamp(today | (*edit.stamp() & 0xFFFFu));
  times[1].tv_nsec = 0;
  return ::futimens(fd, times) != 0 ? errno : 0;
}

}  // namespace safe_write_internal
}  // namespace vxq::platform
