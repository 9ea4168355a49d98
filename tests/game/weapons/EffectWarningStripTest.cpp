// The zone warnings: the striped ring around its radius, its fades and its caption, and how long
// both last.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Kiv.h"
#include "engine/core/ResourceManager.h"
#include "engine/core/SavedOptions.h"
#include "engine/graphics/FontQuad.h"
#include "engine/graphics/QuadAnnulus.h"
#include "engine/graphics/TimedText.h"
#include "game/weapons/EffectWarningStrip.h"
#include "support/EffectBench.h"

TEST(EffectWarningStrip, TheBandRepeatsAWholeNumberOfQuarterTimesAroundTheRing) {
  // The expected values fit the circumference divided by 256 and rounded down to a quarter: 628.3
  // / 256 = 2.45 gives 2.25, while 62.8 / 256 = 0.245 gives no repeat at all.
  const struct { float radius, repeats; } rings[] = {{100.0f, 2.25f}, {10.0f, 0.0f}, {256.0f, 6.25f}};
  for (const auto& r : rings)
    EXPECT_FLOAT_EQ(EffectWarningStrip::bandRepeats(r.radius), r.repeats) << r.radius;
}

TEST(EffectWarningStrip, TheRingFadesInHoldsAndFadesOutWithItsCaptionInThreeSeconds) {
  EffectBench bench;
  auto* zone = bench.add(new EffectDangerZone(0.0f, -240.0f, 0.0f, 100.0f));
  // Vertices alternate between the outer and the inner edge, so the first two give 100 + 16 and
  // 100 - 16.
  const Vertex* v = zone->ring()->vertexBuffer.vertices.get();
  EXPECT_NEAR(std::hypot(v[0].x, v[0].y), 116.0f, 1e-3f) << "the band's 32 units across the radius";
  EXPECT_NEAR(std::hypot(v[1].x, v[1].y), 84.0f, 1e-3f);
  EXPECT_EQ(zone->ring()->segments, 64);
  auto captions = childrenOf<TimedText>(zone);
  ASSERT_EQ(captions.size(), 1u);
  TimedText* caption = captions[0];
  EXPECT_EQ(caption->text, "DANGER ZONE!");
  EXPECT_EQ(caption->font, kiv->pResourceManager->get<FontQuad>("fontSmallOutline"));
  EXPECT_EQ(caption->printFlags, 5u);
  EXPECT_FALSE(caption->bShadow);
  // The fade rewrites the alpha byte, so only the colour bits are compared here.
  EXPECT_EQ(caption->colour & 0x00FFFFFFu, 0x00FFAD00u);
  EXPECT_EQ(zone->colour & 0x00FFFFFFu, 0x00FFAD00u);
  // A fade takes half a second at either end. The tick that reaches 0.25 still sees 0.125, and 255
  // * 0.125 / 0.5 truncates to 63; the one that reaches 2.875 sees 2.75, half-way out, hence 127.
  const struct {
    double t;
    uint32_t alpha;
  } steps[] = {
      {0.25, 63}, {0.625, 255}, {1.5, 255}, {2.625, 255}, {2.875, 127}};  // by the time before each tick
  for (const auto& s : steps) {
    while (bench.time < s.t) bench.tick(0.125);
    ASSERT_TRUE(bench.holds(zone));
    EXPECT_EQ(zone->colour >> 24, s.alpha) << s.t;
  }
  while (bench.time < 3.0) bench.tick(0.125);
  // The tick that reached 3.0 still saw 2.875, so one more is needed before the zone ends.
  bench.tick(0.125);
  EXPECT_FALSE(bench.holds(zone)) << "gone after 3 s, its caption with it";
}

TEST(EffectWarningStrip, TheLowestDetailLevelHalvesTheRingsSegments) {
  EffectBench bench;
  // The level has to drop before the ring is built, as no tick follows that could rebuild it.
  SavedOptions::setDetailLevel(0);
  auto* zone = bench.add(new EffectSafeZone(0.0f, 0.0f, 0.0f, 50.0f));
  EXPECT_EQ(zone->ring()->segments, 32);
  EXPECT_EQ(zone->colour, 0xFF00FF00u);
}
