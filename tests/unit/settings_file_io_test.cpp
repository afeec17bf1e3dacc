// The FILE of --export and --import: named files through the safe write, descriptors the
// caller opened used as they are, and what is refused with which sentence.
#include "cli/settings_file_io.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>
#include <string>

#include "fixtures/reader_dir.h"

namespace vxq::cli {
namespace {

using fixtures::TempDir;

// Opens with the same "# Settings of" as the earlier export in the table below, a text that
// WriteSettingsFile agrees to replace.
const std::string kExport = "# Settings of VX.EXE, exported\nx = 1\n";

std::string Read(const std::string& path) {
  const std::vector<uint8_t> b = fixtures::ReadFile(path);
  return std::string(b.begin(), b.end());
}

void Write(const std::string& path, const std::string& text) {
  fixtures::WriteFile(path, std::vector<uint8_t>(text.begin(), text.end()));
}

std::string FdName(int fd) { return "/dev/fd/" + std::to_string(fd); }

TEST(WriteSettingsFile, ReplacesOnlyAnEarlierExportAndSaysWhyNot) {
  TempDir dir;
  struct Case {
    const char* name;
    std::string before;  // "" for no file; "<dir>" for a directory
    std::string said;    // "" when written
  } cases[] = {
      {"a new file", "", ""},
      {"an earlier export", "# Settings of an older reader\n", ""},
      {"somebody's data", "MZ\x90", "exists and is not an export"},
      {"an empty file", "", "exists and is not an export"},
      {"a directory", "<dir>", "is a directory; give the file first"},
      {"a name that differs from a file's in case only", "<vx.exe>",
       "would stand beside " + dir / "F6"},  // the sixth file
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Names run f1, f2 and so on by position. The last row expects F6 in its sentence, so a row
    // added above it must change that name too.
    const std::string file = dir / ("f" + std::to_string(++n));
    // An empty text means no file in the first row but a file of no bytes in the fourth, so the
    // case name tells them apart: reword "an empty file" and that row would test a new file.
    if (c.before == "<dir>")
      std::filesystem::create_directory(file);
    else if (c.before == "<vx.exe>")
      Write(dir / ("F" + std::to_string(n)), "MZ");
    else if (!c.before.empty() || std::string(c.name) == "an empty file")
      Write(file, c.before);
    std::ostringstream out;
    std::optional<platform::Refusal> said = WriteSettingsFile(file, file, kExport, out);
    if (c.said.empty()) {
      // GoogleTest evaluates the streamed reason only when the check fails, and then said holds a
      // value.
      EXPECT_FALSE(said) << said->reason;
      EXPECT_EQ(Read(file), kExport);
    } else {
      ASSERT_TRUE(said);
      EXPECT_NE(said->reason.find(file + " " + c.said), std::string::npos) << said->reason;
      if (c.before == "<vx.exe>") {
        EXPECT_FALSE(std::filesystem::exists(file));
      } else if (c.before != "<dir>") {
        EXPECT_EQ(Read(file), c.before);
      }
    }
    EXPECT_EQ(out.str(), "");
  }
}

TEST(WriteSettingsFile, DescriptorsAreWrittenAsTheCallerOpenedThem) {
  TempDir dir;
  Write(dir / "read-only", "old");
  const int readable = ::open((dir / "read-only").c_str(), O_RDONLY | O_CLOEXEC);
  int pipe_fds[2];
  ASSERT_EQ(::pipe(pipe_fds), 0);
  std::ostringstream out;
  EXPECT_FALSE(WriteSettingsFile(FdName(pipe_fds[1]), FdName(pipe_fds[1]), kExport, out));
  std::string got(kExport.size(), '\0');
  // The short export fits into the pipe's buffer, so the write above can return before anyone
  // reads, and one read here gets it whole.
  ASSERT_EQ(::read(pipe_fds[0], got.data(), got.size()), static_cast<ssize_t>(got.size()));
  EXPECT_EQ(got, kExport);
  std::optional<platform::Refusal> said = WriteSettingsFile(FdName(readable), "", kExport, out);
  ASSERT_TRUE(said);
  EXPECT_EQ(said->reason, FdName(readable) + " is not open for writing");
  EXPECT_EQ(Read(dir / "read-only"), "old");
  said = WriteSettingsFile("/dev/fd/987", "", kExport, out);
  ASSERT_TRUE(said);
  // rfind with position 0 matches only at the start, so the sentence may go on after these words.
  EXPECT_EQ(said->reason.rfind("/dev/fd/987 is no open descriptor of this command", 0), 0u)
      << said->reason;
  EXPECT_FALSE(WriteSettingsFile("-", "-", kExport, out));
  // The stream holds the export just once: the writes and refusals on descriptors above put
  // nothing into it.
  EXPECT_EQ(out.str(), kExport);
  ::close(readable);
  ::close(pipe_fds[0]);
  ::close(pipe_fds[1]);
}

TEST(ReadSettingsFile, ReadsAFileOrTheCallersDescriptorUpToTheLimit) {
  TempDir dir;
  Write(dir / "in.txt", kExport);
  std::istringstream none;
  SettingsFileText r = ReadSettingsFile(dir / "in.txt", dir / "in.txt", none);
  ASSERT_TRUE(r.text) << r.reason;
  EXPECT_EQ(*r.text, kExport);
  // A pipe with more than the limit, fed by a child: read up to one byte past it, then refused.
  int pipe_fds[2];
  ASSERT_EQ(::pipe(pipe_fds), 0);
  pid_t feeder = ::fork();
  // The child closes its copy of the read end. With that copy open, its writes would block instead
  // of failing once the parent closes its own, and waitpid would never return.
  if (feeder == 0) {
    ::close(pipe_fds[0]);
    // Sixteen blocks of 65536 bytes make exactly 1048576, the limit, so the feeder goes past it
    // with the seventeenth. It never ends the stream by itself, so a reader that waited for the
    // end would hang.
    const std::string block(64 * 1024, '#');
    for (;;)
      if (::write(pipe_fds[1], block.data(), block.size()) < 0) ::_exit(0);
  }
  ::close(pipe_fds[1]);
  r = ReadSettingsFile(FdName(pipe_fds[0]), "", none);
  EXPECT_FALSE(r.text);
  EXPECT_EQ(r.reason, FdName(pipe_fds[0]) + " is larger than 1048576 bytes: no settings file");
  ::close(pipe_fds[0]);
  ::waitpid(feeder, nullptr, 0);
  const int writable = ::open((dir / "in.txt").c_str(), O_WRONLY | O_CLOEXEC);
  r = ReadSettingsFile(FdName(writable), "", none);
  EXPECT_EQ(r.reason, FdName(writable) + " is not open for reading");
  ::close(writable);
  std::istringstream in(kExport);
  r = ReadSettingsFile("-", "-", in);
  ASSERT_TRUE(r.text);
  EXPECT_EQ(*r.text, kExport);
}

}  // namespace
}  // namespace vxq::cli
