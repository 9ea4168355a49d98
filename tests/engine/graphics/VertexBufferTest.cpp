/*
 * Checks how a vertex buffer keeps its own array of vertices and the device's copy of them in
 * step, and what reaches the device when it draws. The tests read running counters of the engine
 * and the device before a call and compare them after it. These are reached through the global
 * kiv, so each test makes its TestEngine first.
 */
#include <gtest/gtest.h>

#include "engine/core/Kiv.h"
#include "engine/graphics/KivGraphics.h"
#include "engine/graphics/VertexBuffer.h"
#include "support/GraphicsFixture.h"

namespace gfx = plat::gfx;

namespace {

uint64_t deviceVertices() {
  return kiv->pKivGraphics->dxDevice->stats().vertices;
}

}  // namespace

TEST(VertexBuffer, DrawsTheVerticesItIsAskedForAndNothingWhenEmpty) {
  TestEngine engine(kWindowedConfig);
  VertexBuffer empty;
  uint64_t before = deviceVertices();
  int counted = kiv->verticesDrawn;
  empty.upload();
  // From start 0, a count of -1 stands for the whole buffer: nothing here, four vertices after the
  // resize below.
  empty.draw(nullptr, gfx::prim::TriangleStrip, 0, -1);
  EXPECT_EQ(deviceVertices(), before);
  EXPECT_EQ(kiv->verticesDrawn, counted);
  EXPECT_EQ(empty.dxVBuffer, nullptr);
  empty.resize(4);
  ASSERT_NE(empty.dxVBuffer, nullptr);
  EXPECT_EQ(empty.dxVBuffer->count(), 4);

  empty.draw(nullptr, gfx::prim::TriangleStrip, 0, -1);
  EXPECT_EQ(deviceVertices(), before + 4);
  VertexBuffer sixteen(16);
  sixteen.draw(nullptr, gfx::prim::LineStrip, 4, 4);
  EXPECT_EQ(deviceVertices(), before + 8);
  EXPECT_EQ(kiv->verticesDrawn, counted + 8);
}

TEST(VertexBuffer, AColourGoesToEveryVertexOnceOrToTheTextureFactor) {
  TestEngine engine(kWindowedConfig);
  VertexBuffer vb(4);
  // Read after the constructor, so that only the colour calls are counted; the second, with the
  // same colour, writes nothing.
  int writes = kiv->vertexBufferWrites;
  vb.setColour(0xFF102030);
  vb.setColour(0xFF102030);
  EXPECT_EQ(kiv->vertexBufferWrites, writes + 1);
  EXPECT_EQ(vb.vertices[3].colour, 0xFF102030u);

  kiv->pKivGraphics->bTFACTORSupport = true;
  vb.setColour(0x80405060);
  EXPECT_EQ(kiv->vertexBufferWrites, writes + 1);  // no upload: the first vertex carries it
  EXPECT_EQ(vb.vertices[0].colour, 0x80405060u);
  EXPECT_EQ(vb.vertices[3].colour, 0xFF102030u);
  // The draw passes the first vertex's colour on to the device.
  vb.draw(nullptr, gfx::prim::TriangleStrip, 0, -1);
  uint32_t factor = 0;
  kiv->pKivGraphics->dxDevice->getRenderState(gfx::RenderState::TextureFactor, &factor);
  EXPECT_EQ(factor, 0x80405060u);
}

TEST(VertexBuffer, TheDeviceBufferGoesWithTheFocusAndComesBackFilled) {
  TestEngine engine(kWindowedConfig);
  VertexBuffer vb(3);
  vb.vertices[2] = {1, 2, 3, 0xFFABCDEF, 0.5f, 0.25f};
  vb.upload();
  vb.onApplicationFocusLost();
  EXPECT_EQ(vb.dxVBuffer, nullptr);
  uint64_t before = deviceVertices();
  vb.draw(nullptr, gfx::prim::TriangleList, 0, -1);  // nothing to draw from meanwhile
  EXPECT_EQ(deviceVertices(), before);
  // The new device buffer is filled from the vertices array, which outlived the old one, without a
  // call to upload() here.
  vb.onApplicationFocusGained();
  ASSERT_NE(vb.dxVBuffer, nullptr);
  Vertex* data = nullptr;
  ASSERT_EQ(vb.dxVBuffer->lock(false, &data), plat::kOk);
  EXPECT_EQ(data[2].colour, 0xFFABCDEFu);
  EXPECT_FLOAT_EQ(data[2].z, 3.0f);
  vb.dxVBuffer->unlock();
  EXPECT_EQ(vb.dxVBuffer->caps(), gfx::vbCaps::WriteOnly);  // the transform-and-lighting device's
}
