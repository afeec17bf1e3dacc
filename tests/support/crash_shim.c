// Preloaded into the real binary by the crash-point tests: counts every call that touches
// a file in one directory (opens, reads, writes, copies in the kernel, flushes, renames,
// links, removals, owner, mode and time changes, closes) and can end the process with
// SIGKILL right before call N, so the test sees the files exactly as a power cut or a kill at
// that moment leaves them.
//
//   VXQ_CRASH_DIR  absolute directory whose files count (the directory itself too)
//   VXQ_CRASH_LOG  file that receives one line per counted call: "N name fd path" (fd -1 for
//                  a call by path)
//   VXQ_CRASH_AT   N: SIGKILL before the Nth counted call
//   VXQ_CRASH_SIGNAL  another signal number to raise there instead (SIGTERM, SIGHUP)
//   VXQ_KERNEL_COPY_LOG  file that receives the bytes each counted copy_file_range copied
//
// It can also make counted calls fail, as a full disk, a failing device or a file system
// without links or owners answers them:
//
//   VXQ_FAIL_CALL   names of the calls that fail, separated by commas ("fsync", "link,linkat"),
//                   or "*" for every counted call (with VXQ_FAIL_AT: the Nth counted call)
//   VXQ_FAIL_AT     N: only the Nth of those calls fails (0 or unset: every one)
//   VXQ_FAIL_ERRNO  the errno they fail with; 0 makes them succeed without doing anything
//                   (a mode change the file system ignores)
//   VXQ_FAIL_PATH   only calls on a path ending with this (the directory's own path: its flush)
//   VXQ_FAIL_RULES  more such rules at once, separated by ';', each "names[@N]=E[:path end]",
//                   e.g. "link,linkat=1;fchown=1;fchmod=0"
//
// It can hold counted calls back until the test lets them go, so the test sees the moment
// right before a change (the call is logged before it waits):
//
//   VXQ_HOLD_CALL   names of the calls that wait, as VXQ_FAIL_CALL
//   VXQ_HOLD_PATH   only calls on a path ending with this
//   VXQ_HOLD_UNTIL  the file whose existence lets them go on
//
// Calls that only look (stat, access, lseek) are not counted: a kill before one of them
// leaves the same files as a kill before the next counted call.
#ifndef _GNU_SOURCE
#define _GNU_SOURCE
#endif
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <stdarg.h>
#include <stdbool.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/file.h>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <unistd.h>

struct FailRule {
  char names[128];
  long at;  // 0: every matching call
  int err;  // 0: succeed without doing it
  char end[256];
  long seen;
};

static struct FailRule g_rules[8];
static int g_rule_count = 0;

static long g_count = 0;
static long g_kill_at = -1;
static int g_signal = SIGKILL;
static int g_log = -2;  // -2: not set up yet; -1: no log
static const char* g_dir = NULL;
static size_t g_dir_len = 0;
static const char* g_hold_call = NULL;
static const char* g_hold_path = "";
static const char* g_hold_until = NULL;

#define REAL(type, name) ((type)dlsym(RTLD_NEXT, name))

static void Copy(char* out, size_t n, const char* from, size_t len) {
  if (len >= n) len = n - 1;
  memcpy(out, from, len);
  out[len] = '\0';
}

// "names[@N]=E[:end]"
static void ParseRule(const char* text, size_t len) {
  if (g_rule_count >= (int)(sizeof g_rules / sizeof g_rules[0])) return;
  const char* eq = memchr(text, '=', len);
  if (!eq) return;
  struct FailRule* r = &g_rules[g_rule_count++];
  memset(r, 0, sizeof *r);
  const char* at = memchr(text, '@', (size_t)(eq - text));
  Copy(r->names, sizeof r->names, text, (size_t)((at ? at : eq) - text));
  if (at) r->at = atol(at + 1);
  r->err = atoi(eq + 1);
  const char* colon = memchr(eq, ':', len - (size_t)(eq - text));
  if (colon) Copy(r->end, sizeof r->end, colon + 1, len - (size_t)(colon + 1 - text));
}

static void SetUpFailures(void) {
  const char* call = getenv("VXQ_FAIL_CALL");
  if (call && g_rule_count < (int)(sizeof g_rules / sizeof g_rules[0])) {
    struct FailRule* r = &g_rules[g_rule_count++];
    memset(r, 0, sizeof *r);
    Copy(r->names, sizeof r->names, call, strlen(call));
    const char* at = getenv("VXQ_FAIL_AT");
    const char* err = getenv("VXQ_FAIL_ERRNO");
    const char* end = getenv("VXQ_FAIL_PATH");
    r->at = at ? atol(at) : 0;
    r->err = err ? atoi(err) : 5; /* EIO */
    if (end) Copy(r->end, sizeof r->end, end, strlen(end));
  }
  const char* rules = getenv("VXQ_FAIL_RULES");
  while (rules && *rules) {
    const char* stop = strchr(rules, ';');
    size_t len = stop ? (size_t)(stop - rules) : strlen(rules);
    ParseRule(rules, len);
    rules = stop ? stop + 1 : NULL;
  }
}

static bool NameIn(const char* names, const char* name) {
  if (strcmp(names, "*") == 0) return true;
  size_t n = strlen(name);
  for (const char* p = names; *p;) {
    const char* comma = strchr(p, ',');
    size_t len = comma ? (size_t)(comma - p) : strlen(p);
    if (len == n && strncmp(p, name, n) == 0) return true;
    if (!comma) break;
    p = comma + 1;
  }
  return false;
}

static bool EndsWith(const char* s, const char* end) {
  size_t a = strlen(s), b = strlen(end);
  return b <= a && strcmp(s + a - b, end) == 0;
}

// -1: the call goes ahead; else the errno it fails with (0: it succeeds without effect).
static int Injected(const char* name, const char* full) {
  for (int i = 0; i < g_rule_count; ++i) {
    struct FailRule* r = &g_rules[i];
    if (!NameIn(r->names, name) || (r->end[0] && !EndsWith(full, r->end))) continue;
    ++r->seen;
    if (r->at == 0 || r->seen == r->at) return r->err;
  }
  return -1;
}

static void SetUp(void) {
  if (g_log != -2) return;
  g_log = -1;
  g_dir = getenv("VXQ_CRASH_DIR");
  g_dir_len = g_dir ? strlen(g_dir) : 0;
  const char* at = getenv("VXQ_CRASH_AT");
  const char* log = getenv("VXQ_CRASH_LOG");
  const char* sig = getenv("VXQ_CRASH_SIGNAL");
  if (at) g_kill_at = atol(at);
  SetUpFailures();
  g_hold_call = getenv("VXQ_HOLD_CALL");
  g_hold_until = getenv("VXQ_HOLD_UNTIL");
  if (getenv("VXQ_HOLD_PATH")) g_hold_path = getenv("VXQ_HOLD_PATH");
  if (sig) g_signal = atoi(sig);
  if (log) {
    typedef int (*OpenFn)(const char*, int, ...);
    OpenFn real_open = REAL(OpenFn, "open");
    g_log = real_open(log, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  }
}

static bool InDir(const char* full) {
  if (!g_dir || g_dir_len == 0) return false;
  if (strncmp(full, g_dir, g_dir_len) != 0) return false;
  return full[g_dir_len] == '\0' || full[g_dir_len] == '/';
}

// The absolute name of a path as the call sees it (relative to dirfd or the cwd).
static bool FullPath(int dirfd, const char* path, char* out, size_t n) {
  if (!path) return false;
  if (path[0] == '/') {
    snprintf(out, n, "%s", path);
    return true;
  }
  char base[PATH_MAX];
  if (dirfd == AT_FDCWD) {
    if (!getcwd(base, sizeof base)) return false;
  } else {
    char link[64];
    snprintf(link, sizeof link, "/proc/self/fd/%d", dirfd);
    ssize_t len = readlink(link, base, sizeof base - 1);
    if (len <= 0) return false;
    base[len] = '\0';
  }
  snprintf(out, n, "%s/%s", base, path);
  return true;
}

static bool FdPath(int fd, char* out, size_t n) {
  char link[64];
  snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  ssize_t len = readlink(link, out, n - 1);
  if (len <= 0) return false;
  out[len] = '\0';
  return true;
}

static int Count(const char* name, int fd, const char* full) {
  SetUp();
  if (!InDir(full)) return -1;
  ++g_count;
  if (g_log >= 0) {
    char line[PATH_MAX + 64];
    int len = snprintf(line, sizeof line, "%ld %s %d %s\n", g_count, name, fd, full);
    typedef ssize_t (*WriteFn)(int, const void*, size_t);
    static WriteFn real_write = NULL;
    if (!real_write) real_write = REAL(WriteFn, "write");
    if (len > 0) real_write(g_log, line, (size_t)len);
  }
  if (g_count == g_kill_at) raise(g_signal);
  if (g_hold_call && g_hold_until && NameIn(g_hold_call, name) && EndsWith(full, g_hold_path))
    while (access(g_hold_until, F_OK) != 0) usleep(10000);
  return Injected(name, full);
}

static int CountPath(const char* name, int dirfd, const char* path) {
  char full[PATH_MAX * 2];
  return FullPath(dirfd, path, full, sizeof full) ? Count(name, -1, full) : -1;
}

static int CountFd(const char* name, int fd) {
  char full[PATH_MAX];
  return FdPath(fd, full, sizeof full) ? Count(name, fd, full) : -1;
}

// What an injected failure returns in place of the call.
#define VXQ_INJECT(ret, injected)   \
  do {                              \
    int inj_ = (injected);          \
    if (inj_ >= 0) {                \
      if (inj_ == 0) return (ret)0; \
      errno = inj_;                 \
      return (ret)-1;               \
    }                               \
  } while (0)

static mode_t ModeArg(int flags, va_list ap) {
  return (flags & (O_CREAT | O_TMPFILE)) ? (mode_t)va_arg(ap, int) : 0;
}

#define VXQ_FD_CALL(ret, name, params, args, fd) \
  ret name params {                              \
    typedef ret(*Fn) params;                     \
    static Fn real = NULL;                       \
    if (!real) real = REAL(Fn, #name);           \
    VXQ_INJECT(ret, CountFd(#name, fd));         \
    return real args;                            \
  }

#define VXQ_PATH_CALL(ret, name, params, args, dirfd, path) \
  ret name params {                                         \
    typedef ret(*Fn) params;                                \
    static Fn real = NULL;                                  \
    if (!real) real = REAL(Fn, #name);                      \
    VXQ_INJECT(ret, CountPath(#name, dirfd, path));         \
    return real args;                                       \
  }

int open(const char* path, int flags, ...) {
  va_list ap;
  va_start(ap, flags);
  mode_t mode = ModeArg(flags, ap);
  va_end(ap);
  typedef int (*Fn)(const char*, int, ...);
  static Fn real = NULL;
  if (!real) real = REAL(Fn, "open");
  VXQ_INJECT(int, CountPath("open", AT_FDCWD, path));
  return real(path, flags, mode);
}

int open64(const char* path, int flags, ...) {
  va_list ap;
  va_start(ap, flags);
  mode_t mode = ModeArg(flags, ap);
  va_end(ap);
  typedef int (*Fn)(const char*, int, ...);
  static Fn real = NULL;
  if (!real) real = REAL(Fn, "open64");
  VXQ_INJECT(int, CountPath("open", AT_FDCWD, path));
  return real(path, flags, mode);
}

int openat(int dirfd, const char* path, int flags, ...) {
  va_list ap;
  va_start(ap, flags);
  mode_t mode = ModeArg(flags, ap);
  va_end(ap);
  typedef int (*Fn)(int, const char*, int, ...);
  static Fn real = NULL;
  if (!real) real = REAL(Fn, "openat");
  VXQ_INJECT(int, CountPath("openat", dirfd, path));
  return real(dirfd, path, flags, mode);
}

int openat64(int dirfd, const char* path, int flags, ...) {
  va_list ap;
  va_start(ap, flags);
  mode_t mode = ModeArg(flags, ap);
  va_end(ap);
  typedef int (*Fn)(int, const char*, int, ...);
  static Fn real = NULL;
  if (!real) real = REAL(Fn, "openat64");
  VXQ_INJECT(int, CountPath("openat", dirfd, path));
  return real(dirfd, path, flags, mode);
}

VXQ_PATH_CALL(int, creat, (const char* p, mode_t m), (p, m), AT_FDCWD, p)
VXQ_FD_CALL(ssize_t, read, (int fd, void* b, size_t n), (fd, b, n), fd)
VXQ_FD_CALL(ssize_t, write, (int fd, const void* b, size_t n), (fd, b, n), fd)
VXQ_FD_CALL(ssize_t, pread, (int fd, void* b, size_t n, off_t o), (fd, b, n, o), fd)
VXQ_FD_CALL(ssize_t, pread64, (int fd, void* b, size_t n, off64_t o), (fd, b, n, o), fd)
VXQ_FD_CALL(ssize_t, pwrite, (int fd, const void* b, size_t n, off_t o), (fd, b, n, o), fd)
VXQ_FD_CALL(ssize_t, pwrite64, (int fd, const void* b, size_t n, off64_t o), (fd, b, n, o), fd)
VXQ_FD_CALL(int, fsync, (int fd), (fd), fd)
VXQ_FD_CALL(int, fdatasync, (int fd), (fd), fd)
VXQ_FD_CALL(int, close, (int fd), (fd), fd)
VXQ_FD_CALL(int, fchown, (int fd, uid_t u, gid_t g), (fd, u, g), fd)
VXQ_FD_CALL(int, fchmod, (int fd, mode_t m), (fd, m), fd)
VXQ_FD_CALL(int, futimens, (int fd, const struct timespec t[2]), (fd, t), fd)
VXQ_FD_CALL(int, ftruncate, (int fd, off_t n), (fd, n), fd)
VXQ_FD_CALL(int, ftruncate64, (int fd, off64_t n), (fd, n), fd)
VXQ_FD_CALL(int, flock, (int fd, int op), (fd, op), fd)
VXQ_FD_CALL(int, fallocate, (int fd, int m, off_t o, off_t n), (fd, m, o, n), fd)
VXQ_FD_CALL(ssize_t, sendfile, (int out, int in, off_t* o, size_t n), (out, in, o, n), out)

// Counted by the file it writes to. The bytes the kernel copies never pass through the
// program, yet /proc's rchar and wchar count them; VXQ_KERNEL_COPY_LOG receives the count of
// each counted call that copied bytes, one a line, so a test can tell the two apart.
ssize_t copy_file_range(int in, off64_t* io, int out, off64_t* oo, size_t n, unsigned f) {
  typedef ssize_t (*Fn)(int, off64_t*, int, off64_t*, size_t, unsigned);
  static Fn real = NULL;
  static int tally = -2;  // -2: not opened yet; -1: no log
  if (!real) real = REAL(Fn, "copy_file_range");
  char full[PATH_MAX];
  const bool counted = FdPath(out, full, sizeof full) && (SetUp(), InDir(full));
  VXQ_INJECT(ssize_t, CountFd("copy_file_range", out));
  ssize_t done = real(in, io, out, oo, n, f);
  if (done > 0 && counted) {
    int saved = errno;
    typedef int (*OpenFn)(const char*, int, ...);
    typedef ssize_t (*WriteFn)(int, const void*, size_t);
    if (tally == -2) {
      const char* path = getenv("VXQ_KERNEL_COPY_LOG");
      tally =
          path ? REAL(OpenFn, "open")(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644) : -1;
    }
    if (tally >= 0) {
      char line[32];
      int len = snprintf(line, sizeof line, "%zd\n", done);
      if (len > 0) REAL(WriteFn, "write")(tally, line, (size_t)len);
    }
    errno = saved;
  }
  return done;
}

VXQ_PATH_CALL(int, rename, (const char* a, const char* b), (a, b), AT_FDCWD, b)
VXQ_PATH_CALL(int, renameat, (int da, const char* a, int db, const char* b), (da, a, db, b), db, b)
VXQ_PATH_CALL(int, renameat2, (int da, const char* a, int db, const char* b, unsigned f),
              (da, a, db, b, f), db, b)
VXQ_PATH_CALL(int, link, (const char* a, const char* b), (a, b), AT_FDCWD, b)
VXQ_PATH_CALL(int, linkat, (int da, const char* a, int db, const char* b, int f), (da, a, db, b, f),
              db, b)
VXQ_PATH_CALL(int, symlink, (const char* a, const char* b), (a, b), AT_FDCWD, b)
VXQ_PATH_CALL(int, unlink, (const char* p), (p), AT_FDCWD, p)
VXQ_PATH_CALL(int, unlinkat, (int d, const char* p, int f), (d, p, f), d, p)
VXQ_PATH_CALL(int, remove, (const char* p), (p), AT_FDCWD, p)
VXQ_PATH_CALL(int, mkdir, (const char* p, mode_t m), (p, m), AT_FDCWD, p)
VXQ_PATH_CALL(int, chown, (const char* p, uid_t u, gid_t g), (p, u, g), AT_FDCWD, p)
VXQ_PATH_CALL(int, lchown, (const char* p, uid_t u, gid_t g), (p, u, g), AT_FDCWD, p)
VXQ_PATH_CALL(int, chmod, (const char* p, mode_t m), (p, m), AT_FDCWD, p)
VXQ_PATH_CALL(int, fchownat, (int d, const char* p, uid_t u, gid_t g, int f), (d, p, u, g, f), d, p)
VXQ_PATH_CALL(int, fchmodat, (int d, const char* p, mode_t m, int f), (d, p, m, f), d, p)
VXQ_PATH_CALL(int, utimensat, (int d, const char* p, const struct timespec t[2], int f),
              (d, p, t, f), d, p)
VXQ_PATH_CALL(int, truncate, (const char* p, off_t n), (p, n), AT_FDCWD, p)
