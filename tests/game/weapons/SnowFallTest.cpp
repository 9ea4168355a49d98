#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "engine/core/Kiv.h"
#include "engine/core/MathHelpers.h"
#include "engine/core/ResourceManager.h"
#include "engine/graphics/Camera.h"
#include "engine/graphics/Skin.h"
#include "engine/graphics/Texture.h"
#include "engine/screen/Context.h"
#include "game/weapons/SnowFall.h"
#include "platform/Sys.h"
#include "support/FakeClock.h"
#include "support/GraphicsFixture.h"
#include "support/TestEngine.h"

namespace {

float draw() {
  return static_cast<float>(plat::sys::crtRand()) / 32768.0f;
}

class SnowFallTest : public ::testing::Test {
 protected:
  SnowFallTest() {
    flake = loadTexture("flake.tga", 16, 16, [](int, int) { return 0xFFFFFFFFu; });
    kiv->pResourceManager->addResource("snowFlake:0", flake->getSkin(0), false);
  }
  FakeClock clock;
  TestEngine engine;
  std::unique_ptr<Texture> flake;
  Context scene;
};

}  // namespace

// Each flake draws its phase, then its depth, height and place across, within the screen's size
// times the spread and between depth 0 and a third of the screen's width nearer the viewer.
TEST_F(SnowFallTest, FlakesAreScatteredOverTheBoxInTheirDrawingOrder) {
  plat::sys::crtSrand(77);
  SnowFall snow(scene.pCamera, 2.0f);
  plat::sys::crtSrand(77);
  ASSERT_EQ(snow.flakeCount, 128);
  for (int i = 0; i < snow.flakeCount; ++i) {
    const SnowFall::Flake& f = snow.flakes[i];
    const float phase = draw() * kTwoPi, rz = draw(), ry = draw(), rx = draw();
    EXPECT_FLOAT_EQ(f.phase, phase) << i;
    EXPECT_FLOAT_EQ(f.base.x, -800.0f + 1600.0f * rx) << i;
    EXPECT_FLOAT_EQ(f.base.y, -600.0f + 1200.0f * ry) << i;
    EXPECT_FLOAT_EQ(f.base.z, -266.0f * rz) << i;
    EXPECT_FLOAT_EQ(f.sprite.scale.x, 0.3f);
    EXPECT_TRUE(f.sprite.bSkipVisibility);
  }
}

// Flakes fall 64 units a second and sway 16 to either side as their phase turns at 2 a second,
// tumbling with it; one that leaves the box around the camera comes back on its other side.
TEST_F(SnowFallTest, FlakesFallSwayTumbleAndWrapAroundTheCamera) {
  SnowFall snow(scene.pCamera, 1.0f);
  SnowFall::Flake& f = snow.flakes[0];
  f.base = {100.0f, 50.0f, -10.0f};
  f.phase = 6.2f;
  snow.tick(0.0, 0.5);
  EXPECT_FLOAT_EQ(f.base.y, 18.0f);
  EXPECT_NEAR(f.phase, 6.2f + 1.0f - kTwoPi, 1e-5) << "kept within a turn";
  EXPECT_NEAR(f.sprite.position.x, 100.0f + 16.0f * std::cos(f.phase), 1e-4);
  EXPECT_FLOAT_EQ(f.sprite.position.y, 18.0f);
  EXPECT_FLOAT_EQ(f.sprite.position.z, -10.0f);
  EXPECT_FLOAT_EQ(f.sprite.rotation.x, f.phase);
  EXPECT_FLOAT_EQ(f.sprite.rotation.y, f.phase);
  EXPECT_FLOAT_EQ(f.sprite.rotation.z, 0.0f);

  struct Case {
    float x, y;
    float wrappedX, wrappedY;
  };
  // The box: 800 x 600 around the camera's place (here 1000, -200).
  scene.pCamera->position.x = 1000.0f;
  scene.pCamera->position.y = -200.0f;
  for (const Case& c : {Case{599.0f, -200.0f, 1399.0f, -200.0f}, Case{1401.0f, -200.0f, 601.0f, -200.0f},
                        Case{1000.0f, -501.0f, 1000.0f, 99.0f}, Case{1000.0f, 101.0f, 1000.0f, -499.0f},
                        Case{600.0f, 100.0f, 600.0f, 100.0f}}) {
    const float phase = f.phase;
    f.base = {c.x, c.y, 0.0f};
    snow.tick(0.0, 0.0);
    EXPECT_FLOAT_EQ(f.base.x, c.wrappedX) << c.x << ", " << c.y;
    EXPECT_FLOAT_EQ(f.base.y, c.wrappedY) << c.x << ", " << c.y;
    EXPECT_FLOAT_EQ(f.phase, phase) << "the sway goes on where it was";
  }

  kiv->renderablesRendered = 0;
  drawFrame(scene, 0xFF000000);
  EXPECT_EQ(kiv->renderablesRendered, 0) << "not a child of the scene";
  scene.addLast(new SnowFall(scene.pCamera, 1.0f));
  drawFrame(scene, 0xFF000000);
  EXPECT_EQ(kiv->renderablesRendered, 128);
}
