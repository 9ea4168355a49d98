#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/SavedFile.h"
#include "support/OtherUser.h"
#include "support/TestEngine.h"

namespace {

size_t count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// One that exists but cannot be read (by its mode, or another user's) reads as nothing and is never
// written over: the save would lose the high scores it holds. The log says so once. Root reads
// anything, so the player here is another user.
TEST(SavedFile, AFileThatCannotBeReadIsLeftAsItIsAndTheLogSaysSoOnce) {
  std::vector<mode_t> modes = {0000, 0200};
  if (geteuid() == 0) modes.push_back(0600);  // root's own file, as the other user meets it
  for (mode_t mode : modes) {
    TestEngine engine;
    const std::string path = engine.folder() + "/kept.bin";
    std::ofstream(path, std::ios::binary) << "high scores";
    chmod(path.c_str(), mode);
    {
      OtherUser player(engine.folder());
      SavedFile file;
      char buffer[32];
      EXPECT_EQ(file.load(path, buffer, sizeof buffer), 0u) << mode;
      EXPECT_FALSE(file.save("Test::save", path, "defaults", 8)) << mode;
      EXPECT_FALSE(file.save("Test::save", path, "defaults", 8)) << mode;
    }
    struct stat st {};
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, mode);
    EXPECT_EQ(st.st_uid, geteuid()) << mode;
    chmod(path.c_str(), 0600);
    EXPECT_EQ(readWhole(path), "high scores") << mode;
    std::string log = engine.readFile("VQ4Yorn.log");
    EXPECT_EQ(
        count(log, "Test::save(): Could not read " + path +
                       " (Permission denied) at the start; it is left as it is and this run's changes are "
                       "not saved.\r\n"),
        1u)
        << mode << log;
  }
}

TEST(SavedFile, AMissingOrReadableFileIsSaved) {
  TestEngine engine;
  const std::string path = engine.folder() + "/kept.bin";
  SavedFile file;
  char buffer[32] = {};
  EXPECT_EQ(file.load(path, buffer, sizeof buffer), 0u);
  EXPECT_TRUE(file.save("Test::save", path, "first", 5));
  EXPECT_EQ(file.load(path, buffer, 3), 3u);
  EXPECT_EQ(std::string(buffer, 3), "fir");
  EXPECT_TRUE(file.save("Test::save", path, "second", 6));
  EXPECT_EQ(readWhole(path), "second");
  EXPECT_EQ(engine.readFile("VQ4Yorn.log").find("Test::save"), std::string::npos);
}

}  // namespace

// A damaged file that cannot be copied aside (its folder read-only to the player) is not written
// over either: nothing is lost without a copy, and the one line says so.
TEST(SavedFile, ADamagedFileThatCannotBeKeptAsideIsLeftAsItIs) {
  TestEngine engine;
  const std::string folder = engine.folder() + "/data";
  mkdir(folder.c_str(), 0755);
  const std::string path = folder + "/kept.bin";
  std::ofstream(path, std::ios::binary) << "cut";
  chmod(path.c_str(), 0666);
  {
    OtherUser player(engine.folder());
    chmod(folder.c_str(), 0555);
    SavedFile file;
    char buffer[32];
    int64_t size = 0;
    EXPECT_EQ(file.load(path, buffer, sizeof buffer, &size), 3u);
    EXPECT_EQ(size, 3);
    file.keepDamaged("Test::load", path, "it holds 3 bytes, not 32");
    EXPECT_FALSE(file.save("Test::save", path, "defaults", 8));
  }
  chmod(folder.c_str(), 0755);
  EXPECT_EQ(readWhole(path), "cut");
  EXPECT_FALSE(std::filesystem::exists(path + ".bad"));
  const std::string log = engine.readFile("VQ4Yorn.log");
  EXPECT_EQ(count(log, "Test::load(): " + path +
                           " does not load whole (it holds 3 bytes, not 32): this run uses the defaults; it "
                           "cannot be kept as " +
                           path +
                           ".bad (Permission denied), so it is left as it is and this run's changes "
                           "are not saved.\r\n"),
            1u)
      << log;
  EXPECT_EQ(log.find("Test::save"), std::string::npos) << "the load's line said it";
}
