// NAME.bak, the file as it was before this run's first write to it, and NAME.vxqinst-first,
// the file as the installer first found it.
#include <fcntl.h>
#include <stdio.h>
#include <sys/fsuid.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/safe_write_internal.h"

namespace vxq::platform::safe_write_internal {
namespace {

// A name held by someone else is theirs: replacing or filling it would take it from them.
int RefuseHeldName(const std::string& path, const std::string& shown, const struct stat& st) {
  const uid_t self = static_cast<uid_t>(::setfsuid(static_cast<uid_t>(-1)));
  if (st.st_uid == self) return 0;
  NoteRefusal(kBackupHeld, path,
              "the backup name " + shown + " is held by " + OwnerName(st.st_uid) + ", not by " +
                  OwnerName(self) + "; move it away and save again");
  return kBackupHeld;
}

constexpr std::string_view kFirstEnd = ".vxqinst-first";

}  // namespace

// The name of a copy beside the file as the user should see it.
std::string Shown(const std::string& path, const std::string& name) {
  return DirectoryOf(path).empty() ? name : JoinPath(DirectoryOf(path), name);
}

// NAME.bak is made in two steps, so that a batch that fails leaves the older backup as it
// was: the old file is first given a scratch name beside the backup (before any rename), and
// takes the backup's name only once every file of the batch is in place.
// The first step's check: *already when the backup already is the old file (left by a run
// killed right after making it), which then stays as it is: renaming another link of the
// same file over it would do nothing and leave the link behind as a scratch file.
int CheckBackupName(const std::string& path, const WalkedPath& w, bool* already) {
  const std::string bak = w.leaf + ".bak";
  struct stat existing {};
  *already = false;
  if (::fstatat(w.dir.get(), bak.c_str(), &existing, AT_SYMLINK_NOFOLLOW) != 0) return 0;
  if (existing.st_dev == w.file_st.st_dev && existing.st_ino == w.file_st.st_ino) {
    *already = true;
    return 0;
  }
  return RefuseHeldName(path, Shown(path, bak), existing);
}

int StageBackup(const WalkedPath& w, int src, std::string* stage) {
  return LinkOrCopy(w, src, w.leaf + ".bak", stage);
}

int PlaceBackup(const WalkedPath& w, std::string* stage) {
  const int dir = w.dir.get();
  const std::string bak = w.leaf + ".bak";
  if (::renameat(dir, stage->c_str(), dir, bak.c_str()) != 0) return errno;
  stage->clear();
  return 0;
}

// NAME.vxqinst-first: the file as the installer first found it. Anything of that name stays
// as it is, so the copy is made once and never replaced.
int MakeFirstCopy(const std::string& path, const WalkedPath& w, int src, std::string* made) {
  const int dir = w.dir.get();
  const std::string first = w.leaf + std::string(kFirstEnd);
  struct stat existing {};
  if (::fstatat(dir, first.c_str(), &existing, AT_SYMLINK_NOFOLLOW) == 0 || errno != ENOENT)
    return 0;
  std::string scratch;
  if (int rc = LinkOrCopy(w, src, first, &scratch)) return rc;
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

}  // namespace vxq::platform::safe_write_internal
