#include <gtest/gtest.h>

#include <stdexcept>

#include "engine/core/WadEntry.h"
#include "tools/wad/WadWriter.h"

namespace {

// A name the reader would take apart wrongly is refused, masked or not; bytes over 127 further on
// are stored as they are.
TEST(WadWriter, NamesThatCannotReadBackAreRefused) {
  for (bool masked : {true, false}) {
    for (const std::string& name :
         {std::string("\x80gfx"), std::string("\xE9t\xE9.tga"), std::string(80, 'x'), std::string("a\0b", 3)})
      EXPECT_THROW(buildWad({{name, {1}, masked}}), std::invalid_argument) << name << " " << masked;
    std::vector<uint8_t> wad = buildWad({{"caf\xE9", {1}, masked}});
    const uint8_t mask = masked ? WadEntry::NAME_MASK : 0;
    EXPECT_EQ(wad[WadEntry::COUNT_SIZE] ^ mask, 'c');
    EXPECT_EQ(wad[WadEntry::COUNT_SIZE + 3] ^ mask, 0xE9);
    EXPECT_EQ((wad[WadEntry::COUNT_SIZE] & 0x80) != 0, masked);
  }
}

}  // namespace
