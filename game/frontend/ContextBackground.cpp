/*
 * A velocity change travels as an RPC whose local half only sets targets; the client's tick then
 * moves the current values towards them, shifts the camera by the result and wraps it. The stars
 * themselves are not moved here. The server leaves the tick early, so its camera and velocity stay
 * put.
 */
#include "game/frontend/ContextBackground.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "engine/core/Kiv.h"
#include "engine/core/MathHelpers.h"
#include "engine/core/RpcCall.h"
#include "engine/core/SavedOptions.h"
#include "engine/graphics/Camera.h"
#include "engine/net/ClearedFlag.h"
#include "engine/net/NetRole.h"
#include "engine/net/Server.h"
#include "game/weapons/Starfield.h"

using plat::math::Vec3;

KIV_REGISTER_CLASS(ContextBackground, ContextBlender, Hashed, &RuntimeClass::make<ContextBackground>);

KIV_RPC_CLASS(RPC_ContextBackground_setVelocity, 2, ContextBackground, &ContextBackground::local_setVelocity,
              AsVector2, bool);
KIV_REGISTER_RPC(RPC_ContextBackground_setVelocity);

namespace {

bool onServer() {
  return currentNetRole != nullptr && currentNetRole->isServer;
}

// What only clients do runs with the role's executing-on-server flag cleared.
void clearServerFlag(std::optional<ClearedFlag>& scope) {
  // The optional belongs to the caller, so the flag stays cleared until the caller's scope ends.
  if (currentNetRole != nullptr) scope.emplace(currentNetRole->bExecutesOnServer);
}

}  // namespace

ContextBackground::ContextBackground() {
  addLast(new Starfield(false));
  // This return leaves pHyperspace null, which tickContents has to check before fading.
  if (onServer() || SavedOptions::detailLevel() < 1) return;
  std::optional<ClearedFlag> clientSide;
  clearServerFlag(clientSide);
  pHyperspace = new Starfield(true);
  // Only the alpha byte is cleared; the fade later writes that byte alone and keeps the colour.
  pHyperspace->colour &= 0x00FFFFFF;
  addLast(pHyperspace);
}

ContextBackground::~ContextBackground() = default;

float ContextBackground::scrollingSpeed() const {
  const Vec3& v = velocity.value;
  // Uses the gliding value, not its target: a length of 1500 gives 0.5, and 6000 is held at 1.
  return std::min(std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z) / WARP_SPEED, 1.0f);
}

void ContextBackground::setVelocity(const Vec3& newVelocity, bool hyperspace) {
  RPC_ContextBackground_setVelocity(this, AsVector2{newVelocity}, hyperspace).issue();
}

void ContextBackground::local_setVelocity(const Vec3& newVelocity, bool hyperspace) {
  velocity.setTarget(newVelocity);
  hyperspaceFade.setTarget(hyperspace ? 1.0f : 0.0f, 0.0f);
}

void ContextBackground::tickContents(double time, double dt) {
  Context::tickContents(time, dt);
  if (onServer()) return;
  std::optional<ClearedFlag> clientSide;
  clearServerFlag(clientSide);
  velocity.tick(time, dt);
  if (pHyperspace != nullptr) {
    hyperspaceFade.tick(time, dt);
    // The fade must stay within 0 to 1 to fit the byte: 0.5 gives 127.
    const auto alpha = static_cast<uint32_t>(hyperspaceFade.value * 255.0f);
    pHyperspace->colour = (pHyperspace->colour & 0x00FFFFFF) | alpha << 24;
  }
  moveCamera(velocity.value * static_cast<float>(dt));
  // One wrap takes off a single period, enough while a frame's step stays below 762: at speed
  // 3000, frames shorter than 0.254 s.
  wrapCameraY(WRAP);
}

void ContextBackground::renderContents() {
  const bool serverWorldShown = hostingServer != nullptr && hostingServer->renderEnabled && !onServer();
  if (!serverWorldShown) {
    Context::renderContents();
    return;
  }
  const VisibleRect view = pCamera->getVisibleRect(0.0f);
  drawRectOutlineF({view.left, view.top, view.right, view.bottom}, 0x800000FF);
}
