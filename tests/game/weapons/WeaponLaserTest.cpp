#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/MathHelpers.h"
#include "engine/core/RuntimeClassManager.h"
#include "game/weapons/BulletLaser.h"
#include "platform/Audio.h"
#include "support/AudioEngine.h"
#include "support/GameWorld.h"
#include "support/Session.h"
#include "support/ShipInPlay.h"
#include "support/ShootingRange.h"
#include "support/SoundCheck.h"

namespace audio = plat::audio;

namespace {

struct Outlet {
  const char* className;
  float x, y;
  float heading;
};

constexpr float kUp = kPi / 2.0f;
constexpr float kNear = kPi / 128.0f;
constexpr float kFar = kPi / 64.0f;

std::vector<Outlet> single(const char* c) {
  return {{c, 0.0f, 12.0f, kUp}};
}
std::vector<Outlet> withNear(const char* c) {
  return {{c, 10.0f, 5.0f, kUp - kNear}, {c, -10.0f, 5.0f, kUp + kNear}, {"BulletLaser4", 0.0f, 12.0f, kUp}};
}
std::vector<Outlet> withFar(const char* c) {
  return {{c, 20.0f, -10.0f, kUp - kFar},
          {c, -20.0f, -10.0f, kUp + kFar},
          {"BulletLaser4", 10.0f, 5.0f, kUp - kNear},
          {"BulletLaser4", -10.0f, 5.0f, kUp + kNear},
          {"BulletLaser4", 0.0f, 12.0f, kUp}};
}

std::vector<Outlet> expectedAt(int32_t level) {
  const char* classes[4] = {"BulletLaser", "BulletLaser2", "BulletLaser3", "BulletLaser4"};
  if (level < 4) return single(classes[level]);
  if (level < 8) return withNear(classes[level - 4]);
  if (level < 10) return withFar(classes[level - 8]);
  return withFar(level < 20 ? "BulletLaser3" : "BulletLaser4");
}

std::vector<KivBase*> childrenOf(KivBase* node) {
  std::vector<KivBase*> out;
  for (KivBase* c = node->firstChild(); c != nullptr; c = c->nextSibling()) out.push_back(c);
  return out;
}

// On a client the headings arrive as half floats.
void expectOutlets(Weapon* weapon, int32_t level, float tolerance = 1e-6f) {
  std::vector<Outlet> expected = expectedAt(level);
  std::vector<KivBase*> beams = childrenOf(weapon);
  ASSERT_EQ(beams.size(), expected.size()) << "level " << level;
  for (size_t i = 0; i < beams.size(); ++i) {
    SCOPED_TRACE("level " + std::to_string(level) + " beam " + std::to_string(i));
    auto* beam = dynamic_cast<BulletLaser*>(beams[i]);
    ASSERT_NE(beam, nullptr);
    EXPECT_EQ(beam->getRuntimeClass()->name, RuntimeClass::hashName(expected[i].className));
    EXPECT_GT(beam->UID, 0) << "registered";
    EXPECT_EQ(beam->position, (plat::math::Vec3{expected[i].x, expected[i].y, 0.0f}));
    EXPECT_NEAR(beam->heading, expected[i].heading, tolerance);
    EXPECT_EQ(beam->findOwner(), weapon->findOwner());
  }
}

std::vector<int32_t> idsOf(Weapon* weapon) {
  std::vector<int32_t> ids;
  for (KivBase* c : childrenOf(weapon)) ids.push_back(c->UID);
  return ids;
}

std::vector<const RuntimeClass*> classesOf(Weapon* weapon) {
  std::vector<const RuntimeClass*> out;
  for (KivBase* c : childrenOf(weapon)) out.push_back(c->getRuntimeClass());
  return out;
}

}  // namespace

// The centre beam widens up to level 3, a near pair joins and widens up to 7, a far pair up to 20;
// every level from 20 up has the level 20 set.
TEST(WeaponLaser, EachLevelHasItsOutletsWithTheirOffsetsAndHeadings) {
  ShootingRange r;
  OnRole on(r.world.server);
  for (int32_t level = 0; level <= 25; ++level) {
    r.ship()->installWeapon(2, level);
    expectOutlets(r.weapon(), level);
  }
  // Raising the level of the installed weapon rebuilds its set in place.
  Weapon* weapon = r.weapon();
  weapon->setPowerLevel(8);
  EXPECT_EQ(r.weapon(), weapon);
  expectOutlets(weapon, 8);
}

// Setting the level, even to the one it has, replaces the beams by new ones on every machine
// under the same new ids; a client that joins later gets the current ones from the snapshot.
TEST(WeaponLaser, EveryLevelChangeRebuildsTheBeamsUnderTheSameIdsOnEveryMachine) {
  Session s(31);
  Client& ann = s.addClient(Session::playerNamed("Ann"));
  ASSERT_NE(waitForShipInPlay(s, ann), nullptr);
  Weapon* weapon = nullptr;
  {
    OnRole on(*s.server);
    shipOf(*s.server, ann.hostUID)->installWeapon(2, 7);
    weapon = shipOf(*s.server, ann.hostUID)->getWeapon();
  }
  s.run(0.3);
  std::vector<int32_t> before = idsOf(weapon);
  ASSERT_EQ(before.size(), 3u);
  Weapon* seen = shipOf(ann, ann.hostUID)->getWeapon();
  ASSERT_NE(seen, nullptr);
  EXPECT_EQ(idsOf(seen), before);
  EXPECT_EQ(classesOf(seen), classesOf(weapon));

  {
    OnRole on(*s.server);
    weapon->setPowerLevel(7);
  }
  s.run(0.3);
  std::vector<int32_t> after = idsOf(weapon);
  ASSERT_EQ(after.size(), 3u);
  for (int32_t id : before) {
    EXPECT_EQ(s.server->lookupObject(static_cast<uint32_t>(id)), nullptr)
        << "the old beam is gone, id " << id;
    EXPECT_EQ(ann.lookupObject(static_cast<uint32_t>(id)), nullptr) << "on the client too, id " << id;
    for (int32_t now : after) EXPECT_NE(now, id);
  }
  EXPECT_EQ(idsOf(seen), after);
  EXPECT_EQ(classesOf(seen), classesOf(weapon));
  {
    OnRole on(ann);
    expectOutlets(seen, 7, 1e-3f);
  }

  Client& bob = s.addClient(Session::playerNamed("Bob"));
  ASSERT_TRUE(s.runUntil([&] { return s.allConnected(); }, 10.0));
  s.run(0.3);
  PlayerObject* annAtBob = shipOf(bob, ann.hostUID);
  ASSERT_NE(annAtBob, nullptr);
  ASSERT_NE(annAtBob->getWeapon(), nullptr);
  EXPECT_EQ(idsOf(annAtBob->getWeapon()), after);
  OnRole on(bob);
  expectOutlets(annAtBob->getWeapon(), 7, 1e-3f);
}

// A shot: the hosting machine hears the laser once, through its client, at the level's pitch
// (1 + (-0.25 + 0.05 x 5) = the file's own at level 5), and the ship recoils 8 down.
TEST(WeaponLaser, AShotSoundsOnceAtTheLevelsPitchAndKicksTheShip) {
  FakeClock clock;
  AudioEngine engine;
  Session s(clock, engine, 37, LossyLink::Faults{}, 4);
  Client& c = s.addClient();
  PlayerObject* ship = waitForShipInPlay(s, c);
  ASSERT_NE(ship, nullptr);
  {
    OnRole on(*s.server);
    ship->installWeapon(2, 5);
  }
  s.run(0.5);
  audio::test::advance(44100);  // whatever sounded so far has ended
  ASSERT_LT(loudness(audio::test::advance(2000), 0, 2000), 1e-9);
  {
    OnRole on(*s.server);
    ship->getWeapon()->shoot();
  }
  EXPECT_EQ(ship->kickDistance, -8.0f);
  EXPECT_EQ(ship->kickAmount, 1.0f);
  s.run(0.1);
  PlayerObject* seen = shipOf(c, c.hostUID);
  EXPECT_EQ(seen->kickDistance, -8.0f);
  Decoded laser = decodeOgg("sfx/(laser).ogg");
  ASSERT_EQ(laser.rate, 44100);
  float pan = std::clamp(seen->position.x / 400.0f, -1.0f, 1.0f);
  double left = pan > 0 ? 1.0 - pan : 1.0, right = pan < 0 ? 1.0 + pan : 1.0;
  std::vector<float> mix = audio::test::advance(4000);
  EXPECT_GT(loudness(mix, 0, 4000), 1e-3);
  EXPECT_LT(worstDifference(mix, laser, 0, 4000, 2, left, right, false), 2e-2);
}
