#include "cli/setting_suggestions.h"

#include <algorithm>
#include <set>

#include "cli/setting_names.h"
#include "cli/settings_sections.h"
#include "cli/settings_table.h"
#include "platform/plain_text.h"

namespace vxq::cli {

namespace {

// Each part between dots in the names' own spelling, the section's other spelling replaced.
std::string Normalized(std::string_view typed) {
  std::string out;
  size_t start = 0;
  while (start <= typed.size()) {
    size_t dot = typed.find('.', start);
    if (dot == std::string_view::npos) dot = typed.size();
    const std::string word = NameFromLabel(typed.substr(start, dot - start));
    if (!word.empty()) out += (out.empty() ? "" : ".") + word;
    start = dot + 1;
  }
  if (!out.empty() && typed.ends_with('.')) out += '.';
  return CurrentSettingName(out, kRenamedSettings);
}

std::vector<std::string_view> Words(std::string_view s) {
  std::vector<std::string_view> words;
  size_t start = 0;
  for (size_t i = 0; i <= s.size(); ++i) {
    if (i < s.size() && s[i] != '.' && s[i] != '-') continue;
    if (i > start) words.push_back(s.substr(start, i - start));
    start = i + 1;
  }
  return words;
}

bool IsSectionWord(std::string_view word) {
  for (const SectionRow& row : Sections())
    if (row.name == word) return true;
  return false;
}

// Edits (insert, delete, replace, swap two neighbours) that turn a into b.
size_t Distance(std::string_view a, std::string_view b) {
  std::vector<std::vector<size_t>> d(a.size() + 1, std::vector<size_t>(b.size() + 1));
  for (size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
  for (size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
  for (size_t i = 1; i <= a.size(); ++i) {
    for (size_t j = 1; j <= b.size(); ++j) {
      const size_t cost = a[i - 1] == b[j - 1] ? 0 : 1;
      d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + cost});
      if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
        d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
    }
  }
  return d[a.size()][b.size()];
}

std::string WithSuggestions(std::string sentence, const std::vector<std::string>& near) {
  if (near.empty()) return sentence + "; vxqinst --list shows every name";
  return sentence + "; did you mean " + platform::Listed(near, "or") + "?";
}

}  // namespace

std::vector<std::string> NearestNames(std::string_view typed,
                                      const std::vector<std::string_view>& candidates,
                                      size_t most) {
  const std::string norm = Normalized(typed);
  if (norm.empty()) return {};
  const std::vector<std::string_view> typed_words = Words(norm);
  const bool has_own_word = std::any_of(typed_words.begin(), typed_words.end(),
                                        [](std::string_view w) { return !IsSectionWord(w); });
  // A slip of a few characters first, the nearest first; then names that hold every word
  // typed, the fewest words more first.
  const size_t slip = std::max<size_t>(2, norm.size() / 4);
  struct Near {
    int group;
    size_t rank, distance;
    std::string_view name;
  };
  std::vector<Near> near;
  for (std::string_view c : candidates) {
    // Lengths further apart than a slip cannot be one; this keeps a long line of an import
    // from costing its length times every name.
    const size_t gap = norm.size() > c.size() ? norm.size() - c.size() : c.size() - norm.size();
    const size_t d = gap <= slip ? Distance(norm, c) : gap;
    if (d <= slip) {
      near.push_back({0, d, d, c});
      continue;
    }
    if (!has_own_word) continue;
    const std::vector<std::string_view> words = Words(c);
    if (typed_words.size() > words.size()) continue;
    const bool holds_all = std::all_of(typed_words.begin(), typed_words.end(), [&](auto w) {
      return std::find(words.begin(), words.end(), w) != words.end();
    });
    if (holds_all) near.push_back({1, words.size() - typed_words.size(), d, c});
  }
  std::stable_sort(near.begin(), near.end(), [](const Near& x, const Near& y) {
    if (x.group != y.group) return x.group < y.group;
    if (x.rank != y.rank) return x.rank < y.rank;
    return x.distance < y.distance;
  });
  // A slip far worse than the nearest one is no likely meaning beside it.
  const size_t best = near.empty() || near.front().group != 0 ? 0 : near.front().distance;
  std::vector<std::string> out;
  for (const Near& n : near) {
    if (out.size() == most) break;
    if (n.group == 0 && n.distance > 2 * best) continue;
    out.emplace_back(n.name);
  }
  return out;
}

std::string UnknownSettingSentence(std::string_view typed) {
  static const std::vector<std::string_view> names = [] {
    std::vector<std::string_view> v;
    for (const Setting& s : AllSettings()) v.push_back(s.name);
    return v;
  }();
  return WithSuggestions("unknown setting " + std::string(typed), NearestNames(typed, names));
}

std::string UnknownPrefixSentence(std::string_view typed) {
  // Every part of a name up to a dot: "options.", "keys.word-left." and so on.
  static const std::vector<std::string_view> prefixes = [] {
    std::set<std::string_view> seen;
    std::vector<std::string_view> v;
    for (const Setting& s : AllSettings()) {
      const std::string_view name = s.name;
      for (size_t dot = name.find('.'); dot != std::string_view::npos;
           dot = name.find('.', dot + 1))
        if (seen.insert(name.substr(0, dot + 1)).second) v.push_back(name.substr(0, dot + 1));
    }
    return v;
  }();
  return WithSuggestions("no setting name starts with " + std::string(typed),
                         NearestNames(typed, prefixes));
}

}  // namespace vxq::cli
