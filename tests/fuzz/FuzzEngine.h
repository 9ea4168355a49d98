// What every fuzz target shares: one running engine in a temporary folder, made once, and fatal
// errors that throw FatalError (a refused input is no crash).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "support/FatalError.h"

void startFuzzEngine();

inline std::vector<uint8_t> fuzzBytes(const uint8_t* data, size_t size) {
  return std::vector<uint8_t>(data, data + size);
}

// An input cut into frames: each a 16-bit little-endian length and that many bytes; a frame cut
// short ends them. Targets that take a sequence of datagrams or messages read them this way.
std::vector<std::vector<uint8_t>> fuzzFrames(const uint8_t* data, size_t size);
void appendFrame(std::vector<uint8_t>& input, const std::vector<uint8_t>& frame);

// Seeds: a target started with VQ4_FUZZ_SEEDS set to a folder writes its seeds there and ends,
// so that the committed seeds can be made again when the wire changes.
using SeedWriter = void (*)(const std::string& folder);
void startFuzzTarget(SeedWriter writer);
void writeSeed(const std::string& folder, const std::string& name, const std::vector<uint8_t>& bytes);

#define VQ4_FUZZ_INIT                                  \
  extern "C" int LLVMFuzzerInitialize(int*, char***) { \
    startFuzzEngine();                                 \
    return 0;                                          \
  }
