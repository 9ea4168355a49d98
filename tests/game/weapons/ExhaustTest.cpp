#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/core/MathHelpers.h"
#include "game/weapons/Exhaust.h"
#include "platform/Sys.h"
#include "support/GameData.h"
#include "support/TestEngine.h"

using plat::math::Vec3;

namespace {

struct Trail {
  Trail() {
    loadGameData();
    plat::sys::crtSrand(5);
  }
  TestEngine engine;
};

// How far the point lies from the line through the origin along the angle, and how far along it.
float across(const Vec3& p, const Vec3& origin, float angle) {
  return -(p.x - origin.x) * std::sin(angle) + (p.y - origin.y) * std::cos(angle);
}
float along(const Vec3& p, const Vec3& origin, float angle) {
  return (p.x - origin.x) * std::cos(angle) + (p.y - origin.y) * std::sin(angle);
}

}  // namespace

TEST(Exhaust, APuffLeavesASegmentAcrossTheTrailAndFliesAlongItFadingTheBiggestLivingLongest) {
  Trail t;
  Exhaust e;
  bool midLife = false;
  for (const Exhaust::Puff& p : e.puffs) midLife = midLife || (p.progress > 0.1f && p.progress < 0.9f);
  EXPECT_TRUE(midLife) << "a new trail starts full";

  const Vec3 origin{100.0f, -50.0f, 0.0f};
  const float angle = 3.0f * kPi / 4.0f;
  e.origin = origin;
  e.angle = angle;
  e.width = 16.0f;
  e.speed = 200.0f;
  e.respawnAll();
  for (const Exhaust::Puff& p : e.puffs) {
    EXPECT_EQ(p.progress, 0.0f);
    float c = across(p.sprite.position, origin, angle) / 8.0f;
    EXPECT_LE(std::fabs(c), 1.0f + 1e-5f);
    EXPECT_NEAR(along(p.sprite.position, origin, angle), 0.0f, 1e-3) << "on the segment";
    EXPECT_NEAR(p.size, (std::cos(c * kPi / 2) + 1) * 0.5f, 1e-4);
    EXPECT_EQ(p.sprite.scale.x, p.size);
    EXPECT_NEAR(p.rate, (std::fabs(c) + 1) * 4, 1e-4) << "a life of 1/8 to 1/4 s";
    EXPECT_NEAR(p.velocity.x, 200.0f * std::cos(angle), 1e-3);
    EXPECT_NEAR(p.velocity.y, 200.0f * std::sin(angle), 1e-3);
  }

  // One tick: each puff moves on, and its alpha is what its age was before the tick.
  std::vector<float> rates;
  for (const Exhaust::Puff& p : e.puffs) rates.push_back(p.rate);
  e.tick(0.0, 0.1);
  for (size_t i = 0; i < e.puffs.size(); ++i) {
    const Exhaust::Puff& p = e.puffs[i];
    EXPECT_EQ(p.sprite.colour >> 24, 255u) << "full at age 0";
    EXPECT_NEAR(along(p.sprite.position, origin, angle), 20.0f, 1e-3);
    EXPECT_FLOAT_EQ(p.progress, rates[i] * 0.1f) << "no puff lives less than 1/8 s";
  }
}

TEST(Exhaust, AtSpeedNoughtThePuffsFadeAndRespawnWhereTheyStand) {
  Trail t;
  Exhaust e;
  e.origin = {10.0f, 20.0f, 0.0f};
  e.speed = 0.0f;
  e.respawnAll();
  std::vector<Vec3> first;
  for (const Exhaust::Puff& p : e.puffs) first.push_back(p.sprite.position);
  e.tick(0.0, 0.05);
  e.tick(0.0, 0.05);
  for (size_t i = 0; i < e.puffs.size(); ++i) {
    const Exhaust::Puff& p = e.puffs[i];
    ASSERT_NEAR(p.progress, 0.1f * p.rate, 1e-5) << "none has lived its life yet";
    EXPECT_EQ(p.sprite.position, first[i]) << "it stays in place";
    EXPECT_EQ(p.sprite.colour >> 24, static_cast<uint32_t>(255.0f - 255.0f * (p.rate * 0.05f)))
        << "and fades";
  }
  // After a quarter second every puff has lived its life at least once and started again on the
  // segment, which has not moved.
  for (int i = 0; i < 6; ++i) e.tick(0.0, 0.05);
  for (const Exhaust::Puff& p : e.puffs) {
    EXPECT_NEAR(p.sprite.position.x, 10.0f, 1e-5);
    EXPECT_LE(std::fabs(p.sprite.position.y - 20.0f), 4.0f + 1e-5f);
  }
}
