// The new content goes to a scratch file of a unique name beside the file, which then takes
// the file's name: at every instant the name holds the whole old file or the whole new one.
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <sys/fsuid.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <random>
#include <vector>

#include "platform/safe_write.h"
#include "platform/safe_write_internal.h"

namespace vxq::platform {
namespace safe_write_internal {
namespace {

constexpr size_t kBlock = 64 * 1024;

constexpr std::string_view kScratchEnd = ".vxqnew";

// The process that made a scratch file: ".NAME.<pid>-<n>-<random>.vxqnew".
pid_t ScratchOwner(std::string_view file_name, std::string_view base) {
  if (!IsScratchName(file_name) || file_name.size() < base.size() + 2 ||
      file_name.substr(1, base.size()) != base || file_name[base.size() + 1] != '.')
    return 0;
  std::string_view rest = file_name.substr(base.size() + 2);
  long pid = 0;
  size_t i = 0;
  for (; i < rest.size() && rest[i] >= '0' && rest[i] <= '9' && pid < INT_MAX / 10; ++i)
    pid = pid * 10 + (rest[i] - '0');
  return i > 0 && i < rest.size() && rest[i] == '-' ? static_cast<pid_t>(pid) : 0;
}

// Old bytes no patch meets go from the old file to the scratch file inside the kernel
// (copy_file_range), so a large file passes through this process once, when its areas are
// found. Where the kernel cannot copy between the two (another file system, FUSE or FAT
// without the call, an older kernel), the bytes go through one block of memory instead.
class OldBytes {
 public:
  OldBytes(int src, int dst, std::vector<uint8_t>* block) : src_(src), dst_(dst), block_(block) {}

  // [from, to) of the old file to the same place in the new one; holes stay holes.
  int CopyData(int64_t from, int64_t to) {
    while (from < to) {
      off_t data = ::lseek(src_, static_cast<off_t>(from), SEEK_DATA);
      if (data < 0 && errno == ENXIO) return 0;
      off_t hole = data < 0 ? -1 : ::lseek(src_, data, SEEK_HOLE);
      // A file system that cannot say where its data is gets every byte copied.
      if (data < 0) data = static_cast<off_t>(from);
      const int64_t end = hole < 0 ? to : std::min<int64_t>(hole, to);
      if (data >= end) return 0;
      if (int rc = Copy(data, end)) return rc;
      from = end;
    }
    return 0;
  }

 private:
  int Copy(int64_t from, int64_t to) {
    while (kernel_ && from < to) {
      off64_t in = from, out = from;
      const size_t n = static_cast<size_t>(std::min<int64_t>(to - from, kKernelStep));
      ssize_t done = ::copy_file_range(src_, &in, dst_, &out, n, 0);
      if (done > 0) {
        from += done;
        copied_ = true;
        continue;
      }
      if (done == 0) return kChanged;  // cut short under us
      if (errno == EINTR) continue;
      const bool unsupported =
          errno == EXDEV || errno == EINVAL || errno == EOPNOTSUPP || errno == ENOSYS;
      // Once the kernel has copied bytes between these two files, any other failure is
      // the write's own: a full disk, a failing device.
      if (!unsupported && copied_) return errno;
      kernel_ = false;
    }
    for (; from < to; from += static_cast<int64_t>(kBlock)) {
      const size_t want = static_cast<size_t>(std::min<int64_t>(kBlock, to - from));
      size_t got = 0;
      if (int rc = ReadFully(src_, from, block_->data(), want, &got)) return rc;
      if (got != want) return kChanged;
      if (int rc = WriteFully(dst_, from, block_->data(), want)) return rc;
    }
    return 0;
  }

  // Short enough that a kill or a signal never waits long for one call.
  static constexpr int64_t kKernelStep = int64_t{16} << 20;

  const int src_, dst_;
  std::vector<uint8_t>* const block_;
  bool kernel_ = true;   // still worth asking the kernel
  bool copied_ = false;  // the kernel has copied bytes between these two files
};

}  // namespace

// What a killed run left beside the file: its scratch files, which nobody will finish. Only
// regular files of the identity this write runs as are removed: in a shared directory a
// name of that shape may be anybody's.
void RemoveDeadScratch(int dir, const std::string& base) {
  const uid_t self = static_cast<uid_t>(::setfsuid(static_cast<uid_t>(-1)));
  std::vector<std::string> dead;
  (void)ForEachName(UniqueFd(Reopen(dir, O_RDONLY | O_DIRECTORY)), [&](const char* name) {
    pid_t pid = ScratchOwner(name, base);
    struct stat st {};
    if (pid > 0 && pid != ::getpid() && ::kill(pid, 0) != 0 && errno == ESRCH &&
        ::fstatat(dir, name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode) &&
        st.st_uid == self)
      dead.push_back(name);
    return true;
  });
  for (const std::string& name : dead) ::unlinkat(dir, name.c_str(), 0);
}

// A name nobody else uses, opened O_EXCL|O_NOFOLLOW: never an existing file, never a link.
int CreateScratch(int dir, const std::string& beside, std::string* name, UniqueFd* out) {
  static unsigned counter = 0;
  std::random_device rd;
  for (int attempt = 0; attempt < 16; ++attempt) {
    char middle[64];
    std::snprintf(middle, sizeof middle, ".%ld-%u-%08x%08x", static_cast<long>(::getpid()),
                  ++counter, static_cast<unsigned>(rd()), static_cast<unsigned>(rd()));
    *name = "." + beside + middle + std::string(kScratchEnd);
    int fd = ::openat(dir, name->c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0) {
      out->Reset(fd);
      return 0;
    }
    if (errno != EEXIST) return errno;
  }
  return EEXIST;
}

// The new content into the scratch file: the blocks patches meet through one block of
// memory, the rest of the old bytes as they are. Holes of a sparse old file stay holes.
int WriteContent(const FileEdit& edit, int src, int64_t old_size, int dst) {
  if (edit.whole()) return WriteFully(dst, 0, edit.bytes().data(), edit.bytes().size());
  std::vector<uint8_t> block(kBlock);
  if (edit.copy_of() >= 0) {
    for (int64_t pos = 0;; pos += static_cast<int64_t>(kBlock)) {
      size_t got = 0;
      if (int rc = ReadFully(edit.copy_of(), pos, block.data(), kBlock, &got)) return rc;
      if (int rc = WriteFully(dst, pos, block.data(), got)) return rc;
      if (got < kBlock) return 0;
    }
  }

  const int64_t base = BaseSize(edit, old_size);
  const int64_t old_end = std::min(old_size, base);
  OldBytes old(src, dst, &block);
  int64_t unpatched = 0;  // where the old bytes not yet copied begin
  for (int64_t pos = 0; pos < base; pos += static_cast<int64_t>(kBlock)) {
    const size_t n = static_cast<size_t>(std::min<int64_t>(kBlock, base - pos));
    if (!PatchMeets(edit, pos, n)) continue;
    if (int rc = old.CopyData(unpatched, std::min(pos, old_end))) return rc;
    unpatched = pos + static_cast<int64_t>(n);
    std::fill(block.begin(), block.begin() + static_cast<std::ptrdiff_t>(n), 0);
    if (pos < old_size) {
      size_t want = static_cast<size_t>(std::min<int64_t>(n, old_size - pos));
      size_t got = 0;
      if (int rc = ReadFully(src, pos, block.data(), want, &got)) return rc;
      if (got != want) return kChanged;  // cut short under us
    }
    Overlay(edit, pos, block.data(), n);
    if (int rc = WriteFully(dst, pos, block.data(), n)) return rc;
  }
  if (int rc = old.CopyData(unpatched, old_end)) return rc;
  if (int rc = TruncateTo(dst, base)) return rc;
  return WriteFully(dst, base, edit.tail().data(), edit.tail().size());
}

// The renames reach the disk only with their directory. A file system without directory
// flushes says EINVAL: there is nothing more to wait for there.
int SyncDirectory(int dir) {
  UniqueFd readable(Reopen(dir, O_RDONLY | O_DIRECTORY));
  if (!readable.valid()) return errno;
  return ::fsync(readable.get()) != 0 && errno != EINVAL ? errno : 0;
}

// A scratch-named second name of the old file beside `beside` (a name in the file's
// directory): a hard link where the file system has them, else a copy with the same owner,
// mode and time, flushed. Linked through the descriptor of the old file, so it is the file
// that was read.
int LinkOrCopy(const WalkedPath& w, int src, const std::string& beside, std::string* scratch) {
  const int dir = w.dir.get();
  RemoveDeadScratch(dir, beside);
  UniqueFd copy;
  if (int rc = CreateScratch(dir, beside, scratch, &copy)) return rc;
  // The name is ours now; the link takes it over once it is free again. Where it cannot be
  // freed, or the link is refused, the copy goes into a file of our own.
  if (::unlinkat(dir, scratch->c_str(), 0) == 0) {
    if (::linkat(AT_FDCWD, DescriptorPath(src).c_str(), dir, scratch->c_str(), AT_SYMLINK_FOLLOW) ==
        0)
      return 0;
    if (int made = CreateScratch(dir, beside, scratch, &copy)) return made;
  }
  int rc = WriteContent(FileEdit::OfOldFile(), src, w.file_st.st_size, copy.get());
  if (rc == 0) rc = TakeOwnerAndMode(w, copy.get(), w.leaf, nullptr);
  if (rc == 0) {
    struct timespec times[2] = {w.file_st.st_atim, w.file_st.st_mtim};
    ::futimens(copy.get(), times);
    if (::fsync(copy.get()) != 0) rc = errno;
  }
  if (int closed = copy.Close(); rc == 0) rc = closed;
  if (rc != 0) ::unlinkat(dir, scratch->c_str(), 0);
  return rc;
}

// The new file takes the old one's name. A new file must not replace one that appeared
// meanwhile.
int PutInPlace(const std::string& scratch, const WalkedPath& w, const FileIdentity& old) {
  const int dir = w.dir.get();
  const char* name = w.leaf.c_str();
  if (!w.exists()) {
    if (::renameat2(dir, scratch.c_str(), dir, name, RENAME_NOREPLACE) == 0) return 0;
    if (errno == EEXIST) return kChanged;
    if (errno != EINVAL && errno != ENOSYS) return errno;
    if (::linkat(dir, scratch.c_str(), dir, name, 0) == 0)
      return ::unlinkat(dir, scratch.c_str(), 0), 0;
    if (errno == EEXIST) return kChanged;
  } else if (!NameHolds(dir, w.leaf, old)) {
    return kChanged;
  }
  return ::renameat(dir, scratch.c_str(), dir, name) != 0 ? errno : 0;
}

}  // namespace safe_write_internal

bool IsScratchName(std::string_view file_name) {
  using safe_write_internal::kScratchEnd;
  return file_name.size() > kScratchEnd.size() + 1 && file_name[0] == '.' &&
         file_name.ends_with(kScratchEnd);
}

}  // namespace vxq::platform
