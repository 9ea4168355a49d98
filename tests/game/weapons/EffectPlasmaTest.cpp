// The plasma strip: a travelling sine wave along the beam over a texture that scrolls, smooth or
// noisy by the flag of every call.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/MathHelpers.h"
#include "engine/graphics/Quad.h"
#include "game/weapons/EffectPlasma.h"
#include "support/EffectBench.h"

// Shapes plasma beams and checks the strip's texture, joints and vertices, first straight after
// setShape, then after three ticks. setShape takes the texture from the flag at each call and lays
// the joints by the length; the ticks then move the vertices about those joints.
TEST(EffectPlasma, TheFlagOfEveryCallChoosesTheTextureTheLengthTheJoints) {
  EffectBench bench;
  auto* beam = bench.add(new EffectPlasma());
  const float length = 2.0f * beam->frameOf()->width;
  beam->setShape(length, 0.0f, 0);
  EXPECT_EQ(beam->strip()->getTexture(), beam->smooth);
  beam->setShape(length, 0.0f, 1);
  EXPECT_EQ(beam->strip()->getTexture(), beam->noisy) << "even at the same length";
  beam->setShape(length, 3.0f, 0);
  EXPECT_EQ(beam->strip()->getTexture(), beam->smooth);
  // Two vertices for each of the 16 joints.
  EXPECT_EQ(beam->strip()->vertexBuffer.count, 32);
  for (int i = 0; i < EffectPlasma::JOINTS; ++i) {
    float s = std::sin(static_cast<float>(i) * kPi / 15.0f);
    EXPECT_NEAR(beam->joints[i].amplitude, length * s / 16.0f, 1e-4f);
    EXPECT_NEAR(beam->joints[i].x, length / 2.0f - length * static_cast<float>(i) / 15.0f, 1e-3f);
    EXPECT_FLOAT_EQ(beam->joints[i].sag, 0.0f) << "the bend plays no part";
  }
  EXPECT_FLOAT_EQ(beam->width, 1.5f);
  // Half the length is one frame: the joints must be laid anew, the last at minus half of the new
  // length.
  beam->setShape(length / 2.0f, 0.0f, 0);
  EXPECT_NEAR(beam->joints[15].x, -length / 4.0f, 1e-3f);
  EXPECT_FLOAT_EQ(beam->width, 1.0f) << "one frame long";
}

// Two cycles a second: after 0.375 s every joint's phase has gone 1.5 turns on from i 2pi/15.
TEST(EffectPlasma, AWaveTravelsAlongTheBeamAndTheTextureScrollsWithTheTime) {
  EffectBench bench;
  auto* beam = bench.add(new EffectPlasma());
  const float halfFrame = beam->frameOf()->height / 2.0f;
  beam->setShape(2.0f * beam->frameOf()->width, 0.0f, 0);
  // Read before the ticks: the scroll goes into the vertices, and the joint's own u stays as
  // setShape left it.
  float u0 = beam->joints[0].u;
  for (int step = 0; step < 3; ++step) bench.tick(0.125);
  const Vertex* v = beam->strip()->vertexBuffer.vertices.get();
  float scroll = 0.75f;  // 2 x 0.375 s, modulo 1
  for (int i = 0; i < EffectPlasma::JOINTS; ++i) {
    const auto& j = beam->joints[i];
    // The time adds 4 pi x 0.375 = 1.5 pi. The phase is not wrapped, so joint 15 stands at 3.5 pi.
    float phase = static_cast<float>(i) * kTwoPi / 15.0f + 4.0f * kPi * 0.375f;
    EXPECT_NEAR(j.phase, phase, 1e-4f);
    float centre = j.amplitude * std::sin(phase);
    float h = (1.0f + 1.5f * std::sin(static_cast<float>(i) * kPi / 15.0f)) / 2.0f * halfFrame;
    EXPECT_NEAR(v[2 * i].y, centre + h, 1e-3f) << i;
    EXPECT_NEAR(v[2 * i + 1].y, centre - h, 1e-3f) << i;
    // Unlike the lightning's joints, these move only up and down.
    EXPECT_FLOAT_EQ(v[2 * i].x, j.x);
    EXPECT_NEAR(v[2 * i].u, j.u + scroll, 1e-5f) << i;
  }
  EXPECT_NEAR(v[0].u, u0 + scroll, 1e-5f);
}
