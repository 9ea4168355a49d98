// The story scenes' black hole: how many streaks of dark matter it asks for and keeps, how it
// opens and turns, and that it never ends by itself.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/core/Kiv.h"
#include "engine/core/ResourceManager.h"
#include "engine/graphics/Skin.h"
#include "game/weapons/EffectBlackHole.h"
#include "game/weapons/EffectBlackHoleParticle.h"
#include "support/EffectBench.h"

// Checks the count law on its own, then steps a hole through 3 s of 0.01 s ticks to watch its
// streaks and transform, and last draws one at 1 s and reads two pixels.
TEST(EffectBlackHole, ItAsksForTheSquareOfTwiceTheTimePlusOneStreaksUpToTwentyFive) {
  // The square is cut to a whole number, not rounded: 0.2 gives 1.4 squared, 1.96, so 1.
  const struct {
    double t;
    int count;
  } law[] = {{0.0, 1}, {0.2, 1}, {0.25, 2}, {0.5, 4}, {1.0, 9}, {1.9, 23}, {2.0, 25}, {10.0, 25}};
  for (const auto& l : law) EXPECT_EQ(EffectBlackHole::targetCount(l.t), l.count) << l.t;
}

TEST(EffectBlackHole, ItOpensAndTurnsClockwiseWhileDarkStreaksFallInOneATick) {
  EffectBench bench;
  auto* hole = bench.add(new EffectBlackHole(-40.0f, 30.0f, 0.0f));
  EXPECT_EQ(hole->skin, kiv->pResourceManager->get<Skin>("blackHole:0"));
  bench.tick(0.01);
  EXPECT_EQ(hole->getCount(), 1) << "one at its first tick";
  int previous = 1, most = 1;
  // The margin absorbs rounding in the summed ticks; one tick too many would turn the hole 0.01
  // further, past the tolerance of 1e-3 below.
  while (bench.time < 3.0 - 1e-9) {
    bench.tick(0.01);
    int n = hole->getCount();
    // Only the rise is bounded; the count may drop, so the peak is kept in most.
    EXPECT_LE(n, previous + 1) << bench.time;
    EXPECT_LE(n, EffectBlackHole::MAX_PARTICLES) << bench.time;
    most = std::max(most, n);
    previous = n;
  }
  EXPECT_EQ(most, EffectBlackHole::MAX_PARTICLES);
  EXPECT_TRUE(bench.holds(hole)) << "it lasts as long as its scene";
  auto streaks = childrenOf<EffectBlackHoleParticle>(hole);
  // With no streaks the loop below would pass without checking anything.
  ASSERT_FALSE(streaks.empty());
  for (const EffectBlackHoleParticle* streak : streaks) {
    EXPECT_EQ(streak->colour, 0x80000000u) << "black, half transparent";
    EXPECT_EQ(streak->centre, hole->centre);
    EXPECT_GE(streak->distance, 50.0f);
    EXPECT_LT(streak->distance, 300.0f);
  }
  EXPECT_FLOAT_EQ(hole->scale.x, 2.0f) << "open after 2 s";
  EXPECT_NEAR(hole->rotation.z, -3.0f, 1e-3f) << "a radian a second, clockwise";
  EXPECT_EQ(hole->position, (plat::math::Vec3{-40.0f, 30.0f, 0.0f}));
}

TEST(EffectBlackHole, HalfOpenItDrawsDarkerThanTheFieldAroundIt) {
  EffectBench bench;
  bench.add(new EffectBlackHole(0.0f, 0.0f, 0.0f));
  while (bench.time < 1.0 - 1e-9) bench.tick(0.01);
  Picture p = drawWith(bench.scene, 0xFF808080, [&] { bench.holder.render(); });
  uint32_t middle = p.at(column(0.0f), row(0.0f));
  EXPECT_LT((middle >> 16) & 0xFF, 0x60u) << Colour{middle};
  // This point is about 354 from the centre, beyond the 300 that bounds a streak's distance, so
  // the grey must be unchanged.
  EXPECT_PIXEL(p, column(250.0f), row(250.0f), 0xFF808080u);
}
