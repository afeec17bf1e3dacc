#include "exted/exted_fields.h"

namespace vxq::exted {

std::vector<ExtedRuleEffect> ExtedRuleEffects(int id, const ExtedRecord& rec) {
  switch (id) {
    case kSwappingId:
      if (rec[kSwappingOffset] == 0) return {{kSmartSwapId, false}, {kEmsSwapId, false}};
      break;
    case kSmartSwapId:
      if (rec[kSmartSwapOffset] != 0) return {{kSwappingId, true}};
      break;
    case kEmsSwapId:
      if (rec[kEmsSwapOffset] != 0) return {{kSwappingId, true}};
      break;
    default:
      break;
  }
  return {};
}

}  // namespace vxq::exted
