// Bursts of puffs: how the fan spreads them, how long they live and what they show, and that the
// burst goes with its last puff.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Kiv.h"
#include "engine/core/MathHelpers.h"
#include "engine/core/ResourceManager.h"
#include "engine/graphics/Texture.h"
#include "game/weapons/EffectEmitter.h"
#include "game/weapons/EffectExplosion.h"
#include "game/weapons/EffectPuff.h"
#include "game/weapons/EffectSmoke.h"
#include "support/EffectBench.h"

using plat::math::Vec3;

namespace {

float distanceOf(const EffectPuff* puff) {
  Vec3 d = puff->end - puff->start;
  return std::sqrt(plat::math::dot(d, d));
}

float directionOf(const EffectPuff* puff) {
  return std::atan2(puff->end.y - puff->start.y, puff->end.x - puff->start.x);
}

Texture* texture(const char* name) {
  return kiv->pResourceManager->get<Texture>(name);
}

}  // namespace

// With every puff meant to fly 100 units, what the fan leaves of that distance shows the rule:
// all of it in a full circle, cos(u pi/2) of it at the fan's own place u in [-1, 1] otherwise.
TEST(EffectEmitter, AFanNarrowerThanAFullTurnShortensTheFlightsTowardsItsEdges) {
  EffectBench bench;
  const struct {
    float angle, spread;
    bool shortened;
  } fans[] = {{0.0f, kTwoPi, false}, {1.0f, 3.0f * kPi, false}, {kPi / 2, kPi, true}, {0.5f, 1.0f, true}};
  for (const auto& fan : fans) {
    auto* burst = bench.add(new EffectEmitter(200, 10.0f, 20.0f, 0.0f, 100.0f, 100.0f, fan.angle, fan.spread,
                                              1.0, 1.0, 1.0f, 1.0f, 0xFFFFFFFF, texture("smoke")));
    auto puffs = childrenOf<EffectPuff>(burst);
    ASSERT_EQ(puffs.size(), 200u);
    float shortest = 100.0f;
    for (const EffectPuff* puff : puffs) {
      EXPECT_EQ(puff->start, (Vec3{10.0f, 20.0f, 0.0f}));
      float d = distanceOf(puff);
      shortest = std::min(shortest, d);
      if (!fan.shortened) {
        EXPECT_NEAR(d, 100.0f, 1e-3f) << fan.spread;
        continue;
      }
      float u = angleDifference(fan.angle, directionOf(puff)) / (fan.spread / 2.0f);
      ASSERT_LE(std::fabs(u), 1.0001f) << "within the fan";
      EXPECT_NEAR(d, 100.0f * std::cos(u * kPi / 2.0f), 1e-2f) << fan.spread << " at " << u;
    }
    if (fan.shortened) {
      EXPECT_LT(shortest, 20.0f) << "the edges of the fan fly least";
    }
    bench.holder.deleteChildren();
  }
}

TEST(EffectEmitter, WithoutASpreadEveryPuffFliesAlongTheAngleToADistanceOfItsOwn) {
  EffectBench bench;
  auto* burst = bench.add(new EffectEmitter(100, 0.0f, 0.0f, 0.0f, 50.0f, 100.0f, 1.0f, 0.0f, 1.0, 1.0, 1.0f,
                                            1.0f, 0xFFFFFFFF, texture("smoke")));
  float shortest = 100.0f, longest = 0.0f;
  for (const EffectPuff* puff : childrenOf<EffectPuff>(burst)) {
    EXPECT_NEAR(directionOf(puff), 1.0f, 1e-4f);
    float d = distanceOf(puff);
    EXPECT_GE(d, 0.0f);
    EXPECT_LT(d, 100.0f);
    shortest = std::min(shortest, d);
    longest = std::max(longest, d);
  }
  EXPECT_LT(shortest, 50.0f) << "below dMin: shortened by the fan's own draw";
  EXPECT_GT(longest, 90.0f);
}

// Puffs of rate 2 live half a second, showing their frames in turn up to the last, each at its
// end once it has come all the way; the burst goes in the tick its last puff goes.
TEST(EffectEmitter, PuffsLiveOneOverTheirRateAndTheBurstGoesWithTheLast) {
  const struct {
    const char* kind;
    const char* texture;
  } kinds[] = {{"explosion", "explosion"}, {"smoke", "smoke"}};
  for (const auto& k : kinds) {
    EffectBench bench;
    EffectEmitter* burst =
        std::string(k.kind) == "explosion"
            ? static_cast<EffectEmitter*>(new EffectExplosion(3, 0.0f, 0.0f, 0.0f, 10.0f, 50.0f, 0.0f, kTwoPi,
                                                              2.0, 2.0, 1.0f, 2.0f, 0xFF80FF80))
            : new EffectSmoke(3, 0.0f, 0.0f, 0.0f, 10.0f, 50.0f, 0.0f, kTwoPi, 2.0, 2.0, 1.0f, 2.0f,
                              0xFF80FF80);
    bench.add(burst);
    Texture* frames = texture(k.texture);
    int last = frames->getSkinCount() - 1;
    auto puffs = childrenOf<EffectPuff>(burst);
    ASSERT_EQ(puffs.size(), 3u);
    const struct {
      double t;
      int frame;
    } steps[] = {{0.125, 1}, {0.25, 3}, {0.375, 5}, {0.5, last}};
    for (const auto& s : steps) {
      bench.tick(0.125);
      for (const EffectPuff* puff : puffs) {
        EXPECT_EQ(puff->skin, frames->getSkin(s.frame)) << k.kind << " at " << s.t;
        EXPECT_EQ(puff->colour, 0xFF80FF80u);
        EXPECT_GE(puff->scale.x, 1.0f);
        EXPECT_LT(puff->scale.x, 2.0f);
      }
    }
    for (const EffectPuff* puff : puffs) {
      EXPECT_NEAR(puff->position.x, puff->end.x, 1e-4f) << k.kind << ": at its end";
      EXPECT_NEAR(puff->position.y, puff->end.y, 1e-4f) << k.kind;
    }
    ASSERT_TRUE(bench.holds(burst));
    bench.tick(0.125);
    EXPECT_FALSE(bench.holds(burst)) << k.kind << " gone after 0.5 s";
  }
}

TEST(EffectEmitter, AnEmptyBurstGoesAtItsFirstTick) {
  EffectBench bench;
  for (int count : {0, -3}) {
    auto* burst = bench.add(new EffectSmoke(count, 0.0f, 0.0f, 0.0f, 10.0f, 50.0f, 0.0f, kTwoPi, 1.0, 1.0,
                                            1.0f, 1.0f, 0xFFFFFFFF));
    EXPECT_EQ(burst->getCount(), 0);
    bench.tick(0.01);
    EXPECT_FALSE(bench.holds(burst)) << count;
  }
}
