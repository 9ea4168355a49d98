/*
 * The tests check the log file from its header to the last line before a fatal error. The logger
 * belongs to kiv and picks its file while the engine starts, so a test that changes the file name
 * or the folder first deletes kiv, prepares the disk and then builds a new Kiv. Lines may wait in
 * a buffer, and a crash log is a copy of the file after which logging stops.
 */
#include <gtest/gtest.h>
#include <strings.h>

#include <filesystem>
#include <fstream>

#include "engine/core/Config.h"
#include "engine/core/ErrorManager.h"
#include "engine/core/GameVersion.h"
#include "engine/core/Kiv.h"
#include "engine/core/Logger.h"
#include "platform/Ini.h"
#include "support/FakeClock.h"
#include "support/TestEngine.h"

TEST(Logger, OpensWithItsThreeLinesAndWritesCrLfLines) {
  TestEngine engine;
  kiv->pLogger->log("%s(): %s", "Test::one", "first\nsecond");
  std::string log = engine.readFile("VQ4Yorn.log");
  // Searching backwards from position 0 ties the text to the very start of the file.
  EXPECT_EQ(log.rfind(std::string("Application: VQ4Yorn version ") + GAME_VERSION + "\r\nExecuting ", 0), 0u)
      << log;
  EXPECT_NE(log.find("\r\nLog date: "), std::string::npos);
  EXPECT_NE(log.find("\r\nTest::one(): first\r\nsecond\r\n"), std::string::npos);
  EXPECT_EQ(log.find("\n\n"), std::string::npos);
  std::string noCr = log;
  // A line feed inside the message must be converted as well as the one that ends the line. The
  // test i > 0 comes first so that the index before the first character is never read.
  for (size_t i = 0; i < noCr.size(); ++i) {
    if (noCr[i] == '\n') {
      EXPECT_TRUE(i > 0 && noCr[i - 1] == '\r') << "bare LF at " << i;
    }
  }
  EXPECT_EQ(plat::ini::getString("Logger", "logFilename", "", 255, Config::path()), "VQ4Yorn.log");
}

TEST(Logger, LogFromNamesTheFunction) {
  TestEngine engine;
  // The call is static and takes the bare function name; the "(): " after it is added by the
  // logger.
  Logger::logFrom("Some::where", "value %d", 7);
  EXPECT_NE(engine.readFile("VQ4Yorn.log").find("\r\nSome::where(): value 7\r\n"), std::string::npos);
}

// A path, and the name of one of the program's own files in any letter case, give the default; such
// a file is left as it was.
TEST(Logger, AConfiguredPlainNameIsUsedAndAPathOrAnOwnFileIsRefused) {
  struct Case {
    const char* configured;
    const char* used;
  };
  // Names are compared as a whole: VQ4Yorn.dat2 is allowed although it begins with the refused
  // VQ4Yorn.dat. VQ4Yorn.pro with a further suffix is refused all the same.
  for (Case c : {Case{"other.log", "other.log"}, Case{"VQ4Yorn.dat2", "VQ4Yorn.dat2"},
                 Case{"../escape.log", "VQ4Yorn.log"}, Case{"sub/dir.log", "VQ4Yorn.log"},
                 Case{"VQ4Yorn.dat", "VQ4Yorn.log"}, Case{"vq4yorn.DAT", "VQ4Yorn.log"},
                 Case{"VQ4Yorn.cfg", "VQ4Yorn.log"}, Case{"VQ4YORN.HST", "VQ4Yorn.log"},
                 Case{"VQ4Yorn.pro", "VQ4Yorn.log"}, Case{"VQ4Yorn.pro.W0000abcd", "VQ4Yorn.log"},
                 Case{"VQ4Yorn.lck", "VQ4Yorn.log"}, Case{"crash.VQ4Yorn.net", "VQ4Yorn.log"},
                 Case{"Crash.vq4yorn.log", "VQ4Yorn.log"}}) {
    TestEngine engine;
    // The first start has already made VQ4Yorn.log. The engine is stopped and that file removed,
    // so that finding the file later proves the new start created it.
    delete kiv;
    kiv = nullptr;
    std::filesystem::remove(engine.folder() + "/VQ4Yorn.log");
    // True for a refused name without a slash, such as vq4yorn.DAT; false for ../escape.log, which
    // is refused as a path. Wrapping the names in std::string compares their text and not their
    // pointers.
    const bool own =
        std::string(c.used) != c.configured && std::string(c.configured).find('/') == std::string::npos;
    const bool isConfig = strcasecmp(c.configured, "VQ4Yorn.cfg") == 0;
    // The configuration file is left out because the setting under test is stored in it. The
    // temporary stream closes at the end of the statement, so the content is on disk before the
    // engine starts.
    if (own && !isConfig) std::ofstream(engine.folder() + "/" + c.configured) << "keep";
    plat::ini::writeString("Logger", "logFilename", c.configured, Config::path());
    new Kiv();
    EXPECT_EQ(kiv->pLogger->getFileName(), c.used) << c.configured;
    EXPECT_TRUE(std::filesystem::exists(engine.folder() + "/" + c.used)) << c.configured;
    // A refused name is also replaced in the configuration.
    EXPECT_EQ(plat::ini::getString("Logger", "logFilename", "", 255, Config::path()), c.used);
    if (own && !isConfig) {
      // Unchanged content shows that the logger neither truncated the file nor appended to it.
      EXPECT_EQ(engine.readFile(c.configured), "keep") << c.configured;
    }
  }
}

// A directory in the place of the log file makes opening it fail. The engine must still start, and
// both log and saveCrashLog must return without leaving a file behind.
TEST(Logger, WithoutAFileEveryCallDoesNothing) {
  TestEngine engine;
  delete kiv;
  kiv = nullptr;
  std::filesystem::remove(engine.folder() + "/VQ4Yorn.log");
  std::filesystem::create_directory(engine.folder() + "/VQ4Yorn.log");  // cannot be opened as a file
  new Kiv();
  kiv->pLogger->log("nothing");
  EXPECT_TRUE(std::filesystem::is_directory(engine.folder() + "/VQ4Yorn.log"));
  kiv->pLogger->saveCrashLog();
  EXPECT_FALSE(std::filesystem::exists(engine.folder() + "/crash.VQ4Yorn.log"));
}

TEST(Logger, CrashLogIsACopyInTheDataFolderAndEndsLogging) {
  TestEngine engine;
  // The data folder is separate from the engine's, so the copy can be told apart from the log
  // itself.
  TempDir data;
  setenv("U3_APP_DATA_PATH", data.path().c_str(), 1);
  kiv->pLogger->log("before");
  kiv->pLogger->saveCrashLog();
  kiv->pLogger->log("after");
  std::string log = engine.readFile("VQ4Yorn.log");
  std::string crash = readWhole(data.path() + "/crash.VQ4Yorn.log");
  // The comparison covers the whole file: the copy includes the line "before", and "after" has
  // reached neither.
  EXPECT_EQ(crash, log);
  EXPECT_NE(log.find("before\r\n"), std::string::npos);
  EXPECT_EQ(log.find("after"), std::string::npos);
  // The environment belongs to the whole process, so the variable is pointed back at the engine's
  // folder before this temporary one goes out of scope.
  setenv("U3_APP_DATA_PATH", engine.folder().c_str(), 1);
}

// A line waits in the buffer between frames, but one logged just before a fatal error is in the
// file when the process has ended.
TEST(Logger, TheLineBeforeAFatalErrorIsInTheFile) {
  TestEngine engine;
  // The first child shows that the line really is still waiting: it exits with 3 when the file
  // lacks it and with 4 when it is there. The frozen clock keeps a flush by elapsed time from
  // happening, and _Exit ends the process without running destructors.
  EXPECT_EXIT(
      {
        FakeClock clock;
        Logger::flushNow();  // the next line comes too soon after it to go by itself
        Logger::logFrom("Game::last", "the line before the end");
        std::_Exit(readWhole(engine.folder() + "/VQ4Yorn.log").find("Game::last") == std::string::npos ? 3
                                                                                                       : 4);
      },
      testing::ExitedWithCode(3), "");
  // The second child logs the same line but ends through KIV_ERROR, which must write out the
  // buffer before exiting with 255.
  EXPECT_EXIT(
      {
        FakeClock clock;
        Logger::flushNow();  // the next line comes too soon after it to go by itself
        Logger::logFrom("Game::last", "the line before the end");
        KIV_ERROR("Out of %s.", "luck");
      },
      testing::ExitedWithCode(255), "Out of luck\\.");
  // The parent reads what the children left. The first one ended with its line unwritten, so the
  // text found here comes from the second.
  const std::string all = readWhole(engine.folder() + "/VQ4Yorn.log");
  EXPECT_NE(all.find("Game::last(): the line before the end\r\n"), std::string::npos) << all;
}
