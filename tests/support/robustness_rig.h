#pragma once
// A whole reader directory for the robustness tests (VX.EXE with all three areas,
// VXMAIN.CFG, VXEXTED.CFG, VXCOLORS.LIB, VX.HLP and its data file), a snapshot of every
// byte of every file in it, and a forked child that runs one operation under a fault.

#include <grp.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "areas/main_record.h"
#include "colours/screen_record.h"
#include "fixtures/colours_fixture.h"
#include "fixtures/exted_fixture.h"
#include "fixtures/keyboard_fixture.h"
#include "fixtures/reader_dir.h"

namespace vxq::testing {

using Bytes = std::vector<uint8_t>;

// Every regular file below dir by its relative name, and every directory as "<dir>". The
// installer's lock file is no file of the reader: it stays and names the last holder.
inline std::map<std::string, Bytes> SnapshotDir(const std::string& dir) {
  namespace fs = std::filesystem;
  std::map<std::string, Bytes> out;
  for (const auto& e : fs::recursive_directory_iterator(dir)) {
    if (e.path().filename() == ".vxqinst.lock") continue;
    std::string rel = fs::relative(e.path(), dir).string();
    if (e.is_directory())
      out[rel] = Bytes{'<', 'd', 'i', 'r', '>'};
    else if (e.is_regular_file())
      out[rel] = fixtures::ReadFile(e.path().string());
  }
  return out;
}

// Names whose bytes differ between two snapshots, or that only one of them has.
inline std::vector<std::string> ChangedFiles(const std::map<std::string, Bytes>& a,
                                             const std::map<std::string, Bytes>& b) {
  std::vector<std::string> changed;
  for (const auto& [name, bytes] : a) {
    auto it = b.find(name);
    if (it == b.end() || it->second != bytes) changed.push_back(name);
  }
  for (const auto& [name, bytes] : b)
    if (!a.count(name)) changed.push_back(name);
  return changed;
}

struct ReaderRig {
  ReaderRig() {
    fixtures::AddKeyboardDemo(spec, dir.path());  // VX.HLP and VX.HLP.REF
    exe = fixtures::BuildExe(spec);
    fixtures::WriteFile(dir / "VX.EXE", exe);
    // VXMAIN.CFG holds other values than VX.EXE, so a store or load shows.
    config.assign(905, 0);
    for (size_t i = 0; i < config.size(); ++i) config[i] = static_cast<uint8_t>(i * 31 + 7);
    fixtures::WriteFile(dir / "VXMAIN.CFG", config);
    fixtures::ExtedSpec es;
    es.options = "/Q";
    es.ed_spec = "EDIT.COM";
    exted = fixtures::BuildExtedFile(es);
    fixtures::WriteFile(dir / "VXEXTED.CFG", exted);
    library = fixtures::ColourLibraryFile(
        {fixtures::ColourLibraryEntry("First", 1), fixtures::ColourLibraryEntry("Second", 2)});
    fixtures::WriteFile(dir / "VXCOLORS.LIB", library);
    help = fixtures::ReadFile(dir / "VX.HLP");
  }
  std::string operator/(const std::string& name) const { return dir / name; }
  size_t MainDataPos() const { return spec.main_offset + 1 + sizeof(fixtures::kMainId) - 1; }
  size_t ScreenDataPos() const { return spec.screen_offset + 1 + sizeof(fixtures::kScreenId) - 1; }
  // Len (two bytes) stands right behind the keyboard text; the table follows it.
  size_t TablePos() const {
    return spec.keyboard_offset + 1 + sizeof(fixtures::kKeyboardId) - 1 + 2;
  }

  fixtures::TempDir dir;
  fixtures::ExeSpec spec = fixtures::ConfiguredReaderSpec();
  Bytes exe, config, exted, library, help;
};

// What a child reports back: how it ended and what it showed.
struct ChildResult {
  int exit_code = -1;  // 0 or 1 as the program would end; -signal when killed
  std::string report;  // the child's own account (messages it saw, fatal lines)
};

struct Fault {
  std::optional<rlim_t> file_size_limit;  // RLIMIT_FSIZE, with SIGXFSZ ignored
  bool unprivileged = false;              // run as uid/gid 65534
};

// Runs body in a forked child under the fault. body returns the exit code the program
// would end with and appends what it saw to its report, which comes back through a pipe
// (a pipe is no regular file, so the size limit leaves it alone).
inline ChildResult RunFaulted(const Fault& fault,
                              const std::function<int(std::string& report)>& body) {
  int fds[2];
  if (pipe(fds) != 0) return {};
  pid_t pid = fork();
  if (pid < 0) return {};
  if (pid == 0) {
    close(fds[0]);
    std::string report;
    int code = 99;
    if (fault.unprivileged && geteuid() == 0) {
      if (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0) _exit(98);
    }
    if (fault.file_size_limit) {
      signal(SIGXFSZ, SIG_IGN);
      struct rlimit rl {
        *fault.file_size_limit, *fault.file_size_limit
      };
      if (setrlimit(RLIMIT_FSIZE, &rl) != 0) _exit(97);
    }
    try {
      code = body(report);
    } catch (const std::exception& e) {
      report += std::string("exception: ") + e.what() + "\n";
      code = 96;
    }
    size_t done = 0;
    while (done < report.size()) {
      ssize_t n = write(fds[1], report.data() + done, report.size() - done);
      if (n <= 0) break;
      done += static_cast<size_t>(n);
    }
    close(fds[1]);
    _exit(code);
  }
  close(fds[1]);
  ChildResult r;
  char buf[4096];
  ssize_t n;
  while ((n = read(fds[0], buf, sizeof buf)) > 0) r.report.append(buf, static_cast<size_t>(n));
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  r.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
  return r;
}

}  // namespace vxq::testing
