/*
 * Parses ini text with MemoryIniFile and checks the section count, the stored keys and values and
 * the conversion to whole numbers. The text comes from a file read by name or, through parse(),
 * straight from bytes. Values are looked up by section and key; a missing key is fatal, so the
 * table test asks hasKey() before it reads.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "engine/core/Kiv.h"
#include "engine/core/MemoryIniFile.h"
#include "support/FatalError.h"
#include "support/TestEngine.h"

namespace {

MemoryIniFile parse(const std::string& text) {
  return MemoryIniFile(std::vector<uint8_t>(text.begin(), text.end()));
}

TEST(MemoryIniFile, SectionsAndKeys) {
  TestEngine engine;
  // The stream is a temporary, so the file is flushed and closed at the end of this statement,
  // before it is read. The text mixes both line endings and has a line of blanks only, which must
  // not count as a section.
  std::ofstream("coin.tga.ini", std::ios::binary) << "[Skin 0]\r\nleft=0\r\n\r\n[Skin 1]\n   \t \nwidth=64";
  MemoryIniFile ini("coin.tga.ini");  // through the file manager; the last line has no line feed
  EXPECT_EQ(ini.sectionCount, 2);
  EXPECT_TRUE(ini.hasKey("Skin 1", "width"));
  EXPECT_EQ(ini.getInt("Skin 1", "width"), 64);
  EXPECT_EQ(ini.getString("Skin 0", "left"), "0");
  EXPECT_FALSE(ini.hasKey("Skin 0", "width"));
  EXPECT_FALSE(ini.hasKey("skin 1", "width"));  // case counts
  EXPECT_EQ(MemoryIniFile::makeKey("Skin 1", "width"), "Skin 1.width");
}

// The traps of the format: no comments, no trimming around "=", a section is any other line.
TEST(MemoryIniFile, ParsingTable) {
  TestEngine engine;
  // A line without "=" becomes a section by losing its first and last character, whatever they
  // are: "; note" turns into " not", and "(Skin 0)" into "Skin 0". A lone "[" leaves nothing, the
  // same name that keys before the first section get.
  const struct {
    const char* what;
    std::string text;
    int sections;
    std::string section, key, value;
  } cases[] = {
      {"blanks around =", "[Skin 0]\nwidth = 64\n", 1, "Skin 0", "width ", " 64"},
      {"a comment line is a section", "[Skin 0]\n; note\nleft=1\n", 2, " not", "left", "1"},
      {"a comment with = is a key", "[Skin 0]\n;left=1\n", 1, "Skin 0", ";left", "1"},
      {"keys before any section", "top=5\n[Skin 0]\n", 1, "", "top", "5"},
      {"a lone bracket is the empty section", "[Skin 0]\n[\nx=1\n", 2, "", "x", "1"},
      {"the first = splits", "[S]\na=b=c\n", 1, "S", "a", "b=c"},
      {"brackets are not checked", "(Skin 0)\nk=v\n", 1, "Skin 0", "k", "v"},
      {"a later line replaces", "[S]\nk=1\nk=2\n", 1, "S", "k", "2"},
      {"outer blanks of a line go", "  [S]  \r\n\t k=v x \r\n", 1, "S", "k", "v x"},
      {"an empty value", "[S]\nk=\n", 1, "S", "k", ""},
  };
  for (const auto& c : cases) {
    MemoryIniFile ini = parse(c.text);
    EXPECT_EQ(ini.sectionCount, c.sections) << c.what;
    ASSERT_TRUE(ini.hasKey(c.section, c.key)) << c.what;
    EXPECT_EQ(ini.getString(c.section, c.key), c.value) << c.what;
  }
}

TEST(MemoryIniFile, NumbersAndMissingKeys) {
  TestEngine engine;
  // Fractions are cut towards zero (12.9 to 12, -3.5 to -3), leading blanks are skipped, reading
  // stops at the first character that does not fit (2x gives 2), and text without a number gives
  // 0.
  MemoryIniFile ini = parse("[S]\na=12.9\nb=-3.5\nc=abc\nd= 7\ne=1e20\nf=2x\nwidth =64\n");
  EXPECT_EQ(ini.getInt("S", "a"), 12);
  EXPECT_EQ(ini.getInt("S", "b"), -3);
  EXPECT_EQ(ini.getInt("S", "c"), 0);
  EXPECT_EQ(ini.getInt("S", "d"), 7);
  EXPECT_EQ(ini.getInt("S", "e"), INT32_MIN);  // out of range, as the old conversion gave
  EXPECT_EQ(ini.getInt("S", "f"), 2);
  // The line "width =64" was stored under "width " with its blank, so this key is missing.
  // getInt() reads through getString(), which is the function the message names.
  std::string message = fatalMessage([&] { ini.getInt("S", "width"); });
  EXPECT_NE(
      message.find(
          "Error: Key 'width' could not be found in section 'S'.\n Function: MemoryIniFile::getString()"),
      std::string::npos)
      << message;
}

}  // namespace
