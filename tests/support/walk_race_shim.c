// Preloaded into the real binary by the hostile-user tests, to make the races of a path
// certain instead of likely, and to make the identity switch fail:
//
//   VXQ_PAUSE_AFTER_LOOKUP  a name: the process stops itself (SIGSTOP) right after its Nth
//                           O_PATH look-up of that name (the path walk's step), before it
//                           opens anything; the test swaps the entry and sends SIGCONT
//   VXQ_PAUSE_AT            N (default 1)
//   VXQ_REFUSE_SETGROUPS    setgroups fails with EPERM
//   VXQ_IGNORE_SETFSUID     setfsuid and setfsgid answer as if they switched, changing nothing
#ifndef _GNU_SOURCE
#define _GNU_SOURCE
#endif
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <stdarg.h>
#include <stdlib.h>
#include <string.h>
#include <sys/fsuid.h>
#include <sys/types.h>

static long g_seen = 0;

static void AfterLookup(const char* path, int flags) {
  const char* name = getenv("VXQ_PAUSE_AFTER_LOOKUP");
  if (!name || !path || !(flags & O_PATH) || strcmp(path, name) != 0) return;
  const char* at = getenv("VXQ_PAUSE_AT");
  if (++g_seen == (at ? atol(at) : 1)) raise(SIGSTOP);
}

static int OpenAt(const char* real_name, int dirfd, const char* path, int flags, va_list ap) {
  mode_t mode = (flags & (O_CREAT | O_TMPFILE)) ? (mode_t)va_arg(ap, int) : 0;
  typedef int (*Fn)(int, const char*, int, ...);
  Fn real = (Fn)dlsym(RTLD_NEXT, real_name);
  int fd = real(dirfd, path, flags, mode);
  int saved = errno;
  AfterLookup(path, flags);
  errno = saved;
  return fd;
}

int openat(int dirfd, const char* path, int flags, ...) {
  va_list ap;
  va_start(ap, flags);
  int fd = OpenAt("openat", dirfd, path, flags, ap);
  va_end(ap);
  return fd;
}

int openat64(int dirfd, const char* path, int flags, ...) {
  va_list ap;
  va_start(ap, flags);
  int fd = OpenAt("openat64", dirfd, path, flags, ap);
  va_end(ap);
  return fd;
}

int setgroups(size_t size, const gid_t* list) {
  if (getenv("VXQ_REFUSE_SETGROUPS")) {
    errno = EPERM;
    return -1;
  }
  typedef int (*Fn)(size_t, const gid_t*);
  return ((Fn)dlsym(RTLD_NEXT, "setgroups"))(size, list);
}

int setfsuid(uid_t uid) {
  typedef int (*Fn)(uid_t);
  Fn real = (Fn)dlsym(RTLD_NEXT, "setfsuid");
  return getenv("VXQ_IGNORE_SETFSUID") ? real((uid_t)-1) : real(uid);
}

int setfsgid(gid_t gid) {
  typedef int (*Fn)(gid_t);
  Fn real = (Fn)dlsym(RTLD_NEXT, "setfsgid");
  return getenv("VXQ_IGNORE_SETFSUID") ? real((gid_t)-1) : real(gid);
}
