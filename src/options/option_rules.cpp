#include "options/option_rules.h"

namespace vxq::options {

std::vector<RuleEffect> RuleEffects(int id, const std::function<bool(int)>& value) {
  switch (id) {
    case kWordWrapId:
      if (!value(kWordWrapId)) return {{kCompressWrapId, false}, {kRightJustifyId, false}};
      break;
    case kCompressWrapId:
      if (value(kCompressWrapId)) return {{kWordWrapId, true}};
      return {{kRightJustifyId, false}};
    case kRightJustifyId:
      if (value(kRightJustifyId)) return {{kCompressWrapId, true}, {kWordWrapId, true}};
      break;
    case kFixedTabsId:
      if (!value(kFixedTabsId)) return {{kTabLineId, false}};
      break;
    case kTabLineId:
      if (value(kTabLineId)) return {{kFixedTabsId, true}};
      break;
    case kPlaceMarkersId:
      if (!value(kPlaceMarkersId)) return {{kMarkersOnlyId, false}};
      break;
    case kMarkersOnlyId:
      if (value(kMarkersOnlyId)) return {{kPlaceMarkersId, true}};
      break;
    case kDiskSwapId:
      if (!value(kDiskSwapId)) return {{kSmartSwapId, false}};
      break;
    case kSmartSwapId:
      if (value(kSmartSwapId)) return {{kDiskSwapId, true}};
      break;
    default:
      break;
  }
  return {};
}

}  // namespace vxq::options
