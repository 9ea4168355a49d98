#include "engine/screen/Context.h"

#include "engine/core/Kiv.h"

KIV_REGISTER_CLASS(Context, KivBase, Plain, &RuntimeClass::make<Context>);

Context::Context() = default;

Context::~Context() = default;

void Context::tick(double, double) {
  if (pBefore != nullptr) pBefore->tick(0.0, 0.0);
  Context* previous = kiv->pCurrentContext;
  kiv->pCurrentContext = this;

  double step = kiv->getFrameTime();
  if (step > kiv->maxFrameDuration) step = kiv->maxFrameDuration;
  dt = step * timeScale;
  time += dt;
  if (duration != 0.0 && time > duration) bFinished = true;

  tickContents(time, dt);
  kiv->pCurrentContext = previous;
  if (pAfter != nullptr) pAfter->tick(0.0, 0.0);
}

void Context::render() {
  if (pBefore != nullptr) pBefore->render();
  Context* previous = kiv->pCurrentContext;
  kiv->pCurrentContext = this;
  renderContents();
  kiv->pCurrentContext = previous;
  if (pAfter != nullptr) pAfter->render();
}
