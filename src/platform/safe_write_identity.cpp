// The old file's owner, group and mode carried over to the file that takes its place.
#include <grp.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "platform/plain_text.h"
#include "platform/safe_write_internal.h"

namespace vxq::platform::safe_write_internal {
namespace {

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

}  // namespace

FileIdentity IdentityOf(int fd) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) return {};
  return FileIdentity{st.st_dev, st.st_ino, st.st_size};
}

// One name for one file however the path spelled it: its directory's device and inode with
// the leaf, so "VX.EXE" and "/r/VX.EXE" are one file.
std::string CanonicalName(const WalkedPath& w) {
  return std::to_string(w.dir_st.st_dev) + ":" + std::to_string(w.dir_st.st_ino) + "/" + w.leaf;
}

// The old file's owner, group and permission bits on the scratch file, before it takes the
// old one's place; a new file gets what the umask leaves. Only what differs is changed, so
// a file system that holds none of it is never asked. A group the kernel refuses falls back
// to the directory's group, else the one the file was made with; set-id bits stay only with
// the owner and group they belong to. A real failure stops the write; what could not be
// given is put in notice, to be said once the file has taken the old one's place.
int TakeOwnerAndMode(const WalkedPath& w, int fd, const std::string& path, std::string* notice) {
  const struct stat& old = w.file_st;
  struct stat now {};
  if (::fstat(fd, &now) != 0) return errno;
  mode_t want = 0;
  if (w.exists()) {
    want = old.st_mode & 07777;
    if (now.st_uid != old.st_uid && ::fchown(fd, old.st_uid, static_cast<gid_t>(-1)) != 0 &&
        !CannotRepresent(errno))
      return errno;
    if (now.st_gid != old.st_gid && ::fchown(fd, static_cast<uid_t>(-1), old.st_gid) != 0) {
      if (!CannotRepresent(errno)) return errno;
      if (w.dir_st.st_gid != now.st_gid)
        (void)::fchown(fd, static_cast<uid_t>(-1), w.dir_st.st_gid);
    }
    if (::fstat(fd, &now) != 0) return errno;
    if (now.st_uid != old.st_uid) want &= ~static_cast<mode_t>(S_ISUID);
    if (now.st_gid != old.st_gid) want &= ~static_cast<mode_t>(S_ISGID);
  } else {
    mode_t mask = ::umask(0);
    ::umask(mask);
    want = 0666 & ~mask;
  }
  if ((now.st_mode & 07777) != want && ::fchmod(fd, want) != 0 && !CannotRepresent(errno))
    return errno;
  if (!w.exists() || !notice) return 0;
  if (::fstat(fd, &now) != 0) return errno;
  std::vector<std::string> parts;
  if (now.st_uid != old.st_uid)
    parts.push_back("belongs to " + OwnerName(now.st_uid) + ", not " + OwnerName(old.st_uid));
  if (now.st_gid != old.st_gid)
    parts.push_back("has group " + GroupName(now.st_gid) + ", not " + GroupName(old.st_gid));
  if ((now.st_mode & 07777) != (old.st_mode & 07777))
    parts.push_back("has mode " + Octal(now.st_mode) + ", not " + Octal(old.st_mode));
  if (parts.empty()) return 0;
  *notice = "The new " + path + " " + Listed(parts) +
            ": the file system or this user's rights allow no closer";
  return 0;
}

}  // namespace vxq::platform::safe_write_internal
