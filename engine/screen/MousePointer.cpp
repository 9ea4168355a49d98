/*
 * Puts the pointer sprite at the mouse of the context being ticked and picks its skin by how long
 * a button has been held. It must therefore be ticked from within its layer's contents.
 */
#include "engine/screen/MousePointer.h"

#include <algorithm>

#include "engine/core/Kiv.h"
#include "engine/core/ResourceManager.h"
#include "engine/graphics/Texture.h"
#include "engine/input/KivInput.h"
#include "engine/screen/Context.h"

MousePointer::MousePointer() : texture(kiv->pResourceManager->get<Texture>("mousePointer")) {
  setSkin(texture->getSkin(0));
}

void MousePointer::tick(double, double dt) {
  if (const Context* layer = kiv->pCurrentContext) setPosition(layer->mousePos[0], layer->mousePos[1], 0.0f);
  const KivInput* input = kiv->pKivInput;
  const bool held = (input->mouseState.button[0] & 0x80) != 0 || (input->mouseState.button[1] & 0x80) != 0;
  animationValue += static_cast<float>((held ? 8.0 : -8.0) * dt);
  animationValue = std::clamp(animationValue, 0.0f, 1.0f);
  // With 9 skins, 0.0625 s of holding gives 0.5 and frame 4; the last skin needs the full 1.
  const auto frame = static_cast<int32_t>(static_cast<float>(texture->getSkinCount() - 1) * animationValue);
  setSkin(texture->getSkin(frame));
}
