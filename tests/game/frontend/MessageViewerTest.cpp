/*
 * Checks which lines a message viewer keeps and logs, how opaque they are at a given time, and
 * where and how bright they are drawn. The first two cases ask the object directly. The last
 * renders the lines to a picture and samples one pixel of each.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/graphics/FontQuad.h"
#include "engine/screen/Context.h"
#include "game/frontend/MessageViewer.h"
#include "support/FakeClock.h"
#include "support/GraphicsFixture.h"
#include "support/TestEngine.h"
#include "support/TestFont.h"

TEST(MessageViewerTest, KeepsTheNewestLinesAndLogsEach) {
  FakeClock clock;
  TestEngine engine;
  MessageViewer viewer;
  viewer.maxLines = 3;
  for (const char* text : {"one", "two", "three", "four"}) viewer.addMessage(text);
  EXPECT_EQ(std::vector<std::string>(viewer.getLines().begin(), viewer.getLines().end()),
            (std::vector<std::string>{"two", "three", "four"}));
  // The log still has the line that the limit of 3 has pushed out of the viewer.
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
  // With the last message at 10, a hold of 4 ends at 14 and the fade runs from 13: at 13.5 half is
  // left. A hold of 0 means no fade, even at time 1000.
  for (const Case& c : {Case{0.0, 1000.0, 1.0f}, Case{4.0, 12.0, 1.0f}, Case{4.0, 13.0, 1.0f},
                        Case{4.0, 13.5, 0.5f}, Case{4.0, 14.0, 0.0f}, Case{4.0, 20.0, 0.0f}}) {
    viewer.holdTime = c.hold;
    EXPECT_FLOAT_EQ(viewer.opacityAt(c.time), c.opacity) << c.hold << " " << c.time;
  }
}

// Three one-letter lines from (0, 0), one line (15 pixels) apart, on a black screen.
TEST(MessageViewerTest, LinesRunDownOrUpWithOlderOnesDimmedAsAsked) {
  TestEngine engine{kWindowedConfig};
  Context scene;
  TestFont glyphs;
  MessageViewer viewer;
  viewer.setFont(glyphs.font.get());
  viewer.alignment = 0;
  for (const char* text : {"A", "B", "C"}) viewer.addMessage(text);
  constexpr uint32_t kWhite = 0xFFFFFFFF, kDim = 0xFF7F7F7F;
  struct Case {
    bool upwards, dim;
    uint32_t atTop, atMiddle, atBottom;  // the lines at y = 30, 15 and 0 ... or 0, -15 and -30
  };
  for (const Case& c : {Case{false, false, kWhite, kWhite, kWhite}, Case{false, true, kDim, kDim, kWhite},
                        Case{true, true, kDim, kDim, kWhite}}) {
    viewer.bStackUpwards = c.upwards;
    viewer.bDimOlder = c.dim;
    Picture p = drawWith(scene, 0xFF000000, [&viewer] { viewer.render(); });
    // top is the oldest line's place. Stacked upwards it is at 30 with the newest at 0; downwards
    // it is at 0 with the newest at -30. So the samples go from A to C both ways.
    const float top = c.upwards ? 30.0f : 0.0f;
    EXPECT_PIXEL(p, column(1), row(top) + 1, c.atTop);
    EXPECT_PIXEL(p, column(1), row(top - 15) + 1, c.atMiddle);
    EXPECT_PIXEL(p, column(1), row(top - 30) + 1, c.atBottom);
  }
}
