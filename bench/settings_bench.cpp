// The settings commands timed beside `git config` doing the same kind of work in the same
// run: one value read, one value written, a file of N assignments applied. On the demo
// reader and on its VX.EXE grown to 64 MiB with filler in front of the areas. Every
// command is started straight (fork and exec, no shell); the table shows the median time,
// the ratio to git config and the bytes one run read and wrote (/proc/self/io of this
// process, which takes in a child's counts when it is waited for).
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "demo/demo_dir.h"
#include "support/process_io.h"

namespace {

namespace fs = std::filesystem;

constexpr int64_t kLargeSize = int64_t{64} << 20;

using vxq::testing::IoCount;
using vxq::testing::ProcessIo;

struct RunResult {
  double seconds = 0;
  IoCount io;
};

// Where the commands' error output goes, shown when one fails.
std::string g_errors = "/dev/null";

// Runs argv in dir with its output to out (or /dev/null); exits the bench when the command
// fails, since a figure of a failed run means nothing.
RunResult Run(const std::vector<std::string>& argv, const std::string& dir,
              const std::string& out = "/dev/null") {
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  const IoCount before = ProcessIo();
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    const int fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int null = open("/dev/null", O_RDWR);
    const int err = open(g_errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0 || null < 0 || err < 0 || chdir(dir.c_str()) != 0) _exit(126);
    dup2(null, 0);
    dup2(fd, 1);
    dup2(err, 2);
    execvp(args[0], args.data());
    _exit(127);
  }
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) ||
      WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "settings bench: %s failed in %s (status %d)\n", argv[0].c_str(),
                 dir.c_str(), status);
    std::ifstream errors(g_errors);
    std::fprintf(stderr, "%s", std::string(std::istreambuf_iterator<char>(errors), {}).c_str());
    std::exit(1);
  }
  RunResult r;
  r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const IoCount after = ProcessIo();
  r.io = {after.read - before.read, after.written - before.written};
  return r;
}

struct Measured {
  double median = 0;
  IoCount io;  // of the median run
};

Measured MedianOf(std::vector<RunResult> results) {
  std::sort(results.begin(), results.end(),
            [](const RunResult& a, const RunResult& b) { return a.seconds < b.seconds; });
  const RunResult& mid = results[results.size() / 2];
  return {mid.seconds, mid.io};
}

using Command = std::function<std::vector<std::string>(int)>;

// The command and its git config counterpart, run i of each made by make(i), taken in turn
// so that both meet the same load of the machine; once each to warm the caches first.
std::pair<Measured, Measured> MeasurePair(int runs, const std::string& dir, const Command& make,
                                          const std::string& git_dir, const Command& git) {
  Run(make(runs), dir);
  Run(git(runs), git_dir);
  std::vector<RunResult> ours, theirs;
  for (int i = 0; i < runs; ++i) {
    ours.push_back(Run(make(i), dir));
    theirs.push_back(Run(git(i), git_dir));
  }
  return {MedianOf(ours), MedianOf(theirs)};
}

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void WriteText(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// The line "name = ..." of text with its value replaced.
std::string WithValue(std::string text, const std::string& name, const std::string& value) {
  const std::string head = "\n" + name + " =";
  const size_t at = text.find(head);
  if (at == std::string::npos) {
    std::fprintf(stderr, "settings bench: %s is not in the export\n", name.c_str());
    std::exit(1);
  }
  const size_t end = text.find('\n', at + 1);
  return text.replace(at + 1, end - at - 1, name + " = " + value);
}

// The demo VX.EXE behind filler bytes, so that the file is kLargeSize long and every byte of
// it is on disk; the filler's lower-case lines hold no identification text.
void GrowExecutable(const std::string& path) {
  const std::string exe = ReadText(path);
  std::string filler(static_cast<size_t>(kLargeSize) - exe.size(), 'a');
  for (size_t i = 0; i < filler.size(); ++i)
    filler[i] = i % 64 == 63 ? '\n' : static_cast<char>('a' + (i * 7 + i / 64) % 26);
  WriteText(path, filler + exe);
}

// A git configuration file of as many assignments as the export holds, its values taken
// from the export, so that git parses and rewrites a file of the same count.
int WriteGitConfig(const std::string& path, const std::string& exported) {
  std::istringstream lines(exported);
  std::string line, text = "[bench]\n";
  int n = 0;
  while (std::getline(lines, line)) {
    const size_t eq = line.find(" =");
    if (line.empty() || line[0] == '#' || eq == std::string::npos) continue;
    std::string value = line.substr(std::min(line.size(), eq + 3));
    std::string quoted = "\"";
    for (char c : value)
      quoted += c == '"' || c == '\\' ? std::string("\\") + c : std::string(1, c);
    text += "\tsetting" + std::to_string(n++) + " = " + quoted + "\"\n";
  }
  WriteText(path, text);
  return n;
}

std::string Mib(int64_t bytes) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.1f", static_cast<double>(bytes) / (1 << 20));
  return buf;
}

struct Row {
  std::string reader, command;
  Measured m;
  double baseline;
};

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 31;
  const int large_runs = std::max(1, runs / 4);
  const fs::path work =
      fs::temp_directory_path() / ("vxq_settings_bench." + std::to_string(getpid()));
  fs::remove_all(work);
  const std::string demo = work / "demo", large = work / "large", git = work / "git";
  fs::create_directories(git);
  fs::create_directories(demo);
  g_errors = work / "errors.txt";
  vxq::demo::WriteDemoReaderDir(demo);
  fs::copy(demo, large, fs::copy_options::recursive);
  GrowExecutable(large + "/VX.EXE");

  const std::string vxq = VXQ_BINARY;
  const std::string exported_path = work / "export.txt";
  Run({vxq, "--export"}, demo, exported_path);
  const std::string exported = ReadText(exported_path);
  // Two imports that differ in an option and a key, taken in turn, so that each run writes.
  const std::string imports[2] = {
      work / "import-a.txt",
      work / "import-b.txt",
  };
  WriteText(imports[0], WithValue(WithValue(exported, "options.page-length", "60"),
                                  "keys.word-left.secondary", "<AltF11>"));
  WriteText(imports[1], WithValue(WithValue(exported, "options.page-length", "66"),
                                  "keys.word-left.secondary", "<AltF12>"));
  const std::string config = git + "/config";
  const int assignments = WriteGitConfig(config, exported);
  // git reads no other configuration than the file it is given.
  setenv("HOME", git.c_str(), 1);
  setenv("GIT_CONFIG_NOSYSTEM", "1", 1);

  const Command git_get = [&](int) {
    return std::vector<std::string>{"git", "config", "--file", config, "--get", "bench.setting100"};
  };
  const Command git_set = [&](int i) {
    return std::vector<std::string>{"git",  "config",           "--file",
                                    config, "bench.setting100", std::to_string(60 + i % 2 * 6)};
  };
  const Command get = [&](int) {
    return std::vector<std::string>{vxq, "--get", "options.page-length"};
  };
  // Values taken in turn, so that each run writes.
  const Command set = [&](int i) {
    const bool odd = i % 2 != 0;
    return std::vector<std::string>{
        vxq, "--set", odd ? "options.page-length=60" : "options.page-length=66",
        odd ? "keys.word-left.secondary=<AltF11>" : "keys.word-left.secondary=<AltF12>"};
  };
  const Command import = [&](int i) {
    return std::vector<std::string>{vxq, "--import", imports[i % 2]};
  };
  struct Work {
    std::string command;
    const Command& ours;
    std::string git_command;
    const Command& git;
  } works[] = {
      {"vxqinst --get", get, "git config --get", git_get},
      {"vxqinst --set (an option and a key)", set, "git config (set)", git_set},
      {"vxqinst --import (" + std::to_string(assignments) + " assignments)", import,
       "git config (set)", git_set},
  };
  std::vector<Row> rows;
  for (const std::string& dir : {demo, large}) {
    const int n = dir == demo ? runs : large_runs;
    const std::string reader = dir == demo ? "demo" : "64 MiB";
    for (const Work& w : works) {
      auto [ours, theirs] = MeasurePair(n, dir, w.ours, git, w.git);
      rows.push_back({reader, w.command, ours, theirs.median});
      rows.push_back({"", "  " + w.git_command, theirs, theirs.median});
    }
  }

  std::printf("Settings commands beside git config, median of %d runs (%d on the 64 MiB VX.EXE).\n",
              runs, large_runs);
  std::printf(
      "Each command runs in turn with the git config run under it, on a file of %d assignments;\n"
      "--import stands beside a git config set. The writes of vxqinst flush each file and its\n"
      "directory to the disk, git config's do not.\n\n",
      assignments);
  std::printf("%-7s %-40s %10s %8s %9s %9s\n", "reader", "command", "median", "ratio", "read",
              "written");
  for (const Row& r : rows) {
    char ratio[16];
    std::snprintf(ratio, sizeof ratio, "%.2fx", r.m.median / r.baseline);
    std::printf("%-7s %-40s %8.2fms %8s %6sMiB %6sMiB\n", r.reader.c_str(), r.command.c_str(),
                r.m.median * 1000, ratio, Mib(r.m.io.read).c_str(), Mib(r.m.io.written).c_str());
  }
  std::printf(
      "\nGoal: the demo reader within 1.5x git config; on 64 MiB a write reads the file once to\n"
      "find its areas and once to copy it, and writes it once (a sparse file's holes are neither\n"
      "read nor written by the copy).\n");
  fs::remove_all(work);
  return 0;
}
