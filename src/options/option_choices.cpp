#include "options/option_choices.h"

#include <array>
#include <string_view>

namespace vxq::options {

namespace {

constexpr std::array<std::string_view, 7> kConferenceSort = {
    "Number", "Bulletin", "Mail", "Name", "Read", "Personal", "Mail / Name"};
constexpr std::array<std::string_view, 4> kThreadSort = {"Message #", "Subject", "From", "To"};
constexpr std::array<std::string_view, 3> kPrinterPort = {"LPT1", "LPT2", "File"};

}  // namespace

std::string StepGroup(std::span<uint8_t> word, int group, bool all_list, int step) {
  auto w = static_cast<uint16_t>(word[0] | (word[1] << 8));
  auto low = static_cast<uint16_t>(1u << (2 * group));
  auto high = static_cast<uint16_t>(2u << (2 * group));
  if (step != 0) {
    if (w & high) {
      w = static_cast<uint16_t>(w & ~(low | high));
    } else if (w & low) {
      w = static_cast<uint16_t>(w | high);
    } else {
      w = static_cast<uint16_t>(w | low);
    }
    word[0] = static_cast<uint8_t>(w & 0xFF);
    word[1] = static_cast<uint8_t>(w >> 8);
  }
  // Both bits: 2; otherwise the low bit alone decides.
  int value = (w & low) && (w & high) ? 2 : (w & low) ? 1 : 0;
  static constexpr std::string_view kAsk[] = {"No", "Yes", "Ask"};
  static constexpr std::string_view kAll[] = {"No", "Yes", "All"};
  return std::string(all_list ? kAll[value] : kAsk[value]);
}

std::string StepList(std::span<uint8_t> byte, OptionKind kind, int step) {
  std::span<const std::string_view> list;
  int lo = 1;
  switch (kind) {
    case OptionKind::kConferenceSort:
      list = kConferenceSort;
      break;
    case OptionKind::kThreadSort:
      list = kThreadSort;
      break;
    default:
      list = kPrinterPort;
      lo = 0;
      break;
  }
  int hi = lo + static_cast<int>(list.size()) - 1;
  int v = byte[0];
  if (step != 0) {
    v += step;
    if (v > hi) v = lo;
    if (v < lo) v = hi;
    byte[0] = static_cast<uint8_t>(v);
  }
  if (v < lo || v > hi) return {};
  return std::string(list[static_cast<size_t>(v - lo)]);
}

}  // namespace vxq::options
