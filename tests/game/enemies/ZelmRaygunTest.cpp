// The final boss's raygun firing its wide beam, as the server fires it and the client receives it.
#include <gtest/gtest.h>

#include "engine/core/MathHelpers.h"
#include "game/enemies/ZelmRaygun.h"
#include "game/weapons/BulletTaperZelm.h"
#include "support/ClientWorld.h"

using plat::math::Vec3;

// After its slide and its charge the gun fires one wide beam straight down from 120 below it,
// opening to pi/16 over its 1.33 s with the gun as its source; the client has the same beam, and
// both end at the end of its life. Then the next round of the gun fires the next beam.
TEST(ZelmRaygun, ItFiresAWideBeamStraightDownFromBelowIt) {
  ClientWorld world;
  ZelmRaygun* gun = world.spawn<ZelmRaygun>([](ZelmRaygun* g) { g->construct(-100.0f, 100.0f); });
  KivBase* shots = world.serverLayer(GameController::ENEMY_SHOT_LAYER);
  ASSERT_TRUE(world.session.runUntil([&] { return shots->firstChild() != nullptr; }, 15.0));
  auto* beam = dynamic_cast<BulletTaperZelm*>(shots->firstChild());
  ASSERT_NE(beam, nullptr);
  EXPECT_EQ(beam->nextSibling(), nullptr);
  EXPECT_NEAR(beam->position.x, gun->position.x, 0.1f);
  EXPECT_NEAR(beam->position.y, gun->position.y - 120.0f, 0.1f);
  EXPECT_NEAR(beam->heading, 3.0f * kPi / 2.0f, 1e-6f);
  EXPECT_EQ(beam->spread, kPi / 16.0f);
  EXPECT_EQ(beam->progressRate, 0.75);
  EXPECT_EQ(beam->source.get(), gun);
  int32_t id = beam->UID;
  world.run(0.1);
  auto* seen = dynamic_cast<BulletTaperZelm*>(world.onClient(id));
  ASSERT_NE(seen, nullptr);
  EXPECT_EQ(seen->position, beam->position) << "where the server's stands";
  EXPECT_EQ(seen->source.get(), world.onClient(gun));
  world.run(1.4);
  EXPECT_EQ(world.session.server->lookupObject(static_cast<uint32_t>(id)), nullptr);
  EXPECT_EQ(world.onClient(id), nullptr);
  // It rests, slides, charges and fires again.
  ASSERT_TRUE(world.session.runUntil([&] { return shots->firstChild() != nullptr; }, 10.0));
  EXPECT_GT(shots->firstChild()->UID, id);
}
