/*
 * Scans the table in order; an empty label finds nothing, although reserved rows and words carry
 * one.
 */
#include "areas/main_record_fields.h"

namespace vxq::areas {

std::optional<MainField> FindMainField(std::string_view label) {
  for (const MainField& f : kMainFields)
    if (!label.empty() && f.label == label) return f;
  return std::nullopt;
}

}  // namespace vxq::areas
