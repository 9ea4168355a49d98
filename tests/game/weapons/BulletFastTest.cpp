#include <gtest/gtest.h>

#include <algorithm>

#include "engine/core/MathHelpers.h"
#include "engine/graphics/QuadClipped.h"
#include "engine/net/Packet.h"
#include "game/core/GameStatistics.h"
#include "game/weapons/BulletGatling.h"
#include "game/weapons/WeaponGatling.h"
#include "support/GameWorld.h"
#include "support/Session.h"
#include "support/ShootingRange.h"
#include "support/TestEnemy.h"

using plat::math::Vec3;

namespace {

constexpr double kFrame = 1.0 / 64.0;  // the ray flies 15.625 a tick
constexpr float kUp = kPi / 2.0f;

}  // namespace

// Two enemies on the ray's line come into its reach in the same tick: the one linked first takes
// the hit though the other is nearer the muzzle, and the other is never hit by that ray, which
// flies on drawn only up to the impact and goes once its tail has passed it.
TEST(BulletFast, ARayHitsOnceTheFirstLinkedSphereInItsReach) {
  ShootingRange r;
  Enemy* far = r.addEnemy({0, 44, 0}, {{{0, 0, 0}, 2.0f}});
  Enemy* near = r.addEnemy({0, 40, 0}, {{{0, 0, 0}, 2.0f}});
  auto* ray = r.launch<BulletGatling>({0, 0, 0}, kUp);
  EXPECT_FLOAT_EQ(ray->spriteLength(), 64.0f);
  r.frame(kFrame);
  r.frame(kFrame);
  EXPECT_FALSE(ray->bHasHit) << "31.25 out, neither is reached yet";
  r.frame(kFrame);
  EXPECT_TRUE(ray->bHasHit);
  EXPECT_EQ(far->health, 950);
  EXPECT_EQ(near->health, 1000);
  EXPECT_FLOAT_EQ(ray->impactDistance, 42.0f) << "the far sphere's surface, from the muzzle";
  // Its tail passes the impact once it has flown 42 + 64 = 106: seven ticks.
  for (int i = 0; i < 3; ++i) r.frame(kFrame);
  EXPECT_TRUE(r.isLive(ray));
  r.frame(kFrame);
  EXPECT_FALSE(r.isLive(ray));
  EXPECT_EQ(near->health, 1000);
  EXPECT_EQ(r.wave().shotsImpacted, 1);
}

// Only the front 80 % of the sprite, and no more than has left the muzzle, can hit: a sphere
// beside the rear fifth is passed, one beside the front is hit at its near surface.
TEST(BulletFast, OnlyTheRaysFrontCanHit) {
  ShootingRange r;
  auto* ray = r.launch<BulletGatling>({0, 0, 0}, kUp);
  for (int i = 0; i < 10; ++i) r.frame(kFrame);
  ASSERT_FLOAT_EQ(ray->travelled, 156.25f);
  ASSERT_FALSE(ray->bHasHit);
  // Next tick the head is at 171.875 and the front 80 % from 120.675 up; the sprite reaches down
  // to 107.875.
  Enemy* rear = r.addEnemy({0, 112, 0}, {{{0, 0, 0}, 3.0f}});
  Enemy* front = r.addEnemy({0, 135, 0}, {{{0, 0, 0}, 3.0f}});
  r.frame(kFrame);
  EXPECT_EQ(rear->health, 1000);
  EXPECT_EQ(front->health, 950);
  EXPECT_NEAR(ray->impactDistance, 132.0f, 1e-3f);

  // On its first tick a ray can hit only what it has flown past, though its sprite is longer.
  auto* young = r.launch<BulletGatling>({100, 0, 0}, kUp);
  Enemy* close = r.addEnemy({100, 30, 0}, {{{0, 0, 0}, 3.0f}});
  r.frame(kFrame);
  EXPECT_FALSE(young->bHasHit);
  EXPECT_EQ(close->health, 1000);
  r.frame(kFrame);
  EXPECT_TRUE(young->bHasHit);
  EXPECT_FLOAT_EQ(young->impactDistance, 27.0f);
}

// The client's copy of a gatling ray learns where the server saw it hit and
// is drawn cut off there; it is gone on the client only once the server's deletion comes.
TEST(BulletFast, TheClientLearnsTheImpactDistanceAndClipsTheSprite) {
  Session s(31, LossyLink::Faults{0.0, 0.0, 0.02, 0.0});
  Client& c = s.addClient();
  ASSERT_TRUE(s.runUntil([&] { return s.allConnected() && shipOf(c, c.hostUID) != nullptr; }, 10.0));
  TestEnemy* enemy = TestEnemy::spawn(*s.server, 0.0f, 150.0f, 10.0f);
  {
    OnRole on(*s.server);
    shipOf(*s.server, c.hostUID)->installWeapon(3, 0);
  }
  s.run(0.5);
  int32_t rayId = 0;
  {
    OnRole on(*s.server);
    Weapon* w = shipOf(*s.server, c.hostUID)->getWeapon();
    ASSERT_EQ(w->type, 3);
    w->fire({10.0f, 0.0f, 0.0f});  // counter 0: the single ray stands at x - 10
    KivBase* shots = rootOf(*s.server)->getGameController()->getLayer(GameController::PLAYER_SHOT_LAYER);
    ASSERT_NE(shots->firstChild(), nullptr);
    rayId = shots->firstChild()->UID;
  }
  auto rayOn = [&](NetRole& role) { return dynamic_cast<BulletGatling*>(role.lookupObject(rayId)); };
  ASSERT_TRUE(s.runUntil([&] { return rayOn(*s.server) == nullptr || rayOn(*s.server)->bHasHit; }, 2.0));
  ASSERT_NE(rayOn(*s.server), nullptr);
  float impact = rayOn(*s.server)->impactDistance;
  EXPECT_NEAR(impact, 130.0f, 1e-3f) << "the sphere's surface at 140, from the muzzle at 10";
  EXPECT_EQ(enemy->hits, 1);
  ASSERT_TRUE(s.runUntil([&] { return rayOn(c) != nullptr && rayOn(c)->impactDistance < 1000.0f; }, 2.0));
  EXPECT_EQ(rayOn(c)->impactDistance, Packet::halfToFloat(Packet::floatToHalf(impact)))
      << "as the wire's 16-bit float carries it";
  // Drawn from its tail (the whole sprite: a gatling ray is not cut at the muzzle) up to the
  // impact once its head has passed that, and not at all once its tail has.
  int cut = 0;
  bool outlived = false;
  for (int frames = 0; rayOn(c) != nullptr; ++frames) {
    outlived = outlived || rayOn(*s.server) == nullptr;
    ASSERT_LT(frames, 300) << "the client's copy outlives the server's";
    BulletGatling* copy = rayOn(c);
    const plat::gfx::Vertex* v = static_cast<QuadClipped*>(copy->skin)->vertexBuffer.vertices.get();
    float front = std::clamp(copy->travelled - copy->impactDistance, 0.0f, 64.0f);
    EXPECT_NEAR(v[1].x - v[0].x, 64.0f - front, 0.01f) << "at " << copy->travelled;
    if (front > 0.0f && front < 64.0f) ++cut;
    s.frame();
  }
  EXPECT_GT(cut, 0) << "seen cut at the impact";
  // The server removes it once its tail has passed the impact; the client follows its word.
  EXPECT_TRUE(outlived) << "the client's copy stays until the server's deletion comes";
  GameController* clientGc = rootOf(c)->getGameController();
  EXPECT_EQ(clientGc->waveStats.shotsImpacted, 1) << "the hit counts on the client too";
  EXPECT_EQ(clientGc->waveStats.shotsFired, 1);
  OnRole on(c);
  EXPECT_EQ(static_cast<TestEnemy*>(c.lookupObject(enemy->UID))->hits, 1);
}
