/*
 * Tests that saving replaces a file whole or leaves the old one untouched. A hook makes the save
 * fail at the rename; the tests then read the old file, count the folder's files and look for the
 * one message, in the log while an engine runs and on standard error without one.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>

#include "engine/core/Kiv.h"
#include "engine/core/SaveFile.h"
#include "platform/Fs.h"
#include "support/TestEngine.h"

namespace {

// A failure injected after the temporary file is complete and synced, just before the rename.
class FailBeforeRename {
 public:
  FailBeforeRename() {
    plat::fs::setBeforeRenameHookForTests([](const std::string& temporary) {
      lastTemporary = temporary;
      return EIO;
    });
  }
  // Without this the hook would fail the saves of later tests too.
  ~FailBeforeRename() { plat::fs::setBeforeRenameHookForTests(nullptr); }
  // Static so that the captureless hook can write it and a test can read it after the object is
  // gone.
  static inline std::string lastTemporary;
};

size_t count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

size_t filesIn(const std::string& folder) {
  size_t n = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) n += entry.is_regular_file() ? 1 : 0;
  return n;
}

TEST(SaveFile, ReplacesTheFileWhole) {
  TestEngine engine;
  std::string path = engine.folder() + "/data.bin";
  // The old text is longer, 14 bytes against 3, so a tail left behind would show.
  std::ofstream(path) << "old and longer";
  ASSERT_TRUE(saveFile("Test::save", path, "new", 3));
  EXPECT_EQ(readWhole(path), "new");
}

TEST(SaveFile, AFailureBeforeTheRenameKeepsTheOldFileAndLogsOneLine) {
  TestEngine engine;
  std::string path = engine.folder() + "/data.bin";
  std::ofstream(path) << "old";
  size_t before = filesIn(engine.folder());
  {
    FailBeforeRename failing;
    EXPECT_FALSE(saveFile("Test::save", path, "new data", 8));
  }
  EXPECT_EQ(readWhole(path), "old");
  // The temporary file lies in the target's own folder, so the rename stays on one file system.
  EXPECT_NE(FailBeforeRename::lastTemporary.find(engine.folder() + "/data.bin.tmp"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(FailBeforeRename::lastTemporary));  // no temporary file stays
  EXPECT_EQ(filesIn(engine.folder()), before);
  std::string log = engine.readFile("VQ4Yorn.log");
  EXPECT_EQ(
      count(log, "Test::save(): Could not save " + path + " (Input/output error); the old file is kept.\r\n"),
      1u)
      << log;
}

TEST(SaveFile, OnceTheLogIsClosedTheLineGoesToStandardError) {
  TempDir dir;
  std::string path = dir.path() + "/data.bin";
  std::ofstream(path) << "old";
  // No TestEngine here: with kiv null there is no log to write to.
  ASSERT_EQ(kiv, nullptr);
  FailBeforeRename failing;
  testing::internal::CaptureStderr();
  EXPECT_FALSE(saveFile("ProfileManager::save", path, "x", 1));
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(err, "ProfileManager::save(): Could not save " + path +
                     " (Input/output error); the old file is kept.\n");
  EXPECT_EQ(readWhole(path), "old");
}

}  // namespace
