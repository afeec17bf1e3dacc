#include "keyboard/conflict_check.h"

#include <algorithm>

namespace vxq::keyboard {
namespace {

KeySlot& SlotOf(CommandRecords& records, SlotRef ref) {
  CommandRecord& r = records[static_cast<size_t>(ref.code)];
  return ref.secondary ? r.secondary : r.primary;
}

// Marks the slots of command i that are a prefix of, or equal to, a slot of command j.
void MarkPrefixes(CommandRecords& records, int i, int j, std::vector<Clash>& clashes) {
  for (bool si : {false, true}) {
    KeySlot& a = SlotOf(records, {i, si});
    if (a.sequence.empty()) continue;
    for (bool sj : {false, true}) {
      KeySlot& b = SlotOf(records, {j, sj});
      if (!b.sequence.starts_with(a.sequence)) continue;
      a.conflict = b.conflict = true;
      const SlotRef x{i, si}, y{j, sj};
      clashes.push_back(x < y ? Clash{x, y} : Clash{y, x});
    }
  }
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
                    const std::function<void(int)>& progress, std::vector<Clash>* clashes) {
  for (int code = 0; code <= kLastWrittenCode; ++code) {
    records[static_cast<size_t>(code)].primary.conflict = false;
    records[static_cast<size_t>(code)].secondary.conflict = false;
  }
  std::vector<Clash> found;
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
      MarkPrefixes(records, i, j, found);
      MarkPrefixes(records, j, i, found);
    }
  }
  // A secondary emptied after it was marked (its primary equal to it) clashes no more.
  std::erase_if(found, [&](const Clash& c) {
    return SlotOf(records, c.a).sequence.empty() || SlotOf(records, c.b).sequence.empty();
  });
  std::sort(found.begin(), found.end());
  found.erase(std::unique(found.begin(), found.end()), found.end());
  const bool none = found.empty();
  if (clashes) *clashes = std::move(found);
  return none;
}

std::vector<SlotRef> ClashPartners(const std::vector<Clash>& clashes, SlotRef slot) {
  std::vector<SlotRef> partners;
  for (const Clash& c : clashes) {
    if (c.a == slot) partners.push_back(c.b);
    if (c.b == slot) partners.push_back(c.a);
  }
  std::sort(partners.begin(), partners.end());
  return partners;
}

}  // namespace vxq::keyboard
