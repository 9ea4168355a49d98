// A small array of textured, coloured vertices kept in memory and mirrored in a device vertex
// buffer, so that a skin changes its vertices on the processor and draws them with one call. The
// device buffer goes with the display when the focus is lost and is made again from the array.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/core/KivBase.h"
#include "platform/Gfx.h"

class Texture;

using Vertex = plat::gfx::Vertex;

class VertexBuffer : public KivBase {
  KIV_DECLARE_CLASS()

 public:
  VertexBuffer();
  explicit VertexBuffer(int32_t count);
  ~VertexBuffer() override;

  // The device buffer holds nothing until the next upload.
  void resize(int32_t count);
  void createDXobject();
  void upload();
  // Without texture-factor support a new colour goes to every vertex (one upload); with it only to
  // the first vertex, which the draw passes as the texture factor.
  void setColour(uint32_t colour);
  // `n` vertices from `start` (negative: to the end) as the given primitive type.
  void draw(Texture* texture, int32_t primitiveType, int32_t start, int32_t n);

  void onApplicationFocusLost() override;
  void onApplicationFocusGained() override;

  std::unique_ptr<Vertex[]> vertices;
  int32_t count = 0;
  std::unique_ptr<plat::gfx::VertexBuffer> dxVBuffer;
};
