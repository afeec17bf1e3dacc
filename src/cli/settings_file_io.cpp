#include "cli/settings_file_io.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "cli/settings_text.h"
#include "platform/files.h"
#include "platform/safe_write.h"

namespace vxq::cli {

namespace {

// The descriptor a name stands for when it is one the caller opened: -1 when it is not.
int CallersDescriptor(const std::string& name) {
  if (name == "/dev/stdin") return 0;
  if (name == "/dev/stdout") return 1;
  if (name == "/dev/stderr") return 2;
  constexpr std::string_view kFd = "/dev/fd/";
  if (!name.starts_with(kFd) || name.size() == kFd.size() || name.size() > kFd.size() + 9)
    return -1;
  int fd = 0;
  for (char c : name.substr(kFd.size())) {
    if (c < '0' || c > '9') return -1;
    fd = fd * 10 + (c - '0');
  }
  return fd;
}

SettingsFileText Unread(std::string sentence) {
  SettingsFileText unread;
  unread.reason = std::move(sentence);
  return unread;
}

// Whether the caller's descriptor was opened for the access wanted: nullopt when it was.
std::optional<platform::Refusal> DescriptorRefusal(const std::string& shown, int fd, bool writing) {
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0)
    return Refused(shown + " is no open descriptor of this command: " + std::strerror(errno));
  const int access = flags & O_ACCMODE;
  if (writing ? access == O_RDONLY : access == O_WRONLY)
    return Refused(shown + " is not open for " + (writing ? "writing" : "reading"));
  return std::nullopt;
}

// The message names FILE as it was typed; the cause was noted under the path opened.
std::string ErrorSentence(const std::string& what, int rc, const std::string& shown,
                          const std::string& path) {
  return platform::FileMessage(what + shown, rc, path);
}

}  // namespace

std::optional<platform::Refusal> WriteSettingsFile(const std::string& shown,
                                                   const std::string& path, const std::string& text,
                                                   std::ostream& out) {
  if (shown.empty() || shown == "-") {
    out << text << std::flush;
    if (out.good()) return std::nullopt;
    return Refused("Error writing the export to standard output");
  }
  if (const int fd = CallersDescriptor(shown); fd >= 0) {
    out.flush();  // what the program wrote to standard output before comes first
    if (auto refused = DescriptorRefusal(shown, fd, true)) return refused;
    if (int rc = platform::WriteFully(fd, platform::kAtPosition, text.data(), text.size()))
      return Refused(ErrorSentence("Error writing ", rc, shown, path));
    return std::nullopt;
  }
  // DOS programs take names that differ in case for one: an export beside vx.exe named
  // VX.EXE would stand in for the reader's program.
  if (std::optional<std::string> found = platform::ResolveDosName(path); found && *found != path)
    return Refused("Nothing written: " + shown + " would stand beside " + *found +
                   ", which DOS programs take for the same name; give the export another name");
  // A file is replaced whole or not at all, and only when it is an earlier export: any other
  // file of that name is somebody's data.
  const platform::FileEdit edit =
      platform::FileEdit::WholeBytes({text.begin(), text.end()})
          .ExpectWhenPresent({kExportHeader.begin(), kExportHeader.end()});
  const int rc = platform::SafeWrite(path, edit, nullptr);
  if (rc == 0) return std::nullopt;
  if (rc == EISDIR)
    // The reader's directory given where the file goes: say how to write both.
    return Refused(shown +
                   " is a directory; give the file first (vxqinst --export FILE DIR) or - for "
                   "standard output");
  if (rc == platform::kNotOurs)
    return Refused("Nothing written: " + shown +
                   " exists and is not an export (it does not begin with \"" +
                   std::string(kExportHeader) + "\"); give the export another name");
  if (rc == platform::kNotRegular)
    return Refused(ErrorSentence("Nothing written to ", rc, shown, path) +
                   "; a device or pipe takes the export only as -, /dev/stdout or /dev/fd/N");
  return Refused(ErrorSentence("Error writing ", rc, shown, path));
}

SettingsFileText ReadSettingsFile(const std::string& shown, const std::string& path,
                                  std::istream& in) {
  SettingsFileText result;
  const std::string too_large =
      shown + " is larger than " + std::to_string(kMaxSettingsFile) + " bytes: no settings file";
  if (shown == "-") {
    std::string text(kMaxSettingsFile + 1, '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<size_t>(in.gcount()));
    if (text.size() > kMaxSettingsFile) return Unread(too_large);
    if (in.bad()) return Unread("Error reading standard input");
    result.text = std::move(text);
    return result;
  }
  std::vector<uint8_t> bytes;
  if (const int fd = CallersDescriptor(shown); fd >= 0) {
    if (auto refused = DescriptorRefusal(shown, fd, false)) return Unread(refused->reason);
    // A pipe gives what it has; read until its end or past the limit, never without bound.
    bytes.resize(kMaxSettingsFile + 1);
    size_t got = 0;
    if (int rc = platform::ReadFully(fd, platform::kAtPosition, bytes.data(), bytes.size(), &got))
      return Unread(ErrorSentence("Error reading ", rc, shown, path));
    bytes.resize(got);
  } else {
    int rc = 0;
    std::optional<std::vector<uint8_t>> read = platform::ReadWholeFile(path, kMaxSettingsFile, &rc);
    if (rc == EISDIR) return Unread(shown + " is a directory, not a settings file");
    if (rc == platform::kNotRegular)
      return Unread(ErrorSentence("Error reading ", rc, shown, path) +
                    "; a pipe is read only as - or /dev/fd/N");
    if (rc == EFBIG) return Unread(too_large);
    if (!read) return Unread(ErrorSentence("Error reading ", rc, shown, path));
    bytes = std::move(*read);
  }
  if (bytes.size() > kMaxSettingsFile) return Unread(too_large);
  result.text.emplace(bytes.begin(), bytes.end());
  return result;
}

}  // namespace vxq::cli
