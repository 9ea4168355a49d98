// The shock ring: a disc that grows, opens a hole once its progress passes the thinning and thins
// to nothing at its end, fading all along; its segments by the detail level; where it is drawn.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/SavedOptions.h"
#include "engine/graphics/QuadAnnulus.h"
#include "game/weapons/EffectShockwave.h"
#include "support/EffectBench.h"

namespace {

float radiusOf(const Vertex& v) {
  return std::hypot(v.x, v.y);
}

}  // namespace

TEST(EffectShockwave, ADiscUpToItsThinningAndAThinningRingAfter) {
  EffectBench bench;
  auto* wave = bench.add(new EffectShockwave(0.0f, 0.0f, 0.0f, 0xFFFF8000, 100.0f, 0.5, 1.0));
  const struct {
    float outer, inner;
    uint32_t alpha;
  } steps[] = {{25.0f, 0.0f, 239}, {50.0f, 0.0f, 191}, {75.0f, 50.0f, 111}};
  for (const auto& s : steps) {
    bench.tick(0.25);
    ASSERT_TRUE(bench.holds(wave));
    const Vertex* v = wave->ring()->vertexBuffer.vertices.get();
    for (int i = 0; i < wave->ring()->segments; ++i) {
      EXPECT_NEAR(radiusOf(v[2 * i]), s.outer, 1e-3f);
      EXPECT_NEAR(radiusOf(v[2 * i + 1]), s.inner, 1e-3f);
    }
    EXPECT_EQ(wave->colour >> 24, s.alpha) << s.outer;
    EXPECT_EQ(wave->colour & 0x00FFFFFFu, 0x00FF8000u);
  }
  bench.tick(0.25);
  EXPECT_FALSE(bench.holds(wave)) << "gone once its progress reaches 1";
}

TEST(EffectShockwave, TheLowestDetailLevelHalvesTheRingsSegments) {
  EffectBench bench;
  const struct { int detail, segments; } levels[] = {{1, 64}, {0, 32}};
  for (const auto& l : levels) {
    SavedOptions::setDetailLevel(l.detail);
    auto* wave = bench.add(new EffectShockwave(0.0f, 0.0f, 0.0f, 0xFFFFFFFF, 800.0f, 0.25, 1.25));
    EXPECT_EQ(wave->ring()->segments, l.segments) << l.detail;
  }
}

// The ring drawn over black at three quarters of its life: lit between the hole and the rim, round
// its own centre, dark inside the hole and outside.
TEST(EffectShockwave, TheRingIsDrawnAroundItsCentreBetweenItsRadii) {
  EffectBench bench;
  auto* wave = bench.add(new EffectShockwave(-100.0f, 50.0f, 0.0f, 0xFFFFFFFF, 120.0f, 0.5, 1.0));
  for (int i = 0; i < 3; ++i) bench.tick(0.25);  // inner 60, outer 90
  ASSERT_TRUE(bench.holds(wave));
  Picture p = bench.draw();
  for (float a : {0.0f, 1.6f, 3.3f, 4.8f}) {
    float x = -100.0f + 75.0f * std::cos(a), y = 50.0f + 75.0f * std::sin(a);
    EXPECT_FALSE(sameColour(p.at(column(x), row(y)), EffectBench::kBlack, 8)) << "on the ring at " << a;
    EXPECT_PIXEL(p, column(-100.0f + 40.0f * std::cos(a)), row(50.0f + 40.0f * std::sin(a)),
                 EffectBench::kBlack);
    EXPECT_PIXEL(p, column(-100.0f + 110.0f * std::cos(a)), row(50.0f + 110.0f * std::sin(a)),
                 EffectBench::kBlack);
  }
}
