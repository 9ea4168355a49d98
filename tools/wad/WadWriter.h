// The writing side of the data archive, the one the game reads (engine/core/WadEntry.h): used by
// the packer and by the tests that need archives.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct WadMember {
  std::string name;
  std::vector<uint8_t> data;
  bool masked = true;
};

// The directory in the given order, then each member's data in the same order. A name must be
// shorter than 80 bytes, hold no NUL and begin with a byte below 128 (std::invalid_argument
// otherwise): bit 7 of the stored first byte marks a masked name.
std::vector<uint8_t> buildWad(const std::vector<WadMember>& members);

// Every file below the folder under its relative path with "/", in byte order of the names, masked.
// std::runtime_error when the folder or a file cannot be read.
std::vector<uint8_t> packFolder(const std::string& folder);
