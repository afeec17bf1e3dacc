/*
 * Steps the stored value of a choice field and returns the text to show for it. ChoicesOf supplies
 * the texts and the lowest value of a kind; StepList uses it for whole-byte values, while
 * StepGroup picks its own list for two-bit groups. In both, a step of 0 changes nothing and only
 * reads the text.
 */
#include "options/option_choices.h"

#include <array>
#include <string_view>

#include "areas/main_record.h"

namespace vxq::options {

namespace {

constexpr std::array<std::string_view, 7> kConferenceSort = {
    "Number", "Bulletin", "Mail", "Name", "Read", "Personal", "Mail / Name"};
constexpr std::array<std::string_view, 4> kThreadSort = {"Message #", "Subject", "From", "To"};
constexpr std::array<std::string_view, 3> kPrinterPort = {"LPT1", "LPT2", "File"};
constexpr std::array<std::string_view, 3> kAsk = {"No", "Yes", "Ask"};
constexpr std::array<std::string_view, 3> kAll = {"No", "Yes", "All"};

}  // namespace

ChoiceList ChoicesOf(OptionKind kind) {
  switch (kind) {
    case OptionKind::kNoYesAsk:
      // The spans point at arrays with static lifetime, so callers may keep them.
      return {0, kAsk};
    case OptionKind::kNoYesAll:
      return {0, kAll};
    case OptionKind::kConferenceSort:
      return {1, kConferenceSort};
    case OptionKind::kThreadSort:
      return {1, kThreadSort};
    case OptionKind::kPrinterPort:
      return {0, kPrinterPort};
    default:
      return {};
  }
}

std::string StepGroup(std::span<uint8_t> word, int group, bool all_list, int step) {
  if (step != 0) {
    // A high bit set alone reads as 0 but still counts as set: the step clears it.
    bool high = (areas::ReadInt16(word, 0) >> (2 * group + 1)) & 1;
    // With the high bit clear, 1 becomes 2 and anything else becomes 1; the sign of step plays no
    // part.
    int value = areas::ReadGroup(word, 0, group);
    areas::WriteGroup(word, 0, group, high ? 0 : value == 1 ? 2 : 1);
  }
  int value = areas::ReadGroup(word, 0, group);
  return std::string((all_list ? kAll : kAsk)[static_cast<size_t>(value)]);
}

std::string StepList(std::span<uint8_t> byte, OptionKind kind, int step) {
  const ChoiceList choices = ChoicesOf(kind);
  std::span<const std::string_view> list = choices.texts;
  const int lo = choices.lo;
  int hi = lo + static_cast<int>(list.size()) - 1;
  int v = byte[0];
  if (step != 0) {
    v += step;
    // For the conference sort, lo is 1 and hi is 7: 7 + 1 wraps to 1, and 1 - 1 wraps to 7. A
    // stored 200 stepped up also lands on 1.
    if (v > hi) v = lo;
    if (v < lo) v = hi;
    byte[0] = static_cast<uint8_t>(v);
  }
  // A kind without texts has hi at -1, so it ends here too.
  if (v < lo || v > hi) return {};
  return std::string(list[static_cast<size_t>(v - lo)]);
}

}  // namespace vxq::options
