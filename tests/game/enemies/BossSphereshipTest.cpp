// The sphere ship's four green beams, as the server fires them and the client receives them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/audio/Sound.h"
#include "engine/core/Kiv.h"
#include "engine/core/MathHelpers.h"
#include "engine/core/ResourceManager.h"
#include "game/core/Navigator.h"
#include "game/enemies/BossSphereship.h"
#include "game/enemies/Egg.h"
#include "game/weapons/BulletTaperGreen.h"
#include "game/weapons/EffectExplosion.h"
#include "game/weapons/EffectSmoke.h"
#include "game/weapons/EffectSparks.h"
#include "support/ClientWorld.h"
#include "support/WaveLog.h"

using plat::math::Vec3;

// On arrival at the end of its entry, 4 s after it was made, it fires four beams of one second
// right, up, left and down from where it is, each opening to pi/8 with the sphere as its source;
// the client has the same beams. When the sphere dies its beams vanish on both machines.
TEST(BossSphereship, OnEachArrivalItFiresFourBeamsAlongTheAxesThatEndWithIt) {
  ClientWorld world;
  BossSphereship* sphere = world.spawn<BossSphereship>([](BossSphereship* s) { s->construct(); });
  KivBase* shots = world.serverLayer(GameController::ENEMY_SHOT_LAYER);
  world.run(3.8);
  EXPECT_EQ(shots->firstChild(), nullptr);
  ASSERT_TRUE(world.session.runUntil([&] { return shots->firstChild() != nullptr; }, 0.5));
  std::vector<BulletTaperGreen*> beams = childrenOf<BulletTaperGreen>(shots);
  ASSERT_EQ(beams.size(), 4u);
  const Vec3 at = sphere->position;
  world.run(0.2);
  for (size_t i = 0; i < beams.size(); ++i) {
    EXPECT_NEAR(beams[i]->heading, static_cast<float>(i) * kPi / 2.0f, 1e-6f);
    EXPECT_EQ(beams[i]->spread, kPi / 8.0f);
    EXPECT_EQ(beams[i]->progressRate, 1.0);
    EXPECT_EQ(beams[i]->source.get(), sphere);
    EXPECT_EQ(beams[i]->position, at);
    BulletTaperGreen* seen = world.onClient(beams[i]);
    ASSERT_NE(seen, nullptr);
    EXPECT_EQ(seen->source.get(), world.onClient(sphere));
  }
  std::vector<int32_t> ids;
  for (BulletTaperGreen* b : beams) ids.push_back(b->UID);
  world.kill(sphere);
  world.run(0.3);
  EXPECT_EQ(shots->firstChild(), nullptr);
  for (int32_t id : ids) EXPECT_EQ(world.onClient(id), nullptr);
}

namespace {

double lastHeard(const char* sound) {
  return kiv->pResourceManager->get<Sound>(sound)->lastPlayTime;
}

}  // namespace

// A volley on each arrival: the first 4 s after it was made, at the end of its entry, then 4 s
// after the previous, each from where it arrived, inside the field's hops of x -300..300 and y -150..200.
TEST(BossSphereship, ItFiresEveryFourSecondsOnArrival) {
  ClientWorld world;
  BossSphereship* sphere = world.spawn<BossSphereship>([](BossSphereship* s) { s->construct(); });
  const double start = world.session.now();
  KivBase* shots = world.serverLayer(GameController::ENEMY_SHOT_LAYER);
  std::vector<double> volleys;
  int32_t newest = 0;
  while (world.session.now() - start < 17.0) {
    world.session.frame();
    std::vector<BulletTaperGreen*> beams = childrenOf<BulletTaperGreen>(shots);
    int32_t top = 0;
    for (BulletTaperGreen* b : beams) top = std::max(top, b->UID);
    if (top <= newest) continue;
    newest = top;
    volleys.push_back(world.session.now() - start);
    int fresh = 0;
    for (BulletTaperGreen* b : beams) fresh += b->UID > top - 4 ? 1 : 0;
    EXPECT_EQ(fresh, 4);
    EXPECT_GE(sphere->position.x, -300.0f - 1e-3f);
    EXPECT_LE(sphere->position.x, 300.0f + 1e-3f);
    EXPECT_GE(sphere->position.y, -150.0f - 1e-3f);
    EXPECT_LE(sphere->position.y, 200.0f + 1e-3f);
  }
  ASSERT_EQ(volleys.size(), 4u);
  // Each hop's end is seen in the frame after it, two frames of 0.01 s at most.
  for (size_t i = 0; i < volleys.size(); ++i)
    EXPECT_NEAR(volleys[i] - (i > 0 ? volleys[i - 1] : 0.0), 4.0, 0.025) << i;
}

// On the client it spins by time, not by frame: at 20 frames a second it gathers spin as the way it
// moves says, 5 radians a second for every second it moves one way, and stays within two turns a
// second, turning by it. The server does not spin it.
TEST(BossSphereship, OnTheClientItSpinsByTimeWhateverTheFrameRate) {
  ClientWorld world;
  world.session.setFrameLength(0.05);
  BossSphereship* sphere = world.spawn<BossSphereship>([](BossSphereship* s) { s->construct(); });
  world.run(0.5);
  BossSphereship* seen = world.onClient(sphere);
  ASSERT_NE(seen, nullptr);
  float expected = seen->spin;
  float angle = seen->rotation.z;
  float largest = 0.0f;
  for (int i = 0; i < 400; ++i) {
    world.session.frame();
    expected =
        std::clamp(expected - 5.0f * 0.05f * std::cos(seen->getNavigator()->worldHeading), -kTwoPi, kTwoPi);
    angle += expected * 0.05f;
    ASSERT_NEAR(seen->spin, expected, 1e-3f) << i;
    ASSERT_NEAR(wrapAngle(seen->rotation.z - angle), 0.0f, 1e-2f) << i;
    largest = std::max(largest, std::fabs(seen->spin));
  }
  EXPECT_GT(largest, 1.0f) << "it rolled one way or the other";
  EXPECT_EQ(sphere->spin, 0.0f);
}

// A hit that leaves it alive ricochets at most every half second; the fatal one does not. It dies
// in purple smoke, pink sparks and fire on the client with a boss's explosion, and leaves the
// other enemies' shots in flight.
TEST(BossSphereship, HitsRicochetAndItsDeathLeavesOtherShots) {
  ClientWorld world;
  world.run(1.0);
  BossSphereship* sphere = world.spawn<BossSphereship>([](BossSphereship* s) { s->construct(); });
  world.run(0.5);
  auto ricocheted = [] {
    return std::max({lastHeard("ricochet1"), lastHeard("ricochet2"), lastHeard("ricochet3")});
  };
  auto hit = [&](int amount) {
    OnRole on(*world.session.server);
    sphere->takeDamage(nullptr, amount, 0, sphere->position, sphere->firstTargetArea());
  };
  double before = ricocheted();
  hit(10);
  world.run(0.1);
  double first = ricocheted();
  EXPECT_GT(first, before);
  hit(10);
  world.run(0.1);
  EXPECT_EQ(ricocheted(), first);
  {
    OnRole on(*world.session.server);
    SharedBody body(*world.session.server);
    Egg::lay(Vec3{0.0f, 0.0f, 0.0f}, -kPi / 2.0f, 10.0f, true, false);
  }
  world.run(0.6);
  double boom = lastHeard("explosionBoss");
  world.kill(sphere);
  world.run(0.2);
  EXPECT_EQ(ricocheted(), first) << "the killing hit";
  EXPECT_GT(lastHeard("explosionBoss"), boom);
  EXPECT_EQ(childrenOf<Egg>(world.serverLayer(GameController::ENEMY_SHOT_LAYER)).size(), 1u);
  KivBase* effects = world.clientLayer(GameController::EFFECT_LAYER);
  EXPECT_EQ(childrenOf<EffectSmoke>(effects).size(), 1u);
  EXPECT_EQ(childrenOf<EffectSparks>(effects).size(), 1u);
  EXPECT_EQ(childrenOf<EffectExplosion>(effects).size(), 1u);
}
