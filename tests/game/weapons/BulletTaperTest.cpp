// The taper beams: they open like a fan and close again, hit only while wide open, end with their
// life or their source, never leave by going off screen, and on the clients loop their sound and
// run their texture along a strip 1000 long.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/audio/Sound.h"
#include "engine/core/MathHelpers.h"
#include "engine/core/ResourceManager.h"
#include "engine/graphics/QuadBeam.h"
#include "game/weapons/BulletTaperGreen.h"
#include "game/weapons/BulletTaperRed.h"
#include "game/weapons/BulletTaperZelm.h"
#include "support/ClientWorld.h"
#include "support/ShootingRange.h"
#include "support/TestEnemy.h"
#include "support/TestShooter.h"

using plat::math::Vec3;

namespace {

constexpr double kFrame = 1.0 / 64.0;
constexpr float kUp = kPi / 2.0f;

// On the server alone, as an attack body fires it there.
BulletTaper* fireGreen(ShootingRange& r, GameObject* source, Vec3 at, float heading, double rate) {
  OnRole on(r.world.server);
  SharedBody body(r.world.server);
  return Bullet::fireAtShips<BulletTaperGreen>(
      [&](BulletTaperGreen* b) { b->construct(source, at.x, at.y, at.z, heading, kPi / 8.0f, rate); });
}

bool inFlight(ShootingRange& r, const Bullet* b) {
  for (KivBase* c = r.layer(GameController::ENEMY_SHOT_LAYER)->firstChild(); c != nullptr;
       c = c->nextSibling())
    if (c == b) return true;
  return false;
}

// A target among the ships' spheres that counts its hits and lives on, far from the ship, which
// waits in a corner.
struct Range {
  Range() {
    r.ship()->truePosition = Vec3{-380.0f, -210.0f, 0.0f};
    r.run(0.1, kFrame);
    target = TestEnemy::spawn(r.world.server, 300.0f, 100.0f, 16.0f);
    target->linkTargetAreas(&r.world.gc->playerAreaList);
    source = r.addEnemy({300.0f, -280.0f, 0.0f}, {});
  }
  ShootingRange r;
  TestEnemy* target;
  Enemy* source;
};

}  // namespace

// A beam of one second from below the target: in every tick of the middle half of its life it
// hits the target, in none of its first or last quarter, though the target stands in its sector
// from the start; at the end of its life it is gone. It does not end on a hit.
TEST(BulletTaper, ItHitsOnlyWhileWideOpenAndEndsWithItsLife) {
  Range g;
  BulletTaper* beam = fireGreen(g.r, g.source, {300.0f, -250.0f, 0.0f}, kUp, 1.0);
  EXPECT_FALSE(beam->bDiesOnHit);
  EXPECT_EQ(beam->damage, 1);
  EXPECT_EQ(beam->damageKinds, 0);
  int ticks = 0;
  while (inFlight(g.r, beam) && ticks < 100) {
    int before = g.target->hits;
    g.r.frame(kFrame);
    ++ticks;
    float progress = static_cast<float>(ticks) / 64.0f;
    bool wideOpen = progress >= 0.25f && progress <= 0.75f;
    EXPECT_EQ(g.target->hits - before, wideOpen ? 1 : 0) << "at progress " << progress;
  }
  EXPECT_EQ(ticks, 64) << "removed in the tick its progress reaches 1";
  EXPECT_EQ(g.target->hits, 33);
  EXPECT_EQ(g.target->lastAmount, 1);
}

// Whatever its phase, a beam whose source dies is gone in the next tick of the server.
TEST(BulletTaper, ItEndsWithItsSource) {
  for (double phase : {0.1, 0.5, 0.9}) {
    SCOPED_TRACE(phase);
    Range g;
    BulletTaper* beam = fireGreen(g.r, g.source, {300.0f, -250.0f, 0.0f}, kUp, 1.0);
    g.r.run(phase, kFrame);
    ASSERT_TRUE(inFlight(g.r, beam));
    {
      OnRole on(g.r.world.server);
      g.source->takeDamage(nullptr, 1 << 24, 0, g.source->position, nullptr);
    }
    g.r.frame(kFrame);  // the source goes at the end of this tick
    EXPECT_TRUE(inFlight(g.r, beam));
    g.r.frame(kFrame);
    EXPECT_FALSE(inFlight(g.r, beam));
  }
}

// Far outside the view it lives on to the end of its life.
TEST(BulletTaper, ItNeverLeavesByGoingOffScreen) {
  Range g;
  BulletTaper* beam = fireGreen(g.r, g.source, {3000.0f, 3000.0f, 0.0f}, 0.0f, 0.5);
  g.r.run(1.9, kFrame);
  EXPECT_TRUE(inFlight(g.r, beam));
  g.r.run(0.2, kFrame);
  EXPECT_FALSE(inFlight(g.r, beam));
  EXPECT_EQ(g.target->hits, 0);
}

// The opening eases out to the spread over the first quarter, holds, and closes over the last.
TEST(BulletTaper, ItOpensAndClosesLikeAFan) {
  const float s = kPi / 8.0f;
  const struct {
    float progress, opening;
    bool wideOpen;
  } table[] = {{0.0f, 0.0f, false}, {0.125f, 0.75f * s, false}, {0.25f, s, true},
               {0.5f, s, true},     {0.75f, s, true},           {0.875f, 0.25f * s, false},
               {1.0f, 0.0f, false}, {1.5f, 0.0f, false},        {0.2499f, 0.99999f * s, false}};
  for (const auto& row : table) {
    bool open = !row.wideOpen;
    EXPECT_NEAR(BulletTaper::openingAt(row.progress, s, &open), row.opening, 1e-4f) << row.progress;
    EXPECT_EQ(open, row.wideOpen) << row.progress;
  }
}

// On the client each colour's strip runs 1000 from the source, as wide as the colour at its source
// and 1000 sin(opening) at its far end; its texture runs along it at the colour's speed; its sound
// loops there and not on the server.
TEST(BulletTaper, OnAClientEachColourIsDrawnAlongItsStripWithItsSound) {
  const struct {
    TestShooter::Shot shot;
    const char* sound;
    float width, scroll;
  } colours[] = {{TestShooter::TAPER_GREEN, "greenBeamSound", 8.0f, 256.0f},
                 {TestShooter::TAPER_RED, "redBeamSound", 8.0f, 256.0f},
                 {TestShooter::TAPER_ZELM, "zelmBeamSound", 30.0f, 512.0f}};
  for (const auto& c : colours) {
    SCOPED_TRACE(c.sound);
    ClientWorld world;
    TestShooter* shooter = TestShooter::spawn(*world.session.server, c.shot, kUp, 0.25f, kPi / 8.0f);
    world.run(0.2);
    shooter->fireAt(*world.session.server, {0.0f, -250.0f, 0.0f});
    auto* beam = dynamic_cast<BulletTaper*>(world.serverLayer(GameController::ENEMY_SHOT_LAYER)->pLast);
    ASSERT_NE(beam, nullptr);
    EXPECT_EQ(beam->width, c.width);
    EXPECT_EQ(beam->scrollSpeed, c.scroll);
    EXPECT_EQ(beam->source.get(), shooter);
    EXPECT_EQ(beam->soundEmitter.getSound(), nullptr) << "silent on the server";
    world.run(1.5);
    BulletTaper* seen = world.onClient(beam);
    ASSERT_NE(seen, nullptr);
    EXPECT_EQ(seen->soundEmitter.getSound(), kiv->pResourceManager->get<Sound>(c.sound));
    auto* strip = dynamic_cast<QuadBeam*>(seen->skin);
    ASSERT_NE(strip, nullptr);
    EXPECT_TRUE(strip->bPixelUV);
    EXPECT_EQ(strip->width, 1000.0f);
    const Vertex* v = strip->vertexBuffer.vertices.get();
    int last = 2 * (strip->segments - 1);
    EXPECT_NEAR(v[last].x - v[0].x, -1000.0f, 1e-3f);
    bool open = false;
    float opening = BulletTaper::openingAt(seen->progress, seen->spread, &open);
    EXPECT_TRUE(open) << seen->progress;
    EXPECT_NEAR(v[last].y - v[last + 1].y, c.width, 1e-3f) << "at its source";
    EXPECT_NEAR(v[0].y - v[1].y, 1000.0f * std::sin(opening), 1e-2f) << "at its far end";
    // The source end, where the bullet stands, is the strip's origin.
    EXPECT_NEAR(v[last].x - strip->origin.x, 0.0f, 1e-3f);
    EXPECT_EQ(strip->origin.y, 0.0f);
    float before = strip->pixelOrigin[0];
    world.run(0.1);
    float moved = std::fmod(strip->pixelOrigin[0] - before + 256.0f, 256.0f);
    EXPECT_NEAR(moved, std::fmod(0.1f * c.scroll, 256.0f), 0.5f);
    EXPECT_GE(strip->pixelOrigin[0], 0.0f);
    EXPECT_LT(strip->pixelOrigin[0], 256.0f);
  }
}

// An attacker whose aim is not a number fires a beam pointing straight down on every machine.
TEST(BulletTaper, AHeadingThatIsNotANumberPointsDownEverywhere) {
  ClientWorld world;
  TestShooter* shooter =
      TestShooter::spawn(*world.session.server, TestShooter::TAPER_RED, kUp, 0.5f, kPi / 8.0f);
  world.run(0.2);
  shooter->fireAt(*world.session.server, {0.0f, 100.0f, 0.0f}, 1);
  auto* beam = dynamic_cast<BulletTaper*>(world.serverLayer(GameController::ENEMY_SHOT_LAYER)->pLast);
  ASSERT_NE(beam, nullptr);
  world.run(0.1);
  BulletTaper* seen = world.onClient(beam);
  ASSERT_NE(seen, nullptr);
  for (const BulletTaper* b : {beam, seen}) {
    EXPECT_NEAR(b->heading, -kPi / 2.0f, 1e-3f);
    EXPECT_NEAR(b->rotation.z, -kPi / 2.0f, 1e-3f);
  }
}
