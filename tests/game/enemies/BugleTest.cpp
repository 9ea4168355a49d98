// The egg-drone: its beep and zap on the server's clock, the laser that the server tests against
// the ships, and what a client sees and hears of it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "engine/audio/Sound.h"
#include "engine/core/Kiv.h"
#include "engine/core/MathHelpers.h"
#include "engine/core/ResourceManager.h"
#include "engine/core/SavedOptions.h"
#include "game/core/GameController.h"
#include "game/core/Navigator.h"
#include "game/core/PlayerObject.h"
#include "game/enemies/Bugle.h"
#include "game/enemies/TargetArea.h"
#include "game/weapons/EffectFlare.h"
#include "game/weapons/EffectLaserGreen.h"
#include "game/weapons/EffectSpark.h"
#include "game/weapons/EffectSparks.h"
#include "support/ClientWorld.h"
#include "support/ShootingRange.h"
#include "support/WaveLog.h"

using plat::math::Vec3;

namespace {

constexpr double kFrame = ServerWorld::FRAME;

// Standing at the place, its first beep far off unless the test asks for it.
Bugle* spawnBugle(ServerWorld& world, int32_t facing, const Vec3& at, double firstDelay = 1000.0) {
  OnRole on(world.server);
  SharedBody body(world.server);
  auto* drone = new Bugle();
  world.server.registerObject(drone, 0);
  drone->construct(firstDelay, 2.0, facing);
  drone->callNetPostReplicate();
  drone->getNavigator()->jumpTo(at, 0.0f, 0.0f);
  world.gc->getLayer(GameController::ENEMY_LAYER)->add(drone);
  return drone;
}

PlayerObject* shipOf(PlayerInfo* p) {
  return static_cast<PlayerObject*>(p->ship.get());
}

void zap(ShootingRange& r, Bugle* drone) {
  OnRole on(r.world.server);
  drone->attack(drone->position, 0);
}

// Standing where the test puts them before any drone comes, so that none runs into one.
void placeShips(ShootingRange& r, std::initializer_list<std::pair<PlayerObject*, Vec3>> ships) {
  for (const auto& [ship, at] : ships) ship->truePosition = at;
  r.run(0.2, kFrame);
  for (const auto& [ship, at] : ships) {
    ASSERT_NEAR(ship->position.x, at.x, 0.5f);
    ASSERT_NEAR(ship->position.y, at.y, 0.5f);
  }
}

// Ann's ship and Bob's, both in play and out of their spawn shields, both on the line of a drone's
// laser; Ann's sphere is listed first, Bob's ship is the nearer.
TEST(Bugle, TheLaserDestroysTheFirstListedShipOnItsLineNotTheNearest) {
  ShootingRange r;
  PlayerInfo* bob = r.world.join("Bob");
  r.run(4.0, kFrame);
  placeShips(r, {{r.ship(), {250.0f, -150.0f, 0.0f}}, {shipOf(bob), {-100.0f, -150.0f, 0.0f}}});
  Bugle* drone = spawnBugle(r.world, 1, Vec3{-300.0f, -135.0f, 0.0f});
  r.frame(kFrame);
  ASSERT_EQ(r.ship()->state, PlayerObject::IN_PLAY);
  ASSERT_EQ(shipOf(bob)->state, PlayerObject::IN_PLAY);
  ASSERT_FALSE(r.ship()->isProtected());
  ASSERT_FALSE(shipOf(bob)->isProtected());
  Vec3 muzzle = drone->muzzle();
  EXPECT_NEAR(muzzle.x, -252.0f, 1e-3f);
  EXPECT_NEAR(muzzle.y, -150.0f, 1e-3f);

  zap(r, drone);
  EXPECT_EQ(r.ship()->state, PlayerObject::DESTROYED);
  EXPECT_EQ(shipOf(bob)->state, PlayerObject::IN_PLAY) << "one ship a zap";
  zap(r, drone);
  EXPECT_EQ(shipOf(bob)->state, PlayerObject::DESTROYED) << "the destroyed ship's sphere is off";
}

// One ship against one drone at (0, -135): the laser runs from the muzzle, 48 ahead of the drone
// and 15 below it, across the field the way the drone faces, as thin as a line. A ship behind the
// muzzle by more than its radius, beside the line by more than its radius or still in its spawn
// shield is not destroyed.
TEST(Bugle, TheLaserRunsFromTheMuzzleTheWayTheDroneFaces) {
  constexpr float kLine = -150.0f, kRadius = PlayerObject::HIT_RADIUS;
  const struct {
    int32_t facing;
    float x, y;
    bool shielded, destroyed;
  } cases[] = {
      {1, 300.0f, kLine, false, true},
      {1, 120.0f, kLine + kRadius - 1.0f, false, true},
      {1, 200.0f, kLine - kRadius - 1.0f, false, false},
      {1, 48.0f - kRadius + 3.0f, kLine, false, true},
      {1, 48.0f - kRadius - 1.0f, kLine, false, false},
      {1, -200.0f, kLine, false, false},
      {-1, -300.0f, kLine, false, true},
      {-1, 200.0f, kLine, false, false},
      {1, 300.0f, kLine, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.facing << " at " << c.x << ", " << c.y
                                    << (c.shielded ? " shielded" : ""));
    ShootingRange r;
    if (!c.shielded) r.run(2.0, kFrame);
    placeShips(r, {{r.ship(), {c.x, c.y, 0.0f}}});
    Bugle* drone = spawnBugle(r.world, c.facing, Vec3{0.0f, -135.0f, 0.0f});
    r.frame(kFrame);
    ASSERT_EQ(r.ship()->state, PlayerObject::IN_PLAY);
    ASSERT_EQ(r.ship()->isProtected(), c.shielded);
    EXPECT_NEAR(drone->muzzle().x, 48.0f * static_cast<float>(c.facing), 1e-3f);
    EXPECT_NEAR(drone->muzzle().y, kLine, 1e-3f);
    zap(r, drone);
    EXPECT_EQ(r.ship()->state, c.destroyed ? PlayerObject::DESTROYED : PlayerObject::IN_PLAY);
  }
}

double lastHeard(const std::string& sound) {
  return kiv->pResourceManager->get<Sound>(sound)->lastPlayTime;
}

double lastRicochet() {
  double last = 0.0;
  for (int i = 1; i <= 3; ++i) last = std::max(last, lastHeard("ricochet" + std::to_string(i)));
  return last;
}

struct Change {
  int32_t state;
  double at;
};

// Beep after the first delay, zap half a second later, beep again the interval after the zap: on
// the server's clock, and on the client when the server's change arrives, never before. Each beep
// flashes at the light on top of the drone on the client alone, each zap draws the green beam from
// the muzzle there; the client hears both.
TEST(Bugle, ItBeepsAndZapsOnTheServersClockAndTheClientShowsEach) {
  ClientWorld world;
  Bugle* drone = world.spawn<Bugle>([](Bugle* b) { b->construct(1.0, 2.0, -1); });
  {
    OnRole on(*world.session.server);
    drone->getNavigator()->jumpTo(Vec3{100.0f, 50.0f, 0.0f}, 0.0f, 0.0f);
  }
  double start = world.session.now();
  double beeped = lastHeard("bugleBeep"), zapped = lastHeard("bugleZap");
  world.run(0.1);
  Bugle* seen = world.onClient(drone);
  ASSERT_NE(seen, nullptr);
  std::vector<Change> onServer, onClient;
  size_t flashes = 0, beams = 0;
  while (world.session.now() < start + 4.3) {
    world.session.frame();
    double now = world.session.now() - start;
    if (onServer.empty() || onServer.back().state != drone->state) onServer.push_back({drone->state, now});
    if (onClient.empty() || onClient.back().state != seen->state) {
      onClient.push_back({seen->state, now});
      if (seen->state == Bugle::BEEP) {
        auto flash = childrenOf<EffectFlare>(seen);
        ASSERT_EQ(flash.size(), 1u) << now;
        EXPECT_EQ(flash[0]->colour, 0xFFFFFFFFu);
        EXPECT_NEAR(flash[0]->position.x, seen->position.x, 1e-3f);
        EXPECT_NEAR(flash[0]->position.y, seen->position.y + 58.0f, 1e-3f);
        EXPECT_GT(lastHeard("bugleBeep"), beeped);
        beeped = lastHeard("bugleBeep");
        ++flashes;
      }
      if (seen->state == Bugle::ZAP) {
        auto beam = childrenOf<EffectLaserGreen>(world.clientLayer(GameController::LOW_EFFECT_LAYER));
        ASSERT_EQ(beam.size(), 1u) << now;
        EXPECT_NEAR(beam[0]->position.x, seen->position.x - 48.0f, 0.01f) << "mirrored";
        EXPECT_NEAR(beam[0]->position.y, seen->position.y - 15.0f, 0.01f);
        EXPECT_NEAR(beam[0]->endFlare->position.x, beam[0]->position.x - 800.0f, 0.01f) << "leftwards";
        EXPECT_GT(lastHeard("bugleZap"), zapped);
        zapped = lastHeard("bugleZap");
        ++beams;
      }
    }
    EXPECT_TRUE(childrenOf<EffectFlare>(drone).empty());
    EXPECT_EQ(world.serverLayer(GameController::LOW_EFFECT_LAYER)->getCount(), 0);
  }
  const struct {
    int32_t state;
    double at;
  } expected[] = {{0, 0.1}, {Bugle::BEEP, 1.0}, {Bugle::ZAP, 1.5}, {Bugle::BEEP, 3.5}, {Bugle::ZAP, 4.0}};
  ASSERT_EQ(onServer.size(), std::size(expected));
  ASSERT_EQ(onClient.size(), std::size(expected));
  for (size_t i = 1; i < std::size(expected); ++i) {
    EXPECT_EQ(onServer[i].state, expected[i].state) << i;
    EXPECT_NEAR(onServer[i].at, expected[i].at, kFrame + 1e-6) << i;
    EXPECT_EQ(onClient[i].state, expected[i].state) << i;
    EXPECT_GE(onClient[i].at, onServer[i].at) << i;
    EXPECT_LE(onClient[i].at, onServer[i].at + 0.05) << i;
  }
  EXPECT_EQ(flashes, 2u);
  EXPECT_EQ(beams, 2u);
  world.run(0.5);
  EXPECT_TRUE(childrenOf<EffectFlare>(seen).empty()) << "a flash lasts 0.4 s";
}

// Shots ricochet off it: two hits within half a second give one sound, one after that another,
// and the killing hit none; it dies in reddish sparks, half as many at the lowest detail, with its
// small explosion. A left-facing drone is mirrored on every machine.
TEST(Bugle, ShotsRicochetOffItAtMostTwiceASecondAndItDiesInSparks) {
  for (int detail : {1, 0}) {
    SCOPED_TRACE(detail);
    ClientWorld world;
    SavedOptions::setDetailLevel(detail);
    Bugle* drone = world.spawn<Bugle>([](Bugle* b) { b->construct(1000.0, 2.0, -1); });
    world.run(1.0);
    Bugle* seen = world.onClient(drone);
    ASSERT_NE(seen, nullptr);
    for (Bugle* b : {drone, seen}) {
      EXPECT_EQ(b->scale.x, -1.0f);
      EXPECT_NEAR(b->heading, kPi, 1e-6f);
      EXPECT_EQ(b->basePoints, 15000);
    }
    auto hit = [&](int amount) {
      OnRole on(*world.session.server);
      world.serverGc()->damageAllEnemies(nullptr, amount, 2, drone->position);
    };
    double before = lastRicochet();
    hit(10);
    world.run(0.1);
    double first = lastRicochet();
    EXPECT_GT(first, before);
    hit(10);
    world.run(0.2);
    EXPECT_EQ(lastRicochet(), first);
    world.run(0.4);
    hit(10);
    world.run(0.1);
    double third = lastRicochet();
    EXPECT_GT(third, first);
    EXPECT_EQ(seen->health, drone->health);
    world.run(0.6);
    double exploded = lastHeard("explosionSmall");
    hit(drone->health);
    world.run(0.1);
    EXPECT_EQ(lastRicochet(), third) << "the killing hit";
    EXPECT_GT(lastHeard("explosionSmall"), exploded);
    auto showers = childrenOf<EffectSparks>(world.clientLayer(GameController::EFFECT_LAYER));
    ASSERT_EQ(showers.size(), 1u);
    EXPECT_EQ(showers[0]->colour, 0xFF8080FFu);
    EXPECT_EQ(childrenOf<EffectSpark>(showers[0]).size(), detail >= 1 ? 10u : 5u);
    EXPECT_EQ(world.serverLayer(GameController::EFFECT_LAYER)->getCount(), 0);
  }
}

}  // namespace
