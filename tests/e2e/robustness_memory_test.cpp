// Peak memory of every save of the real binary when the files it writes are 1 GiB each
// (sparse, so the test costs no disk until the save copies them), measured by
// /usr/bin/time -v: the files are read only as far as their format needs and copied in
// blocks, never held whole. Each file keeps its size and every byte the save does not own.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <regex>

#include "support/pty_harness.h"
#include "support/save_drives.h"

namespace vxq::testing {
namespace {

constexpr int64_t kGiB = int64_t{1} << 30;
constexpr long kLimitKiB = 32 * 1024;
// The sanitizers' own shadow memory and bookkeeping come on top of the program's.
#ifdef VXQ_SANITIZED
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

// The peak resident size of a run of the save, in KiB.
long PeakKiB(const SaveDrive& save, const ReaderRig& rig) {
  fixtures::TempDir out;
  RunOptions o = InRig(rig, {"ASAN_OPTIONS=quarantine_size_mb=1"});
  o.binary = "/usr/bin/time";
  o.args = {"-v", "-o", out / "time.txt", VXQ_BINARY};
  {
    PtyRun run(o);
    DriveWholeSave(run, save);
    EXPECT_EQ(run.WaitExit(60s), 0) << run.ScreenText();
  }
  std::ifstream in(out / "time.txt");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::smatch m;
  if (!std::regex_search(text, m, std::regex("Maximum resident set size \\(kbytes\\): (\\d+)"))) {
    ADD_FAILURE() << "no figure from /usr/bin/time: " << text;
    return -1;
  }
  return std::stol(m[1]);
}

// The file made a gibibyte long by a hole: VX.EXE in front, so its areas keep their place
// near the end where the search starts; every other file behind its own bytes.
bool HoleInFront(const std::string& path) {
  return path.size() >= 6 && path.substr(path.size() - 6) == "VX.EXE";
}

void Grow(const std::string& path) {
  if (HoleInFront(path)) {
    const Bytes bytes = fixtures::ReadFile(path);
    int fd = open(path.c_str(), O_WRONLY | O_TRUNC);
    ASSERT_GE(fd, 0) << path;
    ASSERT_EQ(pwrite(fd, bytes.data(), bytes.size(), kGiB - static_cast<int64_t>(bytes.size())),
              static_cast<ssize_t>(bytes.size()));
    close(fd);
  } else {
    ASSERT_EQ(truncate(path.c_str(), kGiB), 0) << path;
  }
}

// The first and the last bytes of a file, and its size.
struct Ends {
  int64_t size = 0;
  Bytes head, tail;
  bool operator==(const Ends&) const = default;
};

Ends EndsOf(const std::string& path, size_t n = 65536) {
  Ends e;
  int fd = open(path.c_str(), O_RDONLY);
  if (fd < 0) return e;
  e.size = lseek(fd, 0, SEEK_END);
  e.head.resize(std::min<int64_t>(n, e.size));
  e.tail.resize(std::min<int64_t>(n, e.size));
  if (pread(fd, e.head.data(), e.head.size(), 0) < 0) e.head.clear();
  if (pread(fd, e.tail.data(), e.tail.size(), e.size - static_cast<int64_t>(e.tail.size())) < 0)
    e.tail.clear();
  close(fd);
  return e;
}

class PeakMemory : public ::testing::TestWithParam<SaveDrive> {};

TEST_P(PeakMemory, StaysSmallWithFilesOfAGibibyte) {
  if (access("/usr/bin/time", X_OK) != 0) GTEST_SKIP() << "/usr/bin/time is not installed";
  const SaveDrive& save = GetParam();
  ReaderRig small;
  const long small_kib = PeakKiB(save, small);

  ReaderRig big;
  for (const std::string& f : save.files) Grow(big / f);
  const long big_kib = PeakKiB(save, big);
  std::printf("%s: peak %ld KiB with the fixture's files, %ld KiB with 1 GiB files%s\n", save.name,
              small_kib, big_kib, kSanitized ? " (sanitized build)" : "");
  RecordProperty("peak_kib_small", static_cast<int>(small_kib));
  RecordProperty("peak_kib_1gib", static_cast<int>(big_kib));
  // Whatever the sizes, the program itself needs the same few MiB.
  EXPECT_LT(big_kib - small_kib, 8 * 1024);
  if (!kSanitized) {
    EXPECT_LT(big_kib, kLimitKiB);
  }

  // A file that only grew by a save keeps its size; the bytes behind what the save owns
  // stay as they were (zeros here).
  for (const std::string& f : save.files) {
    const Ends e = EndsOf(big / f);
    const std::string name = save.name;
    if (name == "StoreWritesVxMainCfg") {
      EXPECT_EQ(e.size, 905) << f;  // a store writes the whole file anew
      continue;
    }
    if (name == "ColourInsertAppendsToLibrary") {
      EXPECT_EQ(e.size, kGiB / 93 * 93 + 93) << f;
      continue;
    }
    EXPECT_EQ(e.size, kGiB) << f;
    const Bytes& hole = HoleInFront(f) ? e.head : e.tail;
    EXPECT_EQ(hole, Bytes(hole.size(), 0)) << f;
  }
}

INSTANTIATE_TEST_SUITE_P(EverySave, PeakMemory, ::testing::ValuesIn(save_drives::AllSaves()),
                         [](const auto& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace vxq::testing
