#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Kiv.h"
#include "engine/core/MathHelpers.h"
#include "engine/net/Client.h"
#include "game/core/GameStatistics.h"
#include "game/core/PlayerObject.h"
#include "game/core/SavedSettings.h"
#include "game/enemies/Egg.h"
#include "game/enemies/FlyingSaucer.h"
#include "game/weapons/BulletDefault2.h"
#include "game/weapons/BulletFork2.h"
#include "game/weapons/BulletGatling2.h"
#include "game/weapons/BulletGatling3.h"
#include "game/weapons/BulletNeutron2.h"
#include "game/weapons/BulletNeutron3.h"
#include "game/weapons/BulletThickLaser.h"
#include "game/weapons/EffectFlare.h"
#include "game/weapons/EffectParticleBurst.h"
#include "support/ClientWithoutAGame.h"
#include "support/Session.h"
#include "support/ShootingRange.h"
#include "support/TestEnemy.h"
#include "support/WaveLog.h"

using plat::math::Vec3;

namespace {

constexpr double kFrame = 1.0 / 64.0;
constexpr float kUp = kPi / 2.0f;

struct Shot {
  const char* name;
  std::function<Bullet*(ShootingRange&, Vec3)> launch;
  int32_t damage;
  uint32_t kinds;
  bool diesOnHit;
};

template <class B>
Shot shot(const char* name, int32_t damage, uint32_t kinds, bool diesOnHit) {
  return {name, [](ShootingRange& r, Vec3 at) -> Bullet* { return r.launch<B>(at, kUp); }, damage, kinds,
          diesOnHit};
}

const Shot kShots[] = {
    shot<BulletDefault>("BulletDefault", 100, 2, true),
    shot<BulletDefault2>("BulletDefault2", 200, 2, true),
    shot<BulletFork>("BulletFork", 300, 16, true),
    shot<BulletFork2>("BulletFork2", 450, 16, true),
    shot<BulletNeutron>("BulletNeutron", 175, 8, true),
    shot<BulletNeutron2>("BulletNeutron2", 300, 8, true),
    shot<BulletNeutron3>("BulletNeutron3", 500, 8, true),
    shot<BulletGatling>("BulletGatling", 50, 2, false),
    shot<BulletGatling2>("BulletGatling2", 75, 2, false),
    shot<BulletGatling3>("BulletGatling3", 125, 2, false),
};

}  // namespace

// Every shot of the ship against an enemy of two spheres that is immune, resistant or weak to its
// kind, or none of these: the damage follows the kind, and a projectile ends on the hit even when
// it did no harm, while a ray flies on.
TEST(Bullet, EachShotDealsItsDamageByItsKindAndAProjectileEndsOnItsHit) {
  ShootingRange r;
  ASSERT_EQ(r.world.gc->difficulty, 0);
  enum Mask { NONE, IMMUNE, RESISTANT, WEAK };
  float x = -380.0f;
  for (const Shot& s : kShots) {
    for (Mask mask : {NONE, IMMUNE, RESISTANT, WEAK}) {
      SCOPED_TRACE(std::string(s.name) + " against mask " + std::to_string(mask));
      x += 14.0f;
      // Its second sphere stands in the shot's way; the first one beside it.
      Enemy* e = r.addEnemy({x, 120.0f, 0.0f}, {{{-40.0f, 0.0f, 0.0f}, 10.0f}, {{0.0f, 0.0f, 0.0f}, 3.0f}});
      if (mask == IMMUNE) e->immuneKinds = s.kinds;
      if (mask == RESISTANT) e->resistantKinds = s.kinds;
      if (mask == WEAK) e->weakKinds = s.kinds;
      GameStatistics before = r.wave();
      Bullet* b = s.launch(r, {x, 60.0f, 0.0f});
      EXPECT_EQ(b->damage, s.damage);
      EXPECT_EQ(static_cast<uint32_t>(b->damageKinds), s.kinds);
      EXPECT_EQ(b->bDiesOnHit, s.diesOnHit);
      EXPECT_EQ(r.wave().shotsFired, before.shotsFired + 1);
      for (int i = 0; i < 60 && r.wave().shotsImpacted == before.shotsImpacted; ++i) r.frame(kFrame);
      float factor = mask == IMMUNE ? 0.0f : mask == RESISTANT ? 0.85f : mask == WEAK ? 1.25f : 1.0f;
      EXPECT_EQ(e->health, 1000 - static_cast<int>(static_cast<float>(s.damage) * factor));
      EXPECT_EQ(r.wave().shotsImpacted, before.shotsImpacted + 1);
      EXPECT_EQ(r.isLive(b), !s.diesOnHit);
      r.run(0.2, kFrame);
      EXPECT_EQ(r.wave().shotsImpacted, before.shotsImpacted + 1) << "one hit, whatever it flies through";
      r.clearShots();
    }
  }
}

// A volley's two forks reach the same spot in one tick, past a dormant enemy and an enemy whose
// sphere on their way is switched off. The first kills the creature there; the second flies on
// past the corpse, which waits for its deletion, and of two enemies whose spheres both hold it the
// one linked first takes the hit.
TEST(Bullet, TheSearchTakesTheFirstLinkedSphereAndPassesDormantSwitchedOffAndDeadEnemies) {
  ShootingRange r;
  r.run(3.0, kFrame);  // past the wave's first seconds, whose first kill earns a bonus
  Enemy* dormant = r.addEnemy({0, 60, 0}, {{{0, 0, 0}, 12.0f}});
  Enemy* switchedOff = r.addEnemy({0, 110, 0}, {{{-30, 0, 0}, 10.0f}, {{0, 0, 0}, 12.0f}});
  Enemy* victim = r.addEnemy({0, 160, 0}, {{{30, 0, 0}, 10.0f}, {{0, 0, 0}, 12.0f}}, 300);
  Enemy* first = r.addEnemy({0, 230, 0}, {{{0, 0, 0}, 20.0f}});
  Enemy* second = r.addEnemy({0, 230, 0}, {{{0, 0, 0}, 20.0f}});
  victim->basePoints = 700;
  {
    OnRole on(r.world.server);
    SharedBody body(r.world.server);
    dormant->setDormant(true);
    static_cast<TargetArea*>(switchedOff->targetAreas.pLast)->setActive(false);
  }
  BulletFork* a = r.launch<BulletFork>({0, 20, 0}, kUp);
  BulletFork* b = r.launch<BulletFork>({0, 20, 0}, kUp);
  int32_t score = r.player->score;
  r.run(0.5, kFrame);
  EXPECT_EQ(dormant->health, 1000);
  EXPECT_EQ(switchedOff->health, 1000);
  EXPECT_EQ(r.world.gc->waveStats.enemiesKilled, 1);
  EXPECT_EQ(r.player->score, score + 700) << "the kill's points go to the shots' owner";
  EXPECT_EQ(first->health, 700) << "the second fork flew past the corpse";
  EXPECT_EQ(second->health, 1000);
  EXPECT_EQ(r.wave().shotsImpacted, 2);
  EXPECT_FALSE(r.isLive(a));
  EXPECT_FALSE(r.isLive(b));
}

// An enemy's ray has no owner: it searches the ships' spheres, hits with 1 of no kind, and counts
// as fired but never as a hit.
TEST(Bullet, AnEnemyRaySearchesTheShipsAndCountsOnlyAsFired) {
  ShootingRange r;
  r.run(2.0, kFrame);  // the spawn shield is gone
  PlayerObject* ship = r.ship();
  ASSERT_EQ(ship->state, PlayerObject::IN_PLAY);
  ASSERT_FALSE(ship->isProtected());
  Enemy* e = r.addEnemy({ship->position.x, ship->position.y - 60.0f, 0.0f}, {{{0, 0, 0}, 20.0f}});
  GameStatistics before = r.wave();
  BulletThickLaser* ray = r.launchFor<BulletThickLaser>(
      nullptr, {ship->position.x, ship->position.y - 100.0f, 0.0f}, kUp, 200.0f);
  EXPECT_EQ(ray->damage, 1);
  EXPECT_EQ(ray->damageKinds, 0);
  EXPECT_FALSE(ray->bPlayerRay);
  EXPECT_EQ(r.wave().shotsFired, before.shotsFired + 1);
  r.run(1.0, kFrame);
  EXPECT_EQ(ship->state, PlayerObject::DESTROYED);
  EXPECT_EQ(e->health, 1000) << "enemies are not its targets";
  EXPECT_EQ(r.wave().shotsImpacted, before.shotsImpacted);
}

// At 10 frames a second a fork steps 51 units a tick and a gatling ray flies 100, more than
// either can reach of a small saucer in one place: the fork's way through the tick and the ray's
// whole flight of the tick are searched, so both still hit it. At 60 frames a second they hit
// it as ever.
TEST(Bullet, ASlowFrameCarriesNoShotThroughASmallSaucer) {
  struct Case {
    const char* shot;
    double dt;
  };
  const Case cases[] = {{"fork", 0.1}, {"fork", 1.0 / 60.0}, {"gatling", 0.1}, {"gatling", 1.0 / 60.0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.shot) + " at dt " + std::to_string(c.dt));
    ShootingRange r;
    // Between the fork's stops at 102.4 and 153.6, and in the stretch the ray's front skips.
    FlyingSaucer* saucer = r.addSaucer({0.0f, 124.0f, 0.0f}, 0);
    ASSERT_FLOAT_EQ(saucer->firstTargetArea()->radius, 9.0f);
    if (std::string(c.shot) == "fork")
      r.launch<BulletFork>({0, 0, 0}, kUp);
    else
      r.launch<BulletGatling>({0, 0, 0}, kUp);
    r.run(1.0, c.dt);
    EXPECT_EQ(r.wave().shotsImpacted, 1);
    // The fork's 300 kill it; a ray's 50 leave half its 100.
    if (std::string(c.shot) == "fork") {
      EXPECT_EQ(r.wave().enemiesKilled, 1);
    } else {
      EXPECT_EQ(saucer->health, 50);
    }
  }
}

namespace {

// The heights a shot of the class passes, tick by tick, from the point straight up; the shot is
// taken away again.
template <class B>
std::vector<float> flightOf(ShootingRange& r, Vec3 from, int ticks) {
  B* probe = r.launch<B>(from, kUp);
  std::vector<float> ys;
  for (int i = 0; i < ticks && r.isLive(probe); ++i) {
    r.frame(kFrame);
    if (r.isLive(probe)) ys.push_back(probe->position.y);
  }
  OnRole on(r.world.server);
  if (r.isLive(probe)) r.world.server.destroyObject(probe);
  return ys;
}

struct Reach {
  const char* name;
  float extra;  // the shot's hit radius beyond the sphere's
  std::function<std::vector<float>(ShootingRange&, Vec3, int)> flight;
  std::function<void(ShootingRange&, Vec3)> launch;
  bool searchesAsItLeaves;
};

template <class B>
Reach reach(const char* name, float extra, bool searchesAsItLeaves) {
  return {name, extra, &flightOf<B>, [](ShootingRange& r, Vec3 at) { r.launch<B>(at, kUp); },
          searchesAsItLeaves};
}

const Reach kReaches[] = {
    reach<BulletDefault>("BulletDefault", 6, false),  reach<BulletDefault2>("BulletDefault2", 10, false),
    reach<BulletFork>("BulletFork", 8, true),         reach<BulletFork2>("BulletFork2", 8, true),
    reach<BulletNeutron>("BulletNeutron", 3, true),   reach<BulletNeutron2>("BulletNeutron2", 5, true),
    reach<BulletNeutron3>("BulletNeutron3", 8, true),
};

}  // namespace

// A shot passing beside a sphere hits it when its centre comes closer than the sphere's radius
// plus the shot's own hit radius, and not at that distance.
TEST(Bullet, EachProjectileReachesAsFarBesideASphereAsItsHitRadius) {
  ShootingRange r;
  for (const Reach& k : kReaches) {
    for (float beside : {-0.25f, 0.25f}) {
      SCOPED_TRACE(std::string(k.name) + (beside < 0 ? " just inside" : " just outside"));
      std::vector<float> ys = k.flight(r, {0, -100, 0}, 20);
      ASSERT_EQ(ys.size(), 20u);
      // The sphere stands beside the point the shot reaches in its tenth tick.
      Enemy* e = r.addEnemy({4.0f + k.extra + beside, ys[9], 0.0f}, {{{0, 0, 0}, 4.0f}});
      int32_t impacted = r.wave().shotsImpacted;
      k.launch(r, {0, -100, 0});
      r.run(0.5, kFrame);
      EXPECT_EQ(r.wave().shotsImpacted - impacted, beside < 0 ? 1 : 0);
      r.clearShots();
      OnRole on(r.world.server);
      r.world.server.destroyObject(e);
    }
  }
}

// A sphere just above the top edge that a shot reaches in the very tick in which it leaves the
// view: a default shot is taken away first and hits nothing; the fork and neutron shots still hit
// it, once, and are gone.
TEST(Bullet, OnlyADefaultShotLeavingTheViewMissesWhatItReachesThere) {
  ShootingRange r;
  for (const Reach& k : kReaches) {
    SCOPED_TRACE(k.name);
    std::vector<float> ys = k.flight(r, {0, 200, 0}, 200);
    ASSERT_GE(ys.size(), 2u);
    // The last height seen is that of the tick before it left: its step then carried it out.
    float step = ys.back() - ys[ys.size() - 2];
    float out = ys.back() + step;
    // Within reach from where it left, out of reach from the tick before; the growing speed of a
    // default shot makes its last step a little longer than the one before.
    Enemy* e = r.addEnemy({0, out + 4.0f + k.extra - 0.5f, 0}, {{{0, 0, 0}, 4.0f}});
    int32_t impacted = r.wave().shotsImpacted;
    k.launch(r, {0, 200, 0});
    r.run(1.0, kFrame);
    EXPECT_EQ(r.wave().shotsImpacted - impacted, k.searchesAsItLeaves ? 1 : 0);
    EXPECT_TRUE(r.shots().empty());
    OnRole on(r.world.server);
    r.world.server.destroyObject(e);
  }
}

namespace {

template <class E>
int effectsOn(NetRole& role, GameController::Layer layer) {
  int n = 0;
  for (KivBase* e = rootOf(role)->getGameController()->getLayer(layer)->firstChild(); e != nullptr;
       e = e->nextSibling())
    n += dynamic_cast<E*>(e) != nullptr ? 1 : 0;
  return n;
}

}  // namespace

// What a client shows of a weapon's shots: the chaingun's muzzle flare with every volley and a
// flare where its rays hit, a neutron burst where an ion shot hits; the hits' effects only from
// detail 1, none of it on the server.
TEST(Bullet, OnAClientTheChaingunFlaresAndAnIonHitBurstsFromDetailOne) {
  struct Case {
    int32_t weaponType;
    int32_t detail;
    int muzzleFlares;  // at least, on the weapon-effect layer
    bool hitFlare;
    bool hitBurst;
  };
  for (const Case& k : {Case{3, 1, 1, true, false}, Case{3, 0, 1, false, false}, Case{1, 1, 0, false, true},
                        Case{1, 0, 0, false, false}}) {
    SCOPED_TRACE(testing::Message() << "type " << k.weaponType << " detail " << k.detail);
    Session s(9);
    Client& c = s.addClient();
    SavedSettings::running->detailLevel = k.detail;
    ASSERT_TRUE(s.runUntil([&] { return s.allConnected() && shipOf(c, c.hostUID) != nullptr; }, 10.0));
    TestEnemy* enemy = TestEnemy::spawn(*s.server, 0.0f, 60.0f, 10.0f);
    {
      OnRole on(*s.server);
      shipOf(*s.server, c.hostUID)->installWeapon(k.weaponType, 0);
    }
    s.run(0.2);
    {
      OnRole on(*s.server);
      shipOf(*s.server, c.hostUID)->getWeapon()->fire({0.0f, 0.0f, 0.0f});
    }
    int muzzle = 0, flares = 0, bursts = 0;
    ASSERT_TRUE(s.runUntil(
        [&] {
          muzzle = std::max(muzzle, effectsOn<EffectFlare>(c, GameController::WEAPON_EFFECT_LAYER));
          flares = std::max(flares, effectsOn<EffectFlare>(c, GameController::EFFECT_LAYER));
          bursts = std::max(bursts, effectsOn<EffectParticleBurst>(c, GameController::EFFECT_LAYER));
          EXPECT_EQ(effectsOn<EffectFlare>(*s.server, GameController::WEAPON_EFFECT_LAYER), 0);
          EXPECT_EQ(effectsOn<EffectFlare>(*s.server, GameController::EFFECT_LAYER), 0);
          EXPECT_EQ(effectsOn<EffectParticleBurst>(*s.server, GameController::EFFECT_LAYER), 0);
          OnRole on(c);
          return static_cast<TestEnemy*>(c.lookupObject(enemy->UID))->hits >= 1 && muzzle >= k.muzzleFlares;
        },
        3.0));
    flares = std::max(flares, effectsOn<EffectFlare>(c, GameController::EFFECT_LAYER));
    bursts = std::max(bursts, effectsOn<EffectParticleBurst>(c, GameController::EFFECT_LAYER));
    EXPECT_EQ(muzzle >= 1, k.muzzleFlares >= 1);
    EXPECT_EQ(flares >= 1, k.hitFlare);
    EXPECT_EQ(bursts >= 1, k.hitBurst);
  }
}

// The thick laser's hit flares on a client whatever the detail.
TEST(Bullet, OnAClientTheThickLasersHitFlaresEvenAtDetailZero) {
  Session s(9);
  Client& c = s.addClient();
  SavedSettings::running->detailLevel = 0;
  ASSERT_TRUE(s.runUntil([&] { return s.allConnected() && shipOf(c, c.hostUID) != nullptr; }, 10.0));
  TestEnemy* enemy = TestEnemy::spawn(*s.server, 10.0f, 20.0f, 10.0f);
  s.run(0.2);
  auto* seen = static_cast<TestEnemy*>(c.lookupObject(enemy->UID));
  ASSERT_NE(seen, nullptr);
  // The hit body as every machine runs it, on a shot of each machine's own.
  BulletThickLaser onServer, onClient;
  {
    OnRole on(*s.server);
    onServer.local_onCollideAt(enemy->firstTargetArea(), {10.0f, 20.0f, 0.0f});
  }
  {
    OnRole on(c);
    onClient.local_onCollideAt(seen->firstTargetArea(), {10.0f, 20.0f, 0.0f});
  }
  EXPECT_EQ(effectsOn<EffectFlare>(*s.server, GameController::EFFECT_LAYER), 0);
  EXPECT_EQ(effectsOn<EffectFlare>(c, GameController::EFFECT_LAYER), 1);
}

// A server's attack call can reach a client before it has a game, or a root: the shot the call
// makes there is dropped at once, leaving nothing registered and nothing alive.
TEST(Bullet, AnEnemyShotOnAClientWithoutAGameIsDroppedAtOnce) {
  ClientWithoutAGame joined;
  Client& client = joined.client;
  ASSERT_EQ(client.root, nullptr);
  const size_t registered = client.getObjectCount();
  const int alive = kiv->objects.getCount();
  EXPECT_EQ(Egg::lay(Vec3{0.0f, 0.0f, 0.0f}, -kPi / 2.0f, 100.0f, true, false), nullptr);
  EXPECT_EQ(client.getObjectCount(), registered);
  EXPECT_EQ(kiv->objects.getCount(), alive);
}
