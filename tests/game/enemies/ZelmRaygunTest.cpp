// The final boss's raygun: its cycle and its wide beam, as the server runs them and the client
// receives them.
#include <gtest/gtest.h>

#include <vector>

#include "engine/audio/Sound.h"
#include "engine/core/Kiv.h"
#include "engine/core/MathHelpers.h"
#include "engine/core/ResourceManager.h"
#include "game/enemies/ZelmRaygun.h"
#include "game/weapons/BulletTaperZelm.h"
#include "support/ClientWorld.h"

using plat::math::Vec3;

// After its slide and its charge the gun fires one wide beam straight down from 120 below it,
// opening to pi/16 over its 1.33 s with the gun as its source; the client has the same beam, and
// both end at the end of its life. Then the next round of the gun fires the next beam.
TEST(ZelmRaygun, ItFiresAWideBeamStraightDownFromBelowIt) {
  ClientWorld world;
  ZelmRaygun* gun = world.spawn<ZelmRaygun>([](ZelmRaygun* g) { g->construct(-100.0f, 100.0f); });
  KivBase* shots = world.serverLayer(GameController::ENEMY_SHOT_LAYER);
  ASSERT_TRUE(world.session.runUntil([&] { return shots->firstChild() != nullptr; }, 15.0));
  auto* beam = dynamic_cast<BulletTaperZelm*>(shots->firstChild());
  ASSERT_NE(beam, nullptr);
  EXPECT_EQ(beam->nextSibling(), nullptr);
  EXPECT_NEAR(beam->position.x, gun->position.x, 0.1f);
  EXPECT_NEAR(beam->position.y, gun->position.y - 120.0f, 0.1f);
  EXPECT_NEAR(beam->heading, 3.0f * kPi / 2.0f, 1e-6f);
  EXPECT_EQ(beam->spread, kPi / 16.0f);
  EXPECT_EQ(beam->progressRate, 0.75);
  EXPECT_EQ(beam->source.get(), gun);
  int32_t id = beam->UID;
  world.run(0.1);
  auto* seen = dynamic_cast<BulletTaperZelm*>(world.onClient(id));
  ASSERT_NE(seen, nullptr);
  EXPECT_EQ(seen->position, beam->position) << "where the server's stands";
  EXPECT_EQ(seen->source.get(), world.onClient(gun));
  world.run(1.4);
  EXPECT_EQ(world.session.server->lookupObject(static_cast<uint32_t>(id)), nullptr);
  EXPECT_EQ(world.onClient(id), nullptr);
  // It rests, slides, charges and fires again.
  ASSERT_TRUE(world.session.runUntil([&] { return shots->firstChild() != nullptr; }, 10.0));
  EXPECT_GT(shots->firstChild()->UID, id);
}

// Its cycle as a trace on both machines: it waits 7 to 8 s, then slides to a place on its stretch
// of the rim, charges with its sound once there, fires 1 s later and rests at once, and slides
// again 1.5 s after; the client passes the same states at the same places. Hits on it do nothing.
TEST(ZelmRaygun, ItSlidesChargesForASecondFiresAndRestsForOneAndAHalf) {
  ClientWorld world;
  world.run(1.0);
  const double start = world.session.now();
  ZelmRaygun* gun = world.spawn<ZelmRaygun>([](ZelmRaygun* g) { g->construct(-100.0f, 100.0f); });
  EXPECT_EQ(gun->health, 0);
  {
    OnRole on(*world.session.server);
    EXPECT_EQ(gun->takeDamage(nullptr, 5000, 0, gun->position, gun->firstTargetArea()), 0);
  }
  EXPECT_FALSE(gun->bDead);
  struct Step {
    int32_t state;
    double time;
    float x;
    int beams;
  };
  int beams = 0;
  std::vector<Step> server, client;
  double charged = 0.0;
  auto note = [&](std::vector<Step>& steps, ZelmRaygun* g) {
    if (g != nullptr && (steps.empty() || steps.back().state != g->state))
      steps.push_back({g->state, world.session.now() - start, g->position.x, beams});
  };
  KivBase* shots = world.serverLayer(GameController::ENEMY_SHOT_LAYER);
  int32_t lastBeam = 0;
  while (world.session.now() - start < 25.0) {
    world.session.frame();
    if (KivBase* b = shots->firstChild(); b != nullptr && b->UID != lastBeam) ++beams, lastBeam = b->UID;
    note(server, gun);
    note(client, world.onClient(gun));
    double heard = kiv->pResourceManager->get<Sound>("zelmBeamCharge")->lastPlayTime;
    if (charged == 0.0 && heard > start) charged = world.session.now() - start;
  }
  ASSERT_GE(server.size(), 8u);
  EXPECT_EQ(server[0].state, 0);
  EXPECT_EQ(server[1].state, ZelmRaygun::SLIDE);
  EXPECT_GE(server[1].time, 7.0);
  EXPECT_LT(server[1].time, 8.05);
  for (size_t i = 2; i < server.size(); ++i) {
    SCOPED_TRACE(i);
    const Step& s = server[i];
    const Step& last = server[i - 1];
    // The firing lasts no time: the rest follows within the frame, with a beam.
    const int32_t next[] = {0, ZelmRaygun::CHARGE, ZelmRaygun::REST, 0, ZelmRaygun::SLIDE};
    EXPECT_EQ(s.state, next[last.state]);
    if (s.state == ZelmRaygun::REST) {
      EXPECT_NEAR(s.time - last.time, 1.0, 0.051);
      EXPECT_EQ(s.beams, last.beams + 1);
    }
    if (s.state == ZelmRaygun::SLIDE) {
      EXPECT_NEAR(s.time - last.time, 1.5, 0.051);
    }
    if (s.state == ZelmRaygun::CHARGE) {
      // Where the slide ended, on its stretch.
      EXPECT_GE(s.x, -100.0f - 1e-3f);
      EXPECT_LE(s.x, 100.0f + 1e-3f);
    }
  }
  EXPECT_NEAR(charged, server[2].time, 0.051) << "the charge's sound";
  // The client charges and rests when the server does; a slide shorter than a frame it may pass
  // over.
  auto timed = [](const std::vector<Step>& steps) {
    std::vector<std::pair<int32_t, double>> out;
    for (const Step& s : steps)
      if (s.state == ZelmRaygun::CHARGE || s.state == ZelmRaygun::REST) out.push_back({s.state, s.time});
    return out;
  };
  auto there = timed(client), here = timed(server);
  ASSERT_GE(there.size() + 1, here.size());
  for (size_t i = 0; i + 1 < here.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(there[i].first, here[i].first);
    EXPECT_NEAR(there[i].second, here[i].second, 0.2);
  }
}
