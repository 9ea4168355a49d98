#include <gtest/gtest.h>

#include "engine/core/MathHelpers.h"
#include "support/FatalError.h"
#include "support/NavigationWorld.h"

using plat::math::Vec3;

namespace {

// Right 100, then up 50, on straight segments (zero handles): 150 long.
const std::vector<std::pair<Vec3, Vec3>> kCorner = {{{0, 0, 0}, {}}, {{100, 0, 0}, {}}, {{100, 50, 0}, {}}};
constexpr float kHalfPi = 1.5707964f;

}  // namespace

TEST(NavGotoBezier, FliesThePathAtItsSpeedOrInItsTime) {
  // On a straight segment with zero handles the parameter is not the distance: half-way along the
  // first segment's 100 units of length is u = 0.5, at x = 50; three quarters, u = 0.75, at
  // x = 100 (3u^2 - 2u^3) = 84.375; a quarter of the second, u = 0.25, at y = 7.8125. Once the
  // flight is over, the resync holds the end as the wire carries it: the heading to 1e-3.
  const struct {
    float speed;
    bool isRate;
    double at;
    Vec3 position;
    float heading;
  } rows[] = {
      {50, false, 1.0, {50, 0, 0}, 0.0f},
      {50, false, 2.0, {100, 0, 0}, kHalfPi},
      {50, false, 2.5, {100, 25, 0}, kHalfPi},
      {50, false, 3.0, {100, 50, 0}, kHalfPi},
      {50, false, 9.0, {100, 50, 0}, kHalfPi},
      {0.5f, true, 1.0, {84.375f, 0, 0}, 0.0f},
      {0.25f, true, 3.0, {100, 7.8125f, 0}, kHalfPi},
  };
  for (const auto& row : rows) {
    NavigationWorld w;
    NavGotoBezier* c = queueBezier(w.nav, row.speed, row.isRate, kCorner);
    w.run(row.at, 0.125);
    SCOPED_TRACE(testing::Message() << "speed " << row.speed << (row.isRate ? " as rate" : "") << " at "
                                    << row.at);
    EXPECT_NEAR(w.nav->position.x, row.position.x, 1e-3f);
    EXPECT_NEAR(w.nav->position.y, row.position.y, 1e-3f);
    EXPECT_NEAR(wrapAngle(w.nav->heading), row.heading, 1e-3f);
    if (row.at < 3.0) {
      EXPECT_EQ(w.nav->getCurrentCommand(), c);
    }
  }
}

TEST(NavGotoBezier, AThirdFlagChangesNothing) {
  NavigationWorld w;
  NavGotoBezier* c = queueBezier(w.nav, 1.0f, true, {});
  c->addPoint({0, 0, 0}, {10, 0, 0}, true);
  c->addPoint({40, 30, 0}, {0, 10, 0}, false);
  BezierPath same;
  same.addPoint({0, 0, 0}, {10, 0, 0});
  same.addPoint({40, 30, 0}, {0, 10, 0});
  EXPECT_EQ(c->path.length, same.length);
  EXPECT_EQ(c->path.segments.getCount(), 1);
}

TEST(NavGotoBezier, APathWithoutASegmentIsTheServersFatalMistake) {
  NavigationWorld w;
  queueBezier(w.nav, 10.0f, false, {{{0, 0, 0}, {}}});
  std::string m = fatalMessage([&] { w.tick(0.1); });
  EXPECT_NE(m.find("Statement: !segments.isEmpty()"), std::string::npos) << m;
}

TEST(NavGotoBezier, APointForACommandOfAnotherKindIsRefused) {
  NavigationWorld w;
  NavRotate* spin = queueRotate(w.nav, 0.0f, 1.0f);
  NavGotoBezier* path = queueBezier(w.nav, 1.0f, true, {});
  for (NavCommand* target : {static_cast<NavCommand*>(path), static_cast<NavCommand*>(spin)}) {
    bool refused = false;
    readCall(
        "RPC_NavGotoBezier_addPoint", target,
        [](Packet& p) {
          Vec3 point{1, 2, 0}, tangent{3, 4, 0};
          p.doVector2(point);
          p.doVector2(tangent);
        },
        &refused);
    EXPECT_EQ(refused, target == spin);
  }
}
