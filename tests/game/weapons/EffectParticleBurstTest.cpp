// Neutron particle bursts: particles that spiral out along their paths, shrink and go after
// 1/rate seconds, and the burst with them.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Kiv.h"
#include "engine/core/MathHelpers.h"
#include "engine/core/ResourceManager.h"
#include "engine/graphics/Skin.h"
#include "game/weapons/EffectParticle.h"
#include "game/weapons/EffectParticleBurst.h"
#include "support/EffectBench.h"

using plat::math::Vec3;

// Steps a burst of six through its life and compares each particle with a point worked out from
// its own start and end, so the test needn't know which paths were drawn.
TEST(EffectParticleBurst, ParticlesCircleTheirPathsEverWiderAndShrinkUntilTheyGo) {
  EffectBench bench;
  auto* burst =
      bench.add(new EffectParticleBurst(6, 20.0f, 10.0f, 0.0f, 50.0f, 100.0f, 0.0f, kPi, 0.5, 0xFF80FF00));
  auto particles = childrenOf<EffectParticle>(burst);
  ASSERT_EQ(particles.size(), 6u);
  for (const EffectParticle* p : particles) {
    EXPECT_EQ(p->skin, kiv->pResourceManager->get<Skin>("particle1:0"));
    EXPECT_EQ(p->colour, 0xFF80FF00u);
    EXPECT_GE(p->end.x, p->start.x) << "the fan of pi around 0 points right";
  }
  // Rate 0.5: p = t / 2.
  const struct {
    double t;
    float p;
  } steps[] = {{0.5, 0.25f}, {1.0, 0.5f}, {2.0, 1.0f}};
  for (const auto& s : steps) {
    while (bench.time < s.t) bench.tick(0.125);
    ASSERT_TRUE(bench.holds(burst)) << s.t;
    for (const EffectParticle* p : particles) {
      // Subtracting the point on the path leaves only the circling: 5 units at p = 0.25, 20 at p =
      // 1.
      Vec3 onPath = interpolateVector(p->start, p->end, s.p, 2);
      Vec3 off = p->position - onPath;
      EXPECT_NEAR(std::hypot(off.x, off.y), 20.0f * s.p, 1e-3f) << "circling at 20p, " << s.t;
      // The size falls with the square of what is left, down to 0.15 and not to nothing: 0.4625 at
      // p = 0.5.
      float size = 1.25f * (1.0f - s.p) * (1.0f - s.p) + 0.15f;
      EXPECT_NEAR(p->scale.x, size, 1e-5f) << s.t;
      EXPECT_NEAR(p->scale.y, size, 1e-5f) << s.t;
    }
  }
  // At p = 1 the burst was still held; this tick takes p to 1.0625.
  bench.tick(0.125);
  EXPECT_FALSE(bench.holds(burst)) << "every particle has gone, and the burst with them";
}
