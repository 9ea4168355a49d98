/*
 * Spins a navigator with NavRotate and checks that the heading stays in one turn while place and
 * progress stand still.
 */
#include <gtest/gtest.h>

#include "support/NavigationWorld.h"

TEST(NavRotate, SpinsInPlaceWrappingTheHeadingAndNeverFinishes) {
  const struct {
    float heading, angularSpeed;
    double dt;
    float expected;
  } rows[] = {
      {1.0f, 0.5f, 0.25, 1.125f},
      {6.0f, 1.0f, 0.5, 6.5f - 6.2831855f},
      {0.1f, -1.0f, 0.25, -0.15f + 6.2831855f},
      {0.0f, 0.0f, 0.25, 0.0f},
  };
  for (const auto& row : rows) {
    NavigationWorld w;
    w.joinGroup({300, 0, 0}, 1.0f);
    // Weight 1 in a group far away makes it visible that the rotation sets the weight to 0. For
    // the headings, 6.0 + 0.5 = 6.5 wraps to about 0.217.
    w.nav->jumpTo({5, 6, 0}, 0.0f, 1.0f);
    NavRotate* c = queueRotate(w.nav, row.heading, row.angularSpeed);
    w.tick(row.dt);
    EXPECT_NEAR(w.nav->heading, row.expected, 1e-5f) << row.heading << " turning at " << row.angularSpeed;
    EXPECT_GE(w.nav->heading, 0.0f);
    w.run(30.0, 0.5);
    EXPECT_EQ(w.nav->getCurrentCommand(), c);
    EXPECT_EQ(c->alphaDone, 0.0f);
    EXPECT_EQ(w.nav->position, (plat::math::Vec3{5, 6, 0})) << "in place";
    EXPECT_EQ(w.nav->parentWeight, 0.0f) << "its place is taken as world coordinates";
    EXPECT_EQ(w.nav->worldPosition, w.nav->position);
  }
}
