// The full-screen start beside `dialog --menu` with seven items, in one run and alternately:
// each program is started in a pseudo-terminal of 25 x 80 read through libvterm (which
// answers the terminal's questions as a terminal would). For each run it takes the time
// from the fork until the menu shows its marker text, the private memory while the menu
// waits for a key (Private_Clean + Private_Dirty summed over /proc/PID/smaps) and the peak
// RSS the kernel reports when the program has ended. It prints the medians, the ratios and,
// for the median run of each program, the private memory mapping by mapping.
//
//   vxq_menu_start_bench VXQINST DEMO_DIR [RUNS]
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vterm.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kRows = 25, kCols = 80;
constexpr auto kMenuTimeout = std::chrono::seconds(10);
// The menu waits once nothing more has come for this long.
constexpr auto kQuiet = std::chrono::milliseconds(150);

struct Program {
  std::string label;
  std::vector<std::string> argv;
  std::string marker;  // text that is on the screen once the menu is
};

struct Mapping {
  std::string name;
  long kb = 0;
};

struct Run {
  double first_frame_ms = 0;
  long private_kb = 0;
  long peak_rss_kb = 0;
  std::vector<Mapping> mappings;  // private memory by mapping name
};

struct VtermDeleter {
  void operator()(VTerm* vt) const { vterm_free(vt); }
};

void AnswerTerminal(const char* bytes, size_t len, void* user) {
  const int fd = *static_cast<int*>(user);
  while (len > 0) {
    const ssize_t w = write(fd, bytes, len);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return;
    bytes += w;
    len -= static_cast<size_t>(w);
  }
}

std::string ScreenText(VTermScreen* screen) {
  std::vector<char> buf(static_cast<size_t>(kRows) * kCols * 4 + kRows);
  const VTermRect all{0, kRows, 0, kCols};
  const size_t n = vterm_screen_get_text(screen, buf.data(), buf.size(), all);
  return std::string(buf.data(), n);
}

// The mapping's name as smaps gives it (a path, [heap], [stack]), or "anonymous".
std::string MappingName(const std::string& header) {
  size_t field = 0, i = 0;
  while (field < 5 && i < header.size()) {
    while (i < header.size() && header[i] != ' ') ++i;
    while (i < header.size() && header[i] == ' ') ++i;
    ++field;
  }
  std::string name = header.substr(i);
  while (!name.empty() && (name.back() == '\n' || name.back() == ' ')) name.pop_back();
  return name.empty() ? "anonymous" : name;
}

// Private memory by mapping name: the mappings of one file, and all anonymous ones, summed.
std::optional<std::vector<Mapping>> PrivateMemory(pid_t pid) {
  const std::string path = "/proc/" + std::to_string(pid) + "/smaps";
  std::unique_ptr<FILE, int (*)(FILE*)> f(std::fopen(path.c_str(), "r"), &std::fclose);
  if (!f) return std::nullopt;
  std::vector<Mapping> out;
  size_t current = 0;  // the entry of the mapping whose fields are being read
  char line[4096];
  while (std::fgets(line, sizeof line, f.get())) {
    const std::string l = line;
    long kb = 0;
    if (std::sscanf(line, "Private_Clean: %ld kB", &kb) == 1 ||
        std::sscanf(line, "Private_Dirty: %ld kB", &kb) == 1) {
      if (!out.empty()) out[current].kb += kb;
      continue;
    }
    // A mapping's header starts with its address range; the field lines start with a name.
    const size_t dash = l.find('-');
    if (dash == std::string::npos || l.find(':') < dash) continue;
    const std::string name = MappingName(l);
    auto same =
        std::find_if(out.begin(), out.end(), [&](const Mapping& m) { return m.name == name; });
    current = static_cast<size_t>(same - out.begin());
    if (same == out.end()) out.push_back({name, 0});
  }
  return out;
}

std::optional<Run> RunOnce(const Program& p, const std::string& dir) {
  winsize ws{};
  ws.ws_row = kRows;
  ws.ws_col = kCols;
  int master = -1;
  const auto start = Clock::now();
  const pid_t pid = forkpty(&master, nullptr, nullptr, &ws);
  if (pid < 0) {
    std::perror("forkpty");
    return std::nullopt;
  }
  if (pid == 0) {
    if (chdir(dir.c_str()) != 0) _exit(126);
    setenv("TERM", "xterm-256color", 1);
    setenv("LANG", "C.UTF-8", 1);
    std::vector<char*> args;
    for (const std::string& a : p.argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execv(args[0], args.data());
    _exit(127);
  }
  std::unique_ptr<VTerm, VtermDeleter> vt(vterm_new(kRows, kCols));
  vterm_set_utf8(vt.get(), 1);
  VTermScreen* screen = vterm_obtain_screen(vt.get());
  vterm_screen_reset(screen, 1);
  vterm_output_set_callback(vt.get(), AnswerTerminal, &master);

  Run run;
  bool shown = false;
  auto last_output = Clock::now();
  char buf[65536];
  for (;;) {
    const auto now = Clock::now();
    if (!shown && now - start > kMenuTimeout) break;
    if (shown && now - last_output >= kQuiet) break;
    pollfd pfd{master, POLLIN, 0};
    if (poll(&pfd, 1, 10) <= 0) continue;
    const ssize_t n = read(master, buf, sizeof buf);
    if (n <= 0) break;
    last_output = Clock::now();
    vterm_input_write(vt.get(), buf, static_cast<size_t>(n));
    if (!shown && ScreenText(screen).find(p.marker) != std::string::npos) {
      shown = true;
      run.first_frame_ms = std::chrono::duration<double, std::milli>(last_output - start).count();
    }
  }
  std::optional<std::vector<Mapping>> memory;
  if (shown) memory = PrivateMemory(pid);
  kill(pid, SIGKILL);
  int status = 0;
  rusage usage{};
  while (wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
  }
  close(master);
  if (!shown) {
    std::fprintf(stderr, "%s: no \"%s\" on the screen within %lld s; the screen was:\n%s\n",
                 p.label.c_str(), p.marker.c_str(), static_cast<long long>(kMenuTimeout.count()),
                 ScreenText(screen).c_str());
    return std::nullopt;
  }
  if (!memory) return std::nullopt;
  run.mappings = *memory;
  for (const Mapping& m : run.mappings) run.private_kb += m.kb;
  run.peak_rss_kb = usage.ru_maxrss;
  return run;
}

template <typename Get>
double Median(std::vector<Run> runs, Get get) {
  std::sort(runs.begin(), runs.end(), [&](const Run& a, const Run& b) { return get(a) < get(b); });
  return static_cast<double>(get(runs[runs.size() / 2]));
}

template <typename Get>
std::pair<double, double> Range(const std::vector<Run>& runs, Get get) {
  auto [lo, hi] = std::minmax_element(runs.begin(), runs.end(),
                                      [&](const Run& a, const Run& b) { return get(a) < get(b); });
  return {static_cast<double>(get(*lo)), static_cast<double>(get(*hi))};
}

const Run& MedianByMemory(const std::vector<Run>& runs) {
  std::vector<const Run*> order;
  for (const Run& r : runs) order.push_back(&r);
  std::sort(order.begin(), order.end(),
            [](const Run* a, const Run* b) { return a->private_kb < b->private_kb; });
  return *order[order.size() / 2];
}

void PrintMappings(const Program& p, const Run& r) {
  std::printf("\n%s, private memory by mapping (median run, %ld KB):\n", p.label.c_str(),
              r.private_kb);
  for (const Mapping& m : r.mappings)
    if (m.kb > 0) std::printf("  %7ld KB  %s\n", m.kb, m.name.c_str());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s VXQINST DEMO_DIR [RUNS]\n", argv[0]);
    return 2;
  }
  const int rounds = argc > 3 ? std::atoi(argv[3]) : 21;
  char resolved[4096];
  if (!realpath(argv[1], resolved)) {
    std::fprintf(stderr, "%s: %s\n", argv[1], std::strerror(errno));
    return 1;
  }
  const std::string dir = argv[2];
  const std::vector<Program> programs = {
      {"VXQINST", {resolved}, "Keyboard"},
      {"dialog",
       {"/usr/bin/dialog",
        "--menu",
        "Vexmail Installation Program",
        "20",
        "60",
        "7",
        "O",
        "Options",
        "C",
        "Colours",
        "E",
        "External editor",
        "K",
        "Keyboard",
        "S",
        "Save",
        "H",
        "Help",
        "Q",
        "Quit"},
       "Cancel"},
  };
  std::vector<std::vector<Run>> runs(programs.size());
  for (int i = 0; i < rounds; ++i) {
    for (size_t p = 0; p < programs.size(); ++p) {
      std::optional<Run> r = RunOnce(programs[p], dir);
      if (!r) return 1;
      runs[p].push_back(*r);
    }
  }
  auto frame = [](const Run& r) { return r.first_frame_ms; };
  auto priv = [](const Run& r) { return r.private_kb; };
  auto peak = [](const Run& r) { return r.peak_rss_kb; };
  std::printf("%d alternating runs each, %d x %d pseudo-terminal, medians (range)\n\n", rounds,
              kCols, kRows);
  std::printf("%-28s %-24s %-24s %s\n", "figure", programs[0].label.c_str(),
              programs[1].label.c_str(), "ratio");
  auto row = [&](const char* figure, const char* unit, auto get) {
    const double a = Median(runs[0], get), b = Median(runs[1], get);
    const auto [alo, ahi] = Range(runs[0], get);
    const auto [blo, bhi] = Range(runs[1], get);
    char ca[64], cb[64];
    std::snprintf(ca, sizeof ca, "%.1f %s (%.1f-%.1f)", a, unit, alo, ahi);
    std::snprintf(cb, sizeof cb, "%.1f %s (%.1f-%.1f)", b, unit, blo, bhi);
    std::printf("%-28s %-24s %-24s %.2f\n", figure, ca, cb, a / b);
    return a / b;
  };
  const double frame_ratio = row("first frame", "ms", frame);
  const double memory_ratio = row("private memory at the menu", "KB", priv);
  row("peak RSS", "KB", peak);
  std::printf("\ngoals: private memory at most dialog's (%s), first frame at most 1.1 x (%s)\n",
              memory_ratio <= 1.0 ? "met" : "not met", frame_ratio <= 1.1 ? "met" : "not met");
  for (size_t p = 0; p < programs.size(); ++p) PrintMappings(programs[p], MedianByMemory(runs[p]));
  return 0;
}
