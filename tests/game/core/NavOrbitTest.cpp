/*
 * Flies orbits and checks position and heading along the arc, then feeds the construct call a
 * sweep from the wire. The radius is not given to the command: it follows from the distance
 * between the navigator and the centre when the flight starts.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "support/NavigationWorld.h"

using plat::math::Vec3;

TEST(NavOrbit, FliesAnArcAroundItsCentreFacingAlongIt) {
  // From (15, 5) around (5, 5), radius 10, a quarter turn: 5 pi units of arc.
  constexpr float kPi = 3.1415927f;
  // Half of the quarter turn is 45 degrees, where both offsets from the centre are 10 / sqrt(2),
  // about 7.07.
  const float r = 10.0f * std::sqrt(0.5f);
  const struct {
    float speed;
    bool isRate;
    bool clockwise;
    double at;
    Vec3 position;
    float heading;
  } rows[] = {
      {0.5f, true, false, 1.0, {5 + r, 5 + r, 0}, 0.75f * kPi},
      {0.5f, true, false, 2.0, {5, 15, 0}, kPi},
      {0.5f, true, true, 1.0, {5 + r, 5 - r, 0}, -0.75f * kPi},
      {2.5f * kPi, false, false, 1.0, {5 + r, 5 + r, 0}, 0.75f * kPi},
      {2.5f * kPi, false, true, 2.0, {5, -5, 0}, -kPi},
  };
  for (const auto& row : rows) {
    NavigationWorld w;
    // This start lies at angle 0 from the centre. After 45 degrees counter-clockwise the heading
    // is 45 + 90 = 135 degrees, 0.75 pi; clockwise it is -135, and the negative value is kept
    // without wrapping.
    w.nav->jumpTo({15, 5, 0}, 0.0f, 0.0f);
    NavOrbit* c = queueOrbit(w.nav, row.speed, row.isRate, {5, 5, 0}, kPi / 2, row.clockwise);
    w.tick(0.125);
    EXPECT_NEAR(c->radius, 10.0f, 1e-5f);
    w.run(row.at - 0.125, 0.125);
    SCOPED_TRACE(testing::Message() << "speed " << row.speed << (row.clockwise ? " clockwise" : "") << " at "
                                    << row.at);
    EXPECT_NEAR(w.nav->position.x, row.position.x, 1e-3f);
    EXPECT_NEAR(w.nav->position.y, row.position.y, 1e-3f);
    EXPECT_NEAR(w.nav->heading, row.heading, 1e-4f);
  }
}

TEST(NavOrbit, TheSweepTravelsAsTheFloatItselfAndOneThatIsNotANumberIsRefused) {
  NavigationWorld w;
  NavOrbit* c = queueOrbit(w.nav, 1.0f, true, {0, 0, 0}, 1.0f, false);
  for (float sweep : {1.2345678f, std::nanf(""), INFINITY}) {
    bool refused = false;
    std::unique_ptr<RPC> call = readCall(
        "RPC_NavOrbit_construct", c,
        [sweep](Packet& p) {
          float speed = 2.0f;
          bool isRate = true, clockwise = true;
          Vec3 centre{3, 4, 0};
          double raw = sweep;
          p.doFloat(speed);
          p.doBool(isRate);
          p.doVector2(centre);
          p.doDoubleAsFloat(raw);
          p.doBool(clockwise);
        },
        &refused);
    EXPECT_EQ(refused, !std::isfinite(sweep)) << sweep;
    // A refused call is not executed, so the checks below apply only to the finite sweep.
    if (refused) continue;
    call->execute();
    // The exact comparison is the point: 1.2345678 has more digits than a half float holds, so a
    // shortened sweep would differ here.
    EXPECT_EQ(c->sweep, sweep) << "no half float carries it";
    EXPECT_EQ(c->centre, (Vec3{3, 4, 0}));
    EXPECT_TRUE(c->bClockwise);
  }
}
