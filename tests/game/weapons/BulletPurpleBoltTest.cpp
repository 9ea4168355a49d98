// The enemies' bolts, purple and zigzag: they fly straight at their speed, hit the first ship
// sphere they pass with 1 of no kind, count in no statistics and are gone once out of view.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>

#include "engine/core/MathHelpers.h"
#include "engine/core/ResourceManager.h"
#include "engine/graphics/Skin.h"
#include "engine/net/Packet.h"
#include "game/core/GameStatistics.h"
#include "game/core/PlayerObject.h"
#include "game/weapons/BulletZigZag.h"
#include "support/ReceivedCall.h"
#include "support/ShootingRange.h"

using plat::math::Vec3;

namespace {

constexpr double kFrame = 1.0 / 64.0;
constexpr float kUp = kPi / 2.0f;

// On the server alone, as an attack body fires it there.
template <class B>
BulletPurpleBolt* fire(ShootingRange& r, Vec3 at, float heading, float speed) {
  OnRole on(r.world.server);
  SharedBody body(r.world.server);
  return Bullet::fireAtShips<B>([&](B* b) { b->construct(at.x, at.y, at.z, heading, speed); });
}

struct Kind {
  const char* name;
  const char* sprite;
  std::function<BulletPurpleBolt*(ShootingRange&, Vec3, float, float)> fire;
};

const Kind kKinds[] = {{"purple", "bulletPurpleBolt:0", fire<BulletPurpleBolt>},
                       {"zigzag", "bulletZigZag:0", fire<BulletZigZag>}};

bool inFlight(ShootingRange& r, const Bullet* b) {
  for (KivBase* c = r.layer(GameController::ENEMY_SHOT_LAYER)->firstChild(); c != nullptr;
       c = c->nextSibling())
    if (c == b) return true;
  return false;
}

}  // namespace

// A bolt fired up past the ship at 800 a second, 25 or 30 beside its centre, at 64 frames a second
// and in frames of a quarter second, which carry it from 100 below the ship to 100 above in one
// step: within the ship's 18 and its own 10 it hits and ends, and the ship is destroyed at the cost
// of a life; beyond them it flies on and is gone once out of view.
TEST(BulletPurpleBolt, EachBoltHitsAShipItPassesEvenInOneLongStep) {
  for (const Kind& k : kKinds) {
    for (double dt : {kFrame, 0.25}) {
      for (float beside : {25.0f, 30.0f}) {
        SCOPED_TRACE(std::string(k.name) + " at dt " + std::to_string(dt) + ", " + std::to_string(beside));
        ShootingRange r;
        r.run(2.0, kFrame);
        PlayerObject* ship = r.ship();
        ASSERT_FALSE(ship->isProtected());
        const Vec3 at = ship->position;
        const int32_t lives = r.player->lives;
        GameStatistics before = r.wave();
        BulletPurpleBolt* bolt = k.fire(r, {at.x + beside, at.y - 100.0f, 0.0f}, kUp, 800.0f);
        EXPECT_EQ(bolt->skin, kiv->pResourceManager->get<Skin>(k.sprite));
        EXPECT_EQ(bolt->damage, 1);
        EXPECT_EQ(bolt->damageKinds, 0);
        EXPECT_TRUE(bolt->bDiesOnHit);
        EXPECT_EQ(bolt->findOwner(), nullptr);
        EXPECT_FLOAT_EQ(bolt->rotation.z, kUp);
        r.frame(dt);
        if (dt == kFrame) r.run(0.3, dt);
        bool hit = beside < 28.0f;
        EXPECT_EQ(ship->state, hit ? PlayerObject::DESTROYED : PlayerObject::IN_PLAY);
        EXPECT_EQ(r.player->lives, hit ? lives - 1 : lives);
        r.run(1.0, dt);
        EXPECT_FALSE(inFlight(r, bolt)) << "ended on the ship or out of view";
        EXPECT_EQ(r.wave().shotsFired, before.shotsFired);
        EXPECT_EQ(r.wave().shotsImpacted, before.shotsImpacted);
      }
    }
  }
}

// A slow bolt, and a ship that jumps across it in one tick: the ship's way is searched too.
TEST(BulletPurpleBolt, AShipThatCrossesABoltBetweenTwoTicksIsHit) {
  for (const Kind& k : kKinds) {
    SCOPED_TRACE(k.name);
    ShootingRange r;
    r.run(2.0, kFrame);
    PlayerObject* ship = r.ship();
    Vec3 at = ship->position;
    k.fire(r, {at.x - 60.0f, at.y, 0.0f}, kUp, 1.0f);
    r.frame(kFrame);
    ASSERT_EQ(ship->state, PlayerObject::IN_PLAY);
    ship->truePosition.x -= 120.0f;
    r.run(3 * kFrame, kFrame);
    EXPECT_EQ(ship->state, PlayerObject::DESTROYED);
  }
}

// The speed travels with the state; the zigzag is a bullet of its own on the wire, which the
// purple bolt's construct call does not take.
TEST(BulletPurpleBolt, TheSpeedTravelsAndEachLookHasItsOwnConstructCall) {
  ShootingRange r;
  BulletPurpleBolt* purple = fire<BulletPurpleBolt>(r, {10.0f, 20.0f, 0.0f}, 1.0f, 256.0f);
  BulletPurpleBolt* zigzag = fire<BulletZigZag>(r, {10.0f, 20.0f, 0.0f}, 1.0f, 384.0f);
  OnRole on(r.world.server);
  for (BulletPurpleBolt* b : {purple, zigzag}) {
    Packet out(512);
    b->serialize(out);
    auto in = Packet::forReading(out.getBuffer(), out.getLength());
    BulletPurpleBolt copy;
    copy.serialize(*in);
    ASSERT_FALSE(in->hasFailed());
    EXPECT_EQ(copy.speed, b->speed);
    EXPECT_NEAR(copy.heading, 1.0f, 1e-3f);
  }
  auto constructs = [&](const char* call, KivBase* target) {
    return received(call, [&](Packet& out) {
      out.doPointer2(target);
      Vec3 at{0.0f, 0.0f, 0.0f};
      float heading = 0.0f, speed = 100.0f;
      out.doVector2(at);
      out.doFloat(heading);
      out.doFloat(speed);
    });
  };
  EXPECT_TRUE(constructs("RPC_BulletPurpleBolt_construct", purple));
  EXPECT_TRUE(constructs("RPC_BulletZigZag_construct", zigzag));
  EXPECT_FALSE(constructs("RPC_BulletPurpleBolt_construct", zigzag));
  EXPECT_FALSE(constructs("RPC_BulletZigZag_construct", purple));
}

// A heading that is not a number never reaches the wire nor the flight: each bolt falls straight
// down instead, as its state says.
TEST(BulletPurpleBolt, AHeadingThatIsNotANumberFallsStraightDown) {
  for (const Kind& k : kKinds) {
    SCOPED_TRACE(k.name);
    ShootingRange r;
    BulletPurpleBolt* bolt = k.fire(r, {10.0f, 20.0f, 0.0f}, std::numeric_limits<float>::quiet_NaN(), 100.0f);
    r.frame(kFrame);
    EXPECT_NEAR(bolt->heading, -kPi / 2.0f, 1e-6f);
    EXPECT_NEAR(bolt->position.x, 10.0f, 1e-3f);
    EXPECT_LT(bolt->position.y, 20.0f);
    OnRole on(r.world.server);
    Packet out(512);
    bolt->serialize(out);
    auto in = Packet::forReading(out.getBuffer(), out.getLength());
    BulletPurpleBolt copy;
    copy.serialize(*in);
    EXPECT_TRUE(std::isfinite(copy.heading));
    EXPECT_TRUE(std::isfinite(copy.position.y));
  }
}
