// A nine-slice frame over a source quad (buttons, speech bubbles): corners keep their texel size,
// edges and centre stretch. Three strips of eight vertices.
#pragma once

#include <cstdint>

#include "engine/graphics/Skin.h"
#include "engine/graphics/Texture.h"

class Quad;

class QuadFrame : public Skin {
 public:
  explicit QuadFrame(Quad* source);
  ~QuadFrame() override;

  void render(Renderable* renderable) override;
  // The source quad's size.
  virtual void setSizeFromUV();

  void setMargins(int32_t left, int32_t top, int32_t right, int32_t bottom);
  // A height of 0 or less takes the source quad's height.
  void setSize(float w, float h);

  Quad* source;
  UVRect inner{0, 0, 0, 0};
  int32_t marginLeft = 0, marginTop = 0, marginRight = 0, marginBottom = 0;
};
