/*
 * Starts a wobble on the core and ticks until it has died out and the scale is back to 0.5, then
 * eases the spin up and checks that it turns the core by rate times step.
 */
#include <gtest/gtest.h>

#include "game/cutscenes/PropZelmCore.h"
#include "support/GameData.h"
#include "support/TestEngine.h"

TEST(PropZelmCore, AWobbleOfOneDiesOutInFourSecondsAndTheSpinTurnsIt) {
  TestEngine engine;
  loadGameData();
  PropZelmCore core;
  core.tick(0.3, 0.01);
  EXPECT_FLOAT_EQ(core.scale.x, 0.5f) << "no wobble, no squash";
  EXPECT_FLOAT_EQ(core.scale.y, 0.5f);
  core.wobble = 1.0f;
  double t = 0.3;
  bool squashed = false;
  // These ticks cover 3.99 s, so a little wobble must be left; of the two that follow, the second
  // leaves room for rounding.
  for (int i = 0; i < 399; ++i) {
    t += 0.01;
    core.tick(t, 0.01);
    squashed = squashed || core.scale.x > 0.55f;
  }
  EXPECT_TRUE(squashed);
  EXPECT_GT(core.wobble, 0.0f);
  core.tick(t + 0.01, 0.01);
  core.tick(t + 0.02, 0.01);
  EXPECT_FLOAT_EQ(core.wobble, 0.0f) << "gone after 4 s";
  EXPECT_FLOAT_EQ(core.scale.x, 0.5f);
  EXPECT_FLOAT_EQ(core.centre.scale.y, 0.5f);

  core.spin.setTarget(2.0f, 0.0f);
  for (int i = 0; i < 110; ++i) core.tick(5.0, 0.01);  // the eased spin-up takes 1 s
  EXPECT_FLOAT_EQ(core.spin.value, 2.0f);
  const float angle = core.getAngle();
  core.tick(5.0, 0.25);
  EXPECT_NEAR(core.getAngle(), angle + 0.5f, 1e-5f);
}
