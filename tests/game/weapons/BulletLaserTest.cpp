#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/graphics/Quad.h"
#include "game/core/GameStatistics.h"
#include "game/weapons/BulletLaser.h"
#include "game/weapons/EffectLaser.h"
#include "support/GameWorld.h"
#include "support/Session.h"
#include "support/ShipInPlay.h"
#include "support/ShootingRange.h"
#include "support/TestEnemy.h"

using plat::math::Vec3;

namespace {

std::vector<BulletLaser*> outletsOf(Weapon* weapon) {
  std::vector<BulletLaser*> out;
  for (KivBase* c = weapon->firstChild(); c != nullptr; c = c->nextSibling())
    out.push_back(dynamic_cast<BulletLaser*>(c));
  return out;
}

Vec3 along(const BulletLaser& beam) {
  return {std::cos(beam.heading), std::sin(beam.heading), 0.0f};
}

// The ship does not turn, so an outlet lies at its offset from the ship.
Vec3 outletOf(ShootingRange& r, const BulletLaser& beam) {
  return r.ship()->position + beam.position;
}

struct LaserClass {
  int32_t level;  // whose single beam is of the class
  int32_t damage;
  int32_t look;
  float halfWidth;
};
const LaserClass kClasses[] = {{0, 100, 0, 4.0f}, {1, 200, 1, 6.0f}, {2, 300, 2, 8.0f}, {3, 400, 3, 10.0f}};

void install(ShootingRange& r, int32_t type, int32_t level) {
  OnRole on(r.world.server);
  r.ship()->installWeapon(type, level);
}

}  // namespace

// Every beam of every level hits the nearer of two spheres on its line, although the farther one
// was linked first, with its class's damage and the laser's kind.
TEST(BulletLaser, EachBeamHitsTheNearerOfTwoSpheresOnItsLineAtEveryLevel) {
  ShootingRange r;
  for (int32_t level : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 19, 20, 25}) {
    install(r, 2, level);
    std::vector<BulletLaser*> beams = outletsOf(r.weapon());
    ASSERT_FALSE(beams.empty());
    for (size_t i = 0; i < beams.size(); ++i) {
      SCOPED_TRACE("level " + std::to_string(level) + " beam " + std::to_string(i));
      BulletLaser* beam = beams[i];
      ASSERT_NE(beam, nullptr);
      Vec3 from = outletOf(r, *beam);
      TestEnemy* far = TestEnemy::spawn(r.world.server, from.x + 250.0f * along(*beam).x,
                                        from.y + 250.0f * along(*beam).y, 4.0f);
      TestEnemy* near = TestEnemy::spawn(r.world.server, from.x + 120.0f * along(*beam).x,
                                         from.y + 120.0f * along(*beam).y, 4.0f);
      {
        OnRole on(r.world.server);
        beam->shoot();
      }
      EXPECT_EQ(far->hits, 0);
      ASSERT_EQ(near->hits, 1);
      EXPECT_EQ(near->lastAmount, beam->damage);
      EXPECT_EQ(near->lastKinds, 2u);
      Vec3 at = near->lastAt;
      EXPECT_NEAR(std::hypot(at.x - from.x, at.y - from.y), 116.0f, 0.01f) << "at the sphere's surface";
      OnRole on(r.world.server);
      r.world.server.destroyObject(far);
      r.world.server.destroyObject(near);
    }
  }
}

// The four classes differ in damage, look and how far beside the line a sphere's surface may lie.
TEST(BulletLaser, EachClassHitsSpheresWithinItsHalfWidthOfTheLine) {
  ShootingRange r;
  for (const LaserClass& c : kClasses) {
    SCOPED_TRACE(c.level);
    install(r, 2, c.level);
    BulletLaser* beam = outletsOf(r.weapon()).at(0);
    EXPECT_EQ(beam->damage, c.damage);
    EXPECT_EQ(beam->laserIndex, c.look);
    EXPECT_FALSE(beam->bDiesOnHit);
    Vec3 from = outletOf(r, *beam);
    for (float beside : {c.halfWidth + 5.0f - 0.25f, c.halfWidth + 5.0f + 0.25f}) {
      TestEnemy* e = TestEnemy::spawn(r.world.server, from.x + beside, from.y + 200.0f, 5.0f);
      OnRole on(r.world.server);
      beam->shoot();
      EXPECT_EQ(e->hits, beside < c.halfWidth + 5.0f ? 1 : 0) << beside;
      r.world.server.destroyObject(e);
    }
  }
}

// A sphere beyond the field's height is out of reach; the shot still counts.
TEST(BulletLaser, ABeamReachesTheFieldsHeightAndEveryShotCounts) {
  ShootingRange r;
  install(r, 2, 0);
  BulletLaser* beam = outletsOf(r.weapon()).at(0);
  Vec3 from = outletOf(r, *beam);
  TestEnemy* beyond = TestEnemy::spawn(r.world.server, from.x, from.y + 600.0f + 4.5f, 4.0f);
  TestEnemy* within = TestEnemy::spawn(r.world.server, from.x + 100.0f, from.y + 600.0f + 3.5f, 4.0f);
  int32_t fired = r.wave().shotsFired;
  {
    OnRole on(r.world.server);
    beam->shoot();
  }
  EXPECT_EQ(beyond->hits, 0);
  EXPECT_EQ(r.wave().shotsFired, fired + 1);
  EXPECT_EQ(r.wave().shotsImpacted, 0);
  {
    OnRole on(r.world.server);
    r.world.server.destroyObject(beyond);
    beam->setPosition(100.0f, beam->position.y, 0.0f);
    beam->shoot();
  }
  EXPECT_EQ(within->hits, 1);
  EXPECT_EQ(r.wave().shotsFired, fired + 2);
  EXPECT_EQ(r.wave().shotsImpacted, 1);
}

// The clients flash every beam of the shot from their own outlet: up to the sphere it hit, or the
// field's height long when it hit nothing, and count its shots. The server draws none.
TEST(BulletLaser, ClientsFlashEachBeamUpToItsHitOrTheFieldsHeight) {
  Session s(29);
  Client& c = s.addClient();
  PlayerObject* ship = waitForShipInPlay(s, c);
  ASSERT_NE(ship, nullptr);
  {
    OnRole on(*s.server);
    ship->installWeapon(2, 4);  // a near pair, then the widest beam in the middle
  }
  s.run(0.2);
  Vec3 at = ship->position;
  TestEnemy::spawn(*s.server, at.x, at.y + 12.0f + 200.0f, 10.0f);
  s.run(0.2);
  GameController* gc = rootOf(c)->getGameController();
  GameController* serverGc = rootOf(*s.server)->getGameController();
  const int32_t firedHere = gc->waveStats.shotsFired, firedThere = serverGc->waveStats.shotsFired;
  {
    OnRole on(*s.server);
    ship->getWeapon()->shoot();
  }
  KivBase* layer = gc->getLayer(GameController::WEAPON_EFFECT_LAYER);
  ASSERT_TRUE(s.runUntil([&] { return layer->firstChild() != nullptr; }, 0.15));
  std::vector<EffectLaser*> flashes;
  for (KivBase* e = layer->firstChild(); e != nullptr; e = e->nextSibling())
    flashes.push_back(dynamic_cast<EffectLaser*>(e));
  ASSERT_EQ(flashes.size(), 3u);
  PlayerObject* seen = shipOf(c, c.hostUID);
  const float lengths[3] = {600.0f, 600.0f, 190.0f};
  const float xs[3] = {10.0f, -10.0f, 0.0f};
  const float ys[3] = {5.0f, 5.0f, 12.0f};
  for (size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    ASSERT_NE(flashes[i], nullptr);
    EXPECT_NEAR(flashes[i]->beam()->width, lengths[i], 0.5f);
    EXPECT_NEAR(flashes[i]->position.x, seen->truePosition.x + xs[i], 0.5f);
    EXPECT_NEAR(flashes[i]->position.y, seen->truePosition.y + ys[i], 0.5f)
        << "from where the ship was before its recoil";
  }
  EXPECT_FLOAT_EQ(flashes[2]->width, 2.0f) << "the widest look";
  EXPECT_EQ(serverGc->waveStats.shotsFired, firedThere + 3);
  EXPECT_EQ(gc->waveStats.shotsFired, firedHere + 3) << "the client counts the shots as the server does";
  EXPECT_EQ(serverGc->getLayer(GameController::WEAPON_EFFECT_LAYER)->firstChild(), nullptr);
}
