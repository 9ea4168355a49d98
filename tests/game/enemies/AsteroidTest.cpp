// Rocks and comets on a server without a network: their sizes, and that the server removes them
// once they are out and moving away, and only then.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/MathHelpers.h"
#include "engine/core/SavedOptions.h"
#include "game/core/GameController.h"
#include "game/enemies/Asteroid.h"
#include "game/enemies/Comet.h"
#include "game/enemies/TargetArea.h"
#include "game/weapons/EffectExplosion.h"
#include "game/weapons/EffectPuff.h"
#include "game/weapons/EffectSmoke.h"
#include "game/weapons/EffectSpark.h"
#include "game/weapons/EffectSparks.h"
#include "support/ClientWorld.h"
#include "support/ServerWorld.h"
#include "support/WaveLog.h"

using plat::math::Vec3;

namespace {

// Puts a plain, not lava, rock on the server by hand: it is registered, constructed, given its
// post-replicate call and only then added to the enemy layer. The server may delete it once the
// world runs, so a caller that runs the world should hold an ObjectReference and not this pointer.
Asteroid* rock(ServerWorld& world, const Vec3& at, float speed, float direction, int size) {
  SharedBody body(world.server);
  auto* a = new Asteroid();
  world.server.registerObject(a, 0);
  a->construct(false, at, speed, direction, size);
  a->callNetPostReplicate();
  world.gc->getLayer(GameController::ENEMY_LAYER)->add(a);
  return a;
}

// Follows the same steps as rock(), with a scale in place of a size.
Comet* comet(ServerWorld& world, const Vec3& at, float speed, float direction, float scale) {
  SharedBody body(world.server);
  auto* c = new Comet();
  world.server.registerObject(c, 0);
  c->construct(at, speed, direction, scale);
  c->callNetPostReplicate();
  world.gc->getLayer(GameController::ENEMY_LAYER)->add(c);
  return c;
}

TEST(Asteroid, SizesScaleHealthRadiusPointsAndCoins) {
  const struct {
    int chapter, size;
    int health;
    float scale, radius;
    int points, coins;
  } sizes[] = {{1, 0, 100, 0.6f, 14.4f, 100, 0},
               {1, 1, 200, 1.0f, 24.0f, 200, 1},
               {1, 2, 300, 1.5f, 36.0f, 400, 2},
               {3, 0, 150, 0.6f, 14.4f, 200, 0},
               {3, 2, 450, 1.5f, 36.0f, 500, 2}};
  // Each row gets a new world, so no chapter carries over. The radius is 24 times the scale, as in
  // 24 x 0.6 = 14.4. From chapter 1 to 3 health grows by half, 300 to 450, while points gain a
  // flat 100, 400 to 500.
  for (const auto& s : sizes) {
    ServerWorld world;
    world.gc->chapter = s.chapter;
    Asteroid* a = rock(world, Vec3{}, 100.0f, 0.0f, s.size);
    EXPECT_EQ(a->health, s.health);
    EXPECT_FLOAT_EQ(a->scale.x, s.scale);
    EXPECT_FLOAT_EQ(a->firstTargetArea()->radius, s.radius);
    EXPECT_EQ(a->basePoints, s.points);
    EXPECT_EQ(a->dropCount[Enemy::DROP_COIN], s.coins);
  }
  ServerWorld world;
  EXPECT_FLOAT_EQ(rock(world, Vec3{}, 100.0f, 0.0f, 0)->spinRate, 0.5f);
  EXPECT_FLOAT_EQ(rock(world, Vec3{}, 200.0f, 0.0f, 0)->spinRate, 0.75f);
}

TEST(Asteroid, OnlyWhatIsOutAndMovingAwayIsRemoved) {
  ServerWorld world;
  world.join("Ann");
  const struct {
    Vec3 at;
    float direction;
    bool removed;
  } cases[] = {
      {{600.0f, 0.0f, 0.0f}, 0.0f, true},          // right of the field, going right
      {{600.0f, 0.0f, 0.0f}, kPi, false},          // coming in
      {{0.0f, -500.0f, 0.0f}, 3 * kPi / 2, true},  // below, going down
      {{0.0f, -500.0f, 0.0f}, kPi / 2, false},    {{0.0f, 0.0f, 0.0f}, 0.0f, false},  // inside
  };
  // A reference reads as null once its object is gone, where a plain pointer would dangle.
  std::vector<ObjectReference> rocks(sizeof cases / sizeof cases[0]);
  for (size_t i = 0; i < rocks.size(); ++i)
    rocks[i].set(rock(world, cases[i].at, 10.0f, cases[i].direction, 1));
  // At speed 10 a rock moves only one unit in this time, so each is judged about where the table
  // puts it.
  world.run(0.1);
  for (size_t i = 0; i < rocks.size(); ++i) EXPECT_EQ(rocks[i].get() == nullptr, cases[i].removed) << i;
}

TEST(Comet, HealthStaysAndTheTailLengthIsItsMargin) {
  ServerWorld world;
  world.join("Ann");
  // A rock's health grows with the chapter, so a late chapter would show up any such growth in the
  // comet.
  world.gc->chapter = 7;
  // This starts 256 below the lower edge, beyond its margin of 192, and the run lifts it by only
  // 15. Its upward heading is therefore all that keeps it.
  Comet* c = comet(world, Vec3{0.0f, -556.0f, 0.0f}, 150.0f, kPi / 2, 0.5f);
  EXPECT_EQ(c->health, 300) << "not scaled by the star system";
  EXPECT_FLOAT_EQ(c->firstTargetArea()->radius, 50.0f);
  EXPECT_EQ(c->basePoints, 1000);
  ObjectReference rising, leaving, justOut;
  rising.set(c);
  // The margin is twice the skin's width by the scale: 2 x 192 x 0.5 past the edge.
  leaving.set(comet(world, Vec3{0.0f, 300.0f + 193.0f, 0.0f}, 10.0f, kPi / 2, 0.5f));
  // This is 150 past the edge and also moving away, so only the margin of 192 keeps it; the one
  // above starts at 193, just beyond.
  justOut.set(comet(world, Vec3{0.0f, 300.0f + 150.0f, 0.0f}, 10.0f, kPi / 2, 0.5f));
  world.run(0.1);
  EXPECT_NE(rising.get(), nullptr) << "below the field but rising into it";
  EXPECT_EQ(leaving.get(), nullptr);
  EXPECT_NE(justOut.get(), nullptr) << "out, but not beyond its margin";
}

// Killed on the server, a rock dies on the client in smoke and a lava rock in fire, five puffs
// each, as far and as large as the rock is.
TEST(Asteroid, OnAClientARockDiesInSmokeALavaRockInFireScaledByItsSize) {
  const struct {
    bool lava;
    int size;
    float scale;
  } rocks[] = {{false, 0, 0.6f}, {true, 2, 1.5f}};
  for (const auto& r : rocks) {
    ClientWorld world;
    Asteroid* a = world.spawn<Asteroid>([&r](Asteroid* a) {
      // With no speed the rock stays where it is put, so the puffs can be expected to start at
      // exactly this point.
      a->construct(r.lava, Vec3{-100.0f, 50.0f, 0.0f}, 0.0f, 0.0f, r.size);
    });
    world.run(0.2);
    // The client must already have its own copy, since the burst is looked for on the client after
    // the kill.
    ASSERT_NE(world.onClient(a), nullptr);
    world.kill(a);
    world.run(0.05);
    KivBase* effects = world.clientLayer(GameController::EFFECT_LAYER);
    // The single burst is asserted before firstChild() is used, so a missing one ends the test
    // here and not at a bad pointer.
    ASSERT_EQ(effects->getCount(), 1);
    KivBase* burst = effects->firstChild();
    // The two casts must disagree: a lava rock gives an explosion and no smoke, a plain rock the
    // reverse.
    EXPECT_EQ(dynamic_cast<EffectExplosion*>(burst) != nullptr, r.lava);
    EXPECT_EQ(dynamic_cast<EffectSmoke*>(burst) != nullptr, !r.lava);
    auto puffs = childrenOf<EffectPuff>(burst);
    ASSERT_EQ(puffs.size(), 5u);
    for (const EffectPuff* puff : puffs) {
      EXPECT_EQ(puff->start, (Vec3{-100.0f, 50.0f, 0.0f}));
      // The distance a puff travels grows with the rock: 6 to 30 units at scale 0.6, and 15 to 75
      // at scale 1.5.
      float reach = std::hypot(puff->end.x - puff->start.x, puff->end.y - puff->start.y);
      EXPECT_GE(reach, 10.0f * r.scale - 1e-3f);
      EXPECT_LT(reach, 50.0f * r.scale);
      EXPECT_GE(puff->scale.x, 1.5f * r.scale);
      EXPECT_LT(puff->scale.x, 3.0f * r.scale);
      // The rate is the share of its life a puff passes each second, so 1/3 is a life of 3 s and
      // 1/2 one of 2 s.
      EXPECT_GE(puff->rate, 1.0 / 3.0) << "lives 2 to 3 s";
      EXPECT_LT(puff->rate, 0.5);
    }
    // The burst is for the client alone, so the server's effect layer stays empty.
    EXPECT_EQ(world.serverLayer(GameController::EFFECT_LAYER)->getCount(), 0);
  }
}

TEST(Comet, OnAClientItBurstsIntoVioletSparksFewerAtTheLowestDetail) {
  // Detail 1 expects the full 20 sparks and detail 0 half of them, with a new world for each so
  // that no shower is left over from the other.
  for (int detail : {1, 0}) {
    ClientWorld world;
    SavedOptions::setDetailLevel(detail);
    Comet* c = world.spawn<Comet>([](Comet* c) {
      c->construct(Vec3{0.0f, 0.0f, 0.0f}, 0.0f, kPi / 2, 0.5f);
    });
    world.run(0.2);
    ASSERT_NE(world.onClient(c), nullptr);
    world.kill(c);
    // The run is long enough to bring the kill to the client and far shorter than the one second a
    // spark lives, so the whole shower can still be counted.
    world.run(0.05);
    auto showers = childrenOf<EffectSparks>(world.clientLayer(GameController::EFFECT_LAYER));
    ASSERT_EQ(showers.size(), 1u);
    EXPECT_EQ(showers[0]->colour, 0xFFC040FFu);
    EXPECT_EQ(showers[0]->flashSize, 3.0f);
    auto sparks = childrenOf<EffectSpark>(showers[0]);
    EXPECT_EQ(sparks.size(), detail >= 1 ? 20u : 10u) << detail;
    for (const EffectSpark* s : sparks) {
      EXPECT_GE(s->distance, 25.0f);
      EXPECT_LT(s->distance, 150.0f);
      EXPECT_EQ(s->rate, 1.0);
    }
  }
}

}  // namespace
