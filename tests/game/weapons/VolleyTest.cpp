#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <string>
#include <vector>

#include "engine/core/RuntimeClassManager.h"
#include "game/core/PlayerObject.h"
#include "game/weapons/BulletDefault.h"
#include "game/weapons/BulletFast.h"
#include "game/weapons/BulletFork.h"
#include "game/weapons/BulletNeutron.h"
#include "game/weapons/WeaponFork.h"
#include "game/weapons/WeaponGatling.h"
#include "support/ShootingRange.h"

using plat::math::Vec3;

namespace {

// One bullet as the tables give it: its class, its offset from the shot position and its heading
// as π/2 + turn·π/64.
struct Expected {
  const char* name;
  float dx, dy;
  int turn;
};

struct Made {
  std::string name;
  float dx, dy;
  float heading, speed;
};

float speedOf(KivBase* b) {
  if (auto* d = dynamic_cast<BulletDefault*>(b)) return d->speed;
  if (auto* f = dynamic_cast<BulletFork*>(b)) return f->speed;
  if (auto* n = dynamic_cast<BulletNeutron*>(b)) return n->speed;
  return dynamic_cast<BulletFast*>(b)->speed;
}

float classSpeed(const std::string& name) {
  if (name.rfind("BulletDefault", 0) == 0) return 128.0f;
  if (name.rfind("BulletFork", 0) == 0) return 512.0f;
  if (name == "BulletNeutron") return 512.0f;
  if (name == "BulletNeutron2") return 544.0f;
  if (name == "BulletNeutron3") return 576.0f;
  return 1000.0f;
}

const Vec3 kAt{100.0f, -120.0f, 0.0f};

// The bullets one shot of the installed weapon makes, in the order made.
std::vector<Made> fireOnce(ShootingRange& r) {
  OnRole on(r.world.server);
  KivBase* layer = r.layer(GameController::PLAYER_SHOT_LAYER);
  layer->clear();
  r.weapon()->fire(kAt);
  std::vector<Made> out;
  for (KivBase* b = layer->firstChild(); b != nullptr; b = b->nextSibling()) {
    std::string name;
    for (const char* n :
         {"BulletDefault", "BulletDefault2", "BulletFork", "BulletFork2", "BulletNeutron", "BulletNeutron2",
          "BulletNeutron3", "BulletGatling", "BulletGatling2", "BulletGatling3"})
      if (b->getRuntimeClass()->name == RuntimeClass::hashName(n)) name = n;
    auto* g = static_cast<GameObject*>(b);
    out.push_back({name, g->position.x - kAt.x, g->position.y - kAt.y, g->heading, speedOf(b)});
  }
  return out;
}

struct Case {
  int32_t type, level;
  int firedBefore;  // volleys fired by the same weapon before the one compared
  std::vector<Expected> shots;
};

// Worked out by hand from the volley tables; u = π/64, pairs right first (the chaingun's left
// first), p = -1 for an even shot counter, s = -1, 0, +1, 0 by the counter.
const std::vector<Case> kCases = {
    {0, 0, 0, {{"BulletDefault", 0, 0, 0}}},
    {0, 1, 0, {{"BulletDefault", 7, 0, 0}, {"BulletDefault", -7, 0, 0}}},
    {0, 3, 0, {{"BulletDefault", 0, 0, 0}, {"BulletDefault", 10, -5, -2}, {"BulletDefault", -10, -5, 2}}},
    {0,
     8,
     0,
     {{"BulletDefault2", 0, 0, 0},
      {"BulletDefault2", 10, -5, -2},
      {"BulletDefault2", -10, -5, 2},
      {"BulletDefault", 20, -10, -4},
      {"BulletDefault", -20, -10, 4}}},
    {0,
     15,
     0,
     {{"BulletDefault2", 0, 0, 0},
      {"BulletDefault2", 10, -5, -2},
      {"BulletDefault2", -10, -5, 2},
      {"BulletDefault2", 20, -10, -4},
      {"BulletDefault2", -20, -10, 4}}},
    // Where the remark says 3π/64, the table's 6u holds.
    {0,
     20,
     0,
     {{"BulletDefault2", 0, 0, 0},
      {"BulletDefault2", 10, -5, -2},
      {"BulletDefault2", -10, -5, 2},
      {"BulletDefault2", 20, -10, -4},
      {"BulletDefault2", -20, -10, 4},
      {"BulletDefault2", 20, -10, -6},
      {"BulletDefault2", -20, -10, 6}}},
    {1, 2, 0, {{"BulletNeutron", 10, -5, 0}, {"BulletNeutron", -10, -5, 0}}},
    {1, 6, 0, {{"BulletNeutron3", 0, 0, 0}, {"BulletNeutron2", 14, -5, 0}, {"BulletNeutron2", -14, -5, 0}}},
    {1,
     8,
     0,
     {{"BulletNeutron3", 0, 5, 0},
      {"BulletNeutron2", 14, -5, 0},
      {"BulletNeutron2", -14, -5, 0},
      {"BulletNeutron", 24, -10, 0},
      {"BulletNeutron", -24, -10, 0}}},
    {1,
     20,
     0,
     {{"BulletNeutron3", 0, 5, 0},
      {"BulletNeutron3", 14, -5, 0},
      {"BulletNeutron3", -14, -5, 0},
      {"BulletNeutron3", 26, -10, 0},
      {"BulletNeutron3", -26, -10, 0}}},
    // The fork's single shot leans right, goes straight, leans left, goes straight.
    {6, 0, 0, {{"BulletFork", 0, 0, -1}}},
    {6, 0, 1, {{"BulletFork", 0, 0, 0}}},
    {6, 0, 2, {{"BulletFork", 0, 0, 1}}},
    {6, 0, 3, {{"BulletFork", 0, 0, 0}}},
    {6, 0, 4, {{"BulletFork", 0, 0, -1}}},
    {6, 3, 0, {{"BulletFork", 0, 0, 0}, {"BulletFork", 10, -5, 0}, {"BulletFork", -10, -5, 0}}},
    {6, 3, 2, {{"BulletFork", 0, 0, 0}, {"BulletFork", 10, -5, -4}, {"BulletFork", -10, -5, 4}}},
    {6,
     9,
     1,
     {{"BulletFork", 0, 0, 0},
      {"BulletFork2", 10, -5, -2},
      {"BulletFork2", -10, -5, 2},
      {"BulletFork2", 20, -10, -4},
      {"BulletFork2", -20, -10, 4}}},
    // The extra pair of the top level is of the weaker class.
    {6,
     20,
     1,
     {{"BulletFork2", 0, 0, 0},
      {"BulletFork2", 10, -5, -2},
      {"BulletFork2", -10, -5, 2},
      {"BulletFork2", 20, -10, -4},
      {"BulletFork2", -20, -10, 4},
      {"BulletFork", 30, -15, -6},
      {"BulletFork", -30, -15, 6}}},
    {3, 0, 0, {{"BulletGatling", -10, 10, 0}}},
    {3, 0, 1, {{"BulletGatling", 10, 10, 0}}},
    {3, 1, 0, {{"BulletGatling", -8, 10, 0}, {"BulletGatling", 8, 10, 0}}},
    {3, 1, 1, {{"BulletGatling", -12, 10, 0}, {"BulletGatling", 12, 10, 0}}},
    {3, 2, 0, {{"BulletGatling", -2, 10, 0}, {"BulletGatling", -8, 10, 0}, {"BulletGatling", 8, 10, 0}}},
    {3, 2, 1, {{"BulletGatling", 0, 10, 0}, {"BulletGatling", -12, 10, 0}, {"BulletGatling", 12, 10, 0}}},
    {3, 2, 2, {{"BulletGatling", 2, 10, 0}, {"BulletGatling", -8, 10, 0}, {"BulletGatling", 8, 10, 0}}},
    {3, 2, 3, {{"BulletGatling", 0, 10, 0}, {"BulletGatling", -12, 10, 0}, {"BulletGatling", 12, 10, 0}}},
    {3,
     6,
     0,
     {{"BulletGatling2", -8, 10, 0},
      {"BulletGatling2", 8, 10, 0},
      {"BulletGatling2", -16, -15, 0},
      {"BulletGatling", 16, -15, 0}}},
    {3,
     8,
     1,
     {{"BulletGatling3", -12, 10, 0},
      {"BulletGatling2", 12, 10, 0},
      {"BulletGatling2", -20, -15, 0},
      {"BulletGatling2", 20, -15, 0}}},
    {3,
     20,
     3,
     {{"BulletGatling3", -12, 10, 0},
      {"BulletGatling3", 12, 10, 0},
      {"BulletGatling3", -20, -15, 0},
      {"BulletGatling3", 20, -15, 0},
      {"BulletGatling3", 0, 10, 0}}},
};

}  // namespace

TEST(Volley, EachWeaponFiresTheVolleyOfItsLevelInTableOrder) {
  ShootingRange r;
  for (const Case& c : kCases) {
    SCOPED_TRACE("type " + std::to_string(c.type) + " level " + std::to_string(c.level) + " after " +
                 std::to_string(c.firedBefore));
    {
      OnRole on(r.world.server);
      r.ship()->installWeapon(c.type, c.level);
    }
    for (int i = 0; i < c.firedBefore; ++i) fireOnce(r);
    std::vector<Made> made = fireOnce(r);
    ASSERT_EQ(made.size(), c.shots.size());
    for (size_t i = 0; i < made.size(); ++i) {
      const Expected& e = c.shots[i];
      SCOPED_TRACE("bullet " + std::to_string(i));
      EXPECT_EQ(made[i].name, e.name);
      EXPECT_FLOAT_EQ(made[i].dx, e.dx);
      EXPECT_FLOAT_EQ(made[i].dy, e.dy);
      EXPECT_NEAR(made[i].heading, M_PI / 2.0 + e.turn * M_PI / 64.0, 1e-6);
      EXPECT_FLOAT_EQ(made[i].speed, classSpeed(e.name));
    }
  }
}

// Every level from 20 up fires the top volley; a weapon whose level is not yet set makes none but
// still kicks the ship and counts the volley.
TEST(Volley, HighLevelsFireTheTopVolleyAndAnUnsetLevelNone) {
  ShootingRange r;
  for (int32_t type : {0, 1, 3, 6}) {
    SCOPED_TRACE(type);
    OnRole on(r.world.server);
    r.ship()->installWeapon(type, 20);
    std::vector<Made> top = fireOnce(r);
    r.ship()->installWeapon(type, 25);
    std::vector<Made> above = fireOnce(r);
    ASSERT_EQ(above.size(), top.size());
    for (size_t i = 0; i < top.size(); ++i) {
      EXPECT_EQ(above[i].name, top[i].name);
      EXPECT_EQ(above[i].dx, top[i].dx);
      EXPECT_EQ(above[i].heading, top[i].heading);
    }
  }
  {
    OnRole on(r.world.server);
    r.ship()->installWeapon(6, 0);
  }
  r.run(1.0, 1.0 / 64.0);  // the last kick is over
  auto* fork = static_cast<WeaponFork*>(r.weapon());
  fork->powerLevel = -1;
  EXPECT_TRUE(fireOnce(r).empty());
  EXPECT_EQ(fork->shotCounter, 1);
  EXPECT_EQ(r.ship()->kickDistance, -16.0f);
  EXPECT_EQ(r.ship()->kickAmount, 1.0f);
}

// The chaingun kicks half as far as the others; a shot counter from a joining client's snapshot
// at the top of its range goes on round instead of overflowing.
TEST(Volley, TheKickOfEachTypeAndACounterThatWrapsRound) {
  ShootingRange r;
  for (int32_t type : {0, 1, 3, 6}) {
    {
      OnRole on(r.world.server);
      r.ship()->installWeapon(type, 0);
    }
    r.run(1.0, 1.0 / 64.0);
    fireOnce(r);
    EXPECT_EQ(r.ship()->kickDistance, type == 3 ? -8.0f : -16.0f) << type;
    EXPECT_EQ(r.ship()->kickDecayRate, 4.0f) << type;
  }
  {
    OnRole on(r.world.server);
    r.ship()->installWeapon(3, 0);
  }
  auto* gun = static_cast<WeaponGatling*>(r.weapon());
  gun->shotCounter = INT_MAX;  // odd: the right side, and s = +1 ... the sweep of counter 3 (mod 4)
  std::vector<Made> made = fireOnce(r);
  ASSERT_EQ(made.size(), 1u);
  EXPECT_FLOAT_EQ(made[0].dx, 10.0f);
  EXPECT_EQ(gun->shotCounter, INT_MIN);
  made = fireOnce(r);
  ASSERT_EQ(made.size(), 1u);
  EXPECT_FLOAT_EQ(made[0].dx, -10.0f) << "an even count: the left side";
}
