// The mine's charging glow: how many streaks it asks for and keeps, and its two turning flares;
// and the streaks themselves.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/core/MathHelpers.h"
#include "engine/graphics/Skin.h"
#include "game/weapons/EffectEnergyPull.h"
#include "game/weapons/EffectFlareBurst.h"
#include "support/EffectBench.h"

TEST(EffectFlareBurst, ItAsksForTheSquareOfRateTimesTimePlusOneStreaksUpToFifty) {
  EffectBench bench;
  EffectFlareBurst burst(0.0f, 0.0f, 0.0f, 6.0);
  const struct {
    double t;
    int count;
  } law[] = {{0.0, 1}, {0.05, 1}, {0.2, 4}, {0.5, 16}, {1.0, 49}, {1.02, 50}, {5.0, 50}};
  for (const auto& l : law) EXPECT_EQ(burst.targetCount(l.t), l.count) << l.t;
}

TEST(EffectFlareBurst, OneNewStreakATickAtMostAndFiftyKeptAlive) {
  EffectBench bench;
  auto* burst = bench.add(new EffectFlareBurst(50.0f, -20.0f, 0.0f, 6.0));
  int previous = 0, most = 0;
  for (int tick = 0; tick < 300; ++tick) {
    bench.tick(0.01);
    int n = burst->getCount();
    EXPECT_LE(n, previous + 1) << bench.time;
    EXPECT_LE(n, EffectFlareBurst::MAX_STREAKS);
    most = std::max(most, n);
    previous = n;
  }
  // A streak lives half a second, 50 ticks here: as the fiftieth comes, the first goes.
  EXPECT_GE(most, 49);
  EXPECT_GE(burst->getCount(), 48) << "topped up as the streaks fall in";
  EXPECT_TRUE(bench.holds(burst)) << "it never ends by itself";
  for (const EffectEnergyPull* streak : childrenOf<EffectEnergyPull>(burst)) {
    EXPECT_EQ(streak->centre, burst->centre);
    EXPECT_GE(streak->distance, 50.0f);
    EXPECT_LT(streak->distance, 300.0f);
  }
  // Opened over 2 s, the two flares turn against each other with the time.
  EXPECT_FLOAT_EQ(burst->scale.x, 2.0f);
  EXPECT_FLOAT_EQ(burst->back.scale.x, 2.0f);
  EXPECT_NEAR(burst->rotation.z, 3.0f, 1e-3f);
  EXPECT_NEAR(burst->back.rotation.z, -3.0f, 1e-3f);
  EXPECT_EQ(burst->colour, 0xFF00C0FFu);
  EXPECT_EQ(burst->back.colour, 0xFF0080FFu);
}

// A streak of 100 along angle 0: its head reaches the centre at 0.25 s, its tail at 0.5 s.
TEST(EffectEnergyPull, TheStreakFallsIntoTheCentreHeadFirst) {
  EffectBench bench;
  auto* streak = bench.add(new EffectEnergyPull(10.0f, 10.0f, 0.0f, 100.0f, 0.0f));
  EXPECT_FLOAT_EQ(streak->rotation.z, kPi) << "pointing at the centre";
  float width = streak->skin->width;
  const struct {
    float head, tail;
  } steps[] = {{100.0f * (1 - 0.25f), 100.0f}, {0.0f, 100.0f}, {0.0f, 100.0f * (1 - 0.25f)}};
  for (const auto& s : steps) {
    bench.tick(0.125);
    ASSERT_TRUE(bench.holds(streak));
    EXPECT_NEAR(streak->position.x, 10.0f + s.head, 1e-3f);
    EXPECT_NEAR(streak->scale.x, (s.tail - s.head) / width, 1e-4f);
    EXPECT_NEAR(streak->scale.y, (s.tail - s.head) / width / 2.0f, 1e-4f);
  }
  bench.tick(0.125);
  EXPECT_FALSE(bench.holds(streak));
}
