#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/core/ErrorManager.h"
#include "engine/core/Kiv.h"
#include "engine/core/MemoryImageFile.h"
#include "support/TestEngine.h"

namespace {

bool endsWith(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

}  // namespace

static void failAssertion() {
  int answer = 41;
  KIV_ASSERT_AS(answer == 42, "answer==42");
}

TEST(ErrorManager, AssertionUsesTheStatementFormatAndExits255) {
  TestEngine engine;
  EXPECT_EXIT(failAssertion(), testing::ExitedWithCode(255),
              "Error: Assertion failed\\.\n Statement: answer==42\n Function: failAssertion\\(\\)\n"
              " File: ErrorManagerTest\n Line: [0-9]+");
}

TEST(ErrorManager, ExplicitErrorLeavesTheCrashLogWithItsLastTwoLines) {
  TestEngine engine;
  TempDir data;
  EXPECT_EXIT(
      {
        setenv("U3_APP_DATA_PATH", data.path().c_str(), 1);
        KIV_ERROR("Could not find resource '%s'.", "nothing");
      },
      testing::ExitedWithCode(255), "Could not find resource 'nothing'\\.");
  std::string crash = readWhole(data.path() + "/crash.VQ4Yorn.log");
  // The message spans several physical lines; the last two log lines are the message and the exit.
  size_t message = crash.rfind(
      "ErrorManager::error(): Error: Could not find resource 'nothing'.\r\n"
      " Function: ErrorManager_ExplicitErrorLeavesTheCrashLogWithItsLastTwoLines_Test::"
      "TestBody()\r\n File: ErrorManagerTest\r\n Line: ");
  ASSERT_NE(message, std::string::npos) << crash;
  size_t lineEnd = crash.find("\r\n", crash.find(" Line: ", message));
  EXPECT_EQ(crash.substr(lineEnd + 2), "ErrorManager::error(): Forced exit.\r\n");
  EXPECT_TRUE(endsWith(crash, "\r\nErrorManager::error(): Forced exit.\r\n"));
  // The working directory's log stays where it was.
  EXPECT_EQ(engine.readFile("VQ4Yorn.log"), crash);
  // The crash screenshot lies beside the crash log, where the report looks for it.
  EXPECT_FALSE(std::filesystem::exists(engine.folder() + "/crash.VQ4Yorn.jpg"));
  MemoryImageFile shot(data.path() + "/crash.VQ4Yorn.jpg");
  EXPECT_EQ(shot.width, 800);
  EXPECT_EQ(shot.height, 600);
}

TEST(ErrorManager, FailedCheckShowsTheResultText) {
  TestEngine engine;
  EXPECT_EXIT(KIV_CHECK(plat::kErrSurfaceLost, "dxDevice->Present()"), testing::ExitedWithCode(255),
              "Error: DDERR_SURFACELOST \\(0x887601c2\\)\n Statement: dxDevice->Present\\(\\)\n");
}

TEST(ErrorManager, ResultTexts) {
  EXPECT_EQ(hresultToString(0), "S_OK");
  EXPECT_EQ(hresultToString(12345), "S_OK");
  EXPECT_EQ(hresultToString(plat::kErrGeneric), "E_FAIL (0x80004005)");
}

TEST(ErrorManager, NamesOfFunctionsAndSources) {
  // The build strips the source root, so this file's own name is relative.
  EXPECT_EQ(std::string(__FILE__), "tests/engine/core/ErrorManagerTest.cpp");
  struct Case {
    const char* in;
    const char* out;
  };
  for (Case c : {Case{"void Kiv::runFrame(Context*)", "Kiv::runFrame"}, Case{"Kiv::Kiv()", "Kiv::Kiv"},
                 Case{"virtual KivBase::~KivBase()", "KivBase::~KivBase"},
                 Case{"const RuntimeClass* KivBase::getRuntimeClass() const", "KivBase::getRuntimeClass"},
                 Case{"static void ErrorManager::error(const char*, ...)", "ErrorManager::error"},
                 Case{"std::vector<int> A<B, C>::f(int)", "A<B, C>::f"}})
    EXPECT_EQ(kivdetail::functionName(c.in), c.out);
  for (Case c : {Case{"engine/graphics/KivGraphics.cpp", "engine\\KivGraphics"},
                 Case{"game/core/GameController.cpp", "game\\GameController"},
                 Case{"app/Global.cpp", "Global"}, Case{"engine/net/Packet.cpp", "game\\Packet"},
                 Case{"engine/screen/Context.cpp", "game\\Context"}, Case{"engine/core/RPC.cpp", "game\\RPC"},
                 Case{"engine/core/RuntimeClassManager.cpp", "game\\RuntimeClassManager"},
                 Case{"game/frontend/Language.cpp", "language\\Language"},
                 Case{"../../game/core/ProfileData.cpp", "game\\ProfileData"},
                 // A path the build did not strip keeps only the base name, whatever folders it crosses.
                 Case{"/home/game/engine/clone/app/Global.cpp", "Global"}})
    EXPECT_EQ(kivdetail::sourceName(c.in), c.out);
}

TEST(ErrorManager, TheTestHookSeesTheMessageFirst) {
  struct Thrown {
    std::string message;
  };
  ErrorManager::setTestHook([](const std::string& m) { throw Thrown{m}; });
  std::string seen;
  try {
    ErrorManager::error("value %d", 3);
  } catch (const Thrown& t) {
    seen = t.message;
  }
  ErrorManager::setTestHook(nullptr);
  EXPECT_EQ(seen, "value 3");
}
