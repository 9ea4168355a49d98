// The saucer dropping its zigzag bolts, as the server makes them and the client receives them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/audio/Sound.h"
#include "engine/core/Kiv.h"
#include "engine/core/ResourceManager.h"
#include "game/core/Navigator.h"
#include "game/enemies/FlyingSaucer.h"
#include "game/enemies/TargetArea.h"
#include "game/weapons/BulletZigZag.h"
#include "support/ClientWorld.h"
#include "support/ReceivedCall.h"

using plat::math::Vec3;

// Straight down from where it is, at its bolt speed, in bursts of one, two from star system 5 and
// three from system 10, 0.25 s apart, once a second; the same bolts on the client.
TEST(FlyingSaucer, ItDropsZigzagBoltsInBurstsThatGrowWithTheStarSystem) {
  const struct {
    int chapter;
    size_t burst;
  } systems[] = {{0, 1}, {4, 1}, {5, 2}, {9, 2}, {10, 3}};
  for (const auto& s : systems) {
    SCOPED_TRACE(s.chapter);
    ClientWorld world;
    world.serverGc()->chapter = s.chapter;
    FlyingSaucer* saucer = world.spawn<FlyingSaucer>([](FlyingSaucer* f) {
      f->construct(2);
      f->getNavigator()->jumpTo(Vec3{-100.0f, 200.0f, 0.0f}, 0.0f, 0.0f);
    });
    KivBase* shots = world.serverLayer(GameController::ENEMY_SHOT_LAYER);
    ASSERT_TRUE(world.session.runUntil([&] { return shots->firstChild() != nullptr; }, 1.2));
    world.run(0.7);
    std::vector<BulletZigZag*> bolts = childrenOf<BulletZigZag>(shots);
    ASSERT_EQ(bolts.size(), s.burst);
    for (BulletZigZag* bolt : bolts) {
      EXPECT_EQ(bolt->speed, saucer->boltSpeed);
      EXPECT_NEAR(bolt->position.x, saucer->position.x, 1e-3f);
      EXPECT_LT(bolt->position.y, saucer->position.y);
      EXPECT_NEAR(bolt->headingDir.x, 0.0f, 1e-5f);
      EXPECT_NEAR(bolt->headingDir.y, -1.0f, 1e-5f);
      BulletZigZag* seen = world.onClient(bolt);
      ASSERT_NE(seen, nullptr);
      EXPECT_EQ(seen->speed, bolt->speed);
    }
    for (size_t i = 1; i < bolts.size(); ++i)
      EXPECT_NEAR(bolts[i]->position.y - bolts[i - 1]->position.y, 0.25f * saucer->boltSpeed, 1.0f) << i;
  }
}

// A variant the wire names outside the four sizes fails the read of the construct call.
TEST(FlyingSaucer, AVariantFromTheWireOutsideTheSizesIsARefusedRead) {
  ClientWorld world;
  FlyingSaucer* saucer = world.spawn<FlyingSaucer>([](FlyingSaucer* f) { f->construct(0); });
  OnRole on(*world.session.server);
  for (int32_t variant : {-1, 0, 3, 4, 1 << 30}) {
    bool read = received("RPC_FlyingSaucer_construct", [&](Packet& out) {
      KivBase* target = saucer;
      out.doPointer2(target);
      out.doInt(variant);
    });
    EXPECT_EQ(read, variant >= 0 && variant < FlyingSaucer::VARIANTS) << variant;
  }
}

// Each size has its sphere, health and points; the health grows with the star system, the points
// do not.
TEST(FlyingSaucer, EachSizeHasItsSphereHealthAndPoints) {
  const struct {
    int variant, chapter;
    float scale, radius;
    int health, points;
  } cases[] = {{0, 0, 0.5f, 9.0f, 100, 3000},
               {1, 1, 0.75f, 13.5f, 200, 4000},
               {2, 5, 1.0f, 18.0f, 700, 5000},
               {3, 5, 1.5f, 27.0f, 800, 6000},
               {3, 12, 1.5f, 27.0f, 1500, 6000}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.variant << " in " << c.chapter);
    ClientWorld world;
    for (GameController* gc : {world.serverGc(), world.clientGc()}) gc->chapter = c.chapter;
    FlyingSaucer* saucer = world.spawn<FlyingSaucer>([&](FlyingSaucer* f) { f->construct(c.variant); });
    world.run(0.1);
    FlyingSaucer* seen = world.onClient(saucer);
    ASSERT_NE(seen, nullptr);
    for (FlyingSaucer* f : {saucer, seen}) {
      EXPECT_EQ(f->variant, c.variant);
      EXPECT_EQ(f->health, c.health);
      EXPECT_EQ(f->basePoints, c.points);
      EXPECT_EQ(f->scale.x, c.scale);
      ASSERT_NE(f->firstTargetArea(), nullptr);
      EXPECT_EQ(f->firstTargetArea()->radius, c.radius);
    }
  }
}

// The engine hums once, on the client, when the saucer first shows; one that never shows never
// hums.
TEST(FlyingSaucer, ItsEngineSoundPlaysOnceWhenItFirstShows) {
  for (float y : {100.0f, 2000.0f}) {
    SCOPED_TRACE(y);
    ClientWorld world;
    double heard = kiv->pResourceManager->get<Sound>("saucerEngine")->lastPlayTime;
    FlyingSaucer* saucer = world.spawn<FlyingSaucer>([&](FlyingSaucer* f) {
      f->construct(1);
      f->getNavigator()->jumpTo(Vec3{0.0f, y, 0.0f}, 0.0f, 0.0f);
    });
    int plays = 0;
    world.session.runUntil(
        [&] {
          double now = kiv->pResourceManager->get<Sound>("saucerEngine")->lastPlayTime;
          if (now != heard) ++plays;
          heard = now;
          return false;
        },
        3.0);
    ASSERT_NE(world.onClient(saucer), nullptr);
    EXPECT_EQ(plays, y < 300.0f ? 1 : 0);
    EXPECT_EQ(world.onClient(saucer)->bEngineSoundPending, y > 300.0f);
  }
}
