/*
 * Resolves a path to an open directory and a leaf name, checking who owns what it reaches before
 * going further. WalkPath and WalkFrom differ in the starting directory and share one loop, which
 * keeps a stack of components still to take and puts a link's target there in place of the link. A
 * step is judged against a guard, the status of the directory or link that led to it. A refusal
 * returns its code and leaves the path and cause in a per-thread record.
 */
#include "platform/path_walk.h"

#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <vector>

#include "platform/files.h"

namespace vxq::platform {

namespace {

// As many links as the kernel itself follows in one look-up.
constexpr int kMaxLinks = 40;
constexpr long kProcSuperMagic = 0x9fa0;

// Written by NoteRefusal alone: a later walk that succeeds or fails with a plain errno leaves the
// old entry, so compare its code with the one just returned.
thread_local WalkRefusal last_refusal;

// Ownership may pass from root to anyone, and stay with one user; never from one ordinary
// user to another or up to root. What the person running owns is theirs to trust, as root's.
bool Unsafe(const struct stat& from, const struct stat& to) {
  // With root running, a step from user 1000 to root is refused; with user 1000 running, the same
  // step passes because the owner is the runner.
  const uid_t runner = ::geteuid();
  return from.st_uid != 0 && from.st_uid != runner && from.st_uid != to.st_uid;
}

// "a link to T; the link belongs to A and T to B", or "L is a link to ..." for a link on
// the way rather than the path itself.
std::string LinkCause(const std::string& link, const std::string& target, const std::string& shown,
                      uid_t link_owner, const std::string& reached, uid_t reached_owner) {
  std::string cause = (link == shown ? std::string() : link + " is ") + "a link to " + target +
                      "; the link belongs to " + OwnerName(link_owner);
  if (reached == "/")
    return cause + ", and a link of one user may not lead by an absolute name through root's /";
  return cause + " and " + reached + " to " + OwnerName(reached_owner);
}

bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

std::string Join(const std::string& dir, const std::string& name) {
  if (dir.empty()) return name;
  if (dir.back() == '/') return dir + name;
  return dir + "/" + name;
}

// Empty components vanish: "a//b/" pushes b, then a, so a is taken first.
void PushComponents(std::string_view text, std::vector<std::string>* todo) {
  // Pushed last first, so that the next component is at the back.
  size_t end = text.size();
  while (end > 0) {
    size_t start = text.rfind('/', end - 1);
    start = start == std::string_view::npos ? 0 : start + 1;
    if (end > start) todo->emplace_back(text.substr(start, end - start));
    if (start == 0) break;
    end = start - 1;
  }
}

int Refuse(int code, const std::string& path, std::string cause) {
  NoteRefusal(code, path, std::move(cause));
  return code;
}

bool OnProcFs(int fd) {
  struct statfs fs {};
  return ::fstatfs(fd, &fs) == 0 && fs.f_type == kProcSuperMagic;
}

// link_fd holds the link itself, so the empty name reads the very link whose owner was checked. An
// empty result stands for failure.
std::string ReadLinkAt(int link_fd) {
  char target[PATH_MAX];
  ssize_t n = ::readlinkat(link_fd, "", target, sizeof target);
  return n > 0 ? std::string(target, static_cast<size_t>(n)) : std::string();
}

// The walk ends in cur, the directory that holds leaf.
void EndIn(UniqueFd cur, const struct stat& cur_st, std::string leaf, WalkedPath* out) {
  out->dir = std::move(cur);
  out->dir_st = cur_st;
  out->dir_shared = SharedDirectory(cur_st);
  out->leaf = std::move(leaf);
}

int Walk(UniqueFd cur, struct stat cur_st, std::string where, std::string_view path,
         const std::string& shown, WalkedPath* out) {
  *out = WalkedPath{};
  // Opened once for the whole walk: absolute names and absolute links start again from it, and its
  // device and inode tell when ".." has reached the top.
  UniqueFd root(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
  struct stat root_st {};
  if (!root.valid() || ::fstat(root.get(), &root_st) != 0) return errno;
  if (!path.empty() && path.front() == '/') {
    cur.Reset(::fcntl(root.get(), F_DUPFD_CLOEXEC, 0));
    if (!cur.valid()) return errno;
    cur_st = root_st;
    where = "/";
  }
  // Each step is judged against what led to it: the directory it is in, or the link that
  // named it.
  struct stat guard = cur_st;
  std::string link_name, link_text;  // the link that guard stands for, when it is one
  std::vector<std::string> todo;
  PushComponents(path, &todo);
  int links = 0;
  while (!todo.empty()) {
    const std::string name = std::move(todo.back());
    todo.pop_back();
    const bool last = todo.empty();
    if (name == ".") continue;
    if (name == "..") {
      if (SameFile(cur_st, root_st)) continue;
      UniqueFd up(::openat(cur.get(), "..", O_PATH | O_DIRECTORY | O_CLOEXEC));
      struct stat up_st {};
      if (!up.valid() || ::fstat(up.get(), &up_st) != 0) return errno;
      if (Unsafe(guard, up_st) && S_ISLNK(guard.st_mode))
        return Refuse(
            kLinkRefused, shown,
            LinkCause(link_name, link_text, shown, guard.st_uid, Join(where, ".."), up_st.st_uid));
      if (Unsafe(guard, up_st))
        return Refuse(kUnsafeOwner, shown,
                      (where.empty() ? std::string("its directory") : where) + " belongs to " +
                          OwnerName(guard.st_uid) + " and the directory above it to " +
                          OwnerName(up_st.st_uid));
      cur = std::move(up);
      cur_st = guard = up_st;
      where = Join(where, "..");
      continue;
    }
    UniqueFd step(::openat(cur.get(), name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
    if (!step.valid()) {
      const int err = errno;
      // A missing last name is a result, not an error: file stays invalid and dir is where the
      // name would be. After a dangling link, leaf is the missing name from its target.
      if (err == ENOENT && last) {
        EndIn(std::move(cur), cur_st, name, out);
        return 0;
      }
      return err;
    }
    struct stat st {};
    if (::fstat(step.get(), &st) != 0) return errno;
    const std::string here = Join(where, name);
    if (Unsafe(guard, st)) {
      if (S_ISLNK(guard.st_mode))
        return Refuse(kLinkRefused, shown,
                      LinkCause(link_name, link_text, shown, guard.st_uid, here, st.st_uid));
      return Refuse(kUnsafeOwner, shown,
                    (where.empty() ? std::string("its directory") : where) + " belongs to " +
                        OwnerName(guard.st_uid) + " and " + here + " in it to " +
                        OwnerName(st.st_uid));
    }
    if (S_ISLNK(st.st_mode)) {
      const std::string target = ReadLinkAt(step.get());
      if (OnProcFs(cur.get()))
        return Refuse(kLinkRefused, shown,
                      here +
                          " is a link of the process file system, which stands for an open "
                          "file rather than a name");
      // Counted over the whole walk, not per component: 40 links pass and the 41st gives ELOOP,
      // which also ends a loop of links.
      if (++links > kMaxLinks) return ELOOP;
      if (target.empty()) return ENOENT;
      if (last) {
        out->through_link = true;
        out->link_target = target;
      }
      // The target goes on top of what is left: in a/L/c, with L pointing to x/y, the next
      // components are x, y and c.
      PushComponents(target, &todo);
      if (target.front() == '/') {
        // This has to be asked before guard becomes root_st, since anything may follow root and
        // the link's owner would be forgotten. When root runs the walk, a link of user 1000 to
        // /etc/shadow stops here.
        if (Unsafe(st, root_st))
          return Refuse(kLinkRefused, shown,
                        LinkCause(here, target, shown, st.st_uid, "/", root_st.st_uid));
        cur.Reset(::fcntl(root.get(), F_DUPFD_CLOEXEC, 0));
        if (!cur.valid()) return errno;
        cur_st = guard = root_st;
        where = "/";
      } else {
        // A relative target starts in the directory that holds the link, so cur stays; the next
        // component is compared with the link's owner instead of the directory's.
        guard = st;
        link_name = here;
        link_text = target;
      }
      continue;
    }
    if (last && !S_ISDIR(st.st_mode)) {
      EndIn(std::move(cur), cur_st, name, out);
      out->file = std::move(step);
      out->file_st = st;
      return 0;
    }
    if (!S_ISDIR(st.st_mode)) return ENOTDIR;
    cur = std::move(step);
    cur_st = guard = st;
    where = here;
  }
  // The path names a directory.
  EndIn(std::move(cur), cur_st, "", out);
  return 0;
}

}  // namespace

int WalkPath(std::string_view path, WalkedPath* out) {
  if (path.empty()) return ENOENT;
  UniqueFd start(::open(".", O_PATH | O_DIRECTORY | O_CLOEXEC));
  struct stat st {};
  if (!start.valid() || ::fstat(start.get(), &st) != 0) return errno;
  return Walk(std::move(start), st, "", path, std::string(path), out);
}

// The descriptor is duplicated, so dir keeps its own. An empty name yields the directory itself
// with an empty leaf, and an absolute name starts at / instead of dir.
int WalkFrom(const WalkedPath& dir, std::string_view name, WalkedPath* out) {
  if (!dir.dir.valid()) return EBADF;
  UniqueFd start(::fcntl(dir.dir.get(), F_DUPFD_CLOEXEC, 0));
  if (!start.valid()) return errno;
  return Walk(std::move(start), dir.dir_st, "", name, std::string(name), out);
}

bool SharedDirectory(const struct stat& dir_st) {
  if (dir_st.st_mode & S_IWOTH) return true;
  if (!(dir_st.st_mode & S_IWGRP)) return false;
  // A group of the owner alone (a user's private group) shares nothing.
  const passwd* pw = ::getpwuid(dir_st.st_uid);
  // An owner with no account entry, or whose main group is another one, cannot be shown to be
  // alone in the group, so the directory counts as shared.
  if (!pw || pw->pw_gid != dir_st.st_gid) return true;
  const std::string owner = pw->pw_name;
  const group* gr = ::getgrgid(dir_st.st_gid);
  if (!gr) return true;
  for (char** member = gr->gr_mem; member && *member; ++member)
    if (owner != *member) return true;
  return false;
}

std::string DescriptorPath(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

// The entry in /proc is itself a link, so O_NOFOLLOW in flags would stop at it instead of opening
// the file.
int Reopen(int fd, int flags) {
  return ::open(DescriptorPath(fd).c_str(), flags | O_CLOEXEC | O_NOCTTY);
}

int ForEachName(UniqueFd listing, const std::function<bool(const char* name)>& visit) {
  if (!listing.valid()) return EBADF;
  DIR* d = ::fdopendir(listing.get());
  if (!d) return errno;
  // From here the stream owns the descriptor and closedir closes it; leaving it in listing too
  // would close it twice. When fdopendir fails, listing still holds it.
  listing.Release();
  while (dirent* e = ::readdir(d))
    if (!visit(e->d_name)) break;
  ::closedir(d);
  return 0;
}

std::string OwnerName(uid_t uid) {
  if (uid == 0) return "root";
  std::string name = "user " + std::to_string(uid);
  if (const passwd* pw = ::getpwuid(uid)) name += std::string(" (") + pw->pw_name + ")";
  return name;
}

void NoteRefusal(int code, std::string path, std::string cause) {
  last_refusal = WalkRefusal{code, std::move(path), std::move(cause)};
}

const WalkRefusal& LastRefusal() { return last_refusal; }

}  // namespace vxq::platform
