// A directory that takes no new file: the patches go over the old bytes, and a write that
// fails part-way puts the old bytes back.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <vector>

#include "platform/safe_write.h"
#include "platform/safe_write_internal.h"

namespace vxq::platform {
namespace safe_write_internal {

// Whether new names may be made in the directory, asked of the kernel as the identity the
// write runs as: 0, or the code that says why not.
int DirectoryTakesNewFile(int dir) {
  return ::faccessat(dir, ".", W_OK | X_OK, AT_EACCESS) == 0 ? 0 : errno;
}

bool TakesNoFile(int rc) { return rc == EACCES || rc == EPERM || rc == EROFS; }

// The directory takes no new file: the changed bytes go over the old ones, and what a
// failed write touched gets its old bytes (and length) back.
int WriteInPlace(const FileEdit& edit, int fd, int64_t old_size) {
  struct Region {
    int64_t offset;
    const std::vector<uint8_t>* bytes;
    std::vector<uint8_t> old;
  };
  const int64_t base = BaseSize(edit, old_size);
  std::vector<Region> regions;
  if (edit.whole()) {
    regions.push_back({0, &edit.bytes(), {}});
  } else {
    for (const auto& p : edit.patches())
      if (p.offset < base) regions.push_back({p.offset, &p.bytes, {}});
    regions.push_back({base, &edit.tail(), {}});
  }
  for (auto& r : regions) {
    int64_t end = std::min<int64_t>(r.offset + int64_t(r.bytes->size()), std::min(base, old_size));
    if (r.offset >= end) continue;
    r.old.resize(static_cast<size_t>(end - r.offset));
    size_t got = 0;
    if (int rc = ReadFully(fd, r.offset, r.old.data(), r.old.size(), &got)) return rc;
    r.old.resize(got);
  }
  auto undo = [&] {
    for (const auto& r : regions) WriteFully(fd, r.offset, r.old.data(), r.old.size());
    if (TruncateTo(fd, old_size) == 0) ::fsync(fd);
  };
  const int64_t final_size = base + static_cast<int64_t>(edit.whole() ? 0 : edit.tail().size());
  int rc = 0;
  if (final_size > old_size && ::ftruncate(fd, static_cast<off_t>(base)) != 0) rc = errno;
  for (const auto& r : regions) {
    if (rc != 0) break;
    size_t count = r.bytes->size();
    if (r.bytes != &edit.tail() && r.offset + int64_t(count) > base)
      count = static_cast<size_t>(base - r.offset);
    rc = WriteFully(fd, r.offset, r.bytes->data(), count);
  }
  if (rc == 0 && ::fsync(fd) != 0) rc = errno;
  // Cutting comes last: until then every change can still be taken back.
  if (rc == 0 && final_size < old_size) rc = TruncateTo(fd, final_size);
  // Only the file's owner may choose its time; anyone else's write leaves the time of the
  // write, as it would with any program.
  if (rc == 0 && (rc = ApplyStamp(edit, fd)) == EPERM) rc = 0;
  if (rc == 0 && ::fsync(fd) != 0) rc = errno;
  if (rc != 0) undo();
  return rc;
}

}  // namespace safe_write_internal

bool WritesInPlace(const WalkedPath& walked) {
  if (!walked.exists()) return false;
  OwnerIdentity as_owner(walked);
  return as_owner.error() == 0 && safe_write_internal::TakesNoFile(
                                      safe_write_internal::DirectoryTakesNewFile(walked.dir.get()));
}

}  // namespace vxq::platform
