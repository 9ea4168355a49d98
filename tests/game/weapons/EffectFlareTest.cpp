// Flares: the sprite by size, the flicker and shrink, the end after 1/rate seconds.
#include <gtest/gtest.h>

#include "engine/core/Kiv.h"
#include "engine/core/ResourceManager.h"
#include "engine/graphics/Skin.h"
#include "game/weapons/EffectFlare.h"
#include "support/EffectBench.h"

// Builds flares on a bench and checks two stages: the sprite and scale fixed at construction, then
// the scale tick by tick until the bench drops the flare. The size picks the sprite, with 2 still
// on the small side; the frame counts only for the small one, so size 2.5 with frame 2 still gives
// flareBig:0 at 1.25.
TEST(EffectFlare, UpToSize2ASmallFlareFrameAtThatSizeAboveItTheBigFlareAtHalf) {
  EffectBench bench;
  const struct {
    float size;
    int frame;
    const char* sprite;
    float scale;
  } cases[] = {{1.0f, 3, "flareSmall:3", 1.0f},
               {2.0f, 0, "flareSmall:0", 2.0f},
               {3.0f, 0, "flareBig:0", 1.5f},
               {2.5f, 2, "flareBig:0", 1.25f}};
  for (const auto& c : cases) {
    auto* flare = bench.add(new EffectFlare(10.0f, 20.0f, 0.0f, 0xFF0080FF, c.size, 2.0, c.frame));
    EXPECT_EQ(flare->skin, kiv->pResourceManager->get<Skin>(c.sprite)) << c.size;
    EXPECT_FLOAT_EQ(flare->size, c.scale) << c.size;
    EXPECT_FLOAT_EQ(flare->scale.x, c.scale) << c.size;
    EXPECT_EQ(flare->colour, 0xFF0080FFu);
  }
}

TEST(EffectFlare, ItFlickersWhileItShrinksAndGoesOnceItsProgressPassesOne) {
  EffectBench bench;
  auto* flare = bench.add(new EffectFlare(0.0f, 0.0f, 0.0f, 0xFFFFFFFF, 2.0f, 2.0, 0));
  for (float progress : {0.25f, 0.5f, 0.75f}) {
    bench.tick(0.125);
    ASSERT_TRUE(bench.holds(flare));
    EXPECT_FLOAT_EQ(flare->progress, progress);
    // At progress 0.25 the steady size is 1.5, so the flicker of 0.75 to 1.25 allows 1.125 up to
    // 1.875.
    float steady = 2.0f * (1.0f - progress);
    EXPECT_GE(flare->scale.x, 0.75f * steady) << progress;
    EXPECT_LT(flare->scale.x, 1.25f * steady) << progress;
    EXPECT_EQ(flare->scale.y, flare->scale.x);
  }
  bench.tick(0.125);
  ASSERT_TRUE(bench.holds(flare)) << "at exactly 1 it is there, at no size";
  EXPECT_FLOAT_EQ(flare->scale.x, 0.0f);
  // Progress 1.25: the flare ends past 1, not at it.
  bench.tick(0.125);
  EXPECT_FALSE(bench.holds(flare));
}
