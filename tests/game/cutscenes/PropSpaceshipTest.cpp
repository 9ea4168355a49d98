#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Kiv.h"
#include "engine/core/MathHelpers.h"
#include "engine/graphics/Texture.h"
#include "game/cutscenes/PropSpaceship.h"
#include "support/GameData.h"
#include "support/TestEngine.h"

TEST(PropSpaceship, HalfATurnOfFramesShowsTheWholeTurnWithTheLeftHalfMirrored) {
  struct Case {
    float heading;
    int n;
    PropSpaceship::Frame frame;
  };
  const float up = kPi / 2.0f, down = 3.0f * kPi / 2.0f;
  for (const Case& c : {Case{up, 16, {15, true}}, Case{down, 16, {0, true}},
                        Case{0.0f, 16, {7, false}},          // right: 3/4 of the sweep, 22.5 of 30
                        Case{kPi, 16, {8, true}},            // left: the mirror of the frame after
                        Case{down + 0.01f, 16, {0, true}},   // the mirrored half reaches a little past down
                        Case{down + 0.25f, 16, {1, false}},  // then the sweep through the right
                        Case{up - 0.01f, 16, {14, false}},   // short of up, from the right
                        Case{std::nextafter(up, 0.0f), 16, {15, false}},  // a hair short: up
                        Case{up, 3, {2, true}}, Case{0.0f, 3, {1, false}}}) {
    PropSpaceship::Frame f = PropSpaceship::frameFor(c.heading, c.n);
    EXPECT_EQ(f.index, c.frame.index) << c.heading << " of " << c.n;
    EXPECT_EQ(f.mirrored, c.frame.mirrored) << c.heading << " of " << c.n;
  }
}

TEST(PropSpaceship, TheShipWrapsItsHeadingAndItsFlameSitsBehindIt) {
  TestEngine engine;
  loadGameData();
  PropSpaceship ship;
  const int n = ship.frames->getSkinCount();
  ASSERT_GT(n, 2);

  ship.heading = -kPi / 2.0f;
  ship.tick(0.0, 0.01);
  EXPECT_NEAR(ship.heading, 3.0f * kPi / 2.0f, 1e-5f);
  EXPECT_EQ(ship.body.skin, ship.frames->getSkin(0)) << "facing down";
  EXPECT_FLOAT_EQ(ship.body.scale.x, -1.0f);

  ship.setPosition(100.0f, 20.0f, 0.0f);
  ship.heading = 0.0f;
  ship.tick(0.0, 0.01);
  EXPECT_FLOAT_EQ(ship.body.scale.x, 1.0f);
  EXPECT_FLOAT_EQ(ship.body.position.x, 100.0f);
  EXPECT_NEAR(ship.exhaust.position.x, 84.0f, 1e-4f) << "16 behind a ship facing right";
  EXPECT_NEAR(ship.exhaust.position.y, 20.0f, 1e-4f);

  ship.heading = kPi / 2.0f;
  ship.tick(0.0, 0.01);
  EXPECT_EQ(ship.body.skin, ship.frames->getSkin(n - 1)) << "facing up";
  EXPECT_FLOAT_EQ(ship.body.scale.x, -1.0f);
  EXPECT_NEAR(ship.exhaust.position.x, 100.0f, 1e-4f);
  EXPECT_NEAR(ship.exhaust.position.y, 8.0f, 1e-4f) << "12 below a ship facing up: the squash";
  EXPECT_NEAR(ship.exhaust.rotation.z, 0.0f, 1e-6f) << "the flame straight down, as under the player's ship";

  // Half the size: the flame halves with it, and the thrust throttles down in a quarter second.
  ship.setScale(0.5f, 0.5f, 1.0f);
  ship.heading = 0.0f;
  ship.thrust.setTarget(0.25f, 0.0f);
  for (int i = 0; i < 25; ++i) ship.tick(0.0, 0.01);
  EXPECT_NEAR(ship.exhaust.position.x, 92.0f, 1e-4f);
  EXPECT_NEAR(ship.exhaust.intensity, 0.5f * 0.25f, 1e-4f);
}
