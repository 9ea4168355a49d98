/*
 * Checks how Config reads settings, stores the value in force back into the file, parses numbers
 * and treats a file it cannot read. The tests write raw text with plat::ini and look at the file
 * afterwards, so both sides of a read are visible. The failure tests take away read access for a
 * limited scope and then compare the file's bytes, its mode and the log. TestEngine comes first
 * throughout, as it provides the folder, the log and the running Kiv.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>

#include "engine/core/Config.h"
#include "engine/core/Kiv.h"
#include "platform/Ini.h"
#include "support/OtherUser.h"
#include "support/TestEngine.h"

namespace {
// Bypasses Config, because a read through it would itself change the file.
std::string stored(const char* key) {
  return plat::ini::getString("Test", key, "<missing>", 255, Config::path());
}
}  // namespace

TEST(Config, ReadingWritesTheValueInForceBack) {
  TestEngine engine;
  plat::ini::writeString("Test", "flagLower", "yes", Config::path());
  plat::ini::writeString("Test", "flagUpper", "Yup", Config::path());
  plat::ini::writeString("Test", "realEmpty", "", Config::path());
  plat::ini::writeString("Test", "realText", "fast", Config::path());
  plat::ini::writeString("Test", "realSet", "0.25", Config::path());
  plat::ini::writeString("Test", "intText", "many", Config::path());
  plat::ini::writeString("Test", "textEmpty", "", Config::path());

  EXPECT_FALSE(Config::readBool("Test", "flagLower", true));  // only a capital Y is true
  EXPECT_EQ(stored("flagLower"), "No");
  EXPECT_TRUE(Config::readBool("Test", "flagUpper", false));
  EXPECT_EQ(stored("flagUpper"), "Yes");
  EXPECT_TRUE(Config::readBool("Test", "flagMissing", true));
  EXPECT_EQ(stored("flagMissing"), "Yes");

  EXPECT_DOUBLE_EQ(Config::readReal("Test", "realEmpty", 0.015), 0.015);
  // Reals are stored with eight decimals, and the default is written back when the entry is empty.
  EXPECT_EQ(stored("realEmpty"), "0.01500000");
  // "fast" has no leading number, so it counts as unset and the default applies, just as "many"
  // does for the integer below.
  EXPECT_DOUBLE_EQ(Config::readReal("Test", "realText", 0.5), 0.5);
  EXPECT_DOUBLE_EQ(Config::readReal("Test", "realSet", 0.5), 0.25);
  EXPECT_EQ(stored("realSet"), "0.25000000");

  EXPECT_EQ(Config::readInt("Test", "intText", 4), 4);
  EXPECT_EQ(stored("intText"), "4");
  EXPECT_EQ(Config::readText("Test", "textEmpty", "default"), "default");
  EXPECT_EQ(stored("textEmpty"), "default");
}

TEST(Config, NumbersReadAsTheOldRuntimeReadThem) {
  struct Case {
    const char* text;
    bool reads;
    double value;
  };
  // The longest numeric start counts and the rest is ignored: "  -2e2xyz" gives -200, "1e" gives 1
  // because the exponent has no digits, and "0x10" gives 0 because reading stops at the x. Without
  // a digit nothing is read.
  for (Case c : {Case{"1.5", true, 1.5}, Case{"  -2e2xyz", true, -200.0}, Case{".5", true, 0.5},
                 Case{"7.", true, 7.0}, Case{"1e", true, 1.0}, Case{"inf", false, 0}, Case{"nan", false, 0},
                 Case{"0x10", true, 0.0}, Case{"", false, 0}, Case{".", false, 0}, Case{"-", false, 0}}) {
    // Not the value of any case, so a successful read that failed to store its result would be
    // noticed.
    double v = -1;
    EXPECT_EQ(readsAsDouble(c.text, &v), c.reads) << c.text;
    if (c.reads) {
      EXPECT_DOUBLE_EQ(v, c.value) << c.text;
    }
    EXPECT_DOUBLE_EQ(stringToDouble(c.text), c.reads ? c.value : 0.0) << c.text;
  }
}

namespace {

// Makes the configuration file unreadable for this thread: by its permissions, and when the tests
// run as root (who reads anything) by acting as another user meanwhile.
class UnreadableConfig {
 public:
  explicit UnreadableConfig(const std::string& folder) {
    // Mode 0200 lets the owner write but not read. It has to be set before the user changes, since
    // another user could not change the mode.
    chmod(Config::path().c_str(), 0200);
    user.emplace(folder);
  }
  ~UnreadableConfig() {
    user.reset();  // the owner sets the mode back
    chmod(Config::path().c_str(), 0600);
  }

 private:
  // Optional so that the change of user can begin after the chmod and end before the mode is
  // restored.
  std::optional<OtherUser> user;
};

size_t count(const std::string& text, const std::string& part) {
  size_t n = 0;
  // Moves on by one character, so overlapping matches would be counted as well.
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

}  // namespace

// Another user's file or a write-only one: it keeps every section and its permissions, and the log
// says once that this run's settings are not saved, also when it is so from the start.
TEST(Config, AFileThatCannotBeReadIsLeftAsItIs) {
  TestEngine engine;
  const std::string original = "[Other]\r\nkeep=1\r\n";
  std::ofstream(Config::path(), std::ios::binary) << original;
  const std::string note =
      "Config::writeText(): Configuration file '" + Config::path() +
      "' cannot be read or replaced: it is left as it is, and this run's settings are not saved.";
  {
    UnreadableConfig unreadable(engine.folder());
    EXPECT_FALSE(Config::writeText("Test", "a", "1"));
    Config::writeInt("Test", "b", 2);
    struct stat st {};
    ASSERT_EQ(stat(Config::path().c_str(), &st), 0);
    // The mask drops the file type bits, leaving the permissions. Replacing the file by a new one
    // could have changed them.
    EXPECT_EQ(st.st_mode & 0777, 0200u);
  }
  // Read after the block has ended, since only then is the file readable again.
  EXPECT_EQ(readWhole(Config::path()), original);
  // Two writes failed above, yet the note must appear once.
  EXPECT_EQ(count(engine.readFile("VQ4Yorn.log"), note), 1u);

  delete kiv;
  kiv = nullptr;
  // Removes the note of the first run, so the count below covers the new start alone.
  std::filesystem::remove(engine.folder() + "/VQ4Yorn.log");
  // Puts the known content back, as shutting down and starting again must be judged against the
  // same bytes.
  std::ofstream(Config::path(), std::ios::binary) << original;
  {
    UnreadableConfig unreadable(engine.folder());
    new Kiv();  // the first settings fail before the log is open, the services' ones after
  }
  EXPECT_EQ(readWhole(Config::path()), original);
  EXPECT_EQ(count(engine.readFile("VQ4Yorn.log"), note), 1u) << engine.readFile("VQ4Yorn.log");
}

TEST(Config, AReplacedFileKeepsItsPermissions) {
  TestEngine engine;
  std::ofstream(Config::path(), std::ios::binary) << "[Other]\r\nkeep=1\r\n";
  chmod(Config::path().c_str(), 0600);
  EXPECT_TRUE(Config::writeText("Test", "a", "1"));
  struct stat st {};
  ASSERT_EQ(stat(Config::path().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  // The old section stays byte for byte, and the new one follows after an empty line.
  EXPECT_EQ(readWhole(Config::path()), "[Other]\r\nkeep=1\r\n\r\n[Test]\r\na=1\r\n");
}
