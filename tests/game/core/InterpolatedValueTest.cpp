/*
 * Pins down the nine blending curves and the object that moves a value along one of them. Setting
 * a target starts a new move from the current value, ticking adds speed times elapsed seconds to
 * the progress and recomputes the value, and retargeting changes the end of a move already under
 * way. Angle mode also picks the turn of each target, and a packet carries what is needed to
 * continue a move.
 */
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/MathHelpers.h"
#include "engine/net/Packet.h"
#include "game/core/InterpolatedValue.h"
#include "support/FatalError.h"
#include "support/TestEngine.h"

namespace {

// Types 0 to 5 go from start to end, and types 6 to 8 go out and return. For type 1, t squared at
// 0.25 gives 2 + 4 * 0.0625 = 2.25. Past the end the curves continue by formula: type 8, which is
// 4t(1 - t), gives 2 + 4 * -3 = -10 at 1.5.
TEST(InterpolatedValue, EveryCurveAtChosenPoints) {
  // From 2 to 6 at t = 0.25, 0.5, 0.75 and, unclamped, 1.5.
  const float expected[9][4] = {
      {3.0f, 4.0f, 5.0f, 8.0f},
      {2.25f, 3.0f, 4.25f, 11.0f},
      {3.75f, 5.0f, 5.75f, 5.0f},
      {3.530734f, 4.828427f, 5.695518f, 4.828427f},
      {2.304482f, 3.171573f, 4.469266f, 8.828427f},
      {2.585786f, 4.0f, 5.414214f, 4.0f},
      {4.828427f, 6.0f, 4.828427f, -2.0f},
      {4.0f, 6.0f, 4.0f, -2.0f},
      {5.0f, 6.0f, 5.0f, -10.0f},
  };
  const float ts[4] = {0.25f, 0.5f, 0.75f, 1.5f};
  for (int type = 0; type < 9; ++type) {
    for (int i = 0; i < 4; ++i)
      EXPECT_NEAR(InterpolatedValue::interpolate(type, 2, 6, ts[i]), expected[type][i], 2e-5f)
          << "type " << type << " t " << ts[i];
    // Clamped, the progress stops at the end: out-and-back curves are home again.
    float end = type >= 6 ? 2.0f : 6.0f;
    EXPECT_NEAR(InterpolatedValue::interpolateClamped(type, 2, 6, 1.5f), end, 2e-5f) << type;
    EXPECT_NEAR(InterpolatedValue::interpolateClamped(type, 2, 6, -0.5f), 2.0f, 2e-5f) << type;
  }
}

TEST(InterpolatedValue, UnknownCurveIsFatal) {
  // The valid types are 0 to 8, so these are the nearest numbers on either side.
  for (int type : {9, -1}) {
    std::string m = fatalMessage([&] { InterpolatedValue::interpolate(type, 0, 1, 0.5f); });
    EXPECT_NE(m.find("Error: Unknown InterpolatedValue type"), std::string::npos) << m;
    EXPECT_NE(m.find("Function: InterpolatedValue::interpolate()"), std::string::npos) << m;
    EXPECT_NE(m.find("File: game\\InterpolatedValue"), std::string::npos) << m;
  }
}

TEST(InterpolatedValue, TickMovesAlongTheCurveAtItsSpeed) {
  TestEngine engine;
  // Curve 0 is the straight one; speed 0.5 means that a whole move takes two seconds. The flags
  // turn on the clamp and the angle mode.
  InterpolatedValue v(0, 0.5f, false, false);
  v.setValue(10.0f);
  v.setTarget(20.0f, 0.0f);  // keeps 0.5 per second
  EXPECT_EQ(v.speed, 0.5f);
  v.tick(0.0, 1.0);
  EXPECT_FLOAT_EQ(v.progress, 0.5f);
  EXPECT_FLOAT_EQ(v.value, 15.0f);
  v.tick(0.0, 2.0);
  EXPECT_FLOAT_EQ(v.value, 25.0f);  // progress 1.5 overshoots without the clamp

  InterpolatedValue clamped(0, 1.0f, true, false);
  clamped.setTarget(4.0f, -3.0f);  // a negative speed keeps 1 as well
  EXPECT_EQ(clamped.speed, 1.0f);
  clamped.tick(0.0, 3.0);
  // The clamp limits only the value. The progress itself runs on to 3, and the next target resets
  // it to 0.
  EXPECT_FLOAT_EQ(clamped.progress, 3.0f);
  EXPECT_FLOAT_EQ(clamped.value, 4.0f);
  clamped.setTarget(0.0f, 4.0f);  // a new move starts from the current value
  EXPECT_EQ(clamped.start, 4.0f);
  EXPECT_EQ(clamped.speed, 4.0f);
  EXPECT_EQ(clamped.progress, 0.0f);
  clamped.tick(0.0, 0.125);
  // The progress is 4 * 0.125 = 0.5, half way from 4 to 0.
  EXPECT_FLOAT_EQ(clamped.value, 2.0f);

  clamped.retarget(8.0f);  // start and progress stay
  EXPECT_EQ(clamped.start, 4.0f);
  EXPECT_FLOAT_EQ(clamped.progress, 0.5f);
  EXPECT_EQ(clamped.target, 8.0f);
}

TEST(InterpolatedValue, AngleModeTurnsTheShortWay) {
  TestEngine engine;
  InterpolatedValue a(0, 1.0f, true, true);
  a.setValue(6.2f);
  a.setTarget(0.1f, 0.0f);
  // The target is shifted here, not the start: from 6.2 the way to 0.1 is shorter through a full
  // turn, so the target becomes about 6.383.
  EXPECT_FLOAT_EQ(a.target, 0.1f + kTwoPi);  // forward through 2 pi, about 0.18
  a.setValue(0.1f);
  a.setTarget(6.2f, 0.0f);
  EXPECT_FLOAT_EQ(a.target, 6.2f - kTwoPi);
  a.setTarget(-1.0f, 0.0f);  // wrapped first: 2 pi - 1 is within pi of 0.1 the other way
  EXPECT_FLOAT_EQ(a.target, -1.0f);
  a.setTarget(1.0f + 3 * kTwoPi, 0.0f);
  EXPECT_NEAR(a.target, 1.0f, 1e-5f);

  a.setValue(-0.5f);  // a jump is wrapped
  EXPECT_FLOAT_EQ(a.value, kTwoPi - 0.5f);
  EXPECT_EQ(a.start, a.value);
  EXPECT_EQ(a.target, a.value);

  // Retargeting picks the turn nearest the previous target.
  a.setValue(3.0f);
  a.setTarget(3.5f, 0.0f);
  a.retarget(3.5f + 2 * kTwoPi + 0.25f);
  // The wrapped angle is 3.75, already near the previous target 3.5, so the two extra turns vanish
  // instead of being flown.
  EXPECT_NEAR(a.target, 3.75f, 1e-5f);
  a.retarget(-2.0f);
  EXPECT_NEAR(a.target, kTwoPi - 2.0f, 1e-5f);
  EXPECT_EQ(a.start, 3.0f);
}

TEST(InterpolatedValue, HugeAnglesWrap) {
  TestEngine engine;
  InterpolatedValue a(0, 1.0f, true, true);
  a.setValue(1e30f);
  EXPECT_GE(a.value, 0.0f);
  EXPECT_LT(a.value, kTwoPi);
  a.setTarget(-3e38f, 0.0f);
  EXPECT_GT(a.target, a.start - kPi - 1e-5f);
  EXPECT_LT(a.target, a.start + kPi + 1e-5f);
  a.retarget(2e37f);
  // The bound is wider than for a new target because retargeting measures from the previous
  // target. That one may lie half a turn from the start and the new one half a turn further.
  EXPECT_LE(std::abs(a.target - a.start), 2 * kPi);
}

TEST(InterpolatedValue, SerialisationCarriesSpeedEndsAndProgress) {
  TestEngine engine;
  InterpolatedValue sent(2, 0.25f, false, false);
  sent.setValue(-3.5f);
  sent.setTarget(96.0f, 0.0f);
  sent.tick(0.0, 1.0);
  Packet out(64);
  sent.serialize(out);
  auto in = Packet::forReading(out.getBuffer(), out.getLength());
  // The receiver begins with another speed, so finding 0.25 afterwards shows that the speed was
  // carried. Both sides are built with the same curve.
  InterpolatedValue got(2, 9.0f, false, false);
  got.serialize(*in);
  EXPECT_FALSE(in->hasFailed());
  EXPECT_EQ(in->getPosition(), out.getLength());
  EXPECT_EQ(got.speed, 0.25f);
  EXPECT_EQ(got.start, -3.5f);
  EXPECT_EQ(got.target, 96.0f);
  EXPECT_EQ(got.progress, 0.25f);
  // A tick of no length leaves the progress alone but recomputes the value from the ends and
  // progress just read.
  got.tick(0.0, 0.0);
  EXPECT_EQ(got.value, sent.value);
}

}  // namespace
