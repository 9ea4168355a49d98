#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/core/MathHelpers.h"
#include "engine/net/Packet.h"
#include "game/core/GameObject.h"
#include "game/enemies/TargetArea.h"
#include "support/TestEngine.h"
#include "support/TestRole.h"

using plat::math::Vec3;

namespace {

class TargetAreaTest : public ::testing::Test {
 protected:
  // A sphere at a centre, having come from a previous centre.
  TargetArea& sphere(Vec3 centre, float radius, Vec3 previous) {
    areas.push_back(std::make_unique<TargetArea>());
    TargetArea& a = *areas.back();
    a.centre = centre;
    a.previousCentre = previous;
    a.radius = radius;
    return a;
  }
  TargetArea& sphere(Vec3 centre, float radius) { return sphere(centre, radius, centre); }

  TestEngine engine;
  std::vector<std::unique_ptr<TargetArea>> areas;
};

// Records what reaches its damage rule.
struct Target : GameObject {
  int takeDamage(GameObject* attacker, int amount, uint32_t kinds, const Vec3& at,
                 TargetArea* area) override {
    lastAttacker = attacker;
    lastKinds = kinds;
    lastAt = at;
    lastArea = area;
    return amount / 2;
  }
  GameObject* lastAttacker = nullptr;
  uint32_t lastKinds = 0;
  Vec3 lastAt;
  TargetArea* lastArea = nullptr;
};

}  // namespace

TEST_F(TargetAreaTest, PointTestsAreStrictAndCountZ) {
  struct Case {
    Vec3 point;
    float extra;
    bool inside;
  };
  const Case cases[] = {
      {{0, 0, 0}, 0, true},   {{9.99f, 0, 0}, 0, true}, {{10, 0, 0}, 0, false}, {{0, -10, 0}, 0, false},
      {{6, 8, 0}, 0, false},  {{6, 7.9f, 0}, 0, true},  {{14, 0, 0}, 5, true},  {{15, 0, 0}, 5, false},
      {{0, 0, 10}, 0, false}, {{0, 0, 9}, 0, true},
  };
  TargetArea& s = sphere({0, 0, 0}, 10);
  for (const Case& c : cases) {
    EXPECT_EQ(s.containsPoint(c.point, c.extra), c.inside)
        << c.point.x << "," << c.point.y << "," << c.point.z << " +" << c.extra;
  }
}

TEST_F(TargetAreaTest, ASweptTestSamplesTheWayBackAtLeastEveryDiameter) {
  // Moved 50 with radius 10: 2.5 diameters, so samples at 0, 1/3 and 2/3 of the way back.
  TargetArea& fast = sphere({0, 0, 0}, 10, {50, 0, 0});
  struct Case {
    float x;
    bool hit;
  };
  const Case cases[] = {
      {0, true},   {16.5f, true}, {33.3f, true}, {43, true},
      {44, false}, {50, false},   {-9.9f, true}, {-10, false},
  };
  for (const Case& c : cases) EXPECT_EQ(fast.sweptContainsPoint({c.x, 0, 0}, 0), c.hit) << c.x;

  // Less than a diameter: only the current centre counts.
  TargetArea& slow = sphere({0, 0, 0}, 10, {19, 0, 0});
  EXPECT_FALSE(slow.sweptContainsPoint({19, 0, 0}, 0));
  EXPECT_TRUE(slow.sweptContainsPoint({9, 0, 0}, 0));

  TargetArea& point = sphere({0, 0, 0}, 0, {100, 0, 0});
  EXPECT_FALSE(point.sweptContainsPoint({0, 0, 0}, 5)) << "a moving point sphere reports nothing";
  TargetArea& still = sphere({0, 0, 0}, 0);
  EXPECT_TRUE(still.sweptContainsPoint({0, 0, 0}, 5)) << "one that stands falls back to the point test";
}

TEST_F(TargetAreaTest, TheSweptOverlapCatchesAFastSphereThatOneStepWouldMiss) {
  TargetArea& ship = sphere({0, 200, 0}, 18, {0, -200, 0});
  TargetArea& enemy = sphere({5, 0, 0}, 10);
  EXPECT_FALSE(ship.overlaps(enemy)) << "where the ship is now it touches nothing";
  EXPECT_TRUE(ship.sweptOverlaps(enemy));
  enemy.centre = {29, 0, 0};
  EXPECT_FALSE(ship.sweptOverlaps(enemy)) << "the sum of the radii apart";
  enemy.centre = {27.9f, 0, 0};
  EXPECT_TRUE(ship.sweptOverlaps(enemy));
}

TEST_F(TargetAreaTest, AMovingPointIsTestedAlongItsStepOnlyWhenTheStepIsWiderThanItsReach) {
  // Radius 9 and an extra 8: a point must come within 17, so steps of 34 and more are swept.
  struct Case {
    Vec3 from, to;
    Vec3 sphereWas;  // the sphere ends at (0, 77)
    bool hit;
  };
  const Case cases[] = {
      {{0, 51.2f, 0}, {0, 102.4f, 0}, {0, 77, 0}, true},   // stepped over the centre
      {{16.9f, 0, 0}, {16.9f, 150, 0}, {0, 77, 0}, true},  // grazing inside the reach
      {{17.1f, 0, 0}, {17.1f, 150, 0}, {0, 77, 0}, false},
      {{0, 100, 0}, {0, 150, 0}, {0, 77, 0}, false},  // never got there
      {{0, 0, 0}, {0, 50, 0}, {0, 77, 0}, false},
      {{0, 0, 0}, {0, 33, 0}, {0, 77, 0}, false},  // a short step: only the end point
      {{0, 60, 0}, {0, 93, 0}, {0, 77, 0}, true},
      // Both moved: the sphere came down across the point's way while the point rose past it.
      {{0, 40, 0}, {0, 120, 0}, {0, 200, 0}, true},
      {{0, 40, 0}, {0, 120, 0}, {0, -40, 0}, false},
  };
  for (const Case& c : cases) {
    TargetArea& s = sphere({0, 77, 0}, 9, c.sphereWas);
    EXPECT_EQ(s.sweptContainsPoint(c.to, c.from, 8), c.hit)
        << "(" << c.from.x << "," << c.from.y << ") to (" << c.to.x << "," << c.to.y << "), sphere from "
        << c.sphereWas.y;
  }
}

TEST_F(TargetAreaTest, BeamsHitOnBothSidesOfEveryBoundary) {
  TargetArea& s = sphere({100, 0, 0}, 10);
  float distance = -1, angle = -1;
  // Aimed at the centre: the near surface, bouncing straight back.
  EXPECT_TRUE(s.hitByBeam({0, 0, 0}, 0, 200, 1, &distance, &angle));
  EXPECT_FLOAT_EQ(distance, 90);
  EXPECT_FLOAT_EQ(angle, kPi);
  // Beside the centre by halfWidth + radius: a miss; a little closer: a hit.
  EXPECT_FALSE(s.hitByBeam({0, 15, 0}, 0, 200, 5, nullptr, nullptr));
  EXPECT_TRUE(s.hitByBeam({0, 14.9f, 0}, 0, 200, 5, nullptr, nullptr));
  // Too short: past length + radius it never hits; with the distance asked for, a near surface
  // beyond the length misses even within length + radius.
  EXPECT_FALSE(s.hitByBeam({0, 0, 0}, 0, 89.9f, 1, nullptr, nullptr));
  EXPECT_TRUE(s.hitByBeam({0, 0, 0}, 0, 89.9f + 1, 1, nullptr, nullptr));
  EXPECT_TRUE(s.hitByBeam({0, 9, 0}, 0, 92, 1, nullptr, nullptr));
  EXPECT_FALSE(s.hitByBeam({0, 9, 0}, 0, 92, 1, &distance, nullptr));
  EXPECT_FLOAT_EQ(distance, 90 + 10 * 0.81f);
  // A graze bends the bounce away from the side it touched.
  EXPECT_TRUE(s.hitByBeam({0, 5, 0}, 0, 200, 1, nullptr, &angle));
  EXPECT_FLOAT_EQ(angle, kPi - 0.25f * kPi / 2);
  // Behind the origin.
  EXPECT_FALSE(s.hitByBeam({200, 0, 0}, 0, 500, 20, nullptr, nullptr));
  // From inside the sphere: distance 0, outwards through the origin.
  EXPECT_TRUE(s.hitByBeam({104, 3, 0}, 0, 50, 1, &distance, &angle));
  EXPECT_EQ(distance, 0);
  EXPECT_FLOAT_EQ(angle, std::atan2(-3.0f, -4.0f) + kPi);
}

TEST_F(TargetAreaTest, SectorsTakeWhatLiesInTheWedgeOrCrossedItsCentreLine) {
  TargetArea& s = sphere({100, 0, 0}, 10);
  EXPECT_TRUE(s.hitBySector({0, 0, 0}, 0, 0.1f, false)) << "the centre line runs through it";
  EXPECT_FALSE(s.hitBySector({200, 0, 0}, 0, 6.0f, false)) << "behind the origin, however wide";
  TargetArea& aside = sphere({100, 40, 0}, 10);
  EXPECT_FALSE(aside.hitBySector({0, 0, 0}, 0, 0.5f, false));
  EXPECT_TRUE(aside.hitBySector({0, 0, 0}, 0, 0.7f, false));
  // Jumped from one side of the centre line to the other since the last update.
  TargetArea& jumped = sphere({100, 40, 0}, 10, {100, -40, 0});
  EXPECT_FALSE(jumped.hitBySector({0, 0, 0}, 0, 0.1f, false));
  EXPECT_TRUE(jumped.hitBySector({0, 0, 0}, 0, 0.1f, true));
  TargetArea& stayed = sphere({100, 40, 0}, 10, {100, 30, 0});
  EXPECT_FALSE(stayed.hitBySector({0, 0, 0}, 0, 0.1f, true));
}

TEST_F(TargetAreaTest, FollowsItsParentAndPassesHitsToItsDamageRule) {
  TestRole role(true);
  auto* parent = new Target();
  role.registerObject(parent, 0);
  role.addLast(parent);
  auto* area = new TargetArea();
  role.registerObject(area, 0);
  area->construct(parent, {10, 0, 5}, 8);
  EXPECT_EQ(area->offset.z, 0) << "the offset travels as two floats";
  parent->targetAreas.addLast(area);
  parent->setRotation(0, 0, kPi / 2);
  EXPECT_NEAR(area->centre.x, 0, 1e-4);
  EXPECT_NEAR(area->centre.y, 10, 1e-4);
  parent->setPosition(100, 50, 0);
  EXPECT_NEAR(area->previousCentre.y, 10, 1e-4) << "the centre before the last move";
  EXPECT_NEAR(area->centre.x, 100, 1e-4);
  EXPECT_NEAR(area->centre.y, 60, 1e-4);

  EXPECT_EQ(area->hit(parent, 40, 2, {1, 2, 0}), 20);
  EXPECT_EQ(parent->lastArea, area);
  EXPECT_EQ(parent->lastKinds, 2u);
  EXPECT_EQ(parent->lastAttacker, parent);
  TargetArea orphan;
  EXPECT_EQ(orphan.hit(parent, 40, 2, {}), 0) << "without a parent nothing is hit";
}

TEST_F(TargetAreaTest, ItsStateRoundTripsAndAScaleThatIsNotANumberFailsTheRead) {
  TestRole role(true);
  auto* parent = new Target();
  role.registerObject(parent, 0);
  role.addLast(parent);
  TargetArea area;
  area.parent.set(parent);
  area.offset = {3, -4, 0};
  area.radius = 18;
  area.bActive = false;
  area.bPrimary = true;
  area.damageScale = 0.123456f;
  area.centre = {250.5f, -120.25f, 0};
  Packet p(256);
  area.serialize(p);
  auto read = Packet::forReading(p.getBuffer(), p.getLength());
  TargetArea copy;
  copy.serialize(*read);
  ASSERT_FALSE(read->hasFailed());
  EXPECT_EQ(copy.getParent(), parent);
  EXPECT_FALSE(copy.bActive);
  EXPECT_TRUE(copy.bPrimary);
  EXPECT_EQ(copy.offset, area.offset);
  EXPECT_EQ(copy.radius, 18);
  EXPECT_EQ(copy.damageScale, 0.123456f) << "the scale travels exactly";
  EXPECT_EQ(copy.centre, area.centre);
  EXPECT_EQ(copy.previousCentre, copy.centre) << "a sphere read stands still";

  area.damageScale = std::nanf("");
  Packet bad(256);
  area.serialize(bad);
  auto badRead = Packet::forReading(bad.getBuffer(), bad.getLength());
  TargetArea refused;
  refused.serialize(*badRead);
  EXPECT_TRUE(badRead->hasFailed());
  EXPECT_EQ(refused.damageScale, 1.0f);
}
