// The story scenes' sun: its corona follows it, turns slowly and breathes, and is left out at the
// lowest detail level.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/core/Kiv.h"
#include "engine/core/MathHelpers.h"
#include "engine/core/ResourceManager.h"
#include "engine/core/SavedOptions.h"
#include "engine/graphics/Skin.h"
#include "game/weapons/EffectSun.h"
#include "support/EffectBench.h"

TEST(EffectSun, TheCoronaFollowsTheSunTurningAndBreathing) {
  EffectBench bench;
  auto* sun = bench.add(new EffectSun());
  EXPECT_EQ(sun->skin, kiv->pResourceManager->get<Skin>("sun:0"));
  EXPECT_EQ(sun->corona.skin, kiv->pResourceManager->get<Skin>("sunCorona:0"));
  sun->setPosition(120.0f, -60.0f, 0.0f);
  sun->setScaleXY(0.5f);
  for (int i = 0; i < 64; ++i) bench.tick(1.0 / 32.0);
  // Two seconds of scene time: turned by 2 / 32 past its eighth of a turn, at 1.5 + 0.05 cos 2.
  float k = 1.5f + 0.05f * std::cos(2.0f);
  EXPECT_EQ(sun->corona.position, sun->position);
  EXPECT_NEAR(sun->corona.rotation.z, 2.0f / 32.0f + kPi / 4.0f, 1e-5f);
  EXPECT_NEAR(sun->corona.scale.x, 0.5f * k, 1e-5f);
  EXPECT_NEAR(sun->corona.scale.y, 0.5f * k, 1e-5f);
  EXPECT_TRUE(bench.holds(sun)) << "it lasts as long as its scene";
}

TEST(EffectSun, AtTheLowestDetailLevelOnlyTheSunIsDrawn) {
  EffectBench bench;
  bench.add(new EffectSun());
  bench.tick(0.01);
  // On a ring beyond the sun's own glow (128 units), where only the corona's rays reach; the
  // rays are narrow, so the brightest point of the ring.
  const float beyond = 136.0f;
  Picture withCorona = bench.draw();
  SavedOptions::setDetailLevel(0);
  Picture without = bench.draw();
  int brightest = 0, litWithout = 0;
  for (int i = 0; i < 720; ++i) {
    float a = static_cast<float>(i) * kTwoPi / 720.0f;
    int x = column(beyond * std::cos(a)), y = row(beyond * std::sin(a));
    brightest = std::max(brightest, static_cast<int>((withCorona.at(x, y) >> 16) & 0xFF));
    litWithout += without.at(x, y) != EffectBench::kBlack ? 1 : 0;
  }
  EXPECT_GT(brightest, 0x20) << "the corona's rays";
  EXPECT_EQ(litWithout, 0) << "no corona at the lowest detail level";
  uint32_t disc = without.at(column(0.0f), row(0.0f));
  EXPECT_GT((disc >> 16) & 0xFF, 0x80u) << Colour{disc} << ": the sun itself";
}
