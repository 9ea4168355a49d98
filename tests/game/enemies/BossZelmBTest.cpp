// The final boss's core: its fall into the field, its roaming, and how a client draws it as it
// weakens: shrinking, turning magenta, spinning faster, wobbling when hit; its death.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/core/MathHelpers.h"
#include "game/core/NavGotoBezier.h"
#include "game/core/Navigator.h"
#include "game/enemies/BossZelmB.h"
#include "game/weapons/EffectEggSplat.h"
#include "game/weapons/EffectShockwave.h"
#include "support/ClientWorld.h"

using plat::math::Vec3;

// It falls from far above through the whole field to its bottom edge in 5 s, then flies to one
// destination after another within 350 by 250 of the middle, each 2 s, alike on the client.
TEST(BossZelmB, ItFallsThroughTheFieldThenRoamsItsMiddle) {
  ClientWorld world;
  BossZelmB* core = world.spawn<BossZelmB>([](BossZelmB* b) { b->construct(); });
  EXPECT_EQ(core->health, 200000);
  auto* fall = dynamic_cast<NavGotoBezier*>(core->getNavigator()->getCurrentCommand());
  ASSERT_NE(fall, nullptr);
  EXPECT_EQ(fall->path.evaluateFraction(0.0f), (Vec3{0.0f, 900.0f, 0.0f}));
  Vec3 end = fall->path.evaluateFraction(1.0f);
  EXPECT_NEAR(end.y, -300.0f, 1e-3f);
  const int32_t entry = fall->UID;
  const double start = world.session.now();
  ASSERT_TRUE(
      world.session.runUntil([&] { return core->getNavigator()->getCurrentCommand()->UID != entry; }, 6.0));
  EXPECT_NEAR(world.session.now() - start, 5.0, 0.05);
  EXPECT_NEAR(core->position.y, -300.0f, 2.0f);
  int legs = 0;
  int32_t leg = core->getNavigator()->getCurrentCommand()->UID;
  for (int i = 0; i < 400; ++i) {
    world.session.frame();
    NavCommand* now = core->getNavigator()->getCurrentCommand();
    ASSERT_NE(now, nullptr) << "it never rests";
    if (now->UID == leg) continue;
    ++legs;
    leg = now->UID;
    // Where the last leg ended: its destination.
    EXPECT_LE(std::fabs(core->position.x), 352.0f);
    EXPECT_LE(std::fabs(core->position.y), 252.0f);
  }
  EXPECT_GE(legs, 1);
  BossZelmB* seen = world.onClient(core);
  ASSERT_NE(seen, nullptr);
  world.run(0.1);
  EXPECT_NEAR(seen->position.x, core->position.x, 20.0f);
  EXPECT_NEAR(seen->position.y, core->position.y, 20.0f);
}

// At full health it is drawn at twice its size, white, and does not spin; as it loses health it
// shrinks towards its own size and turns magenta, and spins by time within 2 pi times the lost
// share a second; a hit makes it wobble, and the wobble fades by time over a second.
TEST(BossZelmB, OnTheClientItShrinksTurnsMagentaAndSpinsAsItWeakens) {
  ClientWorld world;
  world.session.setFrameLength(0.05);
  BossZelmB* core = world.spawn<BossZelmB>([](BossZelmB* b) { b->construct(); });
  world.run(1.0);
  BossZelmB* seen = world.onClient(core);
  ASSERT_NE(seen, nullptr);
  ASSERT_EQ(seen->health, 200000);
  EXPECT_NEAR(seen->scale.x, 2.0f, 1e-5f);
  EXPECT_NEAR(seen->scale.y, 2.0f, 1e-5f);
  EXPECT_EQ(seen->core.colour, 0xFFFFFFFFu);
  EXPECT_EQ(seen->spin, 0.0f);
  {
    OnRole on(*world.session.server);
    core->setHealth(50000);  // three quarters lost
  }
  world.run(5.5);  // into its roaming
  ASSERT_GE(seen->health, 45000) << "the ship it fell on did little";
  ASSERT_LE(seen->health, 50000);
  ASSERT_EQ(seen->hurt, 0.0f);
  const float lost = static_cast<float>(200000 - seen->health) / 200000.0f;
  EXPECT_NEAR(seen->scale.x, 2.0f - lost, 1e-4f);
  EXPECT_NEAR(seen->scale.z, 2.0f - lost, 1e-4f);
  EXPECT_EQ(seen->core.colour, lerpColor(0xFFFFFFFFu, 0xFFFF00FFu, lost));
  EXPECT_NE(seen->core.colour, 0xFFFFFFFFu);
  float expected = seen->spin, angle = seen->rotation.z, largest = 0.0f;
  for (int i = 0; i < 200; ++i) {
    world.session.frame();
    const float bound = kTwoPi * static_cast<float>(200000 - seen->health) / 200000.0f;
    expected =
        std::clamp(expected - BossZelmB::kSpinPush * 0.05f * std::cos(seen->getNavigator()->worldHeading),
                   -bound, bound);
    angle += expected * 0.05f;
    ASSERT_NEAR(seen->spin, expected, 1e-3f) << i;
    ASSERT_NEAR(wrapAngle(seen->rotation.z - angle), 0.0f, 1e-2f) << i;
    largest = std::max(largest, std::fabs(seen->spin));
  }
  EXPECT_GT(largest, 1.0f) << "it spun one way or the other";
  {
    OnRole on(*world.session.server);
    core->takeDamage(nullptr, 10, 0, core->position, core->firstTargetArea());
  }
  world.run(0.1);
  EXPECT_GT(seen->hurt, 0.8f) << "a second's wobble, a frame or two gone";
  float off = 0.0f;
  for (int i = 0; i < 10; ++i) {
    float before = seen->hurt;
    world.session.frame();
    ASSERT_NEAR(seen->hurt, before - 0.05f, 1e-5f) << "it fades by time, " << i;
    off = std::max(off, std::fabs(seen->scale.x / seen->scale.y - 1.0f));
  }
  EXPECT_GT(off, 0.05f) << "it wobbles";
}

// Its death rings a white shockwave and splats an egg on the client, and leaves the enemies'
// shots alone.
TEST(BossZelmB, ItDiesWithAShockwave) {
  ClientWorld world;
  BossZelmB* core = world.spawn<BossZelmB>([](BossZelmB* b) { b->construct(); });
  world.run(3.0);  // in the view, where a splat shows
  const int32_t id = core->UID;
  world.kill(core);
  world.run(0.2);
  EXPECT_EQ(world.onClient(id), nullptr);
  auto waves = childrenOf<EffectShockwave>(world.clientLayer(GameController::EFFECT_LAYER));
  ASSERT_EQ(waves.size(), 1u);
  EXPECT_EQ(childrenOf<EffectEggSplat>(world.clientLayer(GameController::EFFECT_LAYER)).size(), 1u);
  EXPECT_TRUE(childrenOf<EffectShockwave>(world.serverLayer(GameController::EFFECT_LAYER)).empty());
}
