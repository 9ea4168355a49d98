#include <gtest/gtest.h>

#include "engine/core/Console.h"
#include "engine/core/Kiv.h"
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

}  // namespace
