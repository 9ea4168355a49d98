#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/MathHelpers.h"
#include "engine/core/RuntimeClassManager.h"
#include "game/weapons/BulletContinuous.h"
#include "support/ShootingRange.h"

namespace {

constexpr double kFrame = 1.0 / 64.0;  // exact in binary: held times add up without rounding
constexpr float kUp = kPi / 2.0f;

struct Beam {
  float x, y, direction;
  int32_t damage;
  float strength;
};

std::vector<Beam> lightningAt(int32_t level) {
  const int32_t damage[11] = {40, 90, 150, 220, 300, 390, 245, 300, 360, 425, 495};
  const float strength[11] = {0.5f, 0.6f, 0.7f, 0.8f, 0.9f, 1.0f, 0.6f, 0.7f, 0.8f, 0.9f, 1.0f};
  const float lean = kPi / 32.0f;
  if (level >= 20)
    return {{0.0f, 20.0f, kUp, 500, 1.0f},
            {18.0f, -15.0f, kUp - lean, 500, 1.0f},
            {-18.0f, -15.0f, kUp + lean, 500, 1.0f}};
  int i = level < 10 ? level : 10;
  if (i < 6) return {{0.0f, 20.0f, kUp, damage[i], strength[i]}};
  return {{10.0f, 10.0f, kUp - lean, damage[i], strength[i]},
          {-10.0f, 10.0f, kUp + lean, damage[i], strength[i]}};
}

std::vector<Beam> plasmaAt(int32_t level) {
  const int32_t damage[12] = {200, 400, 550, 700, 800, 900, 1000, 1100, 1200, 1300, 1400, 1600};
  const float strength[12] = {0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.75f, 0.8f, 0.85f, 0.9f, 0.95f, 1.0f, 1.25f};
  int i = level < 10 ? level : (level < 20 ? 10 : 11);
  return {{0.0f, 20.0f, kUp, damage[i], strength[i]}};
}

std::vector<BulletContinuous*> beamsOf(Weapon* weapon) {
  std::vector<BulletContinuous*> out;
  for (KivBase* c = weapon->firstChild(); c != nullptr; c = c->nextSibling())
    out.push_back(dynamic_cast<BulletContinuous*>(c));
  return out;
}

void install(ShootingRange& r, int32_t type, int32_t level) {
  OnRole on(r.world.server);
  r.ship()->installWeapon(type, level);
}

int32_t callsOf(ShootingRange& r, const char* call) {
  return r.world.server
      .rpcCounts[RuntimeClassManager::getInstance()->byName(RuntimeClass::hashName(call))->id];
}

// The calls that switch the beams, counted from the test's start. The beams' own calls run
// inside their bodies on every machine and are never sent.
struct Edges {
  explicit Edges(ShootingRange& range)
      : r(range),
        start0(callsOf(r, "RPC_WeaponContinuous_onStartFire")),
        stop0(callsOf(r, "RPC_WeaponContinuous_onStopFire")) {}
  int starts() const { return callsOf(r, "RPC_WeaponContinuous_onStartFire") - start0; }
  int stops() const { return callsOf(r, "RPC_WeaponContinuous_onStopFire") - stop0; }
  ShootingRange& r;
  int32_t start0, stop0;
};

bool allFiring(Weapon* weapon, bool firing) {
  for (BulletContinuous* b : beamsOf(weapon))
    if (b->bFiring != firing) return false;
  return true;
}

}  // namespace

// Every level's beams: their outlets, directions, damage and strength, the sector of the kind.
TEST(WeaponContinuous, EachLevelHasItsBeamsWithTheirDamageStrengthAndSector) {
  struct Kind {
    int32_t type;
    const char* beamClass;
    float spread;
    int32_t damageKinds;
    std::vector<Beam> (*table)(int32_t);
  };
  const Kind kinds[] = {{4, "BulletLightning", kPi / 16.0f, 4, &lightningAt},
                        {5, "BulletPlasma", kPi / 8.0f, 8, &plasmaAt}};
  ShootingRange r;
  for (const Kind& k : kinds) {
    for (int32_t level = 0; level <= 25; ++level) {
      install(r, k.type, level);
      std::vector<Beam> expected = k.table(level);
      std::vector<BulletContinuous*> beams = beamsOf(r.weapon());
      ASSERT_EQ(beams.size(), expected.size()) << k.beamClass << " level " << level;
      for (size_t i = 0; i < beams.size(); ++i) {
        SCOPED_TRACE(std::string(k.beamClass) + " level " + std::to_string(level) + " beam " +
                     std::to_string(i));
        BulletContinuous* b = beams[i];
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->getRuntimeClass()->name, RuntimeClass::hashName(k.beamClass));
        EXPECT_GT(b->UID, 0);
        EXPECT_EQ(b->position, (plat::math::Vec3{expected[i].x, expected[i].y, 0.0f}));
        EXPECT_NEAR(b->direction, expected[i].direction, 1e-6f);
        EXPECT_FLOAT_EQ(b->spread, k.spread);
        EXPECT_EQ(b->damage, expected[i].damage);
        EXPECT_FLOAT_EQ(b->strength, expected[i].strength);
        EXPECT_EQ(b->damageKinds, k.damageKinds);
        EXPECT_FALSE(b->bDiesOnHit);
        EXPECT_FALSE(b->bFiring);
        EXPECT_EQ(b->findOwner(), r.player);
      }
    }
  }
}

// A press and its release are one start call and one stop call, whatever the number of beams;
// each beam follows them. While held, a shot every 0.2 s, each beam counting one shot.
TEST(WeaponContinuous, EachPressIsOneStartAndOneStopCall) {
  ShootingRange r;
  install(r, 4, 20);  // three beams
  r.run(0.5, kFrame);
  Edges edges(r);
  int32_t fired = r.wave().shotsFired;
  r.player->fire = true;
  r.frame(kFrame);
  EXPECT_EQ(edges.starts(), 1);
  EXPECT_TRUE(allFiring(r.weapon(), true));
  EXPECT_EQ(r.wave().shotsFired, fired + 3) << "the press fires at once";
  for (int i = 0; i < 26; ++i) r.frame(kFrame);  // 13 ticks make 0.2 s
  EXPECT_EQ(r.wave().shotsFired, fired + 9);
  EXPECT_EQ(edges.starts(), 1);
  EXPECT_EQ(edges.stops(), 0);
  r.player->fire = false;
  r.frame(kFrame);
  r.frame(kFrame);
  EXPECT_EQ(edges.stops(), 1);
  EXPECT_TRUE(allFiring(r.weapon(), false));
  r.player->fire = true;
  r.run(0.5, kFrame);
  r.player->fire = false;
  r.run(0.5, kFrame);
  EXPECT_EQ(edges.starts(), 2);
  EXPECT_EQ(edges.stops(), 2);
}

// An overheated ship stops the beams though the control stays held; once the blaster is full the
// held control counts as a fresh press: a start call and a shot at once at half the cost.
TEST(WeaponContinuous, OverheatingStopsTheBeamsAndTheRefillStartsThemAgain) {
  ShootingRange r;
  install(r, 5, 0);
  r.run(0.5, kFrame);
  Edges edges(r);
  r.player->fire = true;
  r.frame(kFrame);
  ASSERT_EQ(edges.starts(), 1);
  {
    OnRole on(r.world.server);
    r.ship()->setBlaster(0.05f);
  }
  double shot = r.weapon()->lastShotTime;
  while (r.weapon()->lastShotTime == shot) r.frame(kFrame);
  ASSERT_EQ(r.ship()->blaster, 0.0f);
  r.frame(kFrame);  // the ship finds itself overheated, and the weapon stops
  ASSERT_TRUE(r.ship()->bOverheated);
  EXPECT_EQ(edges.stops(), 1);
  EXPECT_TRUE(allFiring(r.weapon(), false));
  shot = r.weapon()->lastShotTime;
  int frames = 0;
  while (r.ship()->bOverheated && frames++ < 400) r.frame(kFrame);
  ASSERT_FALSE(r.ship()->bOverheated);
  EXPECT_EQ(edges.stops(), 1);
  EXPECT_EQ(edges.starts(), 2) << "in the tick in which the blaster is full again";
  EXPECT_NE(r.weapon()->lastShotTime, shot) << "a shot at once";
  EXPECT_FLOAT_EQ(r.ship()->blaster, 1.0f - 0.13f / 2.0f);
  EXPECT_TRUE(allFiring(r.weapon(), true));
}

// A pickup while firing installs a new weapon that has not fired: the held control is a fresh
// press to it, so its new beams are started and fire at once at half the cost.
TEST(WeaponContinuous, ANewWeaponWhileFiringStartsItsBeamsAndFiresAtOnce) {
  ShootingRange r;
  install(r, 4, 3);
  r.run(0.5, kFrame);
  r.player->fire = true;
  r.run(0.3, kFrame);
  Edges edges(r);
  install(r, 4, 6);  // two beams now
  ASSERT_TRUE(allFiring(r.weapon(), false));
  float blaster = r.ship()->blaster;
  r.frame(kFrame);
  EXPECT_EQ(edges.starts(), 1);
  EXPECT_TRUE(allFiring(r.weapon(), true));
  EXPECT_FLOAT_EQ(r.ship()->blaster,
                  std::min(blaster + 0.35f * static_cast<float>(kFrame), 1.0f) - 0.085f / 2.0f);
}
