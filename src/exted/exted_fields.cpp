/*
 * Pads a label up to its colon: label column 2 and field column 13 give nine cells, then the colon
 * at column 11.
 */
#include "exted/exted_fields.h"

namespace vxq::exted {

std::string ShownLabel(const ExtedField& field) {
  std::string text(field.label);
  text.resize(static_cast<size_t>(field.col - field.label_col - 2), ' ');
  return text + ':';
}

}  // namespace vxq::exted
