/*
 * Reads the layer table out of the architecture document and holds the source tree against it by
 * scanning text; it runs no compiler and no CMake. CheckTree parses the table first and stops
 * there if that fails, otherwise it gathers the problems of the table, then of the includes, then
 * of the link lines. Both tree checks ask LayerTable::LayerOf which layer a path belongs to. It
 * compares text, so paths are first named from the top of the tree with forward slashes. Problems
 * are collected as sentences, so that one run shows them together.
 */
#include "layering/layer_rules.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>

namespace vxq::layering {
namespace fs = std::filesystem;
namespace {

constexpr char kDoc[] = "docs/architecture.md";
// Where the sources of the program and its shipped tools are; each is also an include root.
constexpr const char* kSourceRoots[] = {"src", "tools"};

// The words in backquotes of a table cell.
std::vector<std::string> Quoted(std::string_view cell) {
  std::vector<std::string> out;
  size_t at = 0;
  while ((at = cell.find('`', at)) != std::string_view::npos) {
    const size_t end = cell.find('`', at + 1);
    if (end == std::string_view::npos) break;
    out.emplace_back(cell.substr(at + 1, end - at - 1));
    at = end + 1;
  }
  return out;
}

// The row must start with "|", as the caller has checked. Each cell ends at a bar, so text after
// the last bar is dropped, a carriage return included. "| `a` | `src/` | |" gives three cells, the
// last a single blank; without its final bar it would give two, and ParseLayerTable would refuse
// the row.
std::vector<std::string> Cells(std::string_view row) {
  std::vector<std::string> out;
  std::string_view rest = row.substr(1);  // past the leading "|"
  size_t bar;
  while ((bar = rest.find('|')) != std::string_view::npos) {
    out.emplace_back(rest.substr(0, bar));
    rest = rest.substr(bar + 1);
  }
  return out;
}

bool HasExtension(std::string_view entry) {
  const size_t slash = entry.rfind('/');
  const std::string_view last = slash == std::string_view::npos ? entry : entry.substr(slash + 1);
  return last.find('.') != std::string_view::npos;
}

// How closely an entry names a path: a file beats a header-and-source name, which beats
// the longest folder; 0 when it does not name it at all.
size_t Closeness(std::string_view entry, std::string_view path) {
  // The closing slash is part of the match, so src/ covers src/a.cpp but not srcs/a.cpp. The score
  // is the entry's length: for src/x/y/z.h the entries src/, src/x/ and src/x/y/ score 4, 6 and 8.
  if (!entry.empty() && entry.back() == '/')
    return path.substr(0, entry.size()) == entry ? entry.size() : 0;
  if (HasExtension(entry)) return entry == path ? 1'000'000 : 0;
  // The path is compared with its extension cut off: src/x/rec takes src/x/rec.h and
  // src/x/rec.cpp, but not src/x/record.cpp. A path whose last part has no dot scores 0.
  const size_t dot = path.rfind('.');
  const size_t slash = path.rfind('/');
  if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) return 0;
  return path.substr(0, dot) == entry ? 100'000 : 0;
}

// A file that cannot be opened reads as empty text and raises no error, so a caller finds no
// includes, commands or table in it.
std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

bool IsSource(const fs::path& path) {
  const std::string ext = path.extension().string();
  return ext == ".h" || ext == ".cpp" || ext == ".c" || ext == ".in";
}

std::string Relative(const fs::path& path, const fs::path& root) {
  return path.lexically_relative(root).generic_string();
}

// Every source file under the source roots, named from the top of the tree, in order.
std::vector<std::string> SourceFiles(const fs::path& root) {
  std::vector<std::string> out;
  for (const char* dir : kSourceRoots) {
    if (!fs::is_directory(root / dir)) continue;
    for (const auto& entry : fs::recursive_directory_iterator(root / dir))
      if (entry.is_regular_file() && IsSource(entry.path()))
        out.push_back(Relative(entry.path(), root));
  }
  std::sort(out.begin(), out.end());
  return out;
}

// The file an include names, as the compiler finds it: beside the including file, then in
// each include root. A file that is not there (one the build writes) counts as in src.
std::string ResolveInclude(const fs::path& root, const std::string& from, const std::string& name) {
  // The first candidate that exists wins. For top.h included from src/top/top.cpp they are
  // src/top/top.h, src/top.h and tools/top.h.
  std::vector<fs::path> candidates = {fs::path(from).parent_path() / name};
  for (const char* dir : kSourceRoots) candidates.push_back(fs::path(dir) / name);
  // Normalising takes out "..", so ../low/low.h from src/mid becomes src/low/low.h, which LayerOf
  // can match against src/low/.
  for (const fs::path& c : candidates)
    if (fs::is_regular_file(root / c)) return c.lexically_normal().generic_string();
  return (fs::path("src") / name).lexically_normal().generic_string();
}

struct Include {
  int line;
  std::string name;
};

// Works line by line without a preprocessor, so an include counts even in a branch that #if leaves
// out. Includes in angle brackets fail the test for a quote and are passed over.
std::vector<Include> QuotedIncludes(const std::string& text) {
  std::vector<Include> out;
  std::istringstream in(text);
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    std::string_view s = line;
    size_t at = s.find_first_not_of(" \t");
    if (at == std::string_view::npos || s[at] != '#') continue;
    s = s.substr(at + 1);
    at = s.find_first_not_of(" \t");
    if (at == std::string_view::npos || s.substr(at, 7) != "include") continue;
    s = s.substr(at + 7);
    at = s.find_first_not_of(" \t");
    if (at == std::string_view::npos || s[at] != '"') continue;
    const size_t end = s.find('"', at + 1);
    if (end == std::string_view::npos) continue;
    out.push_back({number, std::string(s.substr(at + 1, end - at - 1))});
  }
  return out;
}

std::string List(const std::vector<std::string>& names) {
  if (names.empty()) return "nothing";
  std::string out;
  for (size_t i = 0; i < names.size(); ++i) {
    if (i > 0) out += i + 1 == names.size() ? " and " : ", ";
    out += names[i];
  }
  return out;
}

// A CMake command at the start of a line, with its arguments split at blanks.
struct CMakeCall {
  std::string command;
  std::vector<std::string> args;
};

std::vector<CMakeCall> CMakeCalls(const std::string& text) {
  std::string code;
  std::istringstream in(text);
  // Comments go first, so that a command or a bracket inside one is not taken for code. The
  // newline is put back because the skip below looks for the end of the line.
  for (std::string line; std::getline(in, line);) code += line.substr(0, line.find('#')) + "\n";
  std::vector<CMakeCall> out;
  size_t at = 0;
  while (at < code.size()) {
    const size_t start = code.find_first_not_of(" \t\n", at);
    if (start == std::string::npos) break;
    size_t name_end = start;
    while (name_end < code.size() &&
           (std::isalnum(static_cast<unsigned char>(code[name_end])) || code[name_end] == '_'))
      ++name_end;
    const size_t open = code.find_first_not_of(" \t", name_end);
    if (name_end == start || open == std::string::npos || code[open] != '(') {
      at = code.find('\n', start);
      if (at == std::string::npos) break;
      continue;
    }
    // Counting brackets ends the call at its own closing one, on whatever line that is: in if((A)
    // AND B) the first ")" only brings depth from 2 to 1. In a call that is never closed, close
    // stops at the end of the text and the outer loop ends after it.
    int depth = 0;
    size_t close = open;
    for (; close < code.size(); ++close) {
      if (code[close] == '(') ++depth;
      if (code[close] == ')' && --depth == 0) break;
    }
    CMakeCall call{code.substr(start, name_end - start), {}};
    std::istringstream args(code.substr(open + 1, close - open - 1));
    for (std::string word; args >> word;) call.args.push_back(word);
    out.push_back(std::move(call));
    at = close + 1;
  }
  return out;
}

std::vector<fs::path> CMakeFiles(const fs::path& root) {
  std::vector<fs::path> out = {root / "CMakeLists.txt"};
  for (const char* dir : kSourceRoots) {
    if (!fs::is_directory(root / dir)) continue;
    for (const auto& entry : fs::recursive_directory_iterator(root / dir))
      if (entry.is_regular_file() && entry.path().filename() == "CMakeLists.txt")
        out.push_back(entry.path());
  }
  std::sort(out.begin() + 1, out.end());
  return out;
}

}  // namespace

// Of two rows with one name the first is found. The pointer goes into layers, so it holds only
// while that vector is unchanged.
const Layer* LayerTable::Find(std::string_view name) const {
  for (const Layer& layer : layers)
    if (layer.name == name) return &layer;
  return nullptr;
}

std::string LayerTable::LayerOf(std::string_view path) const {
  std::string best;
  size_t best_closeness = 0;
  for (const Layer& layer : layers)
    for (const std::string& entry : layer.files) {
      const size_t closeness = Closeness(entry, path);
      // Strictly greater, so of two entries that match equally well the earlier row keeps the
      // file.
      if (closeness > best_closeness) best_closeness = closeness, best = layer.name;
    }
  return best;
}

std::optional<LayerTable> ParseLayerTable(std::string_view doc, std::string* error) {
  std::istringstream in{std::string(doc)};
  std::string line;
  bool in_section = false;
  int row = 0;
  LayerTable table;
  while (std::getline(in, line)) {
    // The next heading of this level ends the section, so tables further down the document are not
    // read. A "### " line is no such heading, as its third character is not a blank.
    if (line.rfind("## ", 0) == 0) {
      if (in_section) break;
      in_section = line.find_first_not_of(" \t\r", 9) == std::string::npos &&
                   line.substr(0, 9) == "## Layers";
      continue;
    }
    if (!in_section) continue;
    if (line.empty() || line[0] != '|') {
      if (row > 0) break;  // the table has ended
      continue;
    }
    // Skipped by count, not by content: a table without a head would lose its first two layers.
    if (++row <= 2) continue;  // the head and the line under it
    const std::vector<std::string> cells = Cells(line);
    const std::vector<std::string> name = cells.empty() ? cells : Quoted(cells[0]);
    if (cells.size() != 3 || name.size() != 1) {
      *error = "the layer table's row \"" + line +
               "\" is not a name in backquotes, its files and what it stands on";
      return std::nullopt;
    }
    table.layers.push_back({name[0], Quoted(cells[1]), Quoted(cells[2])});
  }
  if (table.layers.empty()) {
    *error = "no layer table under the heading \"## Layers\"";
    return std::nullopt;
  }
  return table;
}

// Walks depth first. path holds the names from the start down to the layer being visited; seen
// holds those already reached, so a layer under two others is walked once. The start stays on path
// throughout and so is never in its own result, even in a circle. The names come back sorted,
// because seen is a set.
std::vector<std::string> Reachable(const LayerTable& table, const Layer& layer,
                                   std::vector<std::string>* problems) {
  std::set<std::string> seen;
  std::vector<std::string> path = {layer.name};
  std::function<void(const Layer&)> visit = [&](const Layer& from) {
    for (const std::string& name : from.stands_on) {
      // This test has to come before the one on seen: a name on path below the start is in seen
      // too, and would be skipped there without its circle being reported.
      const auto again = std::find(path.begin(), path.end(), name);
      if (again != path.end()) {
        // Told from its first name on, so a circle met from each of its layers reads alike.
        std::vector<std::string> circle(again, path.end());
        std::rotate(circle.begin(), std::min_element(circle.begin(), circle.end()), circle.end());
        std::string text = std::string(kDoc) + ": the layers go round in a circle: ";
        for (const std::string& step : circle) text += step + ", ";
        problems->push_back(text + circle.front());
        continue;
      }
      const Layer* below = table.Find(name);
      if (!below) {
        problems->push_back(std::string(kDoc) + ": " + from.name + " stands on " + name +
                            ", which has no row of its own");
        continue;
      }
      if (!seen.insert(name).second) continue;
      path.push_back(name);
      visit(*below);
      path.pop_back();
    }
  };
  visit(layer);
  return {seen.begin(), seen.end()};
}

std::vector<std::string> CheckTable(const LayerTable& table) {
  std::vector<std::string> problems;
  std::set<std::string> names;
  for (const Layer& layer : table.layers) {
    if (!names.insert(layer.name).second)
      problems.push_back(std::string(kDoc) + ": " + layer.name + " has two rows");
    Reachable(table, layer, &problems);
  }
  // A circle shows once from every layer on it.
  std::sort(problems.begin(), problems.end());
  // unique drops only equal neighbours, hence the sort. A name without a row repeats too, once
  // from each layer above it.
  problems.erase(std::unique(problems.begin(), problems.end()), problems.end());
  return problems;
}

std::vector<std::string> CheckIncludes(const LayerTable& table, const fs::path& root) {
  std::vector<std::string> problems;
  for (const Layer& layer : table.layers)
    for (const std::string& entry : layer.files) {
      const bool there =
          entry.back() == '/' || HasExtension(entry)
              ? fs::exists(root / entry)
              : fs::exists(root / (entry + ".h")) || fs::exists(root / (entry + ".cpp"));
      if (!there)
        problems.push_back(std::string(kDoc) + ": " + layer.name + " names " + entry +
                           ", which is not in the tree");
    }
  // Only the layers a row names, not theirs in turn: what a file uses is what its
  // library links, so the link line says everything a layer stands on.
  std::map<std::string, std::set<std::string>> allowed;
  for (const Layer& layer : table.layers) {
    allowed[layer.name] = {layer.stands_on.begin(), layer.stands_on.end()};
    allowed[layer.name].insert(layer.name);
  }
  // Gathers only permitted includes, so a forbidden one does not count as use. The loop at the end
  // skips a name without a row, since CheckTable already reports it.
  std::map<std::string, std::set<std::string>> used;
  for (const std::string& file : SourceFiles(root)) {
    const std::string from = table.LayerOf(file);
    if (from.empty()) {
      problems.push_back(file + " is in no layer of " + kDoc);
      continue;
    }
    for (const Include& inc : QuotedIncludes(ReadText(root / file))) {
      const std::string target = ResolveInclude(root, file, inc.name);
      const std::string to = table.LayerOf(target);
      const std::string where = file + ":" + std::to_string(inc.line) + ": ";
      if (to.empty())
        problems.push_back(where + from + " includes " + inc.name + ", which is in no layer of " +
                           kDoc);
      else if (!allowed[from].count(to))
        problems.push_back(where + from + " includes " + inc.name + " of " + to +
                           ", which it does not stand on");
      else
        used[from].insert(to);
    }
  }
  // A layer listed below another that uses nothing of it only hides how the two stand.
  for (const Layer& layer : table.layers)
    for (const std::string& below : layer.stands_on)
      if (table.Find(below) && !used[layer.name].count(below))
        problems.push_back(std::string(kDoc) + ": " + layer.name + " stands on " + below +
                           ", but none of its files includes anything of it");
  return problems;
}

// Reads the CMake files first, noting where each target is defined and what it links, and compares
// with the rows only afterwards, since target_link_libraries may stand in another file than the
// command that defines its target.
std::vector<std::string> CheckLinkLines(const LayerTable& table, const fs::path& root) {
  std::vector<std::string> problems;
  std::map<std::string, std::string> defined_in;  // target -> CMake file
  std::map<std::string, std::set<std::string>> links;
  // Keeps keywords such as PRIVATE and outside libraries such as PkgConfig::NCURSESW out of the
  // comparison. A vxq_ name without a row still counts, so that linking it is reported as extra.
  const auto is_layer = [&table](const std::string& word) {
    return table.Find(word) != nullptr || word.rfind("vxq_", 0) == 0;
  };
  for (const fs::path& file : CMakeFiles(root)) {
    const std::string name = Relative(file, root);
    std::set<std::string> data_sources;
    for (const CMakeCall& call : CMakeCalls(ReadText(file))) {
      if (call.args.empty()) continue;
      const std::string& target = call.args[0];
      const bool ours = call.command == "vxq_library" || call.command == "vxq_data_library";
      if (ours || call.command == "add_library" || call.command == "add_executable") {
        defined_in[target] = name;
        if (ours && !table.Find(target))
          problems.push_back(name + ": the library " + target + " is in no layer of " + kDoc);
      }
      // The build and the table must put each source in the same library: a folder's
      // data library takes the sources it lists, its vxq_library the rest.
      const fs::path folder = file.parent_path();
      const auto in_layer = [&](const fs::path& source) {
        const std::string path = Relative(source, root);
        const std::string layer = table.LayerOf(path);
        if (layer != target && table.Find(target))
          problems.push_back(name + ": " + path + " is built into " + target +
                             ", but the layer table puts it in " +
                             (layer.empty() ? std::string("no layer") : layer));
      };
      if (call.command == "vxq_data_library") {
        // find gives the end for a word that is absent: without SOURCES the loop runs zero times,
        // without LINKS it goes on to the last argument.
        const auto from = std::find(call.args.begin(), call.args.end(), "SOURCES");
        const auto to = std::find(call.args.begin(), call.args.end(), "LINKS");
        for (auto it = from == call.args.end() ? from : from + 1; it < to; ++it) {
          in_layer(folder / *it);
          data_sources.insert(Relative(folder / *it, root));
        }
      }
      // data_sources fills up as the calls are read, so vxq_data_library has to come before
      // vxq_library in the same file; the other way round, its sources would be taken for the
      // folder library's. Only the folder itself is listed, not the ones below it.
      if (call.command == "vxq_library")
        for (const auto& entry : fs::directory_iterator(folder))
          if (entry.path().extension() == ".cpp" &&
              !data_sources.count(Relative(entry.path(), root)))
            in_layer(entry.path());
      std::vector<std::string> deps;
      if (call.command == "vxq_library" || call.command == "target_link_libraries") {
        deps.assign(call.args.begin() + 1, call.args.end());
      } else if (call.command == "vxq_data_library") {
        const auto at = std::find(call.args.begin(), call.args.end(), "LINKS");
        if (at != call.args.end()) deps.assign(at + 1, call.args.end());
      }
      for (const std::string& dep : deps)
        if (is_layer(dep)) links[target].insert(dep);
    }
  }
  for (const Layer& layer : table.layers) {
    const auto where = defined_in.find(layer.name);
    if (where == defined_in.end()) {
      problems.push_back(std::string(kDoc) + ": " + layer.name +
                         " is built by no CMakeLists.txt of the tree");
      continue;
    }
    // set_difference needs sorted ranges, which the sets give. If prog links vxq_side and its row
    // says vxq_top, extra is vxq_side and missing is vxq_top, and each gets its own problem.
    const std::set<std::string>& linked = links[layer.name];
    const std::set<std::string> listed(layer.stands_on.begin(), layer.stands_on.end());
    std::vector<std::string> extra, missing;
    std::set_difference(linked.begin(), linked.end(), listed.begin(), listed.end(),
                        std::back_inserter(extra));
    std::set_difference(listed.begin(), listed.end(), linked.begin(), linked.end(),
                        std::back_inserter(missing));
    if (!extra.empty())
      problems.push_back(where->second + ": " + layer.name + " links " + List(extra) +
                         ", which the layer table does not say it stands on");
    if (!missing.empty())
      problems.push_back(where->second + ": " + layer.name + " does not link " + List(missing) +
                         ", which the layer table says it stands on");
  }
  return problems;
}

std::vector<std::string> CheckTree(const fs::path& root) {
  std::string error;
  const std::string doc = ReadText(root / kDoc);
  const std::optional<LayerTable> table = ParseLayerTable(doc, &error);
  if (!table) return {std::string(kDoc) + ": " + error};
  std::vector<std::string> problems = CheckTable(*table);
  for (auto* check : {&CheckIncludes, &CheckLinkLines})
    for (std::string& p : (*check)(*table, root)) problems.push_back(std::move(p));
  return problems;
}

}  // namespace vxq::layering
