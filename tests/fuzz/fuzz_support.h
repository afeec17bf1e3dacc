#pragma once
// What every fuzz body needs: the check that keeps an input, a scratch directory for real
// files, and the key scripts that drive the screens over the scripted console.

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files.h"
#include "platform/keys.h"
#include "platform/scripted_console.h"

namespace vxq::testing::fuzz {

// A broken expectation: abort, so libFuzzer keeps the input and the regression test fails.
#define VXQ_FUZZ_CHECK(cond)                                                        \
  do {                                                                              \
    if (!(cond)) {                                                                  \
      std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #cond); \
      std::abort();                                                                 \
    }                                                                               \
  } while (0)

using Bytes = std::vector<uint8_t>;

// One scratch directory per process, for the bodies that read and write real files;
// removed when the process ends.
class Scratch {
 public:
  Scratch() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "vxq-fuzz-XXXXXX").string();
    std::vector<char> buf(tmpl.begin(), tmpl.end());
    buf.push_back('\0');
    if (mkdtemp(buf.data()) == nullptr) std::abort();
    path_ = buf.data();
  }
  ~Scratch() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

inline const std::string& ScratchDir() {
  static const Scratch scratch;
  return scratch.path();
}

// A directory of its own inside the scratch directory, emptied for every input, so no file
// of an earlier input can change what this one does.
inline std::string FreshDir(const std::string& name) {
  const std::string dir = ScratchDir() + "/" + name;
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
  std::filesystem::create_directories(dir);
  return dir;
}

inline std::string WriteScratch(const std::string& name, const uint8_t* data, size_t size) {
  std::string path = ScratchDir() + "/" + name;
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) std::abort();
  if (size > 0 && std::fwrite(data, 1, size, f) != size) std::abort();
  std::fclose(f);
  return path;
}

inline void WriteBytes(const std::string& path, const Bytes& bytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) std::abort();
  if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size()) std::abort();
  std::fclose(f);
}

// The file's bytes; an empty optional when it is not there.
inline std::optional<Bytes> ReadBytes(const std::string& path) {
  return platform::ReadWholeFile(path);
}

// Runs the body in another working directory and comes back, whatever it throws: the
// colour library is looked for in the current directory first.
class ScopedCwd {
 public:
  explicit ScopedCwd(const std::string& dir) {
    old_ = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (old_ < 0 || chdir(dir.c_str()) != 0) std::abort();
  }
  ~ScopedCwd() {
    if (fchdir(old_) != 0) std::abort();
    close(old_);
  }
  ScopedCwd(const ScopedCwd&) = delete;
  ScopedCwd& operator=(const ScopedCwd&) = delete;

 private:
  int old_ = -1;
};

// True when a and b differ only at offsets for which inside(offset) holds, and have the
// same size.
inline bool DiffersOnlyWhere(const Bytes& a, const Bytes& b,
                             const std::function<bool(size_t)>& inside) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i] != b[i] && !inside(i)) return false;
  return true;
}

// --- searches in a file -------------------------------------------------------------

// The first input byte gives the pattern's length (1-32), the next bytes the pattern, two
// more the skip; the rest is the file.
struct SearchInput {
  std::string pattern;
  size_t skip = 0;
  std::vector<uint8_t> file;
};

inline bool SplitSearchInput(const uint8_t* data, size_t size, SearchInput& in) {
  if (size < 3) return false;
  size_t len = (data[0] & 31u) + 1;
  if (size < 3 + len) return false;
  in.pattern.assign(reinterpret_cast<const char*>(data + 1), len);
  in.skip = static_cast<size_t>(data[1 + len]) | static_cast<size_t>(data[2 + len] & 0x1F) << 8;
  in.file.assign(data + 3 + len, data + size);
  // Short files repeat, so the windows of both searches really move.
  if (!in.file.empty() && (data[0] & 0x80u)) {
    std::vector<uint8_t> big;
    while (big.size() < 70000) big.insert(big.end(), in.file.begin(), in.file.end());
    in.file = std::move(big);
  }
  return true;
}

inline bool OccursAt(const std::vector<uint8_t>& file, size_t at, std::string_view text) {
  return at + text.size() <= file.size() &&
         std::equal(text.begin(), text.end(), file.begin() + static_cast<std::ptrdiff_t>(at),
                    [](char c, uint8_t b) { return static_cast<uint8_t>(c) == b; });
}

// --- key scripts ---------------------------------------------------------------------

namespace script_keys {
namespace k = platform::keys;
// Every key the installer's screens act on, and a few they must ignore.
inline constexpr platform::Key kSpecial[32] = {
    k::kUp,        k::kDown,     k::kLeft,          k::kRight,     k::kHome,      k::kEnd,
    k::kPgUp,      k::kPgDn,     k::kIns,           k::kDel,       k::kF1,        k::kEnter,
    k::kEsc,       k::kTab,      k::kShiftTab,      k::kBackspace, k::kCtrlEnter, k::kCtrlLeft,
    k::kCtrlRight, k::kCtrlHome, k::kCtrlEnd,       k::kCtrlPgUp,  k::kCtrlPgDn,  k::kF10,
    k::kCtrlBreak, k::kSpace,    k::kCtrlBackspace, k::kF12,       k::kAltUp,     k::kAltDel,
    k::kCtrlUp,    k::kShiftF1,
};
}  // namespace script_keys

// Turns input bytes into console input, one event per byte (clicks take one byte more):
//   00-1F  a key of the table above;
//   20-7E  that character typed;
//   7F-9F  a control character 0-20h typed (Ctrl B, Ctrl E, Ctrl P, ...);
//   A0-C7  a left click, C8-EF a right click: row (1-40) from the byte, column (1-256)
//          from the next;
//   F0-F7  Scroll Lock on (even) or off (odd);
//   F8-FF  the next byte typed as it is (characters 80h-FFh, 0).
// Returns how many bytes were used; at most max_events events are made.
inline size_t ScriptFromBytes(platform::ScriptedConsole& console, const uint8_t* data, size_t size,
                              size_t max_events = 400) {
  size_t i = 0, events = 0;
  auto type = [&](uint8_t c) { console.Type(std::string(1, static_cast<char>(c))); };
  while (i < size && events < max_events) {
    const uint8_t b = data[i++];
    ++events;
    if (b < 0x20) {
      console.Key(script_keys::kSpecial[b]);
    } else if (b < 0x7F) {
      type(b);
    } else if (b < 0xA0) {
      type(static_cast<uint8_t>(b - 0x7F));
    } else if (b < 0xF0) {
      const int base = b < 0xC8 ? 0xA0 : 0xC8;
      // Terminals report cells beyond the 80 x 25 screen too.
      const int row = (b - base) % 40 + 1;
      const int col = i < size ? data[i++] + 1 : 1;
      if (b < 0xC8)
        console.Click(row, col);
      else
        console.RightClick(row, col);
    } else if (b < 0xF8) {
      console.SetScrollLock((b & 1) == 0);
    } else if (i < size) {
      type(data[i++]);
    }
  }
  return i;
}

}  // namespace vxq::testing::fuzz
