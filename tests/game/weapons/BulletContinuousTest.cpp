#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/audio/Sound.h"
#include "engine/audio/SoundChannel.h"
#include "engine/core/Kiv.h"
#include "engine/core/MathHelpers.h"
#include "engine/core/ResourceManager.h"
#include "engine/core/RuntimeClassManager.h"
#include "engine/graphics/Quad.h"
#include "engine/input/KivInput.h"
#include "game/core/SavedSettings.h"
#include "game/weapons/BulletContinuous.h"
#include "game/weapons/BulletLaser.h"
#include "game/weapons/EffectBeam.h"
#include "platform/Audio.h"
#include "support/AudioEngine.h"
#include "support/GameWorld.h"
#include "support/ReceivedCall.h"
#include "support/Session.h"
#include "support/ShipInPlay.h"
#include "support/ShootingRange.h"
#include "support/SoundCheck.h"
#include "support/TestEnemy.h"

namespace audio = plat::audio;
using plat::math::Vec3;

namespace {

BulletContinuous* beamOf(Weapon* weapon, int i = 0) {
  KivBase* c = weapon->firstChild();
  for (int k = 0; k < i && c != nullptr; ++k) c = c->nextSibling();
  return dynamic_cast<BulletContinuous*>(c);
}

// The ship does not turn, so an outlet lies at its offset from the ship.
Vec3 outletOf(ShootingRange& r, const BulletContinuous& beam) {
  return r.ship()->position + beam.position;
}

void install(ShootingRange& r, int32_t type, int32_t level) {
  OnRole on(r.world.server);
  r.ship()->installWeapon(type, level);
}

void shoot(ShootingRange& r, BulletContinuous* beam) {
  OnRole on(r.world.server);
  beam->shoot();
}

void destroy(ShootingRange& r, KivBase* object) {
  OnRole on(r.world.server);
  r.world.server.destroyObject(object);
}

TargetArea* sphereOf(GameObject* enemy) {
  return enemy->firstTargetArea();
}

// The ship stands still at the point, its control untouched.
void placeShip(ShootingRange& r, float x, float y) {
  r.player->fire = false;
  r.ship()->truePosition = Vec3{x, y, 0.0f};
  r.frame(0.01);
}

}  // namespace

// The beam takes the sphere of its sector whose centre is nearest, not the one whose surface is,
// nor one outside the sector or behind it; it locks on and hits it at its surface, with the
// beam's own damage and kind. When that one is gone the next shot takes the next.
TEST(BulletContinuous, ItLocksOnToTheSphereOfItsSectorWhoseCentreIsNearest) {
  ShootingRange r;
  install(r, 4, 0);  // one bolt from (0, 20) straight up, a sector of π/16, damage 40
  BulletContinuous* beam = beamOf(r.weapon());
  ASSERT_NE(beam, nullptr);
  Vec3 o = outletOf(r, *beam);
  auto spawn = [&](float dx, float dy, float radius) {
    return TestEnemy::spawn(r.world.server, o.x + dx, o.y + dy, radius);
  };
  TestEnemy* farther = spawn(0.0f, 300.0f, 5.0f);
  TestEnemy* big = spawn(8.0f, 260.0f, 120.0f);  // its surface is nearest, its centre is not
  TestEnemy* nearest = spawn(0.0f, 200.0f, 5.0f);
  TestEnemy* aside = spawn(60.0f, 100.0f, 5.0f);
  TestEnemy* behind = spawn(0.0f, -40.0f, 5.0f);
  shoot(r, beam);
  ASSERT_EQ(nearest->hits, 1);
  EXPECT_EQ(nearest->lastAmount, 40);
  EXPECT_EQ(nearest->lastKinds, 4u);
  EXPECT_NEAR(nearest->lastAt.x, o.x, 1e-3f);
  EXPECT_NEAR(nearest->lastAt.y, o.y + 195.0f, 1e-3f);
  for (TestEnemy* e : {farther, big, aside, behind}) EXPECT_EQ(e->hits, 0);
  EXPECT_EQ(beam->getLockedTarget(), sphereOf(nearest));
  EXPECT_TRUE(beam->bFiring);

  destroy(r, nearest);
  shoot(r, beam);
  ASSERT_EQ(big->hits, 1);
  float d = std::hypot(8.0f, 260.0f) - 120.0f;
  EXPECT_NEAR(std::hypot(big->lastAt.x - o.x, big->lastAt.y - o.y), d, 1e-3f)
      << "its surface on the way to its centre";
  EXPECT_EQ(beam->getLockedTarget(), sphereOf(big));
}

// The beam reaches from its outlet up to the field's top edge (the field is 600 high): farther
// from a ship low on the screen than from one high up.
TEST(BulletContinuous, ItsReachEndsAtTheTopEdgeOfTheField) {
  ShootingRange r;
  install(r, 5, 0);
  for (float y : {-210.0f, 0.0f, 200.0f}) {
    placeShip(r, 0.0f, y);
    BulletContinuous* beam = beamOf(r.weapon());
    Vec3 o = outletOf(r, *beam);
    ASSERT_NEAR(o.y, y + 20.0f, 1e-4f);
    float reach = 300.0f - o.y;
    for (float surface : {reach - 1.0f, reach + 1.0f}) {
      SCOPED_TRACE("ship at " + std::to_string(y) + ", surface at " + std::to_string(surface));
      TestEnemy* e = TestEnemy::spawn(r.world.server, o.x, o.y + surface + 10.0f, 10.0f);
      shoot(r, beam);
      bool within = surface < reach;
      EXPECT_EQ(e->hits, within ? 1 : 0);
      EXPECT_EQ(beam->getLockedTarget(), within ? sphereOf(e) : nullptr);
      destroy(r, e);
      shoot(r, beam);  // nothing left: the lock goes
      EXPECT_EQ(beam->getLockedTarget(), nullptr);
    }
  }
}

// Mended: the beam never reaches farther than it is drawn while it searches (the field's height),
// even from an outlet below the bottom edge; and from an outlet inside a sphere it hits where it
// starts, not behind the ship.
TEST(BulletContinuous, ItsReachStaysWithinWhatItDraws) {
  ShootingRange r;
  install(r, 4, 0);
  BulletContinuous* beam = beamOf(r.weapon());
  r.ship()->setPosition(0.0f, -500.0f, 0.0f);  // kicked far down, the top edge 780 away
  Vec3 o = outletOf(r, *beam);
  TestEnemy* beyond = TestEnemy::spawn(r.world.server, o.x, o.y + 650.0f, 10.0f);
  shoot(r, beam);
  EXPECT_EQ(beyond->hits, 0) << "640 away, past the 600 the beam is drawn";
  EXPECT_EQ(beam->getLockedTarget(), nullptr);
  destroy(r, beyond);
  TestEnemy* within = TestEnemy::spawn(r.world.server, o.x, o.y + 605.0f, 10.0f);
  shoot(r, beam);
  EXPECT_EQ(within->hits, 1);
  destroy(r, within);

  placeShip(r, 0.0f, 0.0f);
  o = outletOf(r, *beam);
  TestEnemy* around = TestEnemy::spawn(r.world.server, o.x, o.y + 5.0f, 30.0f);
  shoot(r, beam);
  ASSERT_EQ(around->hits, 1);
  EXPECT_NEAR(around->lastAt.x, o.x, 1e-4f);
  EXPECT_NEAR(around->lastAt.y, o.y, 1e-4f) << "at the outlet, not 25 behind it";
}

// The lock call goes out only when the target changes; every shot counts one shot fired, and one
// that hits one impact.
TEST(BulletContinuous, TheLockIsSentOnlyWhenTheTargetChangesAndEveryShotCounts) {
  ShootingRange r;
  install(r, 4, 0);
  BulletContinuous* beam = beamOf(r.weapon());
  int32_t lockCall = RuntimeClassManager::getInstance()
                         ->byName(RuntimeClass::hashName("RPC_BulletContinuous_setLockedTarget"))
                         ->id;
  const int32_t locks = r.world.server.rpcCounts[lockCall];
  const int32_t fired = r.wave().shotsFired, impacted = r.wave().shotsImpacted;
  Vec3 o = outletOf(r, *beam);
  TestEnemy* e = TestEnemy::spawn(r.world.server, o.x, o.y + 200.0f, 10.0f);
  for (int i = 0; i < 3; ++i) shoot(r, beam);
  EXPECT_EQ(e->hits, 3);
  EXPECT_EQ(r.world.server.rpcCounts[lockCall], locks + 1);
  EXPECT_EQ(r.wave().shotsFired, fired + 3);
  EXPECT_EQ(r.wave().shotsImpacted, impacted + 3);
  e->setPosition(o.x + 100.0f, o.y + 200.0f, 0.0f);  // out of the sector
  for (int i = 0; i < 2; ++i) shoot(r, beam);
  EXPECT_EQ(r.world.server.rpcCounts[lockCall], locks + 2) << "one call for the lost lock";
  EXPECT_EQ(r.wave().shotsFired, fired + 5);
  EXPECT_EQ(r.wave().shotsImpacted, impacted + 3);
  e->setPosition(o.x, o.y + 200.0f, 0.0f);
  shoot(r, beam);
  EXPECT_EQ(r.world.server.rpcCounts[lockCall], locks + 3);
  // A destroyed sphere empties the lock on every machine by itself: nothing to send.
  destroy(r, e);
  EXPECT_EQ(beam->getLockedTarget(), nullptr);
  shoot(r, beam);
  EXPECT_EQ(r.world.server.rpcCounts[lockCall], locks + 3);
}

// What a player hears of the lightning at level 0 (strength 0.5: the files' own pitch): the miss
// loop while it searches, the hit loop while it holds on, the miss loop again when the locked
// sphere is destroyed, and silence a quarter of a second after the control is let go, which also
// empties the lock on every machine. The hosting machine hears each beam once, from its client.
TEST(BulletContinuous, ItLoopsTheMissOrTheHitSoundAndFallsSilentOnRelease) {
  FakeClock clock;
  AudioEngine engine;
  Session s(clock, engine, 41, LossyLink::Faults{}, 4);
  Client& c = s.addClient();
  PlayerObject* ship = waitForShipInPlay(s, c);
  ASSERT_NE(ship, nullptr);
  {
    OnRole on(*s.server);
    ship->installWeapon(4, 0);
  }
  s.run(0.5);
  Weapon* weapon = ship->getWeapon();
  BulletContinuous* serverBeam = beamOf(weapon);
  auto clientBeam = [&] {
    return dynamic_cast<BulletContinuous*>(c.lookupObject(static_cast<uint32_t>(serverBeam->UID)));
  };
  ASSERT_NE(clientBeam(), nullptr);
  Sound* miss = kiv->pResourceManager->get<Sound>("lightningMiss");
  Sound* hit = kiv->pResourceManager->get<Sound>("lightningHit");
  EXPECT_EQ(clientBeam()->missSound, miss);
  EXPECT_EQ(clientBeam()->hitSound, hit);
  Decoded missLoop = decodeOgg("sfx/(lightningMiss).ogg");
  Decoded hitLoop = decodeOgg("sfx/lightningHit.ogg");
  ASSERT_EQ(missLoop.rate, 22050);
  ASSERT_EQ(hitLoop.rate, 22050);
  const size_t fade = 5513;  // a quarter of a second and a frame
  audio::test::advance(44100);
  ASSERT_LT(loudness(audio::test::advance(2000), 0, 2000), 1e-9) << "silent before the press";

  // The gains of the beam's pan: the field's left edge is left only, its right edge right only.
  auto gains = [&](const BulletContinuous* b) {
    int pan = 0;
    audio::channelGetAttributes(b->soundEmitter.pChannel->channel, nullptr, nullptr, &pan);
    return std::pair<double, double>{pan > 0 ? 1.0 - pan / 100.0 : 1.0, pan < 0 ? 1.0 + pan / 100.0 : 1.0};
  };
  auto sounds = [&](const Decoded& loop, size_t from) {
    std::vector<float> mix = audio::test::advance(3000);
    auto [left, right] = gains(clientBeam());
    return worstDifference(mix, loop, from, 3000, 1, left, right, true);
  };

  uint8_t& fire = kiv->pKivInput->keyTable[SavedSettings::running->keyFire];
  fire = 0x80;
  ASSERT_TRUE(s.runUntil([&] { return clientBeam()->bFiring; }, 1.0));
  EXPECT_EQ(clientBeam()->soundEmitter.getSound(), miss);
  EXPECT_EQ(serverBeam->soundEmitter.getSound(), nullptr) << "the server is silent";
  EXPECT_LT(sounds(missLoop, 0), 1e-4) << "the miss loop";

  Vec3 at = ship->position;
  TestEnemy* first = TestEnemy::spawn(*s.server, at.x, at.y + 220.0f, 12.0f);
  ASSERT_TRUE(s.runUntil([&] { return clientBeam()->getLockedTarget() != nullptr; }, 1.0));
  EXPECT_EQ(clientBeam()->soundEmitter.getSound(), hit);
  audio::test::advance(fade);  // the miss fades out under the hit
  EXPECT_LT(sounds(hitLoop, fade), 1e-4) << "the hit loop";

  // Destroyed just after a shot, the sphere is gone on the client before the next shot searches.
  double shot = weapon->lastShotTime;
  ASSERT_TRUE(s.runUntil([&] { return weapon->lastShotTime != shot; }, 1.0));
  int32_t firstId = first->UID;
  {
    OnRole on(*s.server);
    s.server->destroyObject(first);
  }
  ASSERT_TRUE(s.runUntil([&] { return c.lookupObject(static_cast<uint32_t>(firstId)) == nullptr; }, 0.15));
  EXPECT_EQ(clientBeam()->getLockedTarget(), nullptr);
  EXPECT_EQ(serverBeam->getLockedTarget(), nullptr);
  EXPECT_EQ(clientBeam()->soundEmitter.getSound(), miss) << "in the tick the lock was lost";
  audio::test::advance(fade);
  EXPECT_LT(sounds(missLoop, fade), 1e-4) << "the miss loop again";

  TestEnemy::spawn(*s.server, at.x, at.y + 220.0f, 12.0f);
  ASSERT_TRUE(s.runUntil([&] { return clientBeam()->getLockedTarget() != nullptr; }, 1.0));
  fire = 0;
  ASSERT_TRUE(s.runUntil([&] { return !clientBeam()->bFiring; }, 1.0));
  EXPECT_EQ(clientBeam()->getLockedTarget(), nullptr);
  EXPECT_EQ(serverBeam->getLockedTarget(), nullptr);
  EXPECT_FALSE(serverBeam->bFiring);
  EXPECT_EQ(clientBeam()->soundEmitter.getSound(), nullptr);
  std::vector<float> fading = audio::test::advance(fade);
  EXPECT_GT(loudness(fading, 0, 1000), 1e-3) << "it fades out";
  EXPECT_LT(loudness(audio::test::advance(2000), 0, 2000), 1e-9) << "then it is silent";
}

// On a client a searching beam is drawn the field's height long straight ahead; a locked one
// reaches the sphere's surface with a flare there. An outlet inside the sphere draws no beam
// backwards (mended: the drawn length stays at 0 or more).
TEST(BulletContinuous, AClientDrawsTheBeamToTheLockedSurfaceAndNeverBackwards) {
  Session s(43);
  Client& c = s.addClient();
  PlayerObject* ship = waitForShipInPlay(s, c);
  ASSERT_NE(ship, nullptr);
  {
    OnRole on(*s.server);
    ship->installWeapon(5, 3);
  }
  s.run(0.5);
  BulletContinuous* serverBeam = beamOf(ship->getWeapon());
  auto clientBeam = [&] {
    return dynamic_cast<BulletContinuous*>(c.lookupObject(static_cast<uint32_t>(serverBeam->UID)));
  };
  ASSERT_NE(clientBeam()->beamEffect, nullptr);
  EXPECT_EQ(serverBeam->beamEffect, nullptr) << "nothing drawn on the server";
  EXPECT_TRUE(clientBeam()->beamEffect->bNoRender) << "hidden until fired";

  uint8_t& fire = kiv->pKivInput->keyTable[SavedSettings::running->keyFire];
  fire = 0x80;
  ASSERT_TRUE(s.runUntil([&] { return clientBeam()->bFiring; }, 1.0));
  s.run(0.02);
  BulletContinuous* b = clientBeam();
  PlayerObject* seen = shipOf(c, c.hostUID);
  EXPECT_FALSE(b->beamEffect->bNoRender);
  EXPECT_FALSE(b->muzzleFlare->bNoRender);
  EXPECT_TRUE(b->targetFlare->bNoRender);
  EXPECT_FLOAT_EQ(b->beamEffect->strip()->width, 600.0f);
  EXPECT_NEAR(b->beamEffect->rotation.z, kPi / 2.0f, 1e-3f);
  EXPECT_NEAR(b->beamEffect->position.y, seen->position.y + 20.0f, 1e-3f);

  Vec3 at = ship->position;
  TestEnemy* e = TestEnemy::spawn(*s.server, at.x + 10.0f, at.y + 220.0f, 12.0f);
  ASSERT_TRUE(s.runUntil([&] { return clientBeam()->getLockedTarget() != nullptr; }, 1.0));
  s.run(0.02);
  b = clientBeam();
  TargetArea* sphere = b->getLockedTarget();
  Vec3 o = b->beamEffect->position;
  Vec3 d = sphere->centre - o;
  float dist = std::hypot(d.x, d.y) - sphere->radius;
  EXPECT_NEAR(b->beamEffect->strip()->width, dist, 1e-3f);
  EXPECT_NEAR(b->beamEffect->rotation.z, std::atan2(d.y, d.x), 1e-4f);
  EXPECT_FALSE(b->targetFlare->bNoRender);
  EXPECT_NEAR(b->targetFlare->position.x, o.x + dist * d.x / std::hypot(d.x, d.y), 1e-3f);
  EXPECT_NEAR(b->targetFlare->position.y, o.y + dist * d.y / std::hypot(d.x, d.y), 1e-3f);
  EXPECT_FLOAT_EQ(b->beamEffect->scale.y, 0.6f) << "the beam's strength";

  {
    OnRole on(*s.server);
    s.server->destroyObject(e);
  }
  // Round the outlet on the client alone: on the server the ship would crash into it.
  TestEnemy* aside = TestEnemy::spawn(*s.server, at.x + 200.0f, at.y + 100.0f, 30.0f);
  ASSERT_TRUE(s.runUntil([&] { return c.lookupObject(static_cast<uint32_t>(aside->UID)) != nullptr; }, 1.0));
  {
    OnRole on(c);
    auto* around = static_cast<TestEnemy*>(c.lookupObject(static_cast<uint32_t>(aside->UID)));
    Vec3 outlet = clientBeam()->beamEffect->position;
    around->setPosition(outlet.x, outlet.y + 5.0f, 0.0f);
    clientBeam()->local_setLockedTarget(sphereOf(around));
  }
  s.run(0.02);
  b = clientBeam();
  EXPECT_GE(b->beamEffect->strip()->width, 0.0f);
  EXPECT_NEAR(b->targetFlare->position.y, b->beamEffect->position.y, 1e-3f);
  fire = 0;
}

// A call read from the wire for an object of another class than the call's, or naming an object
// of another class than the argument's, fails its read.
TEST(BulletContinuous, CallsForObjectsOfAnotherClassFailTheirRead) {
  ShootingRange r;
  install(r, 4, 0);
  BulletContinuous* bolt = beamOf(r.weapon());
  Weapon* lightning = r.weapon();
  TestEnemy* enemy = TestEnemy::spawn(r.world.server, 0.0f, 200.0f, 10.0f);
  TargetArea* sphere = sphereOf(enemy);
  PlayerInfo* bob = r.world.join("Bob");
  auto* bobShip = static_cast<PlayerObject*>(bob->ship.get());
  {
    OnRole on(r.world.server);
    bobShip->installWeapon(2, 0);
  }
  Weapon* laserWeapon = bobShip->getWeapon();
  KivBase* laser = laserWeapon->firstChild();
  ASSERT_NE(laser, nullptr);

  OnRole on(r.world.server);
  auto call = [](const char* name, KivBase* target, const std::function<void(Packet&)>& rest) {
    return received(name, [&](Packet& out) {
      out.doPointer2(target);
      rest(out);
    });
  };
  auto area = [](KivBase* a) {
    return [a](Packet& out) {
      KivBase* p = a;
      out.doPointer2(p);
    };
  };
  auto flag = [](Packet& out) {
    bool b = true;
    out.doBool(b);
  };
  auto areaAt = [](KivBase* a) {
    return [a](Packet& out) {
      KivBase* p = a;
      out.doPointer2(p);
      Vec3 at{1.0f, 2.0f, 0.0f};
      out.doVector2(at);
    };
  };
  auto effect = [](Packet& out) {
    bool hit = false;
    float length = 600.0f, angle = 0.0f;
    out.doBool(hit);
    out.doFloat(length);
    out.doFloat(angle);
  };
  auto none = [](Packet&) {};
  EXPECT_TRUE(call("RPC_BulletContinuous_setLockedTarget", bolt, area(sphere)));
  EXPECT_TRUE(call("RPC_BulletContinuous_setLockedTarget", bolt, area(nullptr))) << "none is a lock too";
  EXPECT_FALSE(call("RPC_BulletContinuous_setLockedTarget", laser, area(sphere)));
  EXPECT_FALSE(call("RPC_BulletContinuous_setLockedTarget", bolt, area(lightning)))
      << "a weapon is no sphere";
  EXPECT_TRUE(call("RPC_BulletContinuous_setFiring", bolt, flag));
  EXPECT_FALSE(call("RPC_BulletContinuous_setFiring", laser, flag));
  EXPECT_TRUE(call("RPC_BulletContinuous_onCollideAt", bolt, areaAt(sphere)));
  EXPECT_FALSE(call("RPC_BulletContinuous_onCollideAt", bolt, areaAt(nullptr)));
  EXPECT_FALSE(call("RPC_BulletContinuous_onCollideAt", laser, areaAt(sphere)));
  EXPECT_FALSE(call("RPC_BulletContinuous_onCollideAt", bolt, areaAt(enemy)));
  EXPECT_TRUE(call("RPC_BulletLaser_createLaserEffect", laser, effect));
  EXPECT_FALSE(call("RPC_BulletLaser_createLaserEffect", bolt, effect));
  EXPECT_TRUE(call("RPC_WeaponContinuous_onStartFire", lightning, none));
  EXPECT_FALSE(call("RPC_WeaponContinuous_onStartFire", laserWeapon, none));
  EXPECT_FALSE(call("RPC_WeaponContinuous_onStopFire", laserWeapon, none));
  EXPECT_FALSE(call("RPC_WeaponContinuous_onStopFire", bolt, none));
}
