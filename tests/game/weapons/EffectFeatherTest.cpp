// A feather's life: its drift over the first second, its fall and sway, the shrink at its end.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/core/Kiv.h"
#include "engine/core/MathHelpers.h"
#include "engine/core/ResourceManager.h"
#include "engine/graphics/Texture.h"
#include "game/weapons/EffectFeather.h"
#include "support/EffectBench.h"

TEST(EffectFeather, ItDriftsForASecondThenOnlyFallsAndSwaysAndShrinksAwayAtTheEnd) {
  for (uint32_t seed : {1u, 2u, 3u, 4u}) {
    EffectBench bench(seed);
    auto* feather = bench.add(new EffectFeather(100.0f, 50.0f, 0.0f, kPi, 40.0f));
    EXPECT_NEAR(feather->end.x, 60.0f, 1e-4f);
    EXPECT_NEAR(feather->end.y, 50.0f, 1e-4f);
    ASSERT_GE(feather->lifetime, 1.5);
    ASSERT_LT(feather->lifetime, 3.0);
    EXPECT_GE(feather->size, 1.0f);
    EXPECT_LT(feather->size, 1.4f);
    EXPECT_GE(std::fabs(feather->frameRate), 0.5f);
    Texture* frames = kiv->pResourceManager->get<Texture>("feather");
    const double life = feather->lifetime;
    while (bench.time + 0.125 <= life) {
      bench.tick(0.125);
      ASSERT_TRUE(bench.holds(feather)) << bench.time;
      const double t = bench.time;
      // The drift eases out from 100 to 60 over the first second, whatever the lifetime; the
      // sway, up to 16 units at the end of its life, and the fall come on top.
      double drift = t >= 1.0 ? 60.0 : 100.0 - 40.0 * (1.0 - (1.0 - t) * (1.0 - t));
      double sway = 16.0 * (t / life) * std::cos(t * feather->swayRate + feather->swayPhase);
      EXPECT_NEAR(feather->position.x, drift + sway, 1e-3) << t;
      EXPECT_NEAR(feather->position.y, 50.0 - 64.0 * t, 1e-3) << t;
      bool shrinking = bench.time > 0.85 * life;
      if (shrinking) {
        EXPECT_LT(feather->scale.x, feather->size) << t;
      } else {
        EXPECT_FLOAT_EQ(feather->scale.x, feather->size) << t;
      }
      EXPECT_NEAR(feather->scale.x, feather->size * std::clamp((life - t) / (0.15 * life), 0.0, 1.0), 1e-4)
          << "gone to nothing over the last 15 %, " << t;
      bool known = false;
      for (int i = 0; i < frames->getSkinCount(); ++i) known = known || feather->skin == frames->getSkin(i);
      EXPECT_TRUE(known) << "a frame of \"feather\"";
    }
    while (bench.time <= life) bench.tick(0.125);
    EXPECT_FALSE(bench.holds(feather)) << "gone after its lifetime of " << life;
  }
}
