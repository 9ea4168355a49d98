// The lightning strip: its joints laid along the beam, still at the ends and widest in the middle,
// each circling its rest point; new joints only when the shape changes; where it is drawn.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/MathHelpers.h"
#include "engine/graphics/Quad.h"
#include "game/weapons/EffectLightning.h"
#include "support/EffectBench.h"

namespace {

using Joint = EffectBeam::Joint;

// Vertices come in pairs, one pair a joint: 2i is the upper edge and 2i + 1 the lower, so seven
// joints make 14 vertices.
const Vertex& vertex(EffectLightning& beam, int k) {
  return beam.strip()->vertexBuffer.vertices[k];
}

// Half a sine wave over joints 0 to 6: 0 at both ends, 1 at joint 3. It scales the amplitude, the
// sag and the strip's height.
float sine(int i) {
  return std::sin(static_cast<float>(i) * kPi / 6.0f);
}

}  // namespace

// Two frames long: the beam is 1.5 frames high in the middle, half a frame at its ends.
TEST(EffectLightning, JointsCircleTheirRestPointsStillAtTheEndsAndWidestInTheMiddle) {
  EffectBench bench;
  auto* beam = bench.add(new EffectLightning());
  const float frameWidth = beam->frameOf()->width, halfFrame = beam->frameOf()->height / 2.0f;
  const float length = 2.0f * frameWidth, half = length / 2.0f;
  beam->setPosition(-half, 0.0f, 0.0f);
  beam->setShape(length, 0.0f, 1);
  EXPECT_EQ(beam->active, 1);
  EXPECT_FLOAT_EQ(beam->width, 1.5f);
  EXPECT_FLOAT_EQ(beam->strip()->width, length);
  EXPECT_EQ(beam->strip()->vertexBuffer.count, 14);
  for (int i = 0; i < EffectLightning::JOINTS; ++i) {
    const Joint& j = beam->joints[i];
    // Joints are local to the middle of the beam and run backwards: joint 0 is the far end, joint
    // 6 the start.
    EXPECT_NEAR(j.x, half - length * static_cast<float>(i) / 6.0f, 1e-3f);
    // The amplitude lies between a quarter and a half of length / 14 times the sine: at length
    // 200, joint 3 gets 3.57 to 7.14.
    EXPECT_GE(j.amplitude, length / 14.0f * sine(i) / 4.0f - 1e-4f) << i;
    EXPECT_LE(j.amplitude, length / 14.0f * sine(i) / 2.0f + 1e-4f) << i;
    EXPECT_FLOAT_EQ(j.sag, 0.0f);
  }
  const float uSpan = 2.0f * (beam->frameOf()->u1 - beam->frameOf()->u0);
  for (int step = 0; step < 5; ++step) {
    bench.tick(0.05);
    // Texture positions are measured from the first vertex, so a shift of the whole texture
    // doesn't matter.
    float u0 = vertex(*beam, 0).u;
    for (int i = 0; i < EffectLightning::JOINTS; ++i) {
      const Joint& j = beam->joints[i];
      const Vertex& top = vertex(*beam, 2 * i);
      const Vertex& bottom = vertex(*beam, 2 * i + 1);
      // Each edge lies this far from the joint's centre: 0.5 half frames at the ends, 1.25 at
      // joint 3.
      float h = (1.0f + 1.5f * sine(i)) / 2.0f * halfFrame;
      EXPECT_NEAR(top.y - bottom.y, 2.0f * h, 1e-3f) << i;
      EXPECT_FLOAT_EQ(top.x, bottom.x);
      // The middle of a pair is where the joint is now; its distance from the rest point must
      // equal the amplitude at every step, wherever on the circle it is.
      float cx = top.x, cy = (top.y + bottom.y) / 2.0f;
      EXPECT_NEAR(std::hypot(cx - j.x, cy - j.sag), j.amplitude, 1e-3f) << "on its circle, " << i;
      EXPECT_FLOAT_EQ(top.u, bottom.u);
      EXPECT_NEAR(top.u - u0, uSpan * static_cast<float>(i) / 6.0f, 1e-5f) << "the frame twice along it";
    }
    EXPECT_NEAR(vertex(*beam, 0).x, half, 1e-3f) << "the far end stays";
    EXPECT_NEAR(vertex(*beam, 12).x, -half, 1e-3f) << "the start stays";
  }
}

TEST(EffectLightning, TheSameLengthStraightKeepsItsJointsAnythingElseDrawsNewOnes) {
  EffectBench bench;
  auto* beam = bench.add(new EffectLightning());
  beam->setShape(200.0f, 0.0f, 0);
  // Joint 3 is compared because the sine peaks there; the end joints have next to no amplitude and
  // could hardly show a redraw.
  float middle = beam->joints[3].amplitude;
  beam->setShape(200.0f, 0.0f, 1);
  EXPECT_EQ(beam->joints[3].amplitude, middle) << "unchanged";
  EXPECT_EQ(beam->active, 1) << "the flag is taken all the same";
  // The sag at joint 3 becomes 200 / 8 x 0.5 = 12.5 down.
  beam->setShape(200.0f, 0.5f, 1);
  EXPECT_NE(beam->joints[3].amplitude, middle) << "a bend draws new amplitudes";
  for (int i = 0; i < EffectLightning::JOINTS; ++i)
    EXPECT_NEAR(beam->joints[i].sag, -(200.0f / 8.0f) * 0.5f * sine(i), 1e-4f) << "sagging in the middle";
  middle = beam->joints[3].amplitude;
  beam->setShape(300.0f, 0.0f, 1);
  EXPECT_NE(beam->joints[3].amplitude, middle);
  EXPECT_NEAR(beam->joints[6].x, -150.0f, 1e-3f);
  EXPECT_FLOAT_EQ(beam->joints[3].sag, 0.0f);
}

TEST(EffectLightning, TheStripIsDrawnAlongTheBeam) {
  EffectBench bench;
  auto* beam = bench.add(new EffectLightning());
  beam->setPosition(-150.0f, 80.0f, 0.0f);
  beam->setShape(300.0f, 0.0f, 1);
  bench.tick(0.05);
  Picture p = bench.draw();
  int lit = 0;
  for (float x : {-100.0f, -50.0f, 0.0f, 50.0f, 100.0f}) {
    // The strip may have swung off its line, so a column counts if a pixel within 6 units is lit;
    // the break keeps it to one count a column.
    for (float dy = -6.0f; dy <= 6.0f; dy += 1.0f)
      if (!sameColour(p.at(column(x), row(80.0f + dy)), EffectBench::kBlack, 8)) {
        ++lit;
        break;
      }
    EXPECT_PIXEL(p, column(x), row(140.0f), EffectBench::kBlack);
    EXPECT_PIXEL(p, column(x), row(20.0f), EffectBench::kBlack);
  }
  EXPECT_EQ(lit, 5) << "lit near its line all along";
  EXPECT_PIXEL(p, column(-200.0f), row(80.0f), EffectBench::kBlack);
  EXPECT_PIXEL(p, column(200.0f), row(80.0f), EffectBench::kBlack);
}
