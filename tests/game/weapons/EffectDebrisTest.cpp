// A thrown piece: up and sideways, spinning, under gravity, and gone only once it has fallen out
// of sight below the field.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Kiv.h"
#include "engine/core/MathHelpers.h"
#include "engine/core/ResourceManager.h"
#include "engine/graphics/Skin.h"
#include "game/weapons/EffectDebris.h"
#include "support/EffectBench.h"

namespace {

// Ticks as the game's world ticks them, with its camera current.
struct InTheField {
  explicit InTheField(Context& scene) : saved(kiv->pCurrentContext) { kiv->pCurrentContext = &scene; }
  ~InTheField() { kiv->pCurrentContext = saved; }
  Context* saved;
};

}  // namespace

TEST(EffectDebris, ItIsThrownUpAndSidewaysSpinsAndFalls) {
  for (uint32_t seed : {1u, 2u, 3u}) {
    EffectBench bench(seed);
    InTheField field(bench.scene);
    auto* debris =
        bench.add(new EffectDebris(kiv->pResourceManager->get<Skin>("smoke:0"), 0.0f, 100.0f, 0.0f));
    EXPECT_GE(debris->velocity.x, -256.0f);
    EXPECT_LT(debris->velocity.x, 256.0f);
    EXPECT_GE(debris->velocity.y, 128.0f);
    EXPECT_LT(debris->velocity.y, 256.0f);
    float up = debris->velocity.y, side = debris->velocity.x, spin = debris->spin;
    EXPECT_GE(std::fabs(spin), kTwoPi);
    EXPECT_LT(std::fabs(spin), 2.0f * kTwoPi);
    bench.tick(0.25);
    EXPECT_NEAR(debris->velocity.y, up - 64.0f, 1e-3f) << "256 a second squared";
    EXPECT_NEAR(debris->position.y, 100.0f + 0.25f * (up - 64.0f), 1e-3f);
    EXPECT_NEAR(debris->position.x, 0.25f * side, 1e-3f);
    EXPECT_NEAR(debris->rotation.z, 0.25f * spin, 1e-4f);
    while (bench.holds(debris) && bench.time < 10.0) bench.tick(0.01);
    EXPECT_FALSE(bench.holds(debris)) << "gone within 10 s";
  }
}

// A 32-unit piece: what is below the field goes only once none of it shows; what is off to a side
// stays, for it may fall back into view.
TEST(EffectDebris, OnlyWhatHasFallenOutOfSightBelowTheFieldGoes) {
  const struct {
    float x, y;
    bool stays;
  } places[] = {
      {0.0f, -305.0f, true}, {0.0f, -400.0f, false}, {600.0f, 0.0f, true}, {-600.0f, -400.0f, false}};
  for (const auto& at : places) {
    EffectBench bench;
    InTheField field(bench.scene);
    auto* debris = bench.add(new EffectDebris(kiv->pResourceManager->get<Skin>("smoke:0"), at.x, at.y, 0.0f));
    bench.tick(0.01);
    EXPECT_EQ(bench.holds(debris), at.stays) << at.x << ", " << at.y;
  }
}
