#include "keyboard/conflict_check.h"

namespace vxq::keyboard {
namespace {

bool BeginsWith(const std::string& b, const std::string& a) {
  return b.size() >= a.size() && b.compare(0, a.size(), a) == 0;
}

// Marks the slots of a (one command) that are a prefix of, or equal to, a slot of b.
bool MarkPrefixes(CommandRecord& a, CommandRecord& b) {
  bool found = false;
  for (KeySlot* sa : {&a.primary, &a.secondary}) {
    if (sa->sequence.empty()) continue;
    for (KeySlot* sb : {&b.primary, &b.secondary}) {
      if (BeginsWith(sb->sequence, sa->sequence)) {
        sa->conflict = true;
        sb->conflict = true;
        found = true;
      }
    }
  }
  return found;
}

}  // namespace

bool CheckConflicts(CommandRecords& records, const std::function<void(int)>& progress) {
  for (int code = 0; code <= kLastWrittenCode; ++code) {
    records[static_cast<size_t>(code)].primary.conflict = false;
    records[static_cast<size_t>(code)].secondary.conflict = false;
  }
  bool found = false;
  for (int i = 0; i <= kLastWrittenCode; ++i) {
    if (progress) progress(i + 1);
    CommandRecord& ri = records[static_cast<size_t>(i)];
    if (ri.primary.sequence == ri.secondary.sequence) {
      ri.secondary.sequence.clear();
      ri.secondary.conflict = false;
      ri.secondary.changed = false;
    }
    // Clashes already in the table between untouched commands are the reader's business.
    if (!ri.primary.changed && !ri.secondary.changed) continue;
    for (int j = 0; j <= kLastWrittenCode; ++j) {
      if (j == i) continue;
      CommandRecord& rj = records[static_cast<size_t>(j)];
      if (MarkPrefixes(ri, rj)) found = true;
      if (MarkPrefixes(rj, ri)) found = true;
    }
  }
  return !found;
}

}  // namespace vxq::keyboard
