// Damage and score figures: they rise, fade out in their last quarter second and are printed in
// the outlined small font centred over their point.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Kiv.h"
#include "engine/core/ResourceManager.h"
#include "engine/graphics/FontQuad.h"
#include "game/weapons/EffectFloatingText.h"
#include "support/EffectBench.h"

// Steps a figure through its life to check its height and alpha, then draws another and judges its
// place and colour from the lit pixels. The figure climbs 64 units a second, 8 a tick, and keeps
// full alpha until a quarter second is left.
TEST(EffectFloatingText, ItRisesFadesOutInItsLastQuarterSecondAndGoes) {
  EffectBench bench;
  auto* text = bench.add(new EffectFloatingText(100.0f, 40.0f, 0.0f, "-50", 0xFFFF0000, 0.75));
  EXPECT_EQ(text->font, kiv->pResourceManager->get<FontQuad>("fontSmallOutline"));
  EXPECT_FALSE(text->bShadow);
  EXPECT_EQ(text->printFlags, 0x20001u);
  const struct {
    float y;
    uint32_t alpha;
  } steps[] = {{48.0f, 255}, {56.0f, 255}, {64.0f, 255}, {72.0f, 255}, {80.0f, 127}};
  for (const auto& s : steps) {
    bench.tick(0.125);
    ASSERT_TRUE(bench.holds(text));
    EXPECT_FLOAT_EQ(text->position.y, s.y);
    // At 0.625 s half of the last quarter second is left: 255 x 0.5 is cut to 127.
    EXPECT_EQ(text->colour >> 24, s.alpha) << s.y;
  }
  // These two ticks reach 0.75 and 0.875 s, so the check doesn't pin what happens at exactly 0.75
  // s.
  bench.tick(0.125);
  bench.tick(0.125);
  EXPECT_FALSE(bench.holds(text)) << "gone after 0.75 s";
}

TEST(EffectFloatingText, TheFigureIsPrintedInItsColourCentredOverItsPoint) {
  EffectBench bench;
  bench.add(new EffectFloatingText(-120.0f, 60.0f, 0.0f, "-500", 0xFFFF0000, 0.75));
  Picture p = bench.draw();
  std::vector<Lit> lit = litPixels(p, 64);
  // Guards the average below against an empty picture.
  ASSERT_GT(lit.size(), 20u);
  float sumX = 0.0f;
  for (const Lit& l : lit) {
    sumX += l.x;
    EXPECT_LT(std::fabs(l.x + 120.0f), 30.0f) << l.x;
    EXPECT_LT(std::fabs(l.y - 60.0f), 20.0f) << l.y;
  }
  EXPECT_NEAR(sumX / static_cast<float>(lit.size()), -120.0f, 4.0f) << "centred on its point";
  uint32_t brightest = 0;
  // The reddest pixel stands for the text, since the outline and the glyph edges may be darker.
  for (const Lit& l : lit) {
    uint32_t c = p.at(column(l.x), row(l.y));
    if (((c >> 16) & 0xFF) > ((brightest >> 16) & 0xFF)) brightest = c;
  }
  EXPECT_GT((brightest >> 16) & 0xFF, 200u) << Colour{brightest};
  EXPECT_LT((brightest >> 8) & 0xFF, 64u) << Colour{brightest} << ": red";
}
