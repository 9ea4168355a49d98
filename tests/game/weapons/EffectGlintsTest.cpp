// Glint showers along the beams: glints that spin out along the fan and shrink away.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Kiv.h"
#include "engine/core/MathHelpers.h"
#include "engine/core/ResourceManager.h"
#include "engine/graphics/Skin.h"
#include "game/weapons/EffectGlint.h"
#include "game/weapons/EffectGlints.h"
#include "support/EffectBench.h"

using plat::math::Vec3;

TEST(EffectGlints, GlintsSpinOutShrinkingAndTheShowerGoesWithTheLast) {
  EffectBench bench;
  // Distances 50 to 75 all round: each glint ends that far from the hit.
  auto* shower = bench.add(new EffectGlints(2, -30.0f, 40.0f, 0.0f, 50.0f, 75.0f, 0.0f, kTwoPi, 2.0));
  auto glints = childrenOf<EffectGlint>(shower);
  ASSERT_EQ(glints.size(), 2u);
  std::vector<float> spins;
  for (const EffectGlint* g : glints) {
    EXPECT_EQ(g->skin, kiv->pResourceManager->get<Skin>("glint:0"));
    Vec3 d = g->end - g->start;
    float reach = std::hypot(d.x, d.y);
    EXPECT_GE(reach, 50.0f);
    EXPECT_LT(reach, 75.0f);
    spins.push_back(g->spin);
  }
  bench.tick(0.25);  // p = 0.5
  for (size_t i = 0; i < glints.size(); ++i) {
    const EffectGlint* g = glints[i];
    Vec3 at = interpolateVector(g->start, g->end, 0.5f, 2);
    EXPECT_NEAR(g->position.x, at.x, 1e-4f);
    EXPECT_NEAR(g->position.y, at.y, 1e-4f);
    EXPECT_NEAR(g->rotation.z, spins[i] + 2.0f, 1e-5f) << "four turns of the rate a second";
    EXPECT_FLOAT_EQ(g->scale.x, 1.5f * 0.75f);
  }
  bench.tick(0.25);  // p = 1: the last moment
  ASSERT_TRUE(bench.holds(shower));
  EXPECT_FLOAT_EQ(glints[0]->scale.x, 0.0f);
  bench.tick(0.25);
  EXPECT_FALSE(bench.holds(shower));
}
