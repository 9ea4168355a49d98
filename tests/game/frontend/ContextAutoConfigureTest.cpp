// The graphics self-test: its decisions on pixel buffers made by hand, and whole runs on the
// device, whose results must make a probe land on its pixel.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Kiv.h"
#include "engine/core/ResourceManager.h"
#include "engine/graphics/KivGraphics.h"
#include "engine/graphics/Skin.h"
#include "engine/graphics/Surface.h"
#include "engine/graphics/Texture.h"
#include "engine/screen/ContextManager.h"
#include "game/frontend/ContextAutoConfigure.h"
#include "support/GameData.h"
#include "support/GraphicsFixture.h"
#include "support/InputState.h"

namespace {

using Vec3 = plat::math::Vec3;

// A back buffer made by hand: black but for the given bright pixels; a read outside it is noted.
struct Buffer {
  int32_t width, height;
  std::vector<std::pair<int32_t, int32_t>> bright;
  mutable int outsideReads = 0;

  uint32_t operator()(int32_t x, int32_t y) const {
    if (x < 0 || x >= width || y < 0 || y >= height) ++outsideReads;
    for (auto [bx, by] : bright)
      if (bx == x && by == y) return 0xFFFFFFFF;
    return 0xFF000000;
  }
  // The pixel that cell (i, j) is read at.
  static std::pair<int32_t, int32_t> cell(int32_t w, int32_t h, int32_t i, int32_t j) {
    return {w / 2 + 8 * i + 3, h / 2 + 8 * j + 3};
  }
};

ContextAutoConfigure::Brightest brightest(const Buffer& b) {
  return ContextAutoConfigure::findBrightestCell(b.width, b.height, std::cref(b));
}

}  // namespace

// The first brightest cell wins, columns before rows; at 320 x 240 the grid's outer rows lie
// outside the buffer and are passed over, never read.
TEST(ContextAutoConfigureDecisions, TheBrightestCellIsTheFirstInColumnThenRowOrder) {
  struct Case {
    int32_t w, h;
    std::vector<std::pair<int32_t, int32_t>> cells;  // bright ones
    int32_t column, row;
    float intensity;
  };
  const Case cases[] = {
      {800, 600, {{8, -8}}, 8, -8, 255},
      {800, 600, {{2, -16}, {-3, 7}, {-3, 5}}, -3, 5, 255},
      {800, 600, {{16, 16}, {-16, -16}}, -16, -16, 255},
      {800, 600, {}, 0, 0, 0},  // nothing measured
      {320, 240, {{0, 15}, {0, -15}}, 0, -15, 255},
      {320, 240, {{-16, 14}}, -16, 14, 255},
  };
  for (const Case& c : cases) {
    Buffer b{c.w, c.h, {}};
    for (auto [i, j] : c.cells) b.bright.push_back(Buffer::cell(c.w, c.h, i, j));
    const ContextAutoConfigure::Brightest best = brightest(b);
    EXPECT_EQ(b.outsideReads, 0) << c.w << "x" << c.h;
    EXPECT_FLOAT_EQ(best.intensity, c.intensity);
    EXPECT_EQ(best.column, c.column);
    EXPECT_EQ(best.row, c.row);
    EXPECT_FLOAT_EQ(best.offset.x, c.column * 0.0625f);
    EXPECT_FLOAT_EQ(best.offset.y, c.row * 0.0625f);
  }
  // All white at 320 x 240: the first cell inside is column -16, row -15 (row -16 would be above
  // the buffer).
  struct White {
    int32_t w, h;
    mutable int outside = 0;
    uint32_t operator()(int32_t x, int32_t y) const {
      outside += x < 0 || x >= w || y < 0 || y >= h;
      return 0xFFFFFFFF;
    }
  } white{320, 240};
  const ContextAutoConfigure::Brightest best =
      ContextAutoConfigure::findBrightestCell(320, 240, std::cref(white));
  EXPECT_EQ(white.outside, 0);
  EXPECT_EQ(best.column, -16);
  EXPECT_EQ(best.row, -15);
}

TEST(ContextAutoConfigureDecisions, TheTextureFactorAndAlphaTestsReadRedAndBlue) {
  EXPECT_FLOAT_EQ(ContextAutoConfigure::intensityOf(0xFF306090), 288 * 0.33333334f);
  struct Case {
    uint32_t a, b;
    bool works;
  };
  for (const Case& c : {Case{0xFF100000, 0xFF101010, true}, Case{0x007F0000, 0xFF7FFFFF, true},
                        Case{0xFF800000, 0xFF101010, false}, Case{0xFF101010, 0xFFFF0000, false}})
    EXPECT_EQ(ContextAutoConfigure::texFactorWorks(c.a, c.b), c.works) << std::hex << c.a << " " << c.b;
  struct Alpha {
    uint32_t c;
    bool broken;
  };
  for (const Alpha& c :
       {Alpha{0xFFEF0010, false}, Alpha{0xFF1000EF, true}, Alpha{0xFF808080, false}, Alpha{0x00FE00FF, true}})
    EXPECT_EQ(ContextAutoConfigure::alphaOpIsBroken(c.c), c.broken) << std::hex << c.c;
}

namespace {

// The self-test on top of a screen stack of its own, frame by frame through the device.
class ContextAutoConfigureTest : public testing::Test {
 protected:
  explicit ContextAutoConfigureTest(const std::string& config = "")
      : engine(std::string(kWindowedConfig) + config) {
    stack.push(&below);
  }

  ContextAutoConfigure* start() {
    auto* test = new ContextAutoConfigure();
    stack.push(test);
    return test;
  }
  void frame() {
    plat::gfx::Device* device = kiv->pKivGraphics->dxDevice.get();
    stack.tickFrame(0.0, 0.0);
    device->beginScene();
    stack.renderFrame();
    device->endScene();
    holdInput();
  }
  // Frames until the test has left the stack (it deletes itself); false after `most`.
  bool runToTheEnd(int most) {
    for (int i = 0; i < most; ++i) {
      frame();
      if (stack.top() == &below) return true;
    }
    return false;
  }
  std::string log() const { return engine.readFile("VQ4Yorn.log"); }
  bool logged(const std::string& line) const {
    return log().find("ContextAutoConfigure::" + line + "\r\n") != std::string::npos;
  }
  static KivGraphics* graphics() { return kiv->pKivGraphics; }

  // With the alignment found, a probe drawn at a whole position under an ordinary screen's camera
  // puts its white texel on one pixel, in full, even through the bilinear filter; half a pixel
  // off, the filter spreads it.
  static void expectTheProbeLandsOnItsPixel() {
    const int x = column(40) + 3, y = row(20) + 3;
    const Picture p = drawProbe();
    EXPECT_PIXEL(p, x, y, 0xFFFFFFFF);
    for (auto [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}})
      EXPECT_PIXEL(p, x + dx, y + dy, 0xFF000000);
    const Vec3 found = graphics()->texelAlignment;
    graphics()->texelAlignment = {found.x + 0.5f, found.y - 0.5f, 0};
    EXPECT_LT(drawProbe().at(x, y) & 0xFF, 0xC0u);
    graphics()->texelAlignment = found;
  }
  static Picture drawProbe() {
    Context screen;
    screen.tick(0.0, 0.0);  // the camera takes the alignment
    Skin* probe = kiv->pResourceManager->get<Texture>("autoConfigure")->getSkin(0);
    graphics()->bBilinearFilter = true;
    graphics()->setGlobalRenderState();
    return drawWith(screen, 0xFF000000, [&] { probe->renderAt(40, 20, 0, 0xFFFFFFFF); });
  }

  TestEngine engine;
  GameDataLoaded data;  // the stack's pointer and the self-test's probes
  ContextManager stack;
  Context below;
};

class ContextAutoConfigureOffTest : public ContextAutoConfigureTest {
 protected:
  ContextAutoConfigureOffTest()
      : ContextAutoConfigureTest(
            "texelAlignment.x=0.25\r\ntexelAlignment.y=-0.125\r\nbTFACTORSupport=Yes\r\n"
            "[ContextAutoConfigure]\r\nbAutoConfigure=No\r\n") {}
};

class ContextAutoConfigureSmallTest : public ContextAutoConfigureTest {
 protected:
  ContextAutoConfigureSmallTest() : ContextAutoConfigureTest("screenWidth=320\r\nscreenHeight=240\r\n") {}
};

class ContextAutoConfigurePauseTest : public ContextAutoConfigureTest {
 protected:
  ContextAutoConfigurePauseTest()
      : ContextAutoConfigureTest("[ContextAutoConfigure]\r\nbPauseAutoConfigure=Y\r\n") {}
};

}  // namespace

// Switched off, the test finishes in its first frame and leaves every setting as configured: the
// hand-set alignment too, since nothing was measured. The results are logged all the same.
TEST_F(ContextAutoConfigureOffTest, SwitchedOffItFinishesAtOnceAndKeepsTheSettings) {
  ContextAutoConfigure* test = start();
  EXPECT_FALSE(test->bShowPointer);
  EXPECT_FALSE(test->bEscapeAllowed);
  EXPECT_TRUE(test->bDeleteWhenPopped);
  frame();
  EXPECT_TRUE(test->bFinished);
  EXPECT_EQ(test->frameCounter, 0);
  frame();
  EXPECT_EQ(stack.top(), &below);
  EXPECT_EQ(graphics()->texelAlignment, (Vec3{0.25f, -0.125f, 0}));
  EXPECT_TRUE(graphics()->bTFACTORSupport);
  EXPECT_FALSE(graphics()->bBrokenAlphaOp);
  EXPECT_TRUE(
      logged("onExit(): Best intensity is 0.000000, found at texel adjustment (0.250000,-0.125000)."));
  EXPECT_TRUE(logged("onExit(): bBrokenAlphaOp: false"));
  EXPECT_TRUE(logged("onExit(): bTFACTORSupport: true"));
  EXPECT_FALSE(logged("renderContents(): Testing texel alignment..."));
  const std::string cfg = engine.readFile("VQ4Yorn.cfg");
  EXPECT_NE(cfg.find("[ContextAutoConfigure]\r\nbAutoConfigure=No\r\nbPauseAutoConfigure=No\r\n"),
            std::string::npos)
      << cfg;
}

// Only a value beginning with a capital Y is yes; an empty one keeps the default.
TEST_F(ContextAutoConfigureTest, OnlyACapitalYReadsAsYes) {
  struct Case {
    const char* text;
    bool on;
  };
  for (const Case& c :
       {Case{"yes", false}, Case{"Y", true}, Case{"Yo", true}, Case{"", true}, Case{"No", false}}) {
    const std::string cfg = std::string("[ContextAutoConfigure]\r\nbAutoConfigure=") + c.text + "\r\n";
    writeBytes(engine.folder() + "/VQ4Yorn.cfg", std::vector<uint8_t>(cfg.begin(), cfg.end()));
    ContextAutoConfigure test;
    EXPECT_EQ(test.bAutoConfigure, c.on) << '"' << c.text << '"';
  }
}

// The configured alignment (0.5, -0.5) is first set to zero; the test runs one frame later, finds
// the device's own alignment, and the results make a probe land on its pixel.
TEST_F(ContextAutoConfigureTest, ARunZeroesTheAlignmentThenMeasuresAllThree) {
  ASSERT_EQ(graphics()->texelAlignment, (Vec3{0.5f, -0.5f, 0}));
  ContextAutoConfigure* test = start();
  frame();
  frame();
  EXPECT_EQ(graphics()->texelAlignment, (Vec3{0.5f, -0.5f, 0})) << "the first two frames draw nothing";
  frame();
  EXPECT_EQ(graphics()->texelAlignment, (Vec3{0, 0, 0}));
  EXPECT_FALSE(test->bFinished);
  EXPECT_FALSE(logged("renderContents(): Testing texel alignment..."));
  frame();
  EXPECT_TRUE(test->bFinished);
  EXPECT_TRUE(test->bMeasured);
  EXPECT_FLOAT_EQ(test->bestIntensity, 255.0f);
  const Vec3 found{-test->bestOffset.x, -test->bestOffset.y, 0};
  ASSERT_TRUE(runToTheEnd(1));
  EXPECT_EQ(graphics()->texelAlignment, found);
  EXPECT_TRUE(graphics()->bTFACTORSupport) << "this device takes the texture factor";
  EXPECT_FALSE(graphics()->bBrokenAlphaOp);
  for (const char* line :
       {"renderContents(): Testing texel alignment...", "renderContents(): Testing TFACTOR...",
        "renderContents(): Testing broken alpha...", "onExit(): bBrokenAlphaOp: false",
        "onExit(): bTFACTORSupport: true"})
    EXPECT_TRUE(logged(line)) << line;
  EXPECT_TRUE(logged(Kiv::format("onExit(): Best intensity is 255.000000, found at texel adjustment (%f,%f).",
                                 static_cast<double>(found.x), static_cast<double>(found.y))))
      << log();
  expectTheProbeLandsOnItsPixel();
}

// The best cell at column 8, row -8 gives the alignment (-0.5, 0.5).
TEST_F(ContextAutoConfigureTest, TheAlignmentIsTheNegatedOffsetOfTheBestCell) {
  ContextAutoConfigure test;
  test.bestOffset = {8 * 0.0625f, -8 * 0.0625f, 0};
  test.bMeasured = true;
  test.onExit(true);
  EXPECT_EQ(graphics()->texelAlignment, (Vec3{-0.5f, 0.5f, 0}));
}

// The smallest mode holds only part of the grid: the test reads inside the back buffer and still
// finds a working alignment.
TEST_F(ContextAutoConfigureSmallTest, AtThreeHundredAndTwentyByTwoHundredAndFortyItReadsInsideTheBuffer) {
  ASSERT_EQ(graphics()->pBackSurface->height, 240);
  start();
  ASSERT_TRUE(runToTheEnd(6));
  EXPECT_TRUE(logged("renderContents(): Testing broken alpha..."));
  EXPECT_TRUE(graphics()->bTFACTORSupport);
}

// A failed lock skips the rest and finishes: a configured alignment stays as it was.
TEST_F(ContextAutoConfigureTest, AFailedLockAbortsTheTestAndKeepsTheConfiguredAlignment) {
  graphics()->texelAlignment = {0.25f, 0.125f, 0};
  ContextAutoConfigure* test = start();
  for (int i = 0; i < 3; ++i) frame();  // the alignment zeroed in the third
  graphics()->dxDraw->loseSurfaces();
  frame();
  EXPECT_TRUE(test->bFinished);
  EXPECT_FALSE(graphics()->bTFACTORSupport);
  ASSERT_TRUE(runToTheEnd(1));
  EXPECT_EQ(graphics()->texelAlignment, (Vec3{0.25f, 0.125f, 0}));
  EXPECT_NE(log().find("ContextAutoConfigure::renderContents(): WARNING: lock() failed with error "),
            std::string::npos);
  EXPECT_FALSE(logged("renderContents(): Testing TFACTOR..."));
}

// With the pause on, the pointer shows, the test repeats every frame, and only Escape ends it.
TEST_F(ContextAutoConfigurePauseTest, PausedItRepeatsUntilEscape) {
  ContextAutoConfigure* test = start();
  EXPECT_TRUE(test->bShowPointer);
  EXPECT_TRUE(test->bEscapeAllowed);
  EXPECT_FALSE(runToTheEnd(12));
  EXPECT_EQ(test->frameCounter, 12);
  EXPECT_TRUE(test->bMeasured);
  const int runs = [&] {
    int n = 0;
    const std::string text = log();
    for (size_t at = text.find("Testing broken alpha..."); at != std::string::npos;
         at = text.find("Testing broken alpha...", at + 1))
      ++n;
    return n;
  }();
  EXPECT_EQ(runs, 9) << "frames 4 to 12";
  pressKeys({1});
  ASSERT_TRUE(runToTheEnd(2));
  EXPECT_TRUE(logged("onExit(): bTFACTORSupport: true"));
}
