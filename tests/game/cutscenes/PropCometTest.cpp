/*
 * Flies comet props across a default camera view and checks when they mark themselves dead, then
 * checks how one moves, rolls and carries its tail. The first test ticks until bDead is set and
 * judges the place only on that last tick, while the second makes a single long tick and compares
 * the body and tail with worked values. Both need the View fixture alive first, as it loads the
 * game data and sets the current context.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Kiv.h"
#include "engine/core/MathHelpers.h"
#include "engine/graphics/Camera.h"
#include "engine/screen/Context.h"
#include "game/cutscenes/PropComet.h"
#include "support/GameData.h"
#include "support/TestEngine.h"

namespace {

// The view of the default camera, at depth 0: -400 to 400 across, -300 to 300 up.
struct View {
  View() {
    loadGameData();
    kiv->pCurrentContext = &scene;
  }
  // The context is a member, so the global pointer is cleared here before scene is destroyed.
  ~View() { kiv->pCurrentContext = nullptr; }
  static bool tailInView(const PropComet& comet) {
    const float r = comet.tail.boundsRadius;
    const auto& c = comet.tail.boundsCentre;
    return c.x - r <= 400.0f && c.x + r >= -400.0f && c.y - r <= 300.0f && c.y + r >= -300.0f;
  }
  TestEngine engine;
  Context scene;
};

}  // namespace

TEST(PropComet, ItGoesOnlyWhenItAndItsTailHaveLeftTheViewOnTheSideItHeadsFor) {
  View view;
  struct Case {
    float x, y, direction;
  };
  for (const Case& c : {Case{300.0f, 0.0f, 0.0f}, Case{-300.0f, 100.0f, kPi}, Case{0.0f, 200.0f, kPi / 2.0f},
                        Case{-1200.0f, 0.0f, 0.0f}}) {
    // At 500 units a second each tick covers 10 units, so even the start at -1200 reaches 400 in
    // about 160 ticks, well under the limit of 1000.
    PropComet comet(c.x, c.y, 0.0f, c.direction, 500.0f);
    bool wasPast = false;
    int ticks = 0;
    while (!comet.bDead && ticks < 1000) {
      comet.tick(0.0, 0.02);
      ++ticks;
      const auto& p = comet.position;
      const bool past = p.x > 400.0f || p.x < -400.0f || p.y > 300.0f || p.y < -300.0f;
      const bool ahead = std::cos(c.direction) * p.x > 0.0f || std::sin(c.direction) * p.y > 0.0f;
      if (!comet.bDead) continue;
      EXPECT_TRUE(past && ahead) << "beyond the edge it heads for, from " << c.x << ", " << c.y;
      EXPECT_FALSE(View::tailInView(comet)) << "with its tail out of view";
      wasPast = true;
    }
    EXPECT_TRUE(wasPast) << "a comet from " << c.x << ", " << c.y << " leaves in the end";
    if (c.x < -400.0f) {
      EXPECT_GT(comet.position.x, 400.0f) << "one coming into view is not taken for gone";
    }
  }
}

TEST(PropComet, ItRollsAtItsSpinAndItsTailFlickersAlongItsDirection) {
  View view;
  PropComet comet(0.0f, 0.0f, 0.0f, kPi, 100.0f);
  EXPECT_GE(std::fabs(comet.spin), 0.25f);
  EXPECT_LT(std::fabs(comet.spin), 0.5f);
  const float roll = comet.rotation.z;
  comet.tick(0.0, 0.5);
  EXPECT_NEAR(comet.position.x, -50.0f, 1e-3f);
  EXPECT_NEAR(comet.rotation.z, roll + comet.spin * 0.5f, 1e-5f);
  EXPECT_NEAR(comet.tail.rotation.z, kPi, 1e-6f);
  // The tail's place lies 60 x 2.6 = 156 units from the comet along its direction, here at -206.
  EXPECT_NEAR(comet.tail.position.x, -50.0f - 60.0f * 2.6f, 1e-2f);
  EXPECT_FLOAT_EQ(comet.tail.scale.y, 2.6f);
  EXPECT_NEAR(comet.tail.scale.x, 2.6f * (1.0f + 0.1f * std::cos(comet.tailPhase)), 1e-5f);
}
