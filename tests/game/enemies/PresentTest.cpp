// The bonus wave's presents and the scooter that only a factory makes.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/MathHelpers.h"
#include "game/core/GameController.h"
#include "game/core/Navigator.h"
#include "game/enemies/Present.h"
#include "game/enemies/Scooter.h"
#include "game/enemies/TargetArea.h"
#include "game/weapons/EffectPuff.h"
#include "game/weapons/EffectSmoke.h"
#include "support/ClientWorld.h"
#include "support/ServerWorld.h"
#include "support/WaveLog.h"

using plat::math::Vec3;

namespace {

// The expected coin counts are five times the scale, rounded down: 0.35 gives 1.75 and so 1 coin,
// 0.625 gives 3.125 and so 3.
TEST(Present, BiggerBoxesHoldMoreCoinsAndNothingGrowsWithTheStarSystem) {
  const struct {
    float scale;
    int coins;
  } boxes[] = {{0.35f, 1}, {0.25f, 1}, {0.625f, 3}, {1.0f, 5}};
  for (const auto& b : boxes) {
    ServerWorld world;
    // Set before the box is constructed, so that health or points that grew with the star system
    // would miss the fixed 100 and 1000 below.
    world.gc->chapter = 9;
    SharedBody body(world.server);
    auto* p = new Present();
    world.server.registerObject(p, 0);
    p->construct(Vec3{}, 100.0f, 0.0f, b.scale);
    p->callNetPostReplicate();
    world.gc->getLayer(GameController::ENEMY_LAYER)->add(p);
    EXPECT_EQ(p->dropCount[Enemy::DROP_COIN], b.coins) << b.scale;
    EXPECT_EQ(p->dropProbability[Enemy::DROP_COIN], 1.0f);
    EXPECT_EQ(p->health, 100);
    EXPECT_EQ(p->basePoints, 1000);
    EXPECT_FLOAT_EQ(p->firstTargetArea()->radius, 48.0f * b.scale);
    // Unlike the radius, the sphere's offset is the same for every scale.
    EXPECT_EQ(p->firstTargetArea()->offset, (Vec3{0.0f, 10.0f, 0.0f}));
  }
}

// A heading is first brought into one turn, then divided by the sector width: 0.7 is 40.1 degrees
// and lands in sector 1, kPi is 4.5 sectors and lands in 4. Sector 8 has no sprite of its own and
// shows sprite 0; -0.1 is about 354 degrees, which is sector 8 too.
TEST(Scooter, TheLastHeadingSectorWrapsToTheFirstSprite) {
  // Eight sprites share nine sectors of 40 degrees.
  const struct {
    float heading;
    int frame;
  } headings[] = {
      {0.0f, 0}, {0.7f, 1}, {kPi, 4}, {7.0f * kTwoPi / 9.0f + 0.01f, 7}, {8.0f * kTwoPi / 9.0f + 0.01f, 0},
      {-0.1f, 0}};
  for (const auto& h : headings) EXPECT_EQ(Scooter::frameFor(h.heading, 8), h.frame) << h.heading;
}

TEST(Present, OnAClientItBurstsIntoSmokeOfItsRibbonsColour) {
  ClientWorld world;
  Present* box = world.spawn<Present>([](Present* p) {
    p->construct(Vec3{150.0f, -50.0f, 0.0f}, 0.0f, 0.0f, 0.5f);
  });
  world.run(0.2);
  Present* seen = world.onClient(box);
  ASSERT_NE(seen, nullptr);
  // Read from the client's copy while it still exists, since the kill below takes the box away.
  uint32_t ribbon = seen->ribbon.colour;
  world.kill(box);
  world.run(0.05);
  auto smoke = childrenOf<EffectSmoke>(world.clientLayer(GameController::EFFECT_LAYER));
  ASSERT_EQ(smoke.size(), 1u);
  auto puffs = childrenOf<EffectPuff>(smoke[0]);
  ASSERT_EQ(puffs.size(), 5u);
  for (const EffectPuff* puff : puffs) {
    EXPECT_EQ(puff->colour, ribbon);
    EXPECT_EQ(puff->start, (Vec3{150.0f, -50.0f, 0.0f}));
    float reach = std::hypot(puff->end.x - puff->start.x, puff->end.y - puff->start.y);
    // The margin allows for rounding when the distance is worked out again from the two end
    // points.
    EXPECT_GE(reach, 5.0f - 1e-3f);
    EXPECT_LT(reach, 50.0f);
    EXPECT_GE(puff->scale.x, 1.0f);
    EXPECT_LT(puff->scale.x, 2.5f);
  }
}

// Every 0.05 s a puff behind it: over the creatures while it climbs, under them while it dives.
TEST(Scooter, OnAClientItLeavesPuffsAboveTheCreaturesClimbingAndBelowThemDiving) {
  const struct {
    float heading;
    GameController::Layer layer, other;
  } flights[] = {{kPi / 2, GameController::EFFECT_LAYER, GameController::LOW_EFFECT_LAYER},
                 {3.0f * kPi / 2, GameController::LOW_EFFECT_LAYER, GameController::EFFECT_LAYER}};
  for (const auto& f : flights) {
    ClientWorld world;
    Scooter* scooter = world.spawn<Scooter>([](Scooter* s) { s->construct(); });
    {
      // The jump is made in the server's role, and the block ends that role before the world runs
      // on.
      OnRole on(*world.session.server);
      scooter->getNavigator()->jumpTo(Vec3{0.0f, 0.0f, 0.0f}, f.heading, 0.0f);
    }
    world.run(0.5);
    ASSERT_NE(world.onClient(scooter), nullptr);
    auto puffs = childrenOf<EffectSmoke>(world.clientLayer(f.layer));
    // Half a second has room for about ten puffs; asking for five leaves time for the scooter to
    // reach the client.
    EXPECT_GE(puffs.size(), 5u) << f.heading;
    for (const EffectSmoke* puff : puffs) {
      auto inside = childrenOf<EffectPuff>(puff);
      ASSERT_EQ(inside.size(), 1u);
      EXPECT_EQ(inside[0]->colour, 0xFF808080u);
      float away = std::atan2(inside[0]->end.y - inside[0]->start.y, inside[0]->end.x - inside[0]->start.x);
      // Opposite directions may differ by plus or minus kPi, hence the absolute value: diving at 3
      // kPi / 2, the puff drifts up at kPi / 2.
      EXPECT_NEAR(std::fabs(angleDifference(away, f.heading)), kPi, 0.01f) << "blown out behind it";
    }
    EXPECT_EQ(world.clientLayer(f.other)->getCount(), 0) << f.heading;
    EXPECT_EQ(world.serverLayer(f.layer)->getCount(), 0);
  }
}

}  // namespace
