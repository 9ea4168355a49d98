/*
 * Checks how a pair of angles is shifted by whole turns so that blending takes the short way
 * round, how later pairs stay close to the earlier ones, and how both survive a packet. The stored
 * ends may lie outside one turn, while the evaluated angle is wrapped into it.
 */
#include <gtest/gtest.h>

#include "engine/core/MathHelpers.h"
#include "engine/net/Packet.h"
#include "game/core/InterpolatedAngle.h"
#include "support/TestEngine.h"

namespace {

TEST(InterpolatedAngle, FreshAnglesBlendTheShortWay) {
  TestEngine engine;
  InterpolatedAngle a(0, true);
  a.setAngles(0.1f, 6.2f, true);
  // From 0.1 to 6.2 is 6.1, more than half a turn, so the start moves up a turn to about 6.383 and
  // the end stays where it is.
  EXPECT_FLOAT_EQ(a.start, 0.1f + kTwoPi);
  EXPECT_EQ(a.end, 6.2f);
  // Half way is backward through 0 by about 0.09, not 3.05 forward.
  EXPECT_NEAR(a.evaluate(0.5f), (0.1f + kTwoPi + 6.2f) / 2 - kTwoPi, 1e-5f);
  EXPECT_NEAR(a.evaluate(2.0f), 6.2f, 1e-5f);  // clamped

  a.setAngles(6.2f, 0.1f, true);
  EXPECT_FLOAT_EQ(a.start, 6.2f - kTwoPi);
  EXPECT_NEAR(a.evaluate(0.25f), wrapAngle(6.2f - kTwoPi + 0.25f * (0.1f - (6.2f - kTwoPi))), 1e-6f);
  a.setAngles(-1.0f, 1.0f, true);  // wrapped: 2 pi - 1 and 1, so the start turns back a turn
  EXPECT_FLOAT_EQ(a.start, kTwoPi - 1.0f - kTwoPi);
  EXPECT_NEAR(a.evaluate(0.5f), 0.0f, 1e-5f);
}

TEST(InterpolatedAngle, LaterAnglesNeverJumpAWholeTurn) {
  TestEngine engine;
  InterpolatedAngle a(0, false);
  a.setAngles(6.0f, 0.2f, true);  // start 6 - 2 pi, end 0.2
  a.setAngles(6.1f, 0.3f + kTwoPi, false);
  // With the last argument false, each angle takes the turn nearest its own previous value: 6.1
  // becomes about -0.183, close to the former -0.283.
  EXPECT_NEAR(a.start, 6.1f - kTwoPi, 1e-5f);
  EXPECT_NEAR(a.end, 0.3f, 1e-5f);
  a.setAngles(1e30f, -1e30f, false);  // a huge angle costs one remainder
  EXPECT_LE(std::abs(a.start - (6.1f - kTwoPi)), kPi + 1e-5f);
  EXPECT_LE(std::abs(a.end - 0.3f), kPi + 1e-5f);
  float e = a.evaluate(7.5f);  // unclamped, still wrapped
  EXPECT_GE(e, 0.0f);
  EXPECT_LT(e, kTwoPi);
}

TEST(InterpolatedAngle, SerialisationCarriesBothAngles) {
  TestEngine engine;
  InterpolatedAngle sent(5, true);
  sent.setAngles(0.25f, 6.0f, true);
  Packet out(16);
  sent.serialize(out);
  auto in = Packet::forReading(out.getBuffer(), out.getLength());
  InterpolatedAngle got(5, true);
  got.serialize(*in);
  EXPECT_FALSE(in->hasFailed());
  // Between 4 and 8 half floats are 1/256 apart, about 0.0039, which the tolerance just covers.
  EXPECT_NEAR(got.start, sent.start, 4e-3f);  // half floats
  EXPECT_NEAR(got.end, sent.end, 4e-3f);
}

}  // namespace
