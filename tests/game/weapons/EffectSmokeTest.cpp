// Smoke as a player meets it: a rock shot on the server leaves its smoke on the client's screen
// where it was, and nowhere else.
#include <gtest/gtest.h>

#include <cmath>

#include "game/enemies/Asteroid.h"
#include "game/weapons/EffectSmoke.h"
#include "support/ClientWorld.h"

using plat::math::Vec3;

TEST(EffectSmoke, ARockKilledAtAPlaceLeavesItsSmokeThereOnTheClientsScreen) {
  ClientWorld world;
  const Vec3 at{200.0f, 100.0f, 0.0f};
  Asteroid* rock = world.spawn<Asteroid>([&at](Asteroid* a) { a->construct(false, at, 0.0f, 0.0f, 1); });
  world.run(0.2);
  ASSERT_NE(world.onClient(rock), nullptr);
  world.kill(rock);
  world.run(0.3);
  ASSERT_EQ(childrenOf<EffectSmoke>(world.clientLayer(GameController::EFFECT_LAYER)).size(), 1u);
  Picture p = world.drawClientLayer(GameController::EFFECT_LAYER);
  std::vector<Lit> lit = litPixels(p);
  ASSERT_GT(lit.size(), 400u) << "a cloud, not a speck";
  float sumX = 0.0f, sumY = 0.0f;
  for (const Lit& l : lit) {
    sumX += l.x;
    sumY += l.y;
    // Five puffs of 48 to 96 units, at most 50 out.
    ASSERT_LT(std::hypot(l.x - at.x, l.y - at.y), 50.0f + 96.0f * 0.71f) << "smoke at " << l.x << ", " << l.y;
  }
  auto n = static_cast<float>(lit.size());
  EXPECT_LT(std::hypot(sumX / n - at.x, sumY / n - at.y), 30.0f) << "centred on the rock";
  EXPECT_PIXEL(p, column(-200.0f), row(-100.0f), EffectBench::kBlack);
  EXPECT_PIXEL(p, column(0.0f), row(0.0f), EffectBench::kBlack);
  Picture server = drawWith(world.scene, EffectBench::kBlack, [&world] {
    OnRole on(*world.session.server);
    world.serverLayer(GameController::EFFECT_LAYER)->render();
  });
  EXPECT_TRUE(litPixels(server).empty()) << "the server draws no smoke";
}
