/*
 * Runs goto commands (path, line and orbit), many with a length, speed, rate or frame time of
 * zero, and checks progress, position and weight. The tests queue commands on the navigator of a
 * NavigationWorld, tick it and read the state back. A finished command stays current until the
 * next tick, so the outcome of its last frame can still be read from it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "support/NavigationWorld.h"

using plat::math::Vec3;

namespace {

bool isFinite(const Vec3& v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

}  // namespace

// A course of no length gives an infinite rate, and a frame of no time then a progress that is
// not a number; a speed of 0 gives a progress that never grows. Either used to hold the enemy,
// and with it its wave, for good.
TEST(NavCommandGoto, ANoLengthCourseOrNoSpeedFinishesAtOnceWhateverTheFrameTime) {
  const Vec3 here{20, 30, 0};
  const struct {
    const char* what;
    std::function<void(NavigationWorld&)> give;
    double dt;
  } rows[] = {
      {"a path of no length",
       [&](NavigationWorld& w) {
         queueBezier(w.nav, 50, false, {{here, {}}, {here, {}}});
       },
       0.1},
      {"a path of no length, a frame of 0",
       [&](NavigationWorld& w) {
         queueBezier(w.nav, 50, false, {{here, {}}, {here, {}}});
       },
       0.0},
      {"a path at speed 0",
       [](NavigationWorld& w) {
         queueBezier(w.nav, 0, false, {{{0, 0, 0}, {}}, {{90, 0, 0}, {}}});
       },
       0.1},
      {"a path at rate 0",
       [](NavigationWorld& w) {
         queueBezier(w.nav, 0, true, {{{0, 0, 0}, {}}, {{90, 0, 0}, {}}});
       },
       0.1},
      {"a line to where it stands", [&](NavigationWorld& w) { queueLinear(w.nav, 10, false, here); }, 0.1},
      {"a line to where it stands, a frame of 0",
       [&](NavigationWorld& w) { queueLinear(w.nav, 10, false, here); }, 0.0},
      {"a line at speed 0",
       [](NavigationWorld& w) {
         queueLinear(w.nav, 0, false, {90, 0, 0});
       },
       0.0},
      {"an orbit of radius 0", [&](NavigationWorld& w) { queueOrbit(w.nav, 10, false, here, 1.0f, false); },
       0.0},
      {"an orbit through no angle",
       [](NavigationWorld& w) {
         queueOrbit(w.nav, 10, false, {0, 0, 0}, 0.0f, true);
       },
       0.1},
  };
  // The first tick must bring the progress to exactly 1, even with a dt of 0. The second retires
  // the command, and with the queue then empty and kill-when-done set, killsOwner() turns true.
  for (const auto& row : rows) {
    NavigationWorld w;
    // The navigator stands on the very point that the no-length rows use as target or centre,
    // which makes the line's way and the orbit's radius 0.
    w.nav->jumpTo(here, 0.5f, 0.0f);
    w.nav->setKillWhenDone(true);
    row.give(w);
    w.tick(row.dt);
    NavCommand* c = w.nav->getCurrentCommand();
    ASSERT_NE(c, nullptr) << row.what;
    EXPECT_EQ(c->alphaDone, 1.0f) << row.what;
    EXPECT_TRUE(isFinite(w.nav->worldPosition)) << row.what;
    EXPECT_TRUE(std::isfinite(w.nav->worldHeading)) << row.what;
    w.tick(row.dt);
    EXPECT_TRUE(w.nav->killsOwner()) << row.what << ": retired on the next tick, so the owner goes";
  }
}

TEST(NavCommandGoto, AFrameOfNoTimeOnARealCourseOnlyWaits) {
  NavigationWorld w;
  // 50 units at speed 10 take 5 seconds: the frame of 0 adds nothing, then 2.5 seconds give
  // progress 0.5 and x = 25.
  NavGotoLinear* c = queueLinear(w.nav, 10, false, {50, 0, 0});
  w.tick(0.0);
  EXPECT_EQ(c->alphaDone, 0.0f);
  EXPECT_EQ(w.nav->position, (Vec3{0, 0, 0}));
  w.tick(2.5);
  EXPECT_NEAR(c->alphaDone, 0.5f, 1e-6f);
  EXPECT_NEAR(w.nav->position.x, 25.0f, 1e-4f);
}

TEST(NavCommandGoto, TheWeightMovesWithTheProgress) {
  const struct {
    float navigatorWeight, weightEnd;
    double at;
    float expected;
  } rows[] = {
      {0.0f, 1.0f, 1.0, 0.25f}, {0.0f, 1.0f, 4.0, 1.0f},  {1.0f, 0.0f, 3.0, 0.25f},
      {1.0f, -1.0f, 2.0, 1.0f}, {0.0f, -1.0f, 2.0, 0.0f},
  };
  // The weight runs from its start to its end value in step with the progress: at rate 0.25, 3
  // seconds make 0.75, so 1 to 0 stands at 0.25. An end weight of -1 leaves the weight as it was.
  for (const auto& row : rows) {
    NavigationWorld w;
    w.joinGroup({0, 0, 0}, 0.0f);
    w.nav->jumpTo({0, 0, 0}, 0.0f, row.navigatorWeight);
    NavGotoLinear* c = queueLinear(w.nav, 0.25f, true, {40, 0, 0}, row.weightEnd);
    w.run(row.at, 0.25);
    EXPECT_FLOAT_EQ(w.nav->parentWeight, row.expected)
        << "from " << row.navigatorWeight << " to " << row.weightEnd << " at " << row.at;
    EXPECT_EQ(c->parentWeightStart, row.navigatorWeight);
  }
}
