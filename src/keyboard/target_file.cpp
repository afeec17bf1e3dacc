#include "keyboard/target_file.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/resource_errors.h"

namespace vxq::keyboard {

std::string FatalFileMessage(const std::string& message, int code, const std::string& path) {
  // A read-only file or a short transfer has no errno: the failure's own sentence names it.
  const std::string full = platform::FileFailure{code, path, message}.Sentence();
  if (full.rfind(message + ": ", 0) != 0) return full;
  // The seed line stays as it is; the cause goes on a line of its own, naming the file.
  const std::string cause = full.substr(message.size() + 2);
  return message + "\n" + path + (cause.starts_with("a link to ") ? " is " : ": ") + cause;
}

int OpenTest(const std::string& path, platform::DosFile& file, platform::OpenMode mode) {
  if (path.size() > 80) return ENAMETOOLONG;
  return file.Open(path, mode);
}

void TargetFile::Fail(const std::string& line) {
  if (failed_) return;
  failed_ = true;
  Close();
  report_(line);
}

bool TargetFile::Open(const std::string& path, platform::OpenMode mode) {
  known_.reset();
  path_ = path.substr(0, 64);
  full_path_ = path;
  int rc = OpenTest(path, file_, mode);
  if (rc == 0) rc = file_.Identity(&identity_);
  // Out of descriptors says nothing about the file, which start-up found.
  if (platform::IsResourceError(rc)) {
    Fail(platform::FileMessage("Unable to open " + path_, rc, path));
    return false;
  }
  if (rc != 0) {
    Fail(FatalFileMessage("Executable file " + path_ + " not found", rc, path));
    return false;
  }
  window_.reset();
  valid_ = 0;
  read_so_far_ = 0;
  loaded_ = false;
  return true;
}

void TargetFile::Close() {
  file_.Close();
  window_.reset();
  loaded_ = false;
}

bool TargetFile::ReadBehind(uint32_t offset, uint8_t* dest, size_t count) {
  if (file_.Seek(offset) != 0) {
    Fail("Seek error while reading from " + path_);
    return false;
  }
  if (file_.ReadExact(dest, count) != 0) {
    Fail("I/O error reading from " + path_);
    return false;
  }
  return true;
}

size_t TargetFile::FindInWindow(std::string_view text) const {
  if (text.empty() || valid_ < text.size()) return std::string_view::npos;
  std::string_view hay(reinterpret_cast<const char*>(window_.get()), valid_);
  return hay.find(text);
}

size_t TargetFile::ReadInto(size_t at, size_t count) {
  size_t got = 0;
  if (file_.Read(window_.get() + at, count, &got) != 0) {
    Fail("I/O error reading from " + path_);
    return 0;
  }
  return got;
}

void TargetFile::KnowFirst(std::string_view text, int64_t at, const platform::FileIdentity& of) {
  known_ = Known{std::string(text), at, of};
}

uint32_t TargetFile::Search(std::string_view text, uint8_t* dest, size_t count) {
  if (!file_.IsOpen()) return 0;  // no file, nothing to search in
  const size_t len = text.size();
  if (!loaded_ && known_ && known_->text == text && known_->of == identity_) {
    const int64_t at = known_->at;
    known_.reset();
    if (at < 0) return 0;
    const auto result = static_cast<uint32_t>(at + static_cast<int64_t>(len));
    return ReadBehind(result, dest, count) ? result : 0;
  }
  const size_t carry = len + 1;
  size_t m = loaded_ ? FindInWindow(text) : std::string_view::npos;
  if (m == std::string_view::npos) {
    // Made when a search first reads, and unfilled: a search the start-up pass answered
    // needs none, and a small file fills only its own pages of it.
    if (!window_) window_ = std::make_unique_for_overwrite<uint8_t[]>(kSearchWindow);
    if (file_.Seek(0) != 0) {
      Fail("Seek error while reading from " + path_);
      return 0;
    }
    valid_ = ReadInto(0, kSearchWindow);
    if (failed_) return 0;
    loaded_ = true;
    read_so_far_ = static_cast<uint32_t>(valid_);
    size_t last_read = valid_;
    for (;;) {
      m = FindInWindow(text);
      if (m != std::string_view::npos) break;
      if (valid_ < carry || last_read == 0) return 0;
      // Keep the tail, so a text cut by the window's end is whole in the next one.
      std::memmove(window_.get(), window_.get() + valid_ - carry, carry);
      last_read = ReadInto(carry, kSearchWindow - carry);
      if (failed_) return 0;
      read_so_far_ += static_cast<uint32_t>(last_read);
      valid_ = last_read + carry;
    }
  }
  const uint32_t result =
      read_so_far_ - static_cast<uint32_t>(valid_) + static_cast<uint32_t>(m + len);
  if (m + len + count <= valid_) {
    if (count > 0) std::memcpy(dest, window_.get() + m + len, count);
  } else if (!ReadBehind(result, dest, count)) {
    return 0;
  }
  return result;
}

int TargetFile::Replace(platform::FileEdit edit, platform::WriteSession& session) {
  edit.ExpectIdentity(identity_);
  return platform::SafeWrite(full_path_, edit, &session);
}

bool TargetFile::WriteAt(uint32_t offset, const uint8_t* src, size_t count) {
  if (file_.Seek(offset) != 0) {
    Fail("Seek error while writing to " + path_);
    return false;
  }
  if (count == 0) return true;
  return file_.WriteExact(src, count) == 0;
}

}  // namespace vxq::keyboard
