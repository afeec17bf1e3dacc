/*
 * Decides whether an editor name leads to a regular file on the host. A name that looks like a DOS
 * path is set aside first; the rest is walked from the root or the current directory, and a bare
 * name is then tried in each PATH directory.
 */
#include "exted/editor_spec_check.h"

#include <strings.h>

#include <cctype>
#include <filesystem>
#include <optional>
#include <system_error>
#include <vector>

#include "areas/find_on_path.h"
#include "platform/files.h"

namespace vxq::exted {

namespace fs = std::filesystem;

namespace {

// The colon test catches a drive without a backslash, such as C:ED.EXE.
bool LooksLikeDosPath(const std::string& s) {
  if (s.find('\\') != std::string::npos) return true;
  return s.size() >= 2 && std::isalpha(static_cast<unsigned char>(s[0])) && s[1] == ':';
}

// The entry of dir named like name: the exact name first, then one that differs in case.
std::optional<fs::path> MatchInDirectory(const fs::path& dir, const std::string& name) {
  // With an error code nothing here throws for a directory that cannot be read; the loop ends and
  // the entry counts as not matched.
  std::error_code ec;
  fs::path exact = dir / name;
  if (fs::exists(exact, ec)) return exact;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    std::string candidate = it->path().filename().string();
    if (strcasecmp(candidate.c_str(), name.c_str()) == 0) return it->path();
  }
  return std::nullopt;
}

bool ResolvesIgnoringCase(const std::string& path) {
  fs::path p(path);
  fs::path at = p.is_absolute() ? fs::path("/") : fs::path(".");
  std::vector<std::string> parts;
  for (const fs::path& part : p.relative_path()) {
    std::string s = part.string();
    if (!s.empty()) parts.push_back(s);
  }
  // An empty name or a lone "/" leaves no parts and so never counts as found.
  if (parts.empty()) return false;
  for (const std::string& part : parts) {
    // These are appended without a lookup, since a directory listing leaves them out.
    if (part == "." || part == "..") {
      at /= part;
      continue;
    }
    std::optional<fs::path> next = MatchInDirectory(at, part);
    if (!next) return false;
    at = *next;
  }
  return platform::IsRegularFile(at.string());
}

}  // namespace

SpecCheck CheckEditorSpec(const std::string& spec) {
  if (LooksLikeDosPath(spec)) return SpecCheck::kCannotTell;
  if (ResolvesIgnoringCase(spec)) return SpecCheck::kFound;
  // A name with a slash already says where to look, so PATH is left alone.
  if (spec.find('/') == std::string::npos) {
    for (const std::string& dir : areas::PathDirectories())
      if (ResolvesIgnoringCase((fs::path(dir) / spec).string())) return SpecCheck::kFound;
  }
  return SpecCheck::kNotFound;
}

}  // namespace vxq::exted
