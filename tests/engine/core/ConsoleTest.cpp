#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/Console.h"
#include "engine/core/Kiv.h"
#include "engine/core/SavedOptions.h"
#include "engine/graphics/FontGDI.h"
#include "engine/graphics/KivGraphics.h"
#include "engine/input/KivInput.h"
#include "engine/screen/Context.h"
#include "support/FatalError.h"
#include "support/GraphicsFixture.h"
#include "support/InputState.h"
#include "support/TestEngine.h"
#include "support/TestRole.h"

struct ConsoleTestClient {
  static void start(const char* address) { KIV_PRINT("Connecting to %s", address); }
};

namespace {

TEST(Console, TheEngineStartsItAfterItsResourcesAndEveryLineIsLogged) {
  TestEngine engine;
  ASSERT_NE(kiv->pConsole, nullptr);
  Console& console = *kiv->pConsole;
  EXPECT_EQ(console.getViewPosition(), -1);
  console.print("%d: %s", 3, "Console");
  console.print("100%% done");
  ASSERT_EQ(console.getHistory().size(), 2u);
  EXPECT_EQ(console.getHistory()[0], "3: Console");
  EXPECT_EQ(console.getViewPosition(), 1);  // the view follows the newest line
  std::string log = engine.readFile("VQ4Yorn.log");
  size_t resources = log.find("ResourceManager::ResourceManager(): Started.");
  size_t starting =
      log.find("Console::Console(): Starting Console...\r\nConsole::Console():  Console started.\r\n");
  ASSERT_NE(starting, std::string::npos) << log;
  EXPECT_LT(resources, starting);
  EXPECT_NE(log.find("\r\n> 3: Console\r\n> 100% done\r\n"), std::string::npos) << log;
}

TEST(Console, TheHistoryKeepsTheNewestLines) {
  TestEngine engine;
  Console& console = *kiv->pConsole;
  for (int i = 0; i < 2005; ++i) console.print("line %d", i);
  ASSERT_EQ(console.getHistory().size(), Console::MAX_HISTORY);
  EXPECT_EQ(console.getHistory().front(), "line 5");
  EXPECT_EQ(console.getHistory().back(), "line 2004");
  EXPECT_EQ(console.getViewPosition(), 1999);
}

TEST(Console, NetworkLinesNameTheFunctionAndTheSide) {
  TestEngine engine;
  ConsoleTestClient::start("127.0.0.1:5");
  {
    TestRole server(true);
    Console::printFrom("NetHost::serviceInPacketSpecial", "New Connect attempt from %s", "1.2.3.4:5");
  }
  {
    TestRole client(false);
    ConsoleTestClient::start("1.2.3.4:5");
  }
  const auto& history = kiv->pConsole->getHistory();
  ASSERT_EQ(history.size(), 3u);
  EXPECT_EQ(history[0], "ConsoleTestClient::start      C  |   Connecting to 127.0.0.1:5");  // no role runs
  EXPECT_EQ(history[1], "NetHost::serviceInPacketSpecial S       |   New Connect attempt from 1.2.3.4:5");
  EXPECT_EQ(history[2], "ConsoleTestClient::start      C  |   Connecting to 1.2.3.4:5");
  EXPECT_NE(engine.readFile("VQ4Yorn.log")
                .find("\r\n> ConsoleTestClient::start      C  |   Connecting to 1.2.3.4:5\r\n"),
            std::string::npos);
}

// One frame of the console's keys: the codes held now, after the codes held in the frame before.
void press(const std::vector<int>& held, const std::vector<int>& before = {}) {
  KivInput& input = *kiv->pKivInput;
  std::fill(std::begin(input.keyTable), std::end(input.keyTable), 0);
  std::fill(std::begin(input.previousKeyTable), std::end(input.previousKeyTable), 0);
  for (int code : before) input.previousKeyTable[code] = 0x80;
  for (int code : held) input.keyTable[code] = 0x80;
  typeNewlyPressedKeys();
  kiv->pConsole->tick(0.0, 0.0);
}

constexpr int kLeftShift = 42, kGrave = 41, kBackspace = 14, kEnter = 28, kPageUp = 201, kPageDown = 209;
constexpr int kD = 32, kE = 18, kB = 48, kU = 22, kG = 34, kSpace = 57, k5 = 6;

void type(const std::vector<int>& keys) {
  for (int code : keys) press({code});
}

TEST(Console, LeftShiftWithTheGraveKeyOpensAndClosesItAndTypingEditsTheLine) {
  TestEngine engine;
  Console& console = *kiv->pConsole;
  type({kD, kE});  // closed: nothing is taken
  EXPECT_EQ(console.inputLine, "");
  press({kLeftShift, kGrave});
  ASSERT_TRUE(console.bOpen);
  press({kLeftShift, kGrave}, {kLeftShift, kGrave});  // still held: no second toggle, no character
  EXPECT_TRUE(console.bOpen);
  EXPECT_EQ(console.inputLine, "");

  type({kD, kE, kB, kU, kGrave});  // the grave key alone types its character
  EXPECT_EQ(console.inputLine, "debu`");
  type({kBackspace, kG, kSpace, k5});
  EXPECT_EQ(console.inputLine, "debug 5");
  press({kLeftShift, kD});  // shifted
  EXPECT_EQ(console.inputLine, "debug 5D");
  press({kBackspace});
  press({kEnter});
  EXPECT_EQ(kiv->debugLevel, 5);  // in any mode
  EXPECT_EQ(console.inputLine, "");
  for (int i = 0; i < 3; ++i) press({kBackspace});  // nothing left to drop
  EXPECT_EQ(console.inputLine, "");
  press({kEnter});  // an empty line does nothing
  EXPECT_TRUE(console.getHistory().empty());

  press({kLeftShift, kGrave});
  EXPECT_FALSE(console.bOpen);
  EXPECT_EQ(console.inputLine, "");
}

// What is typed between two frames reaches the line whole and in order, however much it is: the
// characters with their case, Backspace and Enter among them.
TEST(Console, EverythingTypedBetweenTwoFramesIsTakenInOrder) {
  TestEngine engine;
  Console& console = *kiv->pConsole;
  console.bOpen = true;
  releaseInput();
  typeText("xAbCd\b\rfps 0.05\rdebu");
  console.tick(0.0, 0.0);
  ASSERT_EQ(console.getHistory().size(), 1u);
  EXPECT_EQ(console.getHistory()[0], "Unknown command: xAbC");
  EXPECT_DOUBLE_EQ(kiv->timer.period, 0.05);
  EXPECT_EQ(console.inputLine, "debu");
  typeText("g 3\r");
  console.tick(0.0, 0.0);
  EXPECT_EQ(kiv->debugLevel, 3);
}

TEST(Console, PageKeysMoveTheViewOneLineAFrameAndNewLinesFollowOnlyTheNewest) {
  TestEngine engine;
  Console& console = *kiv->pConsole;
  console.print("first");
  EXPECT_EQ(console.getViewPosition(), 0);
  console.print("second");
  console.print("third");
  press({kPageUp});  // closed: the view stays
  EXPECT_EQ(console.getViewPosition(), 2);
  console.bOpen = true;
  press({kPageUp});
  press({kPageUp}, {kPageUp});  // held, it moves on every frame
  press({kPageUp}, {kPageUp});  // the oldest line is the end
  EXPECT_EQ(console.getViewPosition(), 0);
  console.print("fourth");  // scrolled back, new lines leave the view alone
  EXPECT_EQ(console.getViewPosition(), 0);
  for (int i = 0; i < 5; ++i) press({kPageDown});
  EXPECT_EQ(console.getViewPosition(), 3);
  console.print("fifth");
  EXPECT_EQ(console.getViewPosition(), 4);
}

TEST(Console, EachCommandDoesWhatItSaysAndAnythingElseIsAnswered) {
  TestEngine engine;
  int32_t detail = 1;
  bool showFPS = false;
  int32_t maxFrameRate = 100;
  SavedOptions::link(&detail, &showFPS, &maxFrameRate);
  Console& console = *kiv->pConsole;
  struct Case {
    const char* line;
    const char* answer;  // the console's new line, or null for none
  };
  const Case cases[] = {
      {"debug 5", nullptr},       {"debug x", "Unknown command: debug x"},
      {"fps 0.02", nullptr},      {"fontcache 1", nullptr},
      {"slomo 0.5", nullptr},     {"detail 0", nullptr},
      {"errors", "Unknown command: errors"},  {"crash now", "Unknown command: crash now"},
      {"", nullptr},              {"hello world", "Unknown command: hello world"},
  };
  for (const Case& c : cases) {
    size_t before = console.getHistory().size();
    console.executeCommand(c.line);
    if (c.answer != nullptr) {
      ASSERT_EQ(console.getHistory().size(), before + 1) << c.line;
      EXPECT_EQ(console.getHistory().back(), c.answer);
    } else {
      EXPECT_EQ(console.getHistory().size(), before) << c.line;
    }
  }
  EXPECT_EQ(kiv->debugLevel, 5);
  EXPECT_DOUBLE_EQ(kiv->timer.period, 0.02);  // frames 20 ms apart
  EXPECT_TRUE(kiv->pKivGraphics->bEnableFontCache);
  EXPECT_EQ(detail, 0);
  console.executeCommand("fontcache 0");
  EXPECT_FALSE(kiv->pKivGraphics->bEnableFontCache);
  console.executeCommand("debug7");  // a blank of the pattern matches no blank as well
  EXPECT_EQ(kiv->debugLevel, 7);

  // Settings from the command line stay inside what the options offer.
  console.executeCommand("detail 9");
  EXPECT_EQ(detail, SavedOptions::kMaxDetailLevel);
  console.executeCommand("detail -4");
  EXPECT_EQ(detail, SavedOptions::kMinDetailLevel);
  for (auto [line, period] : {std::pair{"fps 0", 1.0 / 400}, {"fps -3", 1.0 / 400}, {"fps 60", KivTimer::LONGEST_PERIOD},
                              {"fps nan", 1.0 / 400}, {"fps 0.5", KivTimer::LONGEST_PERIOD}, {"fps 0.05", 0.05}}) {
    console.executeCommand(line);
    EXPECT_DOUBLE_EQ(kiv->timer.period, period) << line;
  }
  SavedOptions::link(nullptr, nullptr, nullptr);
  console.executeCommand("detail 0");  // no record: nothing to write
  EXPECT_EQ(SavedOptions::detailLevel(), 1);
}

TEST(Console, ErrorAndCrashEndTheProgramThroughTheFatalPath) {
  TestEngine engine;
  for (auto [line, text] : {std::pair{"error", "Error requested."}, {"crash", "Crash requested."}}) {
    std::string m = fatalMessage([&] { kiv->pConsole->executeCommand(line); });
    EXPECT_NE(m.find(std::string("Error: ") + text), std::string::npos) << m;
    EXPECT_NE(m.find("Function: Console::executeCommand()"), std::string::npos) << m;
    EXPECT_NE(m.find("File: engine\\Console"), std::string::npos) << m;
  }
}

// Rows of the back buffer with white ink between two columns.
std::vector<bool> inkedRows(const Picture& p, int fromX, int toX) {
  std::vector<bool> rows(static_cast<size_t>(p.height));
  for (int y = 0; y < p.height; ++y)
    for (int x = fromX; x < toX && !rows[static_cast<size_t>(y)]; ++x)
      rows[static_cast<size_t>(y)] = sameColour(p.at(x, y), 0xFFFFFFFF);
  return rows;
}

TEST(Console, OpenItDrawsTheInputLineAndTheHistoryLinesThatFitAboveIt) {
  TestEngine engine(kWindowedConfig);
  Console& console = *kiv->pConsole;
  for (int i = 0; i < 60; ++i) console.print("%%line %d", i);
  console.inputLine = "fps";
  Context scene;
  drawFrame(scene, 0xFF000000);
  console.render();  // closed: nothing
  EXPECT_EQ(inkedRows(readBackBuffer(), 0, 800), std::vector<bool>(600));

  console.bOpen = true;
  drawFrame(scene, 0xFF000000);
  console.render();
  Picture p = readBackBuffer();
  // The input line at the left edge, 12 pixels above the bottom; the history from x 8, ten pixels
  // a line from y 578 up to y 208: 38 lines on a 600-pixel screen.
  std::vector<bool> input = inkedRows(p, 0, 6);
  std::vector<bool> lines = inkedRows(p, 8, 800);
  const int cell = plat::text::Font::kCellHeight;
  EXPECT_TRUE(std::find(input.begin() + 588, input.begin() + 588 + cell, true) != input.begin() + 588 + cell);
  EXPECT_TRUE(std::find(input.begin(), input.begin() + 588, true) == input.begin() + 588);
  // Cells are taller than a line: each line is looked for below the cell of the line above it.
  int drawn = 0;
  for (int y = 578; y >= 208; y -= 10)
    drawn += std::find(lines.begin() + y + cell - 10, lines.begin() + y + 10, true) != lines.begin() + y + 10;
  EXPECT_EQ(drawn, 38);
  EXPECT_TRUE(std::find(lines.begin(), lines.begin() + 208, true) == lines.begin() + 208);
}

}  // namespace
