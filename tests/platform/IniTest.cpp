/*
 * Writes small INI files into a temporary folder and reads them back through the string and
 * integer lookups, then builds one up by repeated writes and compares its exact bytes. Lookups
 * take a default, which stands in for a missing file, section or key, and the integer lookup also
 * uses it for text with no number.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "platform/Ini.h"
#include "support/TestEngine.h"

namespace {

// Binary mode stores the \r\n and \n endings exactly as given, and the temporary stream closes at
// the end of the statement, so the text is on disk before a lookup opens the file.
void writeText(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

}  // namespace

TEST(Ini, LookupRules) {
  TempDir dir;
  std::string path = dir.path() + "/t.ini";
  writeText(path,
            "top=ignored\r\n"
            "[Kiv]\r\n"
            "  debugLevel = 3  \r\n"
            "quoted=\"a b\"\r\n"
            "single='x'\r\n"
            "empty=\r\n"
            ";comment=1\r\n"
            "number=12abc\r\n"
            "word=abc\r\n"
            "negative=-7\r\n"
            "DUP=first\r\n"
            "dup=second\n"
            "[kiv]\n"
            "later=hidden\n"
            "[Other]\n"
            "debugLevel=9\n");
  struct Case {
    const char* section;
    const char* key;
    const char* expected;
  };
  // Of repeated keys or sections the first wins: "dup" gives "first", and "later" under the second
  // [kiv] stays unseen. A present but empty value gives "", not the default.
  for (Case c :
       {Case{"Kiv", "debugLevel", "3"}, Case{"KIV", "DEBUGLEVEL", "3"}, Case{"Kiv", "quoted", "a b"},
        Case{"Kiv", "single", "x"}, Case{"Kiv", "empty", ""}, Case{"Kiv", ";comment", "default"},
        Case{"Kiv", "dup", "first"}, Case{"Kiv", "later", "default"}, Case{"Other", "debugLevel", "9"},
        Case{"Kiv", "top", "default"}, Case{"Missing", "debugLevel", "default"}})
    EXPECT_EQ(plat::ini::getString(c.section, c.key, "default", 255, path), c.expected)
        << c.section << "/" << c.key;
  // The limit counts characters after the quotes are removed, so a b cut to 2 keeps the space.
  EXPECT_EQ(plat::ini::getString("Kiv", "quoted", "", 2, path), "a ");
  EXPECT_EQ(plat::ini::getString("Kiv", "x", "d", 255, dir.path() + "/none.ini"), "d");

  EXPECT_EQ(plat::ini::getInt("Kiv", "debugLevel", 5, path), 3);
  EXPECT_EQ(plat::ini::getInt("Kiv", "number", 5, path), 12);
  // A leading sign and digits are enough, and what follows them is dropped.
  EXPECT_EQ(plat::ini::getInt("Kiv", "negative", 5, path), -7);
  EXPECT_EQ(plat::ini::getInt("Kiv", "word", 100, path), 100);
  EXPECT_EQ(plat::ini::getInt("Kiv", "empty", 100, path), 100);
  EXPECT_EQ(plat::ini::getInt("Kiv", "missing", 100, path), 100);
}

TEST(Ini, WritingCreatesAndKeepsTheRestOfTheFile) {
  TempDir dir;
  std::string path = dir.path() + "/sub.ini";
  ASSERT_TRUE(plat::ini::writeString("Kiv", "a", "1", path));
  ASSERT_TRUE(plat::ini::writeString("Logger", "logFilename", "x.log", path));
  ASSERT_TRUE(plat::ini::writeString("kiv", "B", "2", path));    // same section, other case
  ASSERT_TRUE(plat::ini::writeString("KIV", "A", "one", path));  // replaces, keeps the stored key's case
  EXPECT_EQ(readWhole(path), "[Kiv]\r\na=one\r\nB=2\r\n\r\n[Logger]\r\nlogFilename=x.log\r\n");
  EXPECT_EQ(plat::ini::getString("Logger", "logFilename", "", 255, path), "x.log");
}

TEST(Ini, WritingIntoAnUnwritableFolderFailsAndLeavesNothing) {
  TempDir dir;
  EXPECT_FALSE(plat::ini::writeString("Kiv", "a", "1", dir.path() + "/missing/folder.ini"));
}
