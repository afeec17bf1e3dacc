// One libFuzzer entry point; CMake builds it once per target with VXQ_FUZZ_BODY naming the
// body from fuzz_targets.h.
#include "fuzz/fuzz_help_learning.h"
#include "fuzz/fuzz_targets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return vxq::testing::fuzz::VXQ_FUZZ_BODY(data, size);
}
