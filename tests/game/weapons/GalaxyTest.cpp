/*
 * Checks a galaxy's random sparkles by replaying its random numbers: a test seeds the generator,
 * ticks, seeds it again alike and makes the same draws itself to get the expected values. This
 * works only while the test draws in the same order and number as the galaxy does. The sparkle's
 * own growth, turning and end are then checked on one made directly, with its speed set by hand.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Kiv.h"
#include "engine/core/MathHelpers.h"
#include "engine/core/ResourceManager.h"
#include "engine/graphics/Skin.h"
#include "engine/graphics/Texture.h"
#include "game/weapons/Galaxy.h"
#include "game/weapons/GalaxyGlint.h"
#include "platform/Sys.h"
#include "support/FakeClock.h"
#include "support/GraphicsFixture.h"
#include "support/TestEngine.h"

namespace {

float draw() {
  return static_cast<float>(plat::sys::crtRand()) / 32768.0f;
}

// Registers plain white pictures under the names the galaxy and its sparkles look up, so no game
// data is needed. The skins come from the textures, which the fixture therefore keeps until the
// test ends.
class GalaxyTest : public ::testing::Test {
 protected:
  GalaxyTest() {
    for (auto* name : {"galaxy", "glint"}) {
      textures.push_back(
          loadTexture(std::string(name) + ".tga", 16, 16, [](int, int) { return 0xFFFFFFFFu; }));
      kiv->pResourceManager->addResource(std::string(name) + ":0", textures.back()->getSkin(0), false);
    }
  }
  FakeClock clock;
  TestEngine engine;
  std::vector<std::unique_ptr<Texture>> textures;
};

}  // namespace

// The first sparkle comes only after the second tick that passes the sparkle time, 0.1 to 1.0 s
// after it, anywhere within 90 % of the screen around the origin, in a colour of the table.
TEST_F(GalaxyTest, SparklesComeFromTheSecondTickOnWithinTheScreen) {
  Galaxy galaxy;
  ASSERT_NE(galaxy.firstChild(), nullptr) << "the picture";
  EXPECT_EQ(galaxy.firstChild()->nextSibling(), nullptr);
  plat::sys::crtSrand(1234);
  // The first tick only sets the sparkle time, between 0.6 and 1.5 here.
  galaxy.tick(0.5, 0.5);
  EXPECT_EQ(galaxy.firstChild()->nextSibling(), nullptr) << "never in the first frame";
  plat::sys::crtSrand(1234);
  const double first = 0.5 + 0.9 * draw() + 0.1;
  EXPECT_DOUBLE_EQ(galaxy.nextGlintTime, first);
  galaxy.tick(first, 0.0);
  EXPECT_EQ(galaxy.firstChild()->nextSibling(), nullptr) << "at the time is not past it";

  plat::sys::crtSrand(99);
  galaxy.tick(first + 0.01, 0.01);
  auto* glint = dynamic_cast<GalaxyGlint*>(galaxy.firstChild()->nextSibling());
  ASSERT_NE(glint, nullptr);
  plat::sys::crtSrand(99);
  // The height is drawn before the width, then speed, colour and the next time; a draw added or
  // moved shifts all that follow. A draw of 0 gives y = 600 * -0.9 / 2 = -270, and 0.5 gives the
  // centre.
  const float y = 600.0f * (1.8f * draw() - 0.9f) * 0.5f;
  const float x = 800.0f * (1.8f * draw() - 0.9f) * 0.5f;
  // Between 0.5 and 1, the share of its life a sparkle passes each second, so it lasts one to two
  // seconds.
  const float speed = (draw() + 1.0f) * 0.5f;
  constexpr uint32_t kColours[8] = {0xFFFF00FF, 0xFF8000FF, 0xFF00FFFF, 0xFF0080FF,
                                    0xFFFF80FF, 0xFFC080FF, 0xFF80FFFF, 0xFF80C0FF};
  const uint32_t colour = kColours[plat::sys::crtRand() % 8];
  const double next = first + 0.01 + 0.9 * draw() + 0.1;
  EXPECT_FLOAT_EQ(glint->position.x, x);
  EXPECT_FLOAT_EQ(glint->position.y, y);
  EXPECT_LE(std::fabs(x), 360.0f);
  EXPECT_LE(std::fabs(y), 270.0f);
  EXPECT_FLOAT_EQ(glint->speed, speed);
  EXPECT_EQ(glint->colour, colour);
  EXPECT_DOUBLE_EQ(galaxy.nextGlintTime, next);
  EXPECT_GE(next - first - 0.01, 0.1);
  EXPECT_LE(next - first - 0.01, 1.0);
  EXPECT_FLOAT_EQ(glint->scale.x, 0.0f) << "it starts as nothing";
}

// A sparkle grows to its full size half-way through its life while it turns, and then it is gone.
TEST_F(GalaxyTest, ASparkleGrowsPeaksAndShrinksWhileTurning) {
  GalaxyGlint glint(10, 20, 0);
  glint.speed = 0.5f;  // two seconds
  // The time stays 0 because only the steps age a sparkle: 1.0 * 0.5 is half its life, where the
  // sine peaks, and after 1.5 s it is at three quarters.
  glint.tick(0.0, 1.0);
  EXPECT_FLOAT_EQ(glint.scale.x, 1.0f);
  EXPECT_FLOAT_EQ(glint.scale.y, 1.0f);
  EXPECT_FLOAT_EQ(glint.rotation.z, 2.5f);
  EXPECT_FALSE(glint.bDead);
  glint.tick(0.0, 0.5);
  EXPECT_NEAR(glint.scale.x, std::sin(0.75f * kPi), 1e-6);
  glint.tick(0.0, 0.5);
  EXPECT_TRUE(glint.bDead);
}
