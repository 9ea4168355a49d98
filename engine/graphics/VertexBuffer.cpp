/*
 * Keeps the vertex array as the master copy and the device buffer as a replaceable mirror. Callers
 * change the array, then call upload; draw reads the device buffer, apart from the first vertex's
 * colour, so changes not uploaded do not show.
 */
#include "engine/graphics/VertexBuffer.h"

#include <cstring>

#include "engine/core/ErrorManager.h"
#include "engine/core/Kiv.h"
#include "engine/graphics/KivGraphics.h"
#include "engine/graphics/Texture.h"

KIV_REGISTER_CLASS(VertexBuffer, KivBase, Plain, &RuntimeClass::make<VertexBuffer>);

namespace gfx = plat::gfx;

VertexBuffer::VertexBuffer() = default;

VertexBuffer::VertexBuffer(int32_t n) {
  resize(n);
}

VertexBuffer::~VertexBuffer() = default;

void VertexBuffer::resize(int32_t n) {
  dxVBuffer.reset();
  vertices.reset();
  count = n;
  // A count of zero or less leaves both buffers null, which the other methods check for before
  // touching them.
  if (count > 0) {
    // The trailing parentheses zero the vertices, so none holds garbage before the caller fills
    // it.
    vertices.reset(new Vertex[static_cast<size_t>(count)]());
    createDXobject();
  }
}

void VertexBuffer::createDXobject() {
  dxVBuffer.reset();
  const gfx::DeviceKind* kind = kiv->pKivGraphics->deviceGuid;
  uint32_t caps = gfx::vbCaps::WriteOnly;
  // Only the transform-and-lighting device takes its vertices from video memory.
  if (kind != nullptr && *kind != gfx::DeviceKind::TnLHal) caps |= gfx::vbCaps::SystemMemory;
  KIV_CHECK(kiv->pKivGraphics->dxD3D->createVertexBuffer(count, gfx::kVertexFormat, caps, &dxVBuffer),
            "kiv->pKivGraphics->dxD3D->CreateVertexBuffer(&vbdesc, &dxVBuffer, 0 )");
}

void VertexBuffer::upload() {
  // Without a device buffer the new values simply stay in the array, and regaining the focus
  // uploads them.
  if (count <= 0 || !dxVBuffer) return;
  Vertex* data = nullptr;
  if (plat::failed(dxVBuffer->lock(true, &data))) return;
  std::memcpy(data, vertices.get(), static_cast<size_t>(count) * sizeof(Vertex));
  dxVBuffer->unlock();
  ++kiv->vertexBufferWrites;
}

void VertexBuffer::setColour(uint32_t colour) {
  if (count <= 0) return;
  // Only the first vertex is compared, standing for the whole array, so an unchanged colour costs
  // no upload.
  if (!kiv->pKivGraphics->bTFACTORSupport && colour != vertices[0].colour) {
    for (int32_t i = 0; i < count; ++i) vertices[i].colour = colour;
    upload();
  }
  vertices[0].colour = colour;
}

void VertexBuffer::draw(Texture* texture, int32_t primitiveType, int32_t start, int32_t n) {
  if (count < 1) return;
  // With 4 vertices, a start of 1 and a negative n draw 3.
  if (n < 0) n = count - start;
  kiv->verticesDrawn += n;
  KivGraphics* g = kiv->pKivGraphics;
  gfx::Device* device = g->dxDevice.get();
  bool opaque = false;
  if (texture != nullptr) {
    texture->bind();
    // Blending is turned off for this draw alone and put back to the device's setting at the end.
    if (!texture->bHasAlpha) {
      device->setRenderState(gfx::RenderState::AlphaBlendEnable, 0);
      opaque = true;
    }
  } else {
    device->setTexture(0, nullptr);
  }
  if (!g->bAlphaMaskPass && g->bTFACTORSupport)
    device->setRenderState(gfx::RenderState::TextureFactor, vertices[0].colour);
  // Between losing and regaining the focus there is no device buffer, and the draw is skipped.
  if (dxVBuffer) device->drawPrimitiveVB(primitiveType, dxVBuffer.get(), start, n, 0);
  if (opaque) device->setRenderState(gfx::RenderState::AlphaBlendEnable, g->bAlphaBlend);
}

void VertexBuffer::onApplicationFocusLost() {
  dxVBuffer.reset();
}

// The new device buffer starts without the vertices, so it must be created first and then filled
// from the array, which outlives the loss.
void VertexBuffer::onApplicationFocusGained() {
  if (count <= 0) return;
  createDXobject();
  upload();
}
