// Rocks and comets on a server without a network: their sizes, and that the server removes them
// once they are out and moving away, and only then.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/MathHelpers.h"
#include "game/core/GameController.h"
#include "game/enemies/Asteroid.h"
#include "game/enemies/Comet.h"
#include "game/enemies/TargetArea.h"
#include "support/ServerWorld.h"
#include "support/WaveLog.h"

using plat::math::Vec3;

namespace {

Asteroid* rock(ServerWorld& world, const Vec3& at, float speed, float direction, int size) {
  SharedBody body(world.server);
  auto* a = new Asteroid();
  world.server.registerObject(a, 0);
  a->construct(false, at, speed, direction, size);
  a->callNetPostReplicate();
  world.gc->getLayer(GameController::ENEMY_LAYER)->add(a);
  return a;
}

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
  std::vector<ObjectReference> rocks(sizeof cases / sizeof cases[0]);
  for (size_t i = 0; i < rocks.size(); ++i)
    rocks[i].set(rock(world, cases[i].at, 10.0f, cases[i].direction, 1));
  world.run(0.1);
  for (size_t i = 0; i < rocks.size(); ++i) EXPECT_EQ(rocks[i].get() == nullptr, cases[i].removed) << i;
}

TEST(Comet, HealthStaysAndTheTailLengthIsItsMargin) {
  ServerWorld world;
  world.join("Ann");
  world.gc->chapter = 7;
  Comet* c = comet(world, Vec3{0.0f, -556.0f, 0.0f}, 150.0f, kPi / 2, 0.5f);
  EXPECT_EQ(c->health, 300) << "not scaled by the star system";
  EXPECT_FLOAT_EQ(c->firstTargetArea()->radius, 50.0f);
  EXPECT_EQ(c->basePoints, 1000);
  ObjectReference rising, leaving, justOut;
  rising.set(c);
  // The margin is twice the skin's width by the scale: 2 x 192 x 0.5 past the edge.
  leaving.set(comet(world, Vec3{0.0f, 300.0f + 193.0f, 0.0f}, 10.0f, kPi / 2, 0.5f));
  justOut.set(comet(world, Vec3{0.0f, 300.0f + 150.0f, 0.0f}, 10.0f, kPi / 2, 0.5f));
  world.run(0.1);
  EXPECT_NE(rising.get(), nullptr) << "below the field but rising into it";
  EXPECT_EQ(leaving.get(), nullptr);
  EXPECT_NE(justOut.get(), nullptr) << "out, but not beyond its margin";
}

}  // namespace
