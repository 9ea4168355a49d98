#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/DisplayField.h"
#include "engine/core/Kiv.h"
#include "engine/core/ResourceManager.h"
#include "engine/graphics/FontQuad.h"
#include "engine/net/NetHost.h"
#include "engine/screen/Context.h"
#include "engine/screen/MessageViewer.h"
#include "support/FakeClock.h"
#include "support/GameData.h"
#include "support/GraphicsFixture.h"
#include "support/TestEngine.h"
#include "support/TestFont.h"

namespace {

std::vector<std::string> linesOf(const MessageViewer& viewer) {
  return {viewer.getLines().begin(), viewer.getLines().end()};
}

}  // namespace

TEST(MessageViewerTest, KeepsTheNewestLinesAndLogsEach) {
  FakeClock clock;
  TestEngine engine;
  MessageViewer viewer;
  viewer.maxLines = 3;
  for (const char* text : {"one", "two", "three", "four"}) viewer.addMessage(text);
  EXPECT_EQ(linesOf(viewer), (std::vector<std::string>{"two", "three", "four"}));
  EXPECT_NE(engine.readFile("VQ4Yorn.log").find("MessageViewer::addMessage(): > one\r\n"), std::string::npos);
  viewer.clear();
  EXPECT_TRUE(viewer.getLines().empty());

  MessageViewer standard;
  for (int i = 1; i <= 11; ++i) standard.addMessage(std::to_string(i));
  std::vector<std::string> kept;
  for (int i = 2; i <= 11; ++i) kept.push_back(std::to_string(i));
  EXPECT_EQ(linesOf(standard), kept) << "an eleventh line pushes the first out";
}

// The oldest lines go while more than the maximum are held: a maximum of 0 or less keeps none,
// though every line is still logged.
TEST(MessageViewerTest, HoldsNoMoreLinesThanItsMaximum) {
  const struct {
    int32_t maxLines;
    std::vector<std::string> kept;
  } cases[] = {{3, {"two", "three", "four"}}, {1, {"four"}}, {0, {}}, {-1, {}}};
  for (const auto& c : cases) {
    FakeClock clock;
    TestEngine engine;
    MessageViewer viewer;
    viewer.maxLines = c.maxLines;
    for (const char* text : {"one", "two", "three", "four"}) viewer.addMessage(text);
    EXPECT_EQ(linesOf(viewer), c.kept) << "at most " << c.maxLines;
    EXPECT_NE(engine.readFile("VQ4Yorn.log").find("MessageViewer::addMessage(): > four\r\n"),
              std::string::npos);
  }
}

// With a hold of 5 s the lines stand fully for 4 s after the last one came, fade during the fifth
// and are gone from then on, until a new line brings them all back.
TEST(MessageViewerTest, LinesFadeDuringTheLastSecondOfTheirHold) {
  FakeClock clock;
  TestEngine engine;
  MessageViewer viewer;
  auto fadeAt = [&viewer](double engineTime) {
    kiv->timer.lastTime = engineTime;
    viewer.tick(0, 0);
    return viewer.fade;
  };
  kiv->timer.lastTime = 10.0;
  viewer.addMessage("a");
  viewer.addMessage("b");
  EXPECT_DOUBLE_EQ(viewer.lastMessageTime, 10.0);
  EXPECT_DOUBLE_EQ(fadeAt(1000.0), 1.0) << "without a hold the lines stay";
  viewer.holdTime = 5.0;
  struct Case {
    double time, fade;
  };
  for (const Case& c : {Case{10.0, 1.0}, Case{14.0, 1.0}, Case{14.5, 0.5}, Case{15.0, 0.0}, Case{30.0, 0.0}})
    EXPECT_NEAR(fadeAt(c.time), c.fade, 1e-6) << c.time;
  viewer.addMessage("c");
  EXPECT_DOUBLE_EQ(fadeAt(30.0), 1.0);
  EXPECT_EQ(viewer.getLines().size(), 3u) << "fading removes no line";
}

// Three one-letter lines from (0, 0), one line (15 pixels) apart, on a black screen.
TEST(MessageViewerTest, LinesRunDownOrUpWithOlderOnesDimmedAsAsked) {
  TestEngine engine{kWindowedConfig};
  Context scene;
  TestFont glyphs;
  MessageViewer viewer;
  viewer.setFont(glyphs.font.get());
  EXPECT_FLOAT_EQ(viewer.lineSpacing, -15.0f) << "downwards";
  viewer.flags = 0;
  for (const char* text : {"A", "B", "C"}) viewer.addMessage(text);
  viewer.tick(0, 0);
  constexpr uint32_t kWhite = 0xFFFFFFFF, kDim = 0xFF7F7F7F;
  struct Case {
    bool upwards, dim;
    uint32_t atTop, atMiddle, atBottom;  // the lines at y = 30, 15 and 0 ... or 0, -15 and -30
  };
  for (const Case& c : {Case{false, false, kWhite, kWhite, kWhite}, Case{false, true, kDim, kDim, kWhite},
                        Case{true, true, kDim, kDim, kWhite}}) {
    viewer.bBottomAligned = c.upwards;
    viewer.bDimOlder = c.dim;
    Picture p = drawWith(scene, 0xFF000000, [&viewer] { viewer.render(); });
    const float top = c.upwards ? 30.0f : 0.0f;
    EXPECT_PIXEL(p, column(1), row(top) + 1, c.atTop);
    EXPECT_PIXEL(p, column(1), row(top - 15) + 1, c.atMiddle);
    EXPECT_PIXEL(p, column(1), row(top - 30) + 1, c.atBottom);
  }
  viewer.holdTime = 1.0;
  kiv->timer.lastTime = viewer.lastMessageTime + 1.0;
  viewer.tick(0, 0);
  EXPECT_PIXEL(drawWith(scene, 0xFF000000, [&viewer] { viewer.render(); }), column(1), row(0) + 1,
               0xFF000000u)
      << "faded out";
}

// What a peer may send for a line is cut to what the line shows: a refusal after its prefix in the
// session screen's medium font, a system message in the small font of the client's corner (text as
// a sentence runs, words and spaces).
TEST(MessageViewerTest, TheLongestTextsAPeerMaySendFitTheirLines) {
  TestEngine engine;
  loadGameData();
  auto sentence = [](int length) {
    std::string text;
    while (static_cast<int>(text.size()) < length) text += "the quick brown fox jumps over a lazy dog ";
    return text.substr(0, static_cast<size_t>(length));
  };
  auto widthIn = [](const char* font, const std::string& text) {
    auto* f = static_cast<FontQuad*>(kiv->pResourceManager->find(font, false));
    EXPECT_NE(f, nullptr) << font;
    return f != nullptr ? f->measure(text, false).width : 0;
  };
  const int screen = static_cast<int>(displayField().fovWidth);
  EXPECT_LE(widthIn("fontMedium", "CLIENT failure: " + sentence(NetHost::MAX_REASON)), screen);
  EXPECT_GT(widthIn("fontMedium", "CLIENT failure: " + sentence(2 * NetHost::MAX_REASON)), screen)
      << "the bound is not far off";
  EXPECT_LE(widthIn("fontSmall", sentence(MessageViewer::LINE_LENGTH)), screen);
}
