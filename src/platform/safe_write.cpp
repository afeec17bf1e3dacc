#include "platform/safe_write.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <ctime>
#include <random>

#include "platform/signal_hold.h"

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
  notice_ = "No backup of " + path + ": its directory takes no new files";
}

std::optional<std::string> WriteSession::TakeNotice() {
  std::optional<std::string> n = std::move(notice_);
  notice_.reset();
  return n;
}

namespace {

constexpr size_t kBlock = 64 * 1024;

class Fd {
 public:
  explicit Fd(int fd = -1) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }
  void Reset(int fd) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
  }
  int Close() {
    int rc = fd_ >= 0 && ::close(fd_) != 0 ? errno : 0;
    fd_ = -1;
    return rc;
  }

 private:
  int fd_;
};

// The file a path names, found as the directory's owner.
struct Target {
  std::string real;  // the file itself: a link's target for a link
  bool is_link = false;
  bool exists = false;
  struct stat st {};
};

// lstat first: a link is followed only to an existing regular file, never created through.
int Resolve(const std::string& path, bool may_create, bool only_if_new, Target* t) {
  struct stat lst {};
  if (::lstat(path.c_str(), &lst) == 0 && only_if_new) return EEXIST;
  if (::lstat(path.c_str(), &lst) != 0) {
    if (errno != ENOENT) return errno;
    if (!may_create) return ENOENT;
    t->real = path;
    return 0;
  }
  t->real = path;
  t->st = lst;
  if (S_ISLNK(lst.st_mode)) {
    t->is_link = true;
    char* real = ::realpath(path.c_str(), nullptr);
    if (!real) return kLinkRefused;
    t->real = real;
    std::free(real);
    if (::lstat(t->real.c_str(), &t->st) != 0) return kLinkRefused;
  }
  if (!S_ISREG(t->st.st_mode)) {
    if (t->is_link) return kLinkRefused;
    return S_ISDIR(t->st.st_mode) ? EISDIR : kNotRegular;
  }
  if ((t->st.st_mode & 0222) == 0) return kReadOnly;
  t->exists = true;
  return 0;
}

// Opened for writing as well: the kernel then says whether the owner may change it.
int OpenOld(const Target& t, Fd* out) {
  int fd = ::open(t.real.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return t.is_link && errno != EMFILE && errno != ENFILE ? kLinkRefused : errno;
  out->Reset(fd);
  struct stat st {};
  if (::fstat(fd, &st) != 0) return errno;
  if (!S_ISREG(st.st_mode) || st.st_dev != t.st.st_dev || st.st_ino != t.st.st_ino) return kChanged;
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return 0;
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

// The new content into the scratch file, block by block, so a file of any size needs one
// block of memory. Holes of a sparse old file stay holes.
int WriteContent(const FileEdit& edit, int src, int64_t old_size, int dst) {
  if (edit.whole()) return WriteFully(dst, 0, edit.bytes().data(), edit.bytes().size());
  const int64_t base = BaseSize(edit, old_size);
  std::vector<uint8_t> block(kBlock);
  for (int64_t pos = 0; pos < base; pos += static_cast<int64_t>(kBlock)) {
    const size_t n = static_cast<size_t>(std::min<int64_t>(kBlock, base - pos));
    const bool patched = PatchMeets(edit, pos, n);
    if (!patched) {
      if (pos >= old_size) continue;
      off_t data = ::lseek(src, static_cast<off_t>(pos), SEEK_DATA);
      if ((data < 0 && errno == ENXIO) || data >= pos + static_cast<int64_t>(n)) continue;
    }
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
  if (::ftruncate(dst, static_cast<off_t>(base)) != 0) return errno;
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

std::string BaseName(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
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

// What a killed run left beside the file: its scratch files, which nobody will finish.
void RemoveDeadScratch(const std::string& beside) {
  const std::string dir = DirectoryOf(beside);
  const std::string base = BaseName(beside);
  DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
  if (!d) return;
  std::vector<std::string> dead;
  while (dirent* e = ::readdir(d)) {
    pid_t pid = ScratchOwner(e->d_name, base);
    if (pid > 0 && pid != ::getpid() && ::kill(pid, 0) != 0 && errno == ESRCH)
      dead.push_back(JoinPath(dir, e->d_name));
  }
  ::closedir(d);
  for (const std::string& name : dead) ::unlink(name.c_str());
}

// A name nobody else uses, opened O_EXCL|O_NOFOLLOW: never an existing file, never a link.
int CreateScratch(const std::string& beside, std::string* name, Fd* out) {
  static unsigned counter = 0;
  std::random_device rd;
  const std::string dir = DirectoryOf(beside);
  for (int attempt = 0; attempt < 16; ++attempt) {
    char middle[64];
    std::snprintf(middle, sizeof middle, ".%ld-%u-%08x", static_cast<long>(::getpid()), ++counter,
                  static_cast<unsigned>(rd()));
    *name = JoinPath(dir, "." + BaseName(beside) + middle + std::string(kScratchEnd));
    int fd = ::open(name->c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0) {
      out->Reset(fd);
      return 0;
    }
    if (errno != EEXIST) return errno;
  }
  return EEXIST;
}

// The old file's owner, group and permission bits; a new file gets what the umask leaves.
void TakeOwnerAndMode(const Target& t, int fd) {
  if (t.exists) {
    // Either change may be refused (the group of another, as an ordinary user); the file
    // then stays the writer's, as a file they saved themselves would.
    int refused = ::fchown(fd, t.st.st_uid, static_cast<gid_t>(-1));
    refused |= ::fchown(fd, static_cast<uid_t>(-1), t.st.st_gid);
    (void)refused;
    ::fchmod(fd, t.st.st_mode & 07777);
  } else {
    mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd, 0666 & ~mask);
  }
}

void SyncDirectory(const std::string& file) {
  const std::string dir = DirectoryOf(file);
  int dfd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
}

// NAME.bak: a hard link to the old file where the file system has them, else a copy with
// the same owner, mode and time; it replaces an older backup only once it is whole.
int MakeBackup(const Target& t, int src, std::string* backup) {
  const std::string bak = t.real + ".bak";
  // A backup that already is the old file (left by a run killed right after making it)
  // stays: renaming another link of the same file over it would do nothing and leave the
  // link behind as a scratch file.
  struct stat existing {};
  if (::lstat(bak.c_str(), &existing) == 0 && existing.st_dev == t.st.st_dev &&
      existing.st_ino == t.st.st_ino) {
    *backup = bak;
    return 0;
  }
  RemoveDeadScratch(bak);
  std::string scratch;
  Fd copy;
  if (int rc = CreateScratch(bak, &scratch, &copy)) return rc;
  copy.Close();
  ::unlink(scratch.c_str());
  int rc = 0;
  if (::link(t.real.c_str(), scratch.c_str()) != 0) {
    if (int made = CreateScratch(bak, &scratch, &copy)) return made;
    rc = WriteContent(FileEdit::OfOldFile(), src, t.st.st_size, copy.get());
    TakeOwnerAndMode(t, copy.get());
    if (rc == 0) {
      struct timespec times[2] = {t.st.st_atim, t.st.st_mtim};
      ::futimens(copy.get(), times);
      if (::fsync(copy.get()) != 0) rc = errno;
    }
    if (int closed = copy.Close(); rc == 0) rc = closed;
  }
  if (rc == 0 && ::rename(scratch.c_str(), bak.c_str()) != 0) rc = errno;
  if (rc != 0) {
    ::unlink(scratch.c_str());
    return rc;
  }
  *backup = bak;
  return 0;
}

// The new file takes the old one's name. A new file must not replace one that appeared
// meanwhile.
int PutInPlace(const std::string& scratch, const Target& t, const FileIdentity& old) {
  if (!t.exists) {
    if (::renameat2(AT_FDCWD, scratch.c_str(), AT_FDCWD, t.real.c_str(), RENAME_NOREPLACE) == 0)
      return 0;
    if (errno == EEXIST) return kChanged;
    if (errno != EINVAL && errno != ENOSYS) return errno;
    if (::link(scratch.c_str(), t.real.c_str()) == 0) return ::unlink(scratch.c_str()), 0;
    if (errno == EEXIST) return kChanged;
  } else {
    struct stat now {};
    if (::lstat(t.real.c_str(), &now) != 0 || now.st_dev != old.dev || now.st_ino != old.ino)
      return kChanged;
  }
  return ::rename(scratch.c_str(), t.real.c_str()) != 0 ? errno : 0;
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
    if (::ftruncate(fd, static_cast<off_t>(old_size)) == 0) ::fsync(fd);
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
  if (rc == 0 && final_size < old_size && ::ftruncate(fd, static_cast<off_t>(final_size)) != 0)
    rc = errno;
  // Only the file's owner may choose its time; anyone else's write leaves the time of the
  // write, as it would with any program.
  if (rc == 0 && (rc = ApplyStamp(edit, fd)) == EPERM) rc = 0;
  if (rc == 0 && ::fsync(fd) != 0) rc = errno;
  if (rc != 0) undo();
  return rc;
}

FileIdentity IdentityOf(int fd) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) return {};
  return FileIdentity{st.st_dev, st.st_ino, st.st_size};
}

// The file's name with its directory resolved: "VX.EXE" and "/r/VX.EXE" are one file.
std::string CanonicalName(const std::string& path) {
  const std::string dir = DirectoryOf(path);
  char* real = ::realpath(dir.empty() ? "." : dir.c_str(), nullptr);
  if (!real) return path;
  std::string name = JoinPath(real, BaseName(path));
  std::free(real);
  return name;
}

bool DirectoryTakesNoFile(int rc) { return rc == EACCES || rc == EPERM || rc == EROFS; }

}  // namespace

bool IsScratchName(std::string_view file_name) {
  return file_name.size() > kScratchEnd.size() + 1 && file_name[0] == '.' &&
         file_name.ends_with(kScratchEnd);
}

int SafeWrite(const std::string& path, const FileEdit& edit, WriteSession* session,
              WriteReport* report) {
  // A hang-up or SIGTERM never leaves the new content half-written beside the old file.
  SignalHold held;
  OwnerIdentity as_owner(path);
  Target t;
  if (int rc = Resolve(path, edit.create_if_missing(), edit.only_if_new(), &t)) return rc;
  Fd old;
  FileIdentity old_id{};
  int64_t old_size = 0;
  if (t.exists) {
    if (int rc = OpenOld(t, &old)) return rc;
    old_id = IdentityOf(old.get());
    old_size = old_id.size;
    if (int rc = CheckExpectations(edit, session, old.get(), old_id)) return rc;
  } else if (edit.expected_identity() || !edit.expectations().empty()) {
    return kChanged;  // the file read earlier is gone
  }

  RemoveDeadScratch(t.real);
  std::string scratch;
  Fd fresh;
  int rc = CreateScratch(t.real, &scratch, &fresh);
  if (rc != 0) {
    if (!t.exists || !DirectoryTakesNoFile(rc)) return rc;
    if ((rc = WriteInPlace(edit, old.get(), old_size)) != 0) return rc;
    FileIdentity now = IdentityOf(old.get());
    const WriteReport done{true, "", now};
    if (session) {
      session->NoteNoBackup(path);
      session->NoteReplaced(old_id, now);
      session->NoteWritten(path, edit.parts(), done, false);
    }
    if (report) *report = done;
    return 0;
  }
  rc = WriteContent(edit, old.get(), old_size, fresh.get());
  if (rc == 0) {
    TakeOwnerAndMode(t, fresh.get());
    rc = ApplyStamp(edit, fresh.get());
  }
  if (rc == 0 && ::fsync(fresh.get()) != 0) rc = errno;
  const FileIdentity new_id = IdentityOf(fresh.get());
  if (int closed = fresh.Close(); rc == 0) rc = closed;
  std::string backup;
  // One backup per file and run, however the file is named.
  const std::string key = CanonicalName(t.real);
  if (rc == 0 && session && t.exists && !session->HasBackup(key)) {
    rc = MakeBackup(t, old.get(), &backup);
    if (rc == 0) session->NoteBackup(key);
  }
  if (rc == 0) rc = PutInPlace(scratch, t, old_id);
  if (rc != 0) {
    ::unlink(scratch.c_str());
    return rc;
  }
  // The rename reaches the disk only with its directory.
  SyncDirectory(t.real);
  const WriteReport done{false, backup, new_id};
  if (session && t.exists) session->NoteReplaced(old_id, new_id);
  if (session) session->NoteWritten(path, edit.parts(), done, !t.exists);
  if (report) *report = done;
  return 0;
}

void WriteSession::NoteWritten(const std::string& path, const std::vector<std::string>& parts,
                               const WriteReport& report, bool created) {
  const std::string key = CanonicalName(path);
  auto at = std::find(written_keys_.begin(), written_keys_.end(), key);
  if (at == written_keys_.end()) {
    written_keys_.push_back(key);
    written_.push_back(Written{path, {}, report.backup, false, created});
    at = written_keys_.end() - 1;
  }
  Written& w = written_[static_cast<size_t>(at - written_keys_.begin())];
  for (const std::string& part : parts)
    if (std::find(w.parts.begin(), w.parts.end(), part) == w.parts.end()) w.parts.push_back(part);
  // The first write says where the file as it was before the run is: a backup a later
  // write made would hold this run's own changes.
  w.in_place = w.in_place || report.in_place;
}

int CheckWritable(const std::string& path) {
  OwnerIdentity as_owner(path);
  Target t;
  if (int rc = Resolve(path, false, false, &t)) return rc;
  Fd old;
  return OpenOld(t, &old);
}

}  // namespace vxq::platform
