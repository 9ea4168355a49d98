/*
 * Each tick moves the comet, places the tail from its new position, then decides whether both have
 * left the view. The tail is a separate Renderable held by value, so it has to be updated and
 * drawn by hand.
 */
#include "game/cutscenes/PropComet.h"

#include <cmath>

#include "engine/core/Kiv.h"
#include "engine/core/MathHelpers.h"
#include "engine/core/ResourceManager.h"
#include "engine/graphics/Camera.h"
#include "engine/graphics/Skin.h"
#include "engine/screen/Context.h"
#include "game/cutscenes/PropAnimation.h"
#include "platform/Sys.h"

PropComet::PropComet(float x, float y, float z, float newDirection, float newSpeed)
    : speed(newSpeed), direction(newDirection) {
  tailPhase = 2.0f * kPi * propanim::random01();
  // Between 0.25 and 0.5 radians per second, with the direction of roll drawn next.
  const float size = (1.0f + propanim::random01()) / 4.0f;
  spin = plat::sys::crtRand() % 2 == 1 ? size : -size;
  const Vec3 at{x, y, z};
  const Vec3 roll{0.0f, 0.0f, 2.0f * kPi * propanim::random01()};
  set(kiv->pResourceManager->get<Skin>("comet:0"), &at, &roll, nullptr);
  tail.setSkin(kiv->pResourceManager->get<Skin>("cometTail:0"));
}

PropComet::~PropComet() = default;

void PropComet::tick(double, double dt) {
  const float step = static_cast<float>(dt);
  const Vec3 heading{std::cos(direction), std::sin(direction), 0.0f};
  const Vec3 at = position + heading * (speed * step);
  const Vec3 roll{rotation.x, rotation.y, rotation.z + spin * step};
  set(nullptr, &at, &roll, nullptr);

  const float l = 2.6f * scale.x;
  // About ten flickers a second, each changing the tail's length by 10 percent either way.
  tailPhase = wrapAngle(tailPhase + 64.0f * step);
  const Vec3 tailSize{l * (1.0f + 0.1f * std::cos(tailPhase)), l, 1.0f};
  const Vec3 along{0.0f, 0.0f, direction};
  const Vec3 tailAt = position + heading * (60.0f * l);
  tail.set(nullptr, &tailAt, &along, &tailSize);

  Context* context = kiv->pCurrentContext;
  // Without a camera there is no view to test against, so the comet lives on.
  if (context == nullptr || context->pCamera == nullptr) return;
  tail.updateVisibility();
  if (tail.bVisible) return;
  const VisibleRect view = context->pCamera->getVisibleRect(0.0f);
  // Only edges ahead count, so a comet that starts outside and flies inwards survives. A zero
  // component counts for both of its edges.
  const bool gone =
      (heading.x >= 0.0f && position.x > view.right) || (heading.x <= 0.0f && position.x < view.left) ||
      (heading.y >= 0.0f && position.y > view.top) || (heading.y <= 0.0f && position.y < view.bottom);
  if (gone) bDead = true;
}

void PropComet::render() {
  Renderable::render();
  tail.render();
}
