#include "areas/main_record.h"

namespace vxq::areas {

MainRecord BuiltInMainRecord() { return MainRecord{}; }

std::string ReadString(const MainRecord& r, size_t offset) {
  size_t len = r[offset];
  std::string s;
  for (size_t i = 0; i < len && offset + 1 + i < r.size(); ++i)
    s.push_back(static_cast<char>(r[offset + 1 + i]));
  return s;
}

}  // namespace vxq::areas
