// The common skin: one textured rectangle cut from a texture by texture coordinates or texture
// pixels, its four vertices top-left, top-right, bottom-left, bottom-right, drawn as one strip.
#pragma once

#include <cstdint>

#include "engine/graphics/Skin.h"

class Texture;

struct PixelRect {
  int32_t left = 0, top = 0, right = 0, bottom = 0;
};

class Quad : public Skin {
  KIV_DECLARE_CLASS()

 public:
  Quad();
  ~Quad() override;

  void render(Renderable* renderable) override;
  // The size from the texture-coordinate extent times the texture's size; the width keeps its sign.
  virtual void setSizeFromUV();

  // Lays out and uploads the first four vertices.
  void setSize(float w, float h);
  void setPixelRect(int32_t left, int32_t top, int32_t right, int32_t bottom);
  const PixelRect& getRectCoords() const { return pixelRect; }

  Texture* getTexture() const { return texture; }
  void setTexture(Texture* t) { texture = t; }
  void setUV(float newU0, float newV0, float newU1, float newV1);
  void setPixelUV(bool on) { bPixelUV = on; }
  void setPixelOrigin(float x, float y) { pixelOrigin[0] = x, pixelOrigin[1] = y; }

  bool bPixelUV = false;
  float pixelOrigin[2] = {0, 0};
  Texture* texture = nullptr;
  float u0 = 0, v0 = 0, u1 = 1, v1 = 1;
  PixelRect pixelRect;

 protected:
  // Takes another quad's texture and texture coordinates, laying itself out before and after.
  void copyFrom(const Quad* other);
};
