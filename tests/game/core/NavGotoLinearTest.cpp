/*
 * Flies straight lines and checks where the navigator stands after a given time, by speed and by
 * rate. The second test covers a line that also changes the weight of the group frame, where the
 * length that counts is the one in the world.
 */
#include <gtest/gtest.h>

#include "support/NavigationWorld.h"

using plat::math::Vec3;

TEST(NavGotoLinear, FliesStraightFromWhereItStandsHoldingItsHeading) {
  // From (10, 20) to (40, 60): 50 units.
  const struct {
    float speed;
    bool isRate;
    double at;
    Vec3 position;
  } rows[] = {
      {10, false, 1.0, {16, 28, 0}}, {10, false, 2.5, {25, 40, 0}},  {10, false, 5.0, {40, 60, 0}},
      {10, false, 7.0, {40, 60, 0}}, {0.5f, true, 1.0, {25, 40, 0}}, {0.5f, true, 2.0, {40, 60, 0}},
  };
  for (const auto& row : rows) {
    NavigationWorld w;
    w.nav->jumpTo({10, 20, 0}, 2.0f, 0.0f);
    NavGotoLinear* c = queueLinear(w.nav, row.speed, row.isRate, {40, 60, 0});
    // The first tick takes the start and already counts as flight, so the run after it is 0.125
    // shorter. At speed 10, one second covers 10 of the 50 units, a fifth of the way: (16, 28).
    w.tick(0.125);
    EXPECT_EQ(c->start, (Vec3{10, 20, 0}));
    w.run(row.at - 0.125, 0.125);
    SCOPED_TRACE(testing::Message() << "speed " << row.speed << (row.isRate ? " as rate" : "") << " at "
                                    << row.at);
    EXPECT_NEAR(w.nav->position.x, row.position.x, 1e-3f);
    EXPECT_NEAR(w.nav->position.y, row.position.y, 1e-3f);
    EXPECT_EQ(w.nav->heading, 2.0f) << "the heading at the start is held";
  }
}

TEST(NavGotoLinear, ItsSpeedCountsTheWayToWhereTheTargetStandsInTheFrameItEndsIn) {
  // Local (0, 0) in a group at (100, 0) lies 100 units away from the world origin where the
  // navigator stands, though the local course has no length.
  for (float weightEnd : {1.0f, -1.0f}) {
    NavigationWorld w;
    w.joinGroup({100, 0, 0}, 0.0f);
    queueLinear(w.nav, 50.0f, false, {0, 0, 0}, weightEnd);
    w.tick(1.0);
    // With end weight 1 the way is 100 units, so one second at 50 gives progress and weight 0.5.
    // With -1 the weight stays 0, the way is 0 and the line finishes in this tick.
    if (weightEnd > 0.0f) {
      EXPECT_NEAR(w.nav->parentWeight, 0.5f, 1e-6f);
      EXPECT_NEAR(w.nav->worldPosition.x, 50.0f, 1e-4f) << "half-way from the world into the frame";
    } else {
      EXPECT_EQ(w.nav->getCurrentCommand()->alphaDone, 1.0f) << "no way to go in world coordinates";
    }
  }
}
