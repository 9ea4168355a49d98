/*
 * Steps and draws one context between its optional neighbours, on a clock of its own. Both passes
 * put the context into the engine's current-context slot while its contents run and restore the
 * former one afterwards, so nested contexts can find their own layer. In a tick the camera moves
 * first, then the mouse is mapped through it, and the contents come last and read both fresh.
 */
#include "engine/screen/Context.h"

#include <algorithm>

#include "engine/core/Kiv.h"
#include "engine/core/SavedOptions.h"
#include "engine/graphics/Camera.h"
#include "engine/graphics/KivGraphics.h"
#include "engine/input/KivInput.h"

KIV_REGISTER_CLASS(Context, KivBase, Plain, &RuntimeClass::make<Context>);

namespace gfx = plat::gfx;

Context::Context() : pCamera(new Camera()) {}

Context::~Context() {
  delete pCamera;
  pCamera = nullptr;
}

void Context::tick(double, double) {
  if (pBefore != nullptr) pBefore->tick(0.0, 0.0);
  Context* previous = kiv->pCurrentContext;
  kiv->pCurrentContext = this;

  double step = kiv->getFrameTime();
  if (step > kiv->maxFrameDuration) step = kiv->maxFrameDuration;
  dt = step * timeScale;
  // With time 4.99, holdAt 5 and a step of 0.02, dt shrinks to 0.01; beyond holdAt the inner max
  // gives 0 rather than a negative step.
  if (holdAt >= 0.0) dt = std::min(dt, std::max(0.0, holdAt - time));
  time += dt;
  // The comparison is strict, so a clock held exactly at the duration does not finish the context.
  if (duration != 0.0 && time > duration) bFinished = true;

  if (pCamera != nullptr) {
    pCamera->tick(time, dt);
    updateMouse();
  }
  tickContents(time, dt);
  kiv->pCurrentContext = previous;
  if (pAfter != nullptr) pAfter->tick(0.0, 0.0);

  if (bExitOnKey) {
    const KivInput* input = kiv->pKivInput;
    if (input->isKeyNewlyPressed(SavedOptions::fireKey()) || input->isMouseClicked()) bFinished = true;
  }
}

void Context::render() {
  if (pBefore != nullptr) pBefore->render();
  Context* previous = kiv->pCurrentContext;
  kiv->pCurrentContext = this;
  gfx::Device* device = kiv->pKivGraphics->dxDevice.get();
  plat::math::Mat4 savedView;
  device->getTransform(gfx::TransformType::View, &savedView);
  if (clearColour != 0) device->clear(0, nullptr, gfx::clearFlags::Target, clearColour, 1.0f, 0);
  if (pCamera != nullptr) pCamera->render();
  renderContents();
  device->setTransform(gfx::TransformType::View, savedView);
  kiv->pCurrentContext = previous;
  if (pAfter != nullptr) pAfter->render();
}

void Context::updateMouse() {
  const KivInput* input = kiv->pKivInput;
  if (input == nullptr) return;
  const plat::math::Vec3 p = pCamera->screen2world(input->pointerPos[0], input->pointerPos[1], 0.0f);
  const float mapped[3] = {p.x, p.y, p.z};
  for (int i = 0; i < 3; ++i) {
    // Saved before the overwrite, or the delta would come out as 0.
    mousePosPrevious[i] = mousePos[i];
    mousePos[i] = mapped[i];
    mouseDelta[i] = mousePos[i] - mousePosPrevious[i];
  }
}
