// A bar sprite: an optional frame skin of a texture and, over it, a fill cut from another skin of
// the same texture that grows from the left with the value (0 to 1), drawn in the bar's colour.
// The loading progress bar, the heat and health bars and the speed test use it.
#pragma once

#include <cstdint>

#include "engine/graphics/Renderable.h"

class Texture;

class HudBar : public Renderable {
 public:
  // A negative frame skin draws no frame.
  HudBar(Texture* texture, int32_t frameSkin, int32_t fillSkin);
  ~HudBar() override;

  void render() override;
  void updateXform() override;
  void setValue(float v);

  Texture* texture;
  int32_t fillSkinIndex;
  float value = 0.0f;  // as last set, not clamped
  Renderable fill;

 private:
  // The fill skin's texture rectangle cut at the value, from the left.
  void cutFill();
};
