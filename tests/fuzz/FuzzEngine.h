// What every fuzz target shares: one running engine in a temporary folder, made once, and fatal
// errors that throw FatalError (a refused input is no crash).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "support/FatalError.h"

void startFuzzEngine();

inline std::vector<uint8_t> fuzzBytes(const uint8_t* data, size_t size) {
  return std::vector<uint8_t>(data, data + size);
}

#define VQ4_FUZZ_INIT                                  \
  extern "C" int LLVMFuzzerInitialize(int*, char***) { \
    startFuzzEngine();                                 \
    return 0;                                          \
  }
