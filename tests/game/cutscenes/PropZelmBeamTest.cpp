/*
 * Places a beam between two points and checks the strip, the flares at its ends and the texture
 * that each tick slides along it. The whole check runs at two widths, to show which sizes scale
 * with the width and that the length does not.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/MathHelpers.h"
#include "engine/graphics/QuadSpindle.h"
#include "game/cutscenes/PropZelmBeam.h"
#include "support/GameData.h"
#include "support/TestEngine.h"

TEST(PropZelmBeam, ItSpansItsTwoPointsAsWideAsItsWidthAndStreamsItsTexture) {
  TestEngine engine;
  loadGameData();
  for (float width : {1.0f, 2.0f}) {
    PropZelmBeam beam;
    beam.width = width;
    beam.place(0.0f, 0.0f, 0.0f, 0.0f, 100.0f, 0.0f);
    EXPECT_FLOAT_EQ(beam.length, 100.0f);
    EXPECT_NEAR(beam.getAngle(), kPi / 2.0f, 1e-6f);
    EXPECT_FLOAT_EQ(beam.position.y, 50.0f) << "centred between its ends";
    EXPECT_FLOAT_EQ(beam.endWidth, 16.0f * width);
    EXPECT_FLOAT_EQ(beam.midWidth, 32.0f * width);
    QuadSpindle* strip = beam.spindle();
    EXPECT_FLOAT_EQ(strip->width, 100.0f);
    // The vertices are in the beam's own space, so thickness is measured in y though the beam
    // stands upright. The pointer is read again after the ticks, so they must update the same
    // buffer.
    const Vertex* v = strip->vertexBuffer.vertices.get();
    EXPECT_FLOAT_EQ(v[0].y - v[1].y, 16.0f * width) << "as wide as that at its ends";
    EXPECT_FLOAT_EQ(v[14].y - v[15].y, 16.0f * width);
    // The eight vertex pairs have no pair at the exact middle, so this one is only bounded from
    // below, short of the full 32.
    EXPECT_GT(v[6].y - v[7].y, 28.0f * width) << "and nearly twice that in the middle";
    EXPECT_FLOAT_EQ(beam.startFlare->position.y, 0.0f);
    EXPECT_FLOAT_EQ(beam.endFlare->position.y, 100.0f);

    const float u0 = v[0].u;
    beam.tick(0.0, 0.25);
    EXPECT_FLOAT_EQ(strip->pixelOrigin[0], 64.0f);
    EXPECT_NEAR(v[0].u, u0 - 64.0f / 256.0f, 1e-5f) << "the texture streams along the beam";
    // At 256 texels a second the first tick gives 64 and this one adds 192, which completes the
    // band and wraps to 0.
    beam.tick(0.0, 0.75);
    EXPECT_FLOAT_EQ(strip->pixelOrigin[0], 0.0f) << "round the 256 texels of its band";
    for (const Renderable* flare : {beam.startFlare, beam.endFlare}) {
      EXPECT_GE(flare->scale.x, 0.75f * width);
      EXPECT_LT(flare->scale.x, 1.25f * width);
      EXPECT_FLOAT_EQ(flare->scale.y, flare->scale.x);
    }
  }
}
