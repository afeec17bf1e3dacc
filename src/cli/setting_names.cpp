/*
 * Turns a label into a name's word in one pass, using ASCII tests that ignore the locale.
 */
#include "cli/setting_names.h"

namespace vxq::cli {

std::string NameFromLabel(std::string_view label) {
  std::string name;
  bool pending_dash = false;
  for (char c : label) {
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    const bool digit = c >= '0' && c <= '9';
    if (!letter && !digit) {
      // Held back until another letter or digit follows, so "(A b) :" gives "a-b" with no dash at
      // either end.
      pending_dash = !name.empty();
      continue;
    }
    if (pending_dash) name += '-';
    pending_dash = false;
    name += letter && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  }
  return name;
}

}  // namespace vxq::cli
