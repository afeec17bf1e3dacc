// One libFuzzer entry point; CMake builds it once per target with VXQ_FUZZ_BODY naming the
// body from fuzz_target_list.h.
#include "fuzz/fuzz_target_list.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return vxq::testing::fuzz::VXQ_FUZZ_BODY(data, size);
}
