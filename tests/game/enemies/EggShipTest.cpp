// The egg ship firing its bursts of eggs out of its tube, as the server makes them and the client
// receives them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/audio/Sound.h"
#include "engine/core/Kiv.h"
#include "engine/core/MathHelpers.h"
#include "engine/core/ResourceManager.h"
#include "engine/graphics/Skin.h"
#include "game/core/Navigator.h"
#include "game/enemies/Egg.h"
#include "game/enemies/EggShip.h"
#include "game/enemies/TargetArea.h"
#include "game/weapons/EffectExplosion.h"
#include "game/weapons/EffectPuff.h"
#include "support/ClientWorld.h"

using plat::math::Vec3;

namespace {

std::vector<Egg*> eggsOn(KivBase* layer) {
  return childrenOf<Egg>(layer);
}

}  // namespace

// Heading up and to the right, the ship fires its first burst of four eggs after 3 seconds, in every
// star system, 0.25 s apart, backwards from 30 behind its centre at 200 a second, in the dark skin; each
// arrives on the client with its speed.
TEST(EggShip, ItFiresBurstsOfFourEggsBackwardsOutOfItsTube) {
  for (int chapter : {0, 5, 10}) {
    SCOPED_TRACE(chapter);
    ClientWorld world;
    world.serverGc()->chapter = chapter;
    const float heading = 0.5f;
    EggShip* ship = world.spawn<EggShip>([&](EggShip* s) {
      s->construct();
      s->getNavigator()->jumpTo(Vec3{100.0f, 50.0f, 0.0f}, heading, 0.0f);
    });
    KivBase* shots = world.serverLayer(GameController::ENEMY_SHOT_LAYER);
    world.run(2.9);
    EXPECT_TRUE(eggsOn(shots).empty()) << "the first pause is 3 s";
    ASSERT_TRUE(world.session.runUntil([&] { return shots->firstChild() != nullptr; }, 0.5));
    world.run(0.9);
    std::vector<Egg*> eggs = eggsOn(shots);
    ASSERT_EQ(eggs.size(), 4u);
    const Vec3 back{std::cos(heading + kPi), std::sin(heading + kPi), 0.0f};
    for (Egg* egg : eggs) {
      EXPECT_EQ(egg->skin, kiv->pResourceManager->get<Skin>("egg:3"));
      EXPECT_NEAR(egg->velocity.x, 200.0f * back.x, 0.5f);
      EXPECT_NEAR(egg->velocity.y, 200.0f * back.y, 0.5f);
      // Back along its line of flight from the tube.
      Vec3 fromTube = egg->position - (ship->position + back * 30.0f);
      EXPECT_NEAR(fromTube.x * back.y - fromTube.y * back.x, 0.0f, 0.5f);
      EXPECT_GT(fromTube.x * back.x + fromTube.y * back.y, -0.5f);
      Egg* seen = world.onClient(egg);
      ASSERT_NE(seen, nullptr);
      EXPECT_EQ(seen->velocity, egg->velocity) << "made of what the client receives";
    }
    // 0.25 s apart: 50 units of flight between neighbours.
    for (size_t i = 1; i < eggs.size(); ++i) {
      Vec3 d = eggs[i - 1]->position - eggs[i]->position;
      EXPECT_NEAR(std::sqrt(d.x * d.x + d.y * d.y), 50.0f, 1.0f) << i;
    }
  }
}

// Its health grows with the star system, its points do not.
TEST(EggShip, ItsHealthGrowsWithTheStarSystemAndItsPointsDoNot) {
  const struct { int chapter, health; } systems[] = {{0, 1000}, {1, 1000}, {2, 1200}, {7, 2200}, {12, 3200}};
  for (const auto& s : systems) {
    SCOPED_TRACE(s.chapter);
    ClientWorld world;
    for (GameController* gc : {world.serverGc(), world.clientGc()}) gc->chapter = s.chapter;
    EggShip* ship = world.spawn<EggShip>([](EggShip* e) { e->construct(); });
    world.run(0.1);
    EggShip* seen = world.onClient(ship);
    ASSERT_NE(seen, nullptr);
    for (EggShip* e : {ship, seen}) {
      EXPECT_EQ(e->health, s.health);
      EXPECT_EQ(e->basePoints, 7000);
      ASSERT_NE(e->firstTargetArea(), nullptr);
      EXPECT_EQ(e->firstTargetArea()->radius, 40.0f);
    }
  }
}

// Hits ricochet off its hull with one of three sounds on the client, at most every half second of
// the game clock; the hit that kills it sounds no ricochet but bursts it in five puffs with the
// sound of a medium explosion.
TEST(EggShip, HitsRicochetAtMostEveryHalfSecondAndTheLastBurstsIt) {
  ClientWorld world;
  EggShip* ship = world.spawn<EggShip>([](EggShip* s) {
    s->construct();
    s->getNavigator()->jumpTo(Vec3{0.0f, 100.0f, 0.0f}, 0.0f, 0.0f);
  });
  world.run(0.6);  // past the first half second of the game clock
  ASSERT_NE(world.onClient(ship), nullptr);
  auto ricochet = [] {
    double last = 0.0;
    for (const char* name : {"ricochet1", "ricochet2", "ricochet3"})
      last = std::max(last, kiv->pResourceManager->get<Sound>(name)->lastPlayTime);
    return last;
  };
  EggShip* seen = world.onClient(ship);
  double heard = ricochet();
  double last = seen->lastRicochetTime;
  int ricochets = 0;
  // Ten hits 0.2 s apart: a ricochet at the first, the fourth, the seventh and the tenth (a
  // sound still playing may keep its next play silent).
  for (int hit = 0; hit < 10; ++hit) {
    {
      OnRole on(*world.session.server);
      ship->takeDamage(nullptr, 10, 0, ship->position, ship->firstTargetArea());
    }
    for (int frame = 0; frame < 20; ++frame) {
      world.session.frame();
      if (seen->lastRicochetTime != last) ++ricochets;
      last = seen->lastRicochetTime;
    }
  }
  EXPECT_EQ(ricochets, 4);
  EXPECT_GT(ricochet(), heard);
  EXPECT_EQ(ship->lastRicochetTime, 0.0) << "the server sounds nothing";
  EXPECT_TRUE(childrenOf<EffectExplosion>(world.clientLayer(GameController::EFFECT_LAYER)).empty());

  double boom = kiv->pResourceManager->get<Sound>("explosionMedium")->lastPlayTime;
  world.run(0.6);
  heard = ricochet();
  world.kill(ship);
  world.run(0.1);
  EXPECT_EQ(ricochet(), heard) << "the fatal hit does not ricochet";
  EXPECT_GT(kiv->pResourceManager->get<Sound>("explosionMedium")->lastPlayTime, boom);
  std::vector<EffectExplosion*> bursts =
      childrenOf<EffectExplosion>(world.clientLayer(GameController::EFFECT_LAYER));
  ASSERT_EQ(bursts.size(), 1u);
  std::vector<EffectPuff*> puffs = childrenOf<EffectPuff>(bursts[0]);
  ASSERT_EQ(puffs.size(), 5u);
  for (const EffectPuff* puff : puffs) EXPECT_EQ(puff->colour, 0xFFFF8080u);
}
