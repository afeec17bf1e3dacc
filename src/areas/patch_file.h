#pragma once
// The buffered file over the target executable. (Filled in with the target executable work.)

namespace vxq::areas {

class PatchFile {
 public:
  PatchFile() = default;
};

}  // namespace vxq::areas
