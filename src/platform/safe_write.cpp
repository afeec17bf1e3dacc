#include "platform/safe_write.h"

#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <stdio.h>
#include <sys/fsuid.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <ctime>
#include <random>

#include "platform/plain_text.h"

namespace vxq::platform {

// ---- the description ----

FileEdit FileEdit::WholeBytes(std::vector<uint8_t> bytes) {
  FileEdit e;
  e.whole_ = true;
  e.bytes_ = std::move(bytes);
  e.create_if_missing_ = true;
  return e;
}

FileEdit FileEdit::OfOldFile() { return FileEdit{}; }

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

// ---- the session ----

FileIdentity WriteSession::Current(const FileIdentity& opened) const {
  FileIdentity id = opened;
  // Each replacement is noted once, so the chain is never longer than the list.
  for (size_t step = 0; step < replaced_.size(); ++step) {
    auto next = std::find_if(replaced_.begin(), replaced_.end(),
                             [&](const auto& r) { return r.first == id; });
    if (next == replaced_.end()) break;
    id = next->second;
  }
  return id;
}

void WriteSession::NoteReplaced(const FileIdentity& from, const FileIdentity& to) {
  if (!(from == to)) replaced_.emplace_back(from, to);
}

void WriteSession::NoteNoBackup(const std::string& path) {
  if (no_backup_told_) return;
  no_backup_told_ = true;
  notices_.push_back("No backup of " + path + ": its directory takes no new files");
}

void WriteSession::Notify(const std::string& key, std::string sentence) {
  if (told_.insert(key).second) notices_.push_back(std::move(sentence));
}

std::optional<std::string> WriteSession::TakeNotice() {
  if (notices_.empty()) return std::nullopt;
  std::string n = std::move(notices_.front());
  notices_.erase(notices_.begin());
  return n;
}

namespace {

constexpr size_t kBlock = 64 * 1024;

using Fd = UniqueFd;

// The file a path names, as the walk found it: every name below is relative to w.dir.
struct Target {
  WalkedPath w;
  bool exists = false;
  struct stat st {};
};

// A link is followed only to an existing regular file, never created through.
int Resolve(const std::string& path, bool may_create, bool only_if_new, Target* t) {
  if (int rc = WalkPath(path, &t->w)) return rc;
  const WalkedPath& w = t->w;
  // Anything of that name counts, a link to nothing too.
  if (only_if_new && (w.exists() || w.through_link || w.leaf.empty())) return EEXIST;
  if (!w.exists() && !w.leaf.empty() && !w.through_link) return may_create ? 0 : ENOENT;
  if (int rc = CheckWalkedFile(w, path, true)) return rc;
  t->st = w.file_st;
  t->exists = true;
  return 0;
}

// Opened for writing as well: the kernel then says whether the owner may change it.
int OpenOld(const std::string& path, const Target& t, Fd* out) {
  int fd = -1;
  int rc = OpenWalkedFile(t.w, path, O_RDWR, &fd);
  out->Reset(fd);
  return rc;
}

int CheckExpectations(const FileEdit& edit, const WriteSession* session, int fd,
                      const FileIdentity& now) {
  if (edit.expected_identity()) {
    FileIdentity want =
        session ? session->Current(*edit.expected_identity()) : *edit.expected_identity();
    if (!(want == now)) return kChanged;
  }
  for (const auto& e : edit.expectations()) {
    std::vector<uint8_t> found(e.bytes.size());
    size_t got = 0;
    if (e.offset < 0) return kChanged;
    if (int rc = ReadFully(fd, e.offset, found.data(), found.size(), &got)) return rc;
    if (got != found.size() || found != e.bytes) return kChanged;
  }
  return 0;
}

int CheckBeginning(const FileEdit& edit, int fd) {
  if (edit.beginning().empty()) return 0;
  std::vector<uint8_t> found(edit.beginning().size());
  size_t got = 0;
  if (int rc = ReadFully(fd, 0, found.data(), found.size(), &got)) return rc;
  return got == found.size() && found == edit.beginning() ? 0 : kNotOurs;
}

// Lays the patches that meet [pos, pos + n) over the block.
bool Overlay(const FileEdit& edit, int64_t pos, uint8_t* block, size_t n) {
  bool any = false;
  for (const auto& p : edit.patches()) {
    int64_t from = std::max(pos, p.offset);
    int64_t to = std::min(pos + static_cast<int64_t>(n), p.offset + int64_t(p.bytes.size()));
    if (from >= to) continue;
    std::copy(p.bytes.begin() + (from - p.offset), p.bytes.begin() + (to - p.offset),
              block + (from - pos));
    any = true;
  }
  return any;
}

bool PatchMeets(const FileEdit& edit, int64_t pos, size_t n) {
  for (const auto& p : edit.patches())
    if (p.offset < pos + static_cast<int64_t>(n) && p.offset + int64_t(p.bytes.size()) > pos)
      return true;
  return false;
}

// The length of the new file before the tail.
int64_t BaseSize(const FileEdit& edit, int64_t old_size) {
  if (edit.whole()) return static_cast<int64_t>(edit.bytes().size());
  if (edit.new_size()) return *edit.new_size();
  int64_t size = old_size;
  for (const auto& p : edit.patches())
    size = std::max(size, p.offset + static_cast<int64_t>(p.bytes.size()));
  return size;
}

// Some file systems (FAT through FUSE) refuse to cut a file to the size it already has, so
// the size is changed only when it differs.
int TruncateTo(int fd, int64_t size) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) return errno;
  if (st.st_size == size) return 0;
  return ::ftruncate(fd, static_cast<off_t>(size)) != 0 ? errno : 0;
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

int ApplyStamp(const FileEdit& edit, int fd) {
  if (!edit.stamp()) return 0;
  // Today's date shows when the settings changed; the time of day stays as it was.
  uint32_t today = ToDosStamp(std::time(nullptr)) & 0xFFFF0000u;
  struct timespec times[2];
  times[0].tv_sec = 0;
  times[0].tv_nsec = UTIME_OMIT;
  times[1].tv_sec = FromDosStamp(today | (*edit.stamp() & 0xFFFFu));
  times[1].tv_nsec = 0;
  return ::futimens(fd, times) != 0 ? errno : 0;
}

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

// What a killed run left beside the file: its scratch files, which nobody will finish. Only
// regular files of the identity this write runs as are removed: in a shared directory a
// name of that shape may be anybody's.
void RemoveDeadScratch(int dir, const std::string& base) {
  UniqueFd listing(Reopen(dir, O_RDONLY | O_DIRECTORY));
  if (!listing.valid()) return;
  DIR* d = ::fdopendir(listing.get());
  if (!d) return;
  listing.Release();
  const uid_t self = static_cast<uid_t>(::setfsuid(static_cast<uid_t>(-1)));
  std::vector<std::string> dead;
  while (dirent* e = ::readdir(d)) {
    pid_t pid = ScratchOwner(e->d_name, base);
    struct stat st {};
    if (pid > 0 && pid != ::getpid() && ::kill(pid, 0) != 0 && errno == ESRCH &&
        ::fstatat(dir, e->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode) &&
        st.st_uid == self)
      dead.push_back(e->d_name);
  }
  ::closedir(d);
  for (const std::string& name : dead) ::unlinkat(dir, name.c_str(), 0);
}

// A name nobody else uses, opened O_EXCL|O_NOFOLLOW: never an existing file, never a link.
int CreateScratch(int dir, const std::string& beside, std::string* name, Fd* out) {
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

FileIdentity IdentityOf(int fd) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) return {};
  return FileIdentity{st.st_dev, st.st_ino, st.st_size};
}

// One name for one file however the path spelled it: its directory's device and inode with
// the leaf, so "VX.EXE" and "/r/VX.EXE" are one file.
std::string CanonicalName(const Target& t) {
  return std::to_string(t.w.dir_st.st_dev) + ":" + std::to_string(t.w.dir_st.st_ino) + "/" +
         t.w.leaf;
}

// A refusal that means the file system cannot hold the value (FAT keeps no owners and fixes
// modes by its mount options) or that this user may not give it (a group they are not in):
// the file is still whole and safe, so the write goes on and the user is told.
bool CannotRepresent(int code) {
  return code == EPERM || code == EINVAL || code == EOPNOTSUPP || code == ENOSYS;
}

std::string GroupName(gid_t gid) {
  struct group gr {};
  struct group* found = nullptr;
  char buf[4096];
  if (::getgrgid_r(gid, &gr, buf, sizeof buf, &found) == 0 && found) return found->gr_name;
  return std::to_string(gid);
}

std::string Octal(mode_t mode) {
  char text[16];
  std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(mode & 07777));
  return text;
}

// The old file's owner, group and permission bits on the scratch file, before it takes the
// old one's place; a new file gets what the umask leaves. Only what differs is changed, so
// a file system that holds none of it is never asked. A group the kernel refuses falls back
// to the directory's group, else the one the file was made with; set-id bits stay only with
// the owner and group they belong to. A real failure stops the write; what could not be
// given is said once a run through the session.
int TakeOwnerAndMode(const Target& t, int fd, const std::string& path, WriteSession* session) {
  struct stat now {};
  if (::fstat(fd, &now) != 0) return errno;
  mode_t want = 0;
  if (t.exists) {
    want = t.st.st_mode & 07777;
    if (now.st_uid != t.st.st_uid && ::fchown(fd, t.st.st_uid, static_cast<gid_t>(-1)) != 0 &&
        !CannotRepresent(errno))
      return errno;
    if (now.st_gid != t.st.st_gid && ::fchown(fd, static_cast<uid_t>(-1), t.st.st_gid) != 0) {
      if (!CannotRepresent(errno)) return errno;
      if (t.w.dir_st.st_gid != now.st_gid)
        (void)::fchown(fd, static_cast<uid_t>(-1), t.w.dir_st.st_gid);
    }
    if (::fstat(fd, &now) != 0) return errno;
    if (now.st_uid != t.st.st_uid) want &= ~static_cast<mode_t>(S_ISUID);
    if (now.st_gid != t.st.st_gid) want &= ~static_cast<mode_t>(S_ISGID);
  } else {
    mode_t mask = ::umask(0);
    ::umask(mask);
    want = 0666 & ~mask;
  }
  if ((now.st_mode & 07777) != want && ::fchmod(fd, want) != 0 && !CannotRepresent(errno))
    return errno;
  if (!t.exists || !session) return 0;
  if (::fstat(fd, &now) != 0) return errno;
  std::vector<std::string> parts;
  if (now.st_uid != t.st.st_uid)
    parts.push_back("belongs to " + OwnerName(now.st_uid) + ", not " + OwnerName(t.st.st_uid));
  if (now.st_gid != t.st.st_gid)
    parts.push_back("has group " + GroupName(now.st_gid) + ", not " + GroupName(t.st.st_gid));
  if ((now.st_mode & 07777) != (t.st.st_mode & 07777))
    parts.push_back("has mode " + Octal(now.st_mode) + ", not " + Octal(t.st.st_mode));
  if (parts.empty()) return 0;
  std::string sentence = "The new " + path + " " + Listed(parts) +
                         ": the file system or this user's rights allow no closer";
  session->Notify(CanonicalName(t) + " owner", std::move(sentence));
  return 0;
}

// The renames reach the disk only with their directory. A file system without directory
// flushes says EINVAL: there is nothing more to wait for there.
int SyncDirectory(int dir) {
  UniqueFd readable(Reopen(dir, O_RDONLY | O_DIRECTORY));
  if (!readable.valid()) return errno;
  return ::fsync(readable.get()) != 0 && errno != EINVAL ? errno : 0;
}

// Whether new names may be made in the directory, asked of the kernel as the identity the
// write runs as: 0, or the code that says why not.
int DirectoryTakesNewFile(int dir) {
  return ::faccessat(dir, ".", W_OK | X_OK, AT_EACCESS) == 0 ? 0 : errno;
}

bool TakesNoFile(int rc) { return rc == EACCES || rc == EPERM || rc == EROFS; }

// A scratch-named second name of the old file beside `beside` (a name in the file's
// directory): a hard link where the file system has them, else a copy with the same owner,
// mode and time, flushed. Linked through the descriptor of the old file, so it is the file
// that was read.
int LinkOrCopy(const Target& t, int src, const std::string& beside, std::string* scratch) {
  const int dir = t.w.dir.get();
  RemoveDeadScratch(dir, beside);
  Fd copy;
  if (int rc = CreateScratch(dir, beside, scratch, &copy)) return rc;
  // The name is ours now; the link takes it over once it is free again. Where it cannot be
  // freed, or the link is refused, the copy goes into a file of our own.
  if (::unlinkat(dir, scratch->c_str(), 0) == 0) {
    if (::linkat(AT_FDCWD, DescriptorPath(src).c_str(), dir, scratch->c_str(), AT_SYMLINK_FOLLOW) ==
        0)
      return 0;
    if (int made = CreateScratch(dir, beside, scratch, &copy)) return made;
  }
  int rc = WriteContent(FileEdit::OfOldFile(), src, t.st.st_size, copy.get());
  if (rc == 0) rc = TakeOwnerAndMode(t, copy.get(), t.w.leaf, nullptr);
  if (rc == 0) {
    struct timespec times[2] = {t.st.st_atim, t.st.st_mtim};
    ::futimens(copy.get(), times);
    if (::fsync(copy.get()) != 0) rc = errno;
  }
  if (int closed = copy.Close(); rc == 0) rc = closed;
  if (rc != 0) ::unlinkat(dir, scratch->c_str(), 0);
  return rc;
}

// The name of a copy beside the file as the user should see it.
std::string Shown(const std::string& path, const std::string& name) {
  return DirectoryOf(path).empty() ? name : JoinPath(DirectoryOf(path), name);
}

// A name held by someone else is theirs: replacing or filling it would take it from them.
int RefuseHeldName(const std::string& path, const std::string& shown, const struct stat& st) {
  const uid_t self = static_cast<uid_t>(::setfsuid(static_cast<uid_t>(-1)));
  if (st.st_uid == self) return 0;
  NoteRefusal(kBackupHeld, path,
              "the backup name " + shown + " is held by " + OwnerName(st.st_uid) + ", not by " +
                  OwnerName(self) + "; move it away and save again");
  return kBackupHeld;
}

// NAME.bak is made in two steps, so that a batch that fails leaves the older backup as it
// was: the old file is first given a scratch name beside the backup (before any rename), and
// takes the backup's name only once every file of the batch is in place.
// The first step's check: *already when the backup already is the old file (left by a run
// killed right after making it), which then stays as it is: renaming another link of the
// same file over it would do nothing and leave the link behind as a scratch file.
int CheckBackupName(const std::string& path, const Target& t, bool* already) {
  const std::string bak = t.w.leaf + ".bak";
  struct stat existing {};
  *already = false;
  if (::fstatat(t.w.dir.get(), bak.c_str(), &existing, AT_SYMLINK_NOFOLLOW) != 0) return 0;
  if (existing.st_dev == t.st.st_dev && existing.st_ino == t.st.st_ino) {
    *already = true;
    return 0;
  }
  return RefuseHeldName(path, Shown(path, bak), existing);
}

int StageBackup(const Target& t, int src, std::string* stage) {
  return LinkOrCopy(t, src, t.w.leaf + ".bak", stage);
}

int PlaceBackup(const Target& t, std::string* stage) {
  const int dir = t.w.dir.get();
  const std::string bak = t.w.leaf + ".bak";
  if (::renameat(dir, stage->c_str(), dir, bak.c_str()) != 0) return errno;
  stage->clear();
  return 0;
}

constexpr std::string_view kFirstEnd = ".vxqinst-first";

// NAME.vxqinst-first: the file as the installer first found it. Anything of that name stays
// as it is, so the copy is made once and never replaced.
int MakeFirstCopy(const std::string& path, const Target& t, int src, std::string* made) {
  const int dir = t.w.dir.get();
  const std::string first = t.w.leaf + std::string(kFirstEnd);
  struct stat existing {};
  if (::fstatat(dir, first.c_str(), &existing, AT_SYMLINK_NOFOLLOW) == 0 || errno != ENOENT)
    return 0;
  std::string scratch;
  if (int rc = LinkOrCopy(t, src, first, &scratch)) return rc;
  int rc = 0;
  if (::renameat2(dir, scratch.c_str(), dir, first.c_str(), RENAME_NOREPLACE) != 0) {
    rc = errno;
    if (rc == EINVAL || rc == ENOSYS) {
      // No such rename here (some FUSE file systems): a link never replaces either; where
      // there are no links, the look above stands, under the directory's lock.
      rc = ::linkat(dir, scratch.c_str(), dir, first.c_str(), 0) == 0 ? 0 : errno;
      if (rc == EPERM || rc == EOPNOTSUPP)
        rc = ::renameat(dir, scratch.c_str(), dir, first.c_str()) == 0 ? 0 : errno;
    }
  }
  ::unlinkat(dir, scratch.c_str(), 0);  // gone after a rename; after a link, the spare name
  if (rc == EEXIST) return 0;
  if (rc == 0) *made = Shown(path, first);
  return rc;
}

// The new file takes the old one's name. A new file must not replace one that appeared
// meanwhile.
int PutInPlace(const std::string& scratch, const Target& t, const FileIdentity& old) {
  const int dir = t.w.dir.get();
  const char* name = t.w.leaf.c_str();
  if (!t.exists) {
    if (::renameat2(dir, scratch.c_str(), dir, name, RENAME_NOREPLACE) == 0) return 0;
    if (errno == EEXIST) return kChanged;
    if (errno != EINVAL && errno != ENOSYS) return errno;
    if (::linkat(dir, scratch.c_str(), dir, name, 0) == 0)
      return ::unlinkat(dir, scratch.c_str(), 0), 0;
    if (errno == EEXIST) return kChanged;
  } else {
    struct stat now {};
    if (::fstatat(dir, name, &now, AT_SYMLINK_NOFOLLOW) != 0 || now.st_dev != old.dev ||
        now.st_ino != old.ino)
      return kChanged;
  }
  return ::renameat(dir, scratch.c_str(), dir, name) != 0 ? errno : 0;
}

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

}  // namespace

bool IsScratchName(std::string_view file_name) {
  return file_name.size() > kScratchEnd.size() + 1 && file_name[0] == '.' &&
         file_name.ends_with(kScratchEnd);
}

// ---- the batch ----

struct WriteBatch::Prepared {
  std::string path;  // as the caller named it
  std::string key;   // one name for the file however it was named
  Target t;
  Fd old;
  FileIdentity old_id{};
  bool in_place = false;
  std::optional<FileEdit> edit;  // kept for a write in place, made at the commit
  std::string scratch;           // the new file (a name in t.w.dir), until it is in place
  FileIdentity new_id{};
  std::string keep;           // a second name of the old file while other renames are pending
  bool wants_backup = false;  // the first write of the run to this file: NAME.bak is due
  std::string stage;          // the old file under a scratch name, until it becomes NAME.bak
  WriteReport report;
  std::vector<std::string> parts;  // what the write changes, for the session's account

  ~Prepared() {
    if (scratch.empty() && keep.empty() && stage.empty()) return;
    OwnerIdentity as_owner(t.w);
    for (const std::string* name : {&scratch, &keep, &stage})
      if (!name->empty()) ::unlinkat(t.w.dir.get(), name->c_str(), 0);
  }
};

namespace {

int Prepare(const std::string& path, const FileEdit& edit, WriteSession* session,
            WriteBatch::Prepared* p) {
  p->path = path;
  p->report.path = path;
  p->parts = edit.parts();
  Target& t = p->t;
  if (int rc = Resolve(path, edit.create_if_missing(), edit.only_if_new(), &t)) return rc;
  OwnerIdentity as_owner(t.w);
  if (int rc = as_owner.error()) return rc;
  const int dir = t.w.dir.get();
  int64_t old_size = 0;
  if (t.exists) {
    if (int rc = OpenOld(path, t, &p->old)) return rc;
    p->old_id = IdentityOf(p->old.get());
    old_size = p->old_id.size;
    if (int rc = CheckExpectations(edit, session, p->old.get(), p->old_id)) return rc;
    if (int rc = CheckBeginning(edit, p->old.get())) return rc;
  } else if (edit.expected_identity() || !edit.expectations().empty()) {
    return kChanged;  // the file read earlier is gone
  }
  p->key = CanonicalName(t);

  // Decided here, from the directory, and only here: a scratch file refused later is a
  // failed write, never a reason to write over the old bytes.
  if (int rc = DirectoryTakesNewFile(dir)) {
    if (!TakesNoFile(rc) || !t.exists || edit.copy_of() >= 0) return rc;
    p->in_place = true;
    p->edit = edit;
    return 0;
  }

  RemoveDeadScratch(dir, t.w.leaf);
  Fd fresh;
  int rc = CreateScratch(dir, t.w.leaf, &p->scratch, &fresh);
  if (rc != 0) {
    p->scratch.clear();
    return rc;
  }
  rc = WriteContent(edit, p->old.get(), old_size, fresh.get());
  if (rc == 0) rc = TakeOwnerAndMode(t, fresh.get(), path, session);
  if (rc == 0) rc = ApplyStamp(edit, fresh.get());
  if (rc == 0 && ::fsync(fresh.get()) != 0) rc = errno;
  p->new_id = IdentityOf(fresh.get());
  if (int closed = fresh.Close(); rc == 0) rc = closed;
  // One backup per file and run, however the file is named; the first ever is kept too.
  // Both are made at the commit; a name that cannot take the backup stops the write here.
  if (rc == 0 && session && t.exists && !session->HasBackup(p->key)) {
    bool already = false;
    rc = CheckBackupName(path, t, &already);
    p->wants_backup = rc == 0;
    if (already) p->report.backup = Shown(path, t.w.leaf + ".bak");
  }
  return rc;
}

// After its rename: the old file back at its name (a file that was new: taken away).
int PutBack(WriteBatch::Prepared& p) {
  OwnerIdentity as_owner(p.t.w);
  const int dir = p.t.w.dir.get();
  const char* name = p.t.w.leaf.c_str();
  if (!p.t.exists) {
    struct stat now {};
    if (::fstatat(dir, name, &now, AT_SYMLINK_NOFOLLOW) != 0 || now.st_ino != p.new_id.ino)
      return kChanged;
    return ::unlinkat(dir, name, 0) != 0 ? errno : 0;
  }
  if (::renameat(dir, p.keep.c_str(), dir, name) != 0) return errno;
  p.keep.clear();
  return 0;
}

}  // namespace

WriteBatch::WriteBatch(WriteSession* session) : session_(session) {}

WriteBatch::~WriteBatch() = default;

int WriteBatch::Add(const std::string& path, const FileEdit& edit) {
  if (failed_ != 0) return failed_;
  if (committed_) return EINVAL;
  auto p = std::make_unique<Prepared>();
  if (int rc = Prepare(path, edit, session_, p.get())) {
    failed_ = rc;
    failed_path_ = path;
    return rc;
  }
  files_.push_back(std::move(p));
  return 0;
}

int WriteBatch::Commit(BatchResult* result) {
  BatchResult local;
  BatchResult& r = result ? *result : local;
  r = BatchResult{};
  auto fail = [&](int code, const std::string& path) {
    r.code = code;
    r.failed_path = path;
    r.changed = !r.written.empty();
    for (const auto& p : files_) r.reports.push_back(p->report);
    return code;
  };
  if (committed_) return fail(EINVAL, "");
  committed_ = true;
  if (failed_ != 0) return fail(failed_, failed_path_);

  std::vector<Prepared*> renamed;
  std::vector<Prepared*> in_place;
  for (const auto& p : files_) (p->in_place ? in_place : renamed).push_back(p.get());

  // Every old file but the last renamed keeps a second name until all renames are done, so
  // that a failed rename can put the earlier ones back. Made before the first rename: a
  // failure here changes nothing.
  for (size_t i = 0; i < renamed.size(); ++i) {
    Prepared& p = *renamed[i];
    if (!p.t.exists) continue;
    OwnerIdentity as_owner(p.t.w);
    int rc = as_owner.error();
    if (rc == 0 && i + 1 < renamed.size()) rc = LinkOrCopy(p.t, p.old.get(), p.t.w.leaf, &p.keep);
    if (rc != 0) p.keep.clear();
    if (rc == 0 && p.wants_backup && p.report.backup.empty()) {
      rc = StageBackup(p.t, p.old.get(), &p.stage);
      if (rc != 0) p.stage.clear();
    }
    // The first copy holds the file as it was before any change: made before the rename, so
    // that no kill can leave the next run to take it from a changed file. Nothing else has
    // that name yet, and the file it copies is unchanged if the batch fails.
    if (rc == 0 && p.wants_backup)
      rc = MakeFirstCopy(p.path, p.t, p.old.get(), &p.report.first_copy);
    if (rc != 0) return fail(rc, p.path);
  }
  for (size_t i = 0; i < renamed.size(); ++i) {
    Prepared& p = *renamed[i];
    int rc = 0;
    {
      OwnerIdentity as_owner(p.t.w);
      rc = as_owner.error();
      if (rc == 0) rc = PutInPlace(p.scratch, p.t, p.old_id);
    }
    if (rc != 0) {
      // The earlier files get their old selves back, the last renamed first; written keeps
      // only those that could not be put back.
      r.written.clear();
      for (size_t j = i; j-- > 0;)
        if (PutBack(*renamed[j]) != 0) r.written.insert(r.written.begin(), renamed[j]->path);
      for (size_t j = 0; j < i; ++j) {
        OwnerIdentity as_owner(renamed[j]->t.w);
        (void)SyncDirectory(renamed[j]->t.w.dir.get());
      }
      return fail(rc, p.path);
    }
    p.scratch.clear();
    r.written.push_back(p.path);
  }
  for (Prepared* p : renamed) {
    if (!p->keep.empty()) {
      OwnerIdentity as_owner(p->t.w);
      ::unlinkat(p->t.w.dir.get(), p->keep.c_str(), 0);
      p->keep.clear();
    }
    if (session_ && p->t.exists) session_->NoteReplaced(p->old_id, p->new_id);
    p->report.written = p->new_id;
  }
  // Every file is in place: the old ones become the backups.
  // The save itself has succeeded by now, so a backup that cannot be kept is said, not failed.
  for (Prepared* p : renamed) {
    if (!p->wants_backup) continue;
    OwnerIdentity as_owner(p->t.w);
    int rc = as_owner.error();
    if (rc == 0 && !p->stage.empty()) rc = PlaceBackup(p->t, &p->stage);
    if (rc == 0) p->report.backup = Shown(p->path, p->t.w.leaf + ".bak");
    if (rc != 0 && session_)
      session_->Notify(
          p->key + ".bak",
          FileMessage("The old " + p->path + " could not be kept as its backup", rc, p->path));
    if (session_) session_->NoteBackup(p->key);
  }
  std::set<std::pair<dev_t, ino_t>> flushed;
  for (Prepared* p : renamed) {
    if (!flushed.insert({p->t.w.dir_st.st_dev, p->t.w.dir_st.st_ino}).second) continue;
    OwnerIdentity as_owner(p->t.w);
    if (int rc = SyncDirectory(p->t.w.dir.get())) return fail(rc, p->path);
  }
  if (session_)
    for (Prepared* p : renamed)
      session_->NoteWritten(p->key, p->path, p->parts, p->report, !p->t.exists);

  // Last, what cannot be put back.
  for (Prepared* p : in_place) {
    OwnerIdentity as_owner(p->t.w);
    int rc = as_owner.error();
    if (rc == 0) rc = WriteInPlace(*p->edit, p->old.get(), p->old_id.size);
    if (rc != 0) return fail(rc, p->path);
    const FileIdentity now = IdentityOf(p->old.get());
    if (session_) {
      session_->NoteNoBackup(p->path);
      session_->NoteBackup(p->key);  // changed now: no later write may back it up
      session_->NoteReplaced(p->old_id, now);
    }
    p->report.in_place = true;
    p->report.written = now;
    if (session_) session_->NoteWritten(p->key, p->path, p->parts, p->report, false);
    r.written.push_back(p->path);
  }
  for (const auto& p : files_) r.reports.push_back(p->report);
  return 0;
}

int SafeWrite(const std::string& path, const FileEdit& edit, WriteSession* session,
              WriteReport* report) {
  WriteBatch batch(session);
  BatchResult result;
  int rc = batch.Add(path, edit);
  if (rc == 0) rc = batch.Commit(&result);
  if (report && !result.reports.empty()) *report = result.reports.front();
  return rc;
}

void WriteSession::NoteWritten(const std::string& key, const std::string& path,
                               const std::vector<std::string>& parts, const WriteReport& report,
                               bool created) {
  auto at = std::find(written_keys_.begin(), written_keys_.end(), key);
  if (at == written_keys_.end()) {
    written_keys_.push_back(key);
    written_.push_back(
        Written{path, {}, report.backup, report.first_copy, report.in_place, created});
    at = written_keys_.end() - 1;
  }
  Written& w = written_[static_cast<size_t>(at - written_keys_.begin())];
  for (const std::string& part : parts)
    if (std::find(w.parts.begin(), w.parts.end(), part) == w.parts.end()) w.parts.push_back(part);
  // The first write says where the file as it was before the run is: a backup a later
  // write made would hold this run's own changes.
  w.in_place = w.in_place || report.in_place;
}

bool WritesInPlace(const WalkedPath& walked) {
  if (!walked.exists()) return false;
  OwnerIdentity as_owner(walked);
  return as_owner.error() == 0 && TakesNoFile(DirectoryTakesNewFile(walked.dir.get()));
}

int CheckWritable(const std::string& path) {
  Target t;
  if (int rc = Resolve(path, false, false, &t)) return rc;
  OwnerIdentity as_owner(t.w);
  if (int rc = as_owner.error()) return rc;
  Fd old;
  return OpenOld(path, t, &old);
}

}  // namespace vxq::platform
