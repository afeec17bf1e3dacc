#pragma once
// What a name that is no setting probably meant: a typing slip (edit distance), the words in
// another order or a part left out (every word typed is in the name), the label's spelling
// ("Work path", work_path) or the other spelling of a section.

#include <string>
#include <string_view>
#include <vector>

namespace vxq::cli {

// At most `most` of the candidates, nearest first.
std::vector<std::string> NearestNames(std::string_view typed,
                                      const std::vector<std::string_view>& candidates,
                                      size_t most = 3);

// "unknown setting X; did you mean A or B?", or a pointer to --list when nothing is near.
std::string UnknownSettingSentence(std::string_view typed);
// The same for a prefix of --list and --get (ending in "."): the prefixes that exist.
std::string UnknownPrefixSentence(std::string_view typed);

}  // namespace vxq::cli
