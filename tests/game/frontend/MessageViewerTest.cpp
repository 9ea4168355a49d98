#include "game/frontend/MessageViewer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/FakeClock.h"
#include "support/TestEngine.h"

TEST(MessageViewerTest, KeepsTheNewestLinesAndLogsEach) {
  FakeClock clock;
  TestEngine engine;
  MessageViewer viewer;
  viewer.maxLines = 3;
  for (const char* text : {"one", "two", "three", "four"}) viewer.addMessage(text);
  EXPECT_EQ(std::vector<std::string>(viewer.getLines().begin(), viewer.getLines().end()),
            (std::vector<std::string>{"two", "three", "four"}));
  EXPECT_NE(engine.readFile("VQ4Yorn.log").find("MessageViewer::addMessage(): > one\r\n"), std::string::npos);
  viewer.clear();
  EXPECT_TRUE(viewer.getLines().empty());
}

TEST(MessageViewerTest, LinesFadeDuringTheLastSecondOfTheirHold) {
  FakeClock clock;
  TestEngine engine;
  MessageViewer viewer;
  viewer.lastMessageTime = 10.0;
  struct Case {
    double hold, time;
    float opacity;
  };
  for (const Case& c : {Case{0.0, 1000.0, 1.0f}, Case{4.0, 12.0, 1.0f}, Case{4.0, 13.0, 1.0f},
                        Case{4.0, 13.5, 0.5f}, Case{4.0, 14.0, 0.0f}, Case{4.0, 20.0, 0.0f}}) {
    viewer.holdTime = c.hold;
    EXPECT_FLOAT_EQ(viewer.opacityAt(c.time), c.opacity) << c.hold << " " << c.time;
  }
}
