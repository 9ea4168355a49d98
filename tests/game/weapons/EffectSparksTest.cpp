// Spark showers: their flash and sprites by colour, each streak's head and tail, and how long the
// shower lasts.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Kiv.h"
#include "engine/core/MathHelpers.h"
#include "engine/core/ResourceManager.h"
#include "engine/graphics/Skin.h"
#include "game/enemies/Comet.h"
#include "game/weapons/EffectSpark.h"
#include "game/weapons/EffectSparks.h"
#include "support/ClientWorld.h"
#include "support/EffectBench.h"

namespace {

Skin* sprite(const char* name) {
  return kiv->pResourceManager->get<Skin>(name);
}

}  // namespace

TEST(EffectSparks, WithoutAColourTheSparksAreWhiteAndTheFlashOrange) {
  EffectBench bench;
  const struct {
    uint32_t colour;
    const char* spark;
    uint32_t sparkColour, flashColour;
  } cases[] = {{0, "spark:1", 0xFFFFFFFF, 0xFFFF4000}, {0xFFC040FF, "spark:0", 0xFFC040FF, 0xFFC040FF}};
  for (const auto& c : cases) {
    auto* shower =
        bench.add(new EffectSparks(5, 30.0f, -40.0f, 0.0f, 50.0f, 100.0f, 0.0f, kTwoPi, c.colour, 1.0, 2.0f));
    EXPECT_EQ(shower->skin, sprite("flareBig:0"));
    EXPECT_EQ(shower->colour, c.flashColour);
    EXPECT_EQ(shower->position, (plat::math::Vec3{30.0f, -40.0f, 0.0f}));
    auto sparks = childrenOf<EffectSpark>(shower);
    ASSERT_EQ(sparks.size(), 5u);
    for (const EffectSpark* s : sparks) {
      EXPECT_EQ(s->skin, sprite(c.spark));
      EXPECT_EQ(s->colour, c.sparkColour);
    }
  }
}

// A spark of rate 1 shoots its head out fast and its tail after it a quarter of a second later;
// the tail, going a quarter further, has caught up at 0.75 s.
TEST(EffectSparks, ASparksTailCatchesUpWithItsHeadAndThenItIsGone) {
  EffectBench bench;
  Skin* streak = sprite("spark:0");
  auto* spark = bench.add(new EffectSpark(streak, 0.0f, 0.0f, 0.0f, 100.0f, kPi / 2, 0xFFFFFFFF, 1.0));
  const struct {
    double t;
    float head, tail;
  } steps[] = {
      {0.125, 23.4375f, 0.0f}, {0.25, 43.75f, 0.0f}, {0.5, 75.0f, 54.6875f}, {0.625, 85.9375f, 76.171875f}};
  double t = 0.0;
  for (const auto& s : steps) {
    while (t < s.t) {
      bench.tick(0.125);
      t += 0.125;
    }
    ASSERT_TRUE(bench.holds(spark)) << s.t;
    EXPECT_NEAR(spark->position.x, 0.0f, 1e-3f);
    EXPECT_NEAR(spark->position.y, s.head, 1e-3f) << "the sprite sits at its head, " << s.t;
    float length = (s.head - s.tail) / streak->width;
    EXPECT_NEAR(spark->scale.x, length, 1e-4f) << s.t;
    EXPECT_NEAR(spark->scale.y, std::max(0.5f * length, 0.25f), 1e-4f) << s.t;
    EXPECT_FLOAT_EQ(spark->rotation.z, kPi / 2);
  }
  bench.tick(0.125);
  EXPECT_FALSE(bench.holds(spark)) << "tail and head meet at 0.75 s";
}

TEST(EffectSparks, TheFlashShrinksAwayInAQuarterSecondAndTheShowerLastsAsLongAsASpark) {
  EffectBench bench;
  // Rate 0.5: every spark lives 1.5 s.
  auto* shower = bench.add(new EffectSparks(4, 0.0f, 0.0f, 0.0f, 50.0f, 100.0f, 0.0f, kTwoPi, 0, 0.5, 4.0f));
  bench.tick(0.125);
  EXPECT_FLOAT_EQ(shower->scale.x, 2.0f);
  EXPECT_FLOAT_EQ(shower->scale.y, 2.0f);
  bench.tick(0.125);
  EXPECT_FLOAT_EQ(shower->scale.x, 0.0f) << "gone at 0.25 s";
  while (bench.time < 1.375) {
    bench.tick(0.125);
    ASSERT_TRUE(bench.holds(shower)) << bench.time << ": sparks are left";
    EXPECT_GT(shower->getCount(), 0);
  }
  // The last spark's tail meets its head at 1.5 s, give or take the rounding of its distance.
  while (bench.time < 1.75 && bench.holds(shower)) bench.tick(0.125);
  EXPECT_FALSE(bench.holds(shower)) << "it went with its last spark";
}

// A shower over black: the flash at its point in its colour, and nothing far from it.
TEST(EffectSparks, TheFlashLightsItsPointInItsColour) {
  EffectBench bench;
  bench.add(new EffectSparks(0, -150.0f, 100.0f, 0.0f, 50.0f, 100.0f, 0.0f, kTwoPi, 0xFF2040FF, 1.0, 1.0f));
  Picture p = bench.draw();
  uint32_t c = p.at(column(-150.0f), row(100.0f));
  int r = static_cast<int>((c >> 16) & 0xFF), g = static_cast<int>((c >> 8) & 0xFF),
      b = static_cast<int>(c & 0xFF);
  EXPECT_GT(b, 128) << Colour{c};
  EXPECT_GT(b, r + 64) << Colour{c};
  EXPECT_GT(g, 16) << Colour{c} << ": the tint of a white flare";
  EXPECT_PIXEL(p, column(150.0f), row(-100.0f), EffectBench::kBlack);
  for (const Lit& l : litPixels(p)) {
    ASSERT_LT(std::hypot(l.x + 150.0f, l.y - 100.0f), 40.0f) << "lit at " << l.x << ", " << l.y;
  }
}

// A comet shot on the server bursts on the client's screen where it was: its violet flash over the
// point, its sparks round it, nothing far away.
TEST(EffectSparks, ACometKilledAtAPlaceBurstsThereOnTheClientsScreen) {
  ClientWorld world;
  const plat::math::Vec3 at{-150.0f, 80.0f, 0.0f};
  Comet* comet = world.spawn<Comet>([&at](Comet* c) { c->construct(at, 0.0f, kPi / 2, 0.5f); });
  world.run(0.2);
  ASSERT_NE(world.onClient(comet), nullptr);
  world.kill(comet);
  world.run(0.05);
  ASSERT_EQ(childrenOf<EffectSparks>(world.clientLayer(GameController::EFFECT_LAYER)).size(), 1u);
  Picture p = world.drawClientLayer(GameController::EFFECT_LAYER);
  uint32_t c = p.at(column(at.x), row(at.y));
  int r = static_cast<int>((c >> 16) & 0xFF), g = static_cast<int>((c >> 8) & 0xFF),
      b = static_cast<int>(c & 0xFF);
  EXPECT_GT(b, 128) << Colour{c} << ": the violet flash";
  EXPECT_GT(r, g + 64) << Colour{c};
  std::vector<Lit> lit = litPixels(p);
  for (const Lit& l : lit)
    ASSERT_LT(std::hypot(l.x - at.x, l.y - at.y), 160.0f) << "lit at " << l.x << ", " << l.y;
  EXPECT_PIXEL(p, column(150.0f), row(-80.0f), EffectBench::kBlack);
}
