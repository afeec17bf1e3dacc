#pragma once
// What a load or store of the records came to, and what the user must be told about it.
// The data layer decides the outcome and words the sentences; whoever drives it (the menu,
// or a program without a screen) chooses how to show them.

#include <string>
#include <vector>

namespace vxq::areas {

enum class Outcome {
  kDone,    // loaded or stored
  kFailed,  // not done; the sentences say why and the program carries on
  kFatal,   // the records may be partly overwritten: the sentences, then the end of the
            // program without writing anything more
};

struct FileResult {
  Outcome outcome = Outcome::kDone;
  std::vector<std::string> sentences;  // in the order they are to be shown

  bool Done() const { return outcome == Outcome::kDone; }
};

}  // namespace vxq::areas
