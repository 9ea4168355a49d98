/*
 * Pins down the text a fatal error produces and what it leaves behind. The first tests let a child
 * process die under EXPECT_EXIT, then check its exit code, its output and, in one case, its log
 * and screenshot. Later ones take the message as a string, through fatalMessage or a throwing
 * hook, so many errors can be raised in one process. The two name helpers that shape the Function
 * and File parts are also tested directly.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "engine/core/ErrorManager.h"
#include "engine/core/Kiv.h"
#include "engine/core/MemoryImageFile.h"
#include "game/core/BezierPath.h"
#include "game/cutscenes/ContextCutscene.h"
#include "game/frontend/MenuButtonChangeContext.h"
#include "game/frontend/MenuItem.h"
#include "game/weapons/ExhaustSpaceship.h"
#include "game/weapons/Weapon.h"
#include "support/FatalError.h"
#include "support/GameData.h"
#include "support/TestEngine.h"

namespace {

// The size test must come first: with a tail longer than the string the subtraction would wrap,
// and compare would throw for a start past the end.
bool endsWith(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

}  // namespace

// The name is part of the text expected below, so renaming this function breaks that test. It
// stands outside the unnamed namespace because compilers can add a marker for that namespace to
// the function's name.
static void failAssertion() {
  int answer = 41;
  KIV_ASSERT_AS(answer == 42, "answer==42");
}

TEST(ErrorManager, AssertionUsesTheStatementFormatAndExits255) {
  TestEngine engine;
  // The expected output is a regular expression, hence the escaped dots and parentheses. The line
  // number is left open so that edits above do not break the test.
  EXPECT_EXIT(failAssertion(), testing::ExitedWithCode(255),
              "Error: Assertion failed\\.\n Statement: answer==42\n Function: failAssertion\\(\\)\n"
              " File: ErrorManagerTest\n Line: [0-9]+");
}

TEST(ErrorManager, ExplicitErrorLeavesTheCrashLogWithItsLastTwoLines) {
  TestEngine engine;
  TempDir data;
  // The environment variable is set inside the statement, so only the child process sees it. The
  // folder is created before, which lets the parent read the files after the child has gone.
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
  // The inner search finds the message's own Line part and the outer one the end of that line. All
  // that follows can then be compared as a whole, which proves that nothing is logged after the
  // exit line.
  size_t lineEnd = crash.find("\r\n", crash.find(" Line: ", message));
  EXPECT_EQ(crash.substr(lineEnd + 2), "ErrorManager::error(): Forced exit.\r\n");
  EXPECT_TRUE(endsWith(crash, "\r\nErrorManager::error(): Forced exit.\r\n"));
  // The working directory's log stays where it was.
  EXPECT_EQ(engine.readFile("VQ4Yorn.log"), crash);
  // The crash screenshot lies beside the crash log, where the report looks for it.
  EXPECT_FALSE(std::filesystem::exists(engine.folder() + "/crash.VQ4Yorn.jpg"));
  // Loading the file back shows that it holds a readable image and not just a name on disk.
  MemoryImageFile shot(data.path() + "/crash.VQ4Yorn.jpg");
  EXPECT_EQ(shot.width, 800);
  EXPECT_EQ(shot.height, 600);
}

TEST(ErrorManager, FailedCheckShowsTheResultText) {
  TestEngine engine;
  // The macro puts the code's name and hexadecimal value in the Error part, and the call's text in
  // the Statement part.
  EXPECT_EXIT(KIV_CHECK(plat::kErrSurfaceLost, "dxDevice->Present()"), testing::ExitedWithCode(255),
              "Error: DDERR_SURFACELOST \\(0x887601c2\\)\n Statement: dxDevice->Present\\(\\)\n");
}

TEST(ErrorManager, ResultTexts) {
  EXPECT_EQ(hresultToString(0), "S_OK");
  // Failure codes have the top bit set. 12345 does not, so it counts as success and reads the same
  // as 0.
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
  // Return type, qualifiers and parameters are dropped. The last case has a blank inside its
  // template arguments: cutting at the last blank before the parameters would leave "C>::f"
  // instead of "A<B, C>::f".
  for (Case c : {Case{"void Kiv::runFrame(Context*)", "Kiv::runFrame"}, Case{"Kiv::Kiv()", "Kiv::Kiv"},
                 Case{"virtual KivBase::~KivBase()", "KivBase::~KivBase"},
                 Case{"const RuntimeClass* KivBase::getRuntimeClass() const", "KivBase::getRuntimeClass"},
                 Case{"static void ErrorManager::error(const char*, ...)", "ErrorManager::error"},
                 Case{"std::vector<int> A<B, C>::f(int)", "A<B, C>::f"}})
    EXPECT_EQ(kivdetail::functionName(c.in), c.out);
  // The prefix does not simply follow the top folder: engine/net/Packet.cpp comes out under game,
  // and app/Global.cpp gets no prefix. Leading "../" steps are ignored.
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
  // Throwing from the hook leaves error() before it can end the process, so the test can go on.
  ErrorManager::setTestHook([](const std::string& m) { throw Thrown{m}; });
  std::string seen;
  try {
    ErrorManager::error("value %d", 3);
  } catch (const Thrown& t) {
    seen = t.message;
  }
  // The hook outlives this test unless it is taken out, and later fatal errors would then throw a
  // type that nobody catches.
  ErrorManager::setTestHook(nullptr);
  EXPECT_EQ(seen, "value 3");
}

// The fatal texts known by a line of their own show that line, whatever line of ours raises them.
TEST(ErrorManager, AFatalTextKnownByItsLineShowsThatLine) {
  TestEngine engine;
  loadGameData();
  const struct {
    std::function<void()> raise;
    const char* text;
  } cases[] = {
      {[] { Weapon::createByType(7); },
       "Error: Unknown weapon type.\n Function: Weapon::createByType()\n File: game\\Weapon\n Line: 147"},
      {[] { ExhaustSpaceship().colorizeExhaust(4); },
       "Error: Assertion failed.\n Statement: colorIndex<4\n Function: ExhaustSpaceship::colorizeExhaust()\n"
       " File: game\\ExhaustSpaceship\n Line: 120"},
      {[] { BezierPath().evaluate(0.0f); },
       "Error: Assertion failed.\n Statement: !segments.isEmpty()\n Function: BezierPath::evaluate()\n"
       " File: game\\BezierPath\n Line: 182"},
      {[] { MenuButtonChangeContext(0, 0, 0, "Back", "", nullptr).onClick(); },
       "Error: Assertion failed.\n Statement: newContext!=NULL\n Function: "
       "MenuButtonChangeContext::onClick()\n"
       " File: game\\MenuButtonChangeContext\n Line: 19"},
      {[] {
         // The bad location is written to the field after construction, and the error is expected
         // only once render() runs.
         MenuItem item(0, 0, 0, "Caption", "");
         item.captionLocation = 7;
         item.render();
       },
       "Error: Invalid caption location.\n Function: MenuItem::render()\n File: game\\MenuItem\n Line: 126"},
      {[] { ContextCutscene().narrator("Meanwhile...", 3.0, 4); },
       "Error: Unknown messenger.\n Function: ContextCutscene::narrator()\n File: game\\ContextCutscene\n"
       " Line: 83"},
  };
  // The whole text is compared, so the Line number is checked exactly and nothing may follow it.
  for (const auto& c : cases) EXPECT_EQ(fatalMessage(c.raise), c.text);
}

// Any fatal macro inside KIV_AT_LINE shows the line given; outside it, its own.
TEST(ErrorManager, OnlyTheFatalMacroInsideTheLineMacroShowsTheLineGiven) {
  int answer = 41;
  EXPECT_TRUE(endsWith(fatalMessage([&] { KIV_AT_LINE(9000, KIV_ASSERT_AS(answer == 42, "answer==42")); }),
                       "\n Line: 9000"));
  EXPECT_TRUE(endsWith(fatalMessage([] { KIV_AT_LINE(9001, KIV_ERROR("No.")); }), "\n Line: 9001"));
  EXPECT_TRUE(endsWith(fatalMessage([] { KIV_AT_LINE(9002, KIV_CHECK(plat::kErrGeneric, "call()")); }),
                       "\n Line: 9002"));
  // The next statement must stay directly below this one, with its KIV_ERROR on that same line, or
  // the number is off. Running after the three uses of KIV_AT_LINE, it also shows that a given
  // line does not linger.
  const int here = __LINE__ + 1;
  const std::string own = fatalMessage([] { KIV_ERROR("No."); });
  EXPECT_TRUE(endsWith(own, "\n Line: " + std::to_string(here))) << own;
}
