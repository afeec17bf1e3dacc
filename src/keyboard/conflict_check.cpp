#include "keyboard/conflict_check.h"

namespace vxq::keyboard {
namespace {

// Marks the slots of a (one command) that are a prefix of, or equal to, a slot of b.
bool MarkPrefixes(CommandRecord& a, CommandRecord& b) {
  bool found = false;
  for (KeySlot* sa : {&a.primary, &a.secondary}) {
    if (sa->sequence.empty()) continue;
    for (KeySlot* sb : {&b.primary, &b.secondary}) {
      if (sb->sequence.starts_with(sa->sequence)) {
        sa->conflict = true;
        sb->conflict = true;
        found = true;
      }
    }
  }
  return found;
}

// Whether this run gave the command other keys than the table had. The table's own
// secondary equal to its primary counts as empty, since the check itself empties it.
bool Touched(const CommandRecord& now, const CommandRecord& read) {
  if (now.primary.changed || now.secondary.changed) return true;
  const std::string& read_secondary =
      read.secondary.sequence == read.primary.sequence ? std::string() : read.secondary.sequence;
  return now.primary.sequence != read.primary.sequence || now.secondary.sequence != read_secondary;
}

}  // namespace

bool CheckConflicts(CommandRecords& records, const CommandRecords& as_read,
                    const std::function<void(int)>& progress) {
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
    if (!Touched(ri, as_read[static_cast<size_t>(i)])) continue;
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
