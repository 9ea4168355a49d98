#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/RuntimeClassManager.h"
#include "engine/net/Packet.h"
#include "game/core/PlayerObject.h"
#include "game/core/ProfileManager.h"
#include "support/ReceivedCall.h"
#include "support/ShootingRange.h"

namespace {

constexpr double kFrame = 1.0 / 64.0;  // exact in binary: held times add up without rounding

struct Row {
  int32_t type;
  const char* className;
  double hold;
  float cost;
};
const Row kTable[] = {
    {0, "WeaponDefault", 0.25, 0.125f}, {1, "WeaponNeutron", 0.35, 0.15f},   {2, "WeaponLaser", 0.35, 0.175f},
    {3, "WeaponGatling", 0.095, 0.05f}, {4, "WeaponLightning", 0.2, 0.085f}, {5, "WeaponPlasma", 0.2, 0.13f},
    {6, "WeaponFork", 0.3, 0.125f},
};

// What the fire rule did in each tick: the ticks in which a shot was decided, and the blaster
// and the overheat after each tick.
struct Trace {
  std::vector<int> shots;
  std::vector<float> blaster;
  std::vector<bool> overheated;
};

// The player's control follows the script, one entry per tick (true: held).
Trace play(ShootingRange& r, const std::vector<bool>& held, double dt) {
  Trace t;
  double last = r.weapon()->lastShotTime;
  for (size_t i = 0; i < held.size(); ++i) {
    r.player->fire = held[i];
    r.frame(dt);
    if (r.weapon()->lastShotTime != last) t.shots.push_back(static_cast<int>(i));
    last = r.weapon()->lastShotTime;
    t.blaster.push_back(r.ship()->blaster);
    t.overheated.push_back(r.ship()->bOverheated);
  }
  return t;
}

// The blaster after a tick that fired: the tick's refill, then the shot's cost.
float afterShot(float before, double dt, float cost) {
  return std::min(before + 0.35f * static_cast<float>(dt), 1.0f) - cost;
}

void install(ShootingRange& r, int32_t type, int32_t level) {
  OnRole on(r.world.server);
  r.ship()->installWeapon(type, level);
}

}  // namespace

TEST(Weapon, EachTypeIsItsClassWithItsHoldIntervalCostAndTapInterval) {
  TestEngine engine;
  for (const Row& row : kTable) {
    Weapon* w = Weapon::createByType(row.type);
    EXPECT_EQ(w->getRuntimeClass()->name, RuntimeClass::hashName(row.className)) << row.type;
    EXPECT_EQ(w->type, row.type);
    EXPECT_DOUBLE_EQ(w->holdInterval, row.hold);
    EXPECT_FLOAT_EQ(w->cost, row.cost);
    EXPECT_DOUBLE_EQ(w->tapInterval, 0.1);
    EXPECT_EQ(w->powerLevel, -1);
    delete w;
  }
}

// Holding the control: the first shot at once at half the cost, then one each time the held time
// reaches the hold interval, counted from 0 after every shot; so at 50 frames a second the
// chaingun fires on every fifth tick, not every 0.095 s. Every type spends alike.
TEST(Weapon, AHeldControlFiresAtOnceAtHalfCostThenEveryHoldInterval) {
  struct Case {
    int32_t type;
    double dt;
    int every;  // ticks from one held shot to the next
  };
  const Case cases[] = {{0, kFrame, 16}, {1, kFrame, 23}, {2, kFrame, 23}, {3, kFrame, 7},
                        {3, 0.02, 5},    {4, kFrame, 13}, {5, kFrame, 13}, {6, kFrame, 20}};
  ShootingRange r;
  for (const Case& c : cases) {
    SCOPED_TRACE("type " + std::to_string(c.type) + " at dt " + std::to_string(c.dt));
    install(r, c.type, 0);
    r.player->fire = false;
    r.run(0.5, c.dt);
    ASSERT_FLOAT_EQ(r.ship()->blaster, 1.0f);
    float cost = r.weapon()->cost;
    Trace t = play(r, std::vector<bool>(static_cast<size_t>(3 * c.every + 1), true), c.dt);
    std::vector<int> expected = {0, c.every, 2 * c.every, 3 * c.every};
    EXPECT_EQ(t.shots, expected);
    EXPECT_FLOAT_EQ(t.blaster[0], 1.0f - cost / 2.0f) << "the fresh press costs half";
    int second = c.every;
    EXPECT_FLOAT_EQ(t.blaster[static_cast<size_t>(second)],
                    afterShot(t.blaster[static_cast<size_t>(second - 1)], c.dt, cost));
  }
}

// Tapping: every fresh press fires at half the cost as soon as the last shot is 0.1 s old; a press
// that comes sooner is tried again in each tick while it is held.
TEST(Weapon, TapsFireAtHalfCostOnceTheLastShotIsATenthOfASecondOld) {
  ShootingRange r;
  install(r, 0, 0);
  r.run(0.2, kFrame);
  std::vector<bool> taps;
  for (int i = 0; i < 40; ++i) taps.push_back(i % 2 == 0);  // pressed one tick, let go the next
  Trace t = play(r, taps, kFrame);
  EXPECT_EQ(t.shots, (std::vector<int>{0, 8, 16, 24, 32})) << "each 0.125 s, where holding fires each 0.25 s";
  for (int shot : t.shots) {
    if (shot == 0) continue;
    EXPECT_FLOAT_EQ(t.blaster[static_cast<size_t>(shot)],
                    afterShot(t.blaster[static_cast<size_t>(shot - 1)], kFrame, 0.125f / 2.0f));
  }
  // A press held over the gap fires in the first tick in which the last shot is old enough.
  std::vector<bool> pressAgain(12, true);
  pressAgain[0] = false;
  t = play(r, pressAgain, kFrame);
  EXPECT_EQ(t.shots, (std::vector<int>{1}));
  t = play(r, {false, true, false, true, true, true, true, true, true, true, true, true}, kFrame);
  EXPECT_EQ(t.shots, (std::vector<int>{1, 8})) << "the press after it waits for 0.1 s";
}

// A blaster at 0.1 still pays the next held shot of the laser (0.175): it is emptied, the ship
// overheats on its next tick, and nothing fires until it has refilled to 1.0, 2.86 s later.
TEST(Weapon, AnEmptiedBlasterOverheatsTheShipUntilItIsFullAgain) {
  ShootingRange r;
  install(r, 2, 0);
  r.run(0.5, kFrame);
  Trace t = play(r, std::vector<bool>(22, true), kFrame);
  ASSERT_EQ(t.shots, (std::vector<int>{0}));
  {
    OnRole on(r.world.server);
    r.ship()->setBlaster(0.1f);
  }
  t = play(r, {true, true}, kFrame);
  ASSERT_EQ(t.shots, (std::vector<int>{1})) << "the held shot 23 ticks after the first";
  EXPECT_EQ(t.blaster[1], 0.0f) << "never below 0";
  EXPECT_FALSE(r.ship()->bOverheated);
  t = play(r, std::vector<bool>(190, true), kFrame);
  ASSERT_EQ(t.shots.size(), 1u);
  for (int i = 0; i < t.shots[0]; ++i) ASSERT_TRUE(t.overheated[static_cast<size_t>(i)]) << i;
  // The refill takes 1 / 0.35 s; the press held all along fires at once when it is over, as a
  // fresh one.
  EXPECT_NEAR(t.shots[0] * kFrame, 1.0 / 0.35, 2 * kFrame);
  EXPECT_FLOAT_EQ(t.blaster[static_cast<size_t>(t.shots[0])], 1.0f - 0.175f / 2.0f);
  EXPECT_FALSE(r.ship()->bOverheated);
}

// The server keeps the level in the current profile in a local game, for levels above 0; a
// network game keeps nothing.
TEST(Weapon, TheProfileKeepsTheLevelOfALocalGameOnly) {
  for (int32_t gameType : {NetRole::GAME_LOCAL, NetRole::GAME_LAN}) {
    SCOPED_TRACE(gameType);
    ServerWorld w(gameType);
    PlayerInfo* p = w.join("Ann");
    ProfileData& profile = ProfileManager::running->getCurrent();
    profile.keptWeaponPower = 3;
    OnRole on(w.server);
    auto* ship = static_cast<PlayerObject*>(p->ship.get());
    ship->installWeapon(6, 0);
    EXPECT_EQ(profile.keptWeaponPower, 3) << "a level of 0 is never kept";
    ship->installWeapon(6, 7);
    EXPECT_EQ(ship->getWeapon()->powerLevel, 7);
    EXPECT_EQ(profile.keptWeaponPower, gameType == NetRole::GAME_LOCAL ? 7 : 3);
  }
}

// A level read from the wire is 0 or more in a call, and -1 (not yet set) or more in a snapshot.
TEST(Weapon, ANegativeLevelFromTheWireFailsTheRead) {
  ShootingRange r;
  OnRole on(r.world.server);
  Weapon* weapon = r.weapon();
  auto sets = [&](int32_t level) {
    return received("RPC_Weapon_setPowerLevel", [&](Packet& out) {
      KivBase* target = weapon;
      out.doPointer2(target);
      out.doInt(level);
    });
  };
  EXPECT_TRUE(sets(0));
  EXPECT_TRUE(sets(25));
  EXPECT_FALSE(sets(-1));
  EXPECT_FALSE(sets(-100));
  for (int32_t level : {-1, -2}) {
    Packet out(512);
    int32_t kept = weapon->powerLevel;
    weapon->powerLevel = level;
    weapon->serialize(out);
    weapon->powerLevel = kept;
    auto in = Packet::forReading(out.getBuffer(), out.getLength());
    Weapon copy;
    copy.serialize(*in);
    EXPECT_EQ(in->hasFailed(), level < -1) << level;
  }
}
