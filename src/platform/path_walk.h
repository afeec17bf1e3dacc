#pragma once
// The one way from a path to a file. A path is reached one component at a time from a
// directory descriptor, each step opened O_PATH|O_NOFOLLOW; links are read and followed
// here, a bounded number of times, never by the kernel. Ownership may only narrow along the
// way: a directory or link of one ordinary user never leads to something of another user or
// of root, so nobody can point the administrator's run at a file they could not touch
// themselves. Links of the process file system (/proc/self/fd/N and the like) stand for
// open descriptors, not names, and are refused.
//
// What the walk returns is a descriptor of the final directory, its status (owner, group,
// mode) and the leaf name; every later operation on the file is relative to that
// descriptor, so a name swapped after the walk cannot redirect it.

#include <sys/stat.h>
#include <sys/types.h>

#include <functional>
#include <string>
#include <string_view>

#include "platform/unique_fd.h"

namespace vxq::platform {

struct WalkedPath {
  UniqueFd dir;             // O_PATH descriptor of the directory that holds the leaf
  struct stat dir_st {};    // its owner, group and mode
  bool dir_shared = false;  // someone besides its owner may create and remove names in it
  std::string leaf;         // the name in dir; empty when the path names a directory itself
  UniqueFd file;            // O_PATH|O_NOFOLLOW descriptor of the leaf when it exists
  struct stat file_st {};   // its status (valid when file is)
  bool exists() const { return file.valid(); }
  // The path's last component was a link (followed to leaf in dir, or to nothing).
  bool through_link = false;
  std::string link_target;  // what that last link pointed to
};

// Walks path (relative paths start at the current directory). The leaf may be missing; a
// missing directory on the way is ENOENT. Returns 0, an errno value, or one of the codes
// of files.h (kLinkRefused, kUnsafeOwner); the cause of a refusal is kept for FileMessage.
int WalkPath(std::string_view path, WalkedPath* out);
// The same from the directory already walked (name may hold further components).
int WalkFrom(const WalkedPath& dir, std::string_view name, WalkedPath* out);

// True when a directory with this status lets someone besides its owner add or remove
// names: writable by others, or by a group that holds anyone else.
bool SharedDirectory(const struct stat& dir_st);

// "/proc/self/fd/N": the path that reopens an open descriptor as exactly the file it is.
std::string DescriptorPath(int fd);
// Reopens an O_PATH descriptor with flags (O_RDONLY, O_RDWR, O_DIRECTORY...) as the file it
// holds, under the current file system identity; -1 with errno set on failure.
int Reopen(int fd, int flags);

// Calls visit with each name in the directory that listing holds open for reading (see
// Reopen), "." and ".." too, until visit returns false; the descriptor is taken over and
// closed. 0, or the errno of a listing that could not begin; a read error ends the list.
int ForEachName(UniqueFd listing, const std::function<bool(const char* name)>& visit);

// Who a user id is in a message: "root", "user 1000 (ann)" or "user 61001".
std::string OwnerName(uid_t uid);

// The cause of the last refusal of the walk (or of an operation on its result) in this
// thread, for the message that names it: the code and a sentence fragment, such as "a link
// to /etc/shadow; the link belongs to user 61001 and /etc/shadow to root".
struct WalkRefusal {
  int code = 0;
  std::string path;   // the path whose operation was refused
  std::string cause;  // empty when there is nothing to add
};
void NoteRefusal(int code, std::string path, std::string cause);
const WalkRefusal& LastRefusal();

}  // namespace vxq::platform
