/*
 * Draws an enemy whose turning is shown by choosing a sprite, not by rotating one. Every machine
 * moves it along its navigator; clients then pick the sprite for the heading and place exhaust
 * puffs to match that sprite. Without a texture it still moves and smokes.
 */
#include "game/enemies/Scooter.h"

#include <cmath>

#include "engine/core/Kiv.h"
#include "engine/core/MathHelpers.h"
#include "engine/core/ResourceManager.h"
#include "engine/core/RpcCall.h"
#include "engine/graphics/Texture.h"
#include "game/core/Navigator.h"
#include "game/enemies/EnemySupport.h"
#include "game/weapons/EffectSmoke.h"

KIV_REGISTER_CLASS(Scooter, Enemy, Hashed, &RuntimeClass::make<Scooter>);

KIV_RPC_CLASS(RPC_Scooter_construct, 3, Scooter, &Scooter::local_construct);
KIV_REGISTER_RPC(RPC_Scooter_construct);

using namespace enemysupport;

Scooter::Scooter() : texture(static_cast<Texture*>(kiv->pResourceManager->find("scooter", false))) {
  basePoints = 1000;
}

void Scooter::construct() {
  RPC_Scooter_construct(this).issue();
}

void Scooter::local_construct() {
  Enemy::local_construct();
  setHealth(100);
  addHitSphere(this, Vec3{0.0f, -8.0f, 0.0f}, 16.0f);
}

int32_t Scooter::frameFor(float heading, int32_t n) {
  // With 8 sprites a sector is 40 degrees: heading 100 gives sprite 2, and heading 350 falls in
  // sector 8, which wraps to sprite 0.
  float sector = kTwoPi / static_cast<float>(n + 1);
  auto i = static_cast<int32_t>(wrapAngle(heading) / sector);
  return n > 0 ? i % n : 0;
}

void Scooter::tick(double time, double dt) {
  Navigator* nav = getNavigator();
  nav->tick(time, dt);
  setPosition(nav->worldPosition.x, nav->worldPosition.y, nav->worldPosition.z);
  onClients([this, nav, dt] {
    float h = wrapAngle(nav->worldHeading);
    int32_t n = texture != nullptr ? texture->getSkinCount() : 1;
    int32_t i = frameFor(h, n);
    if (texture != nullptr) setSkin(texture->getSkin(i));
    smokeTimer += dt;
    // Leaves only the lambda; Enemy::tick below still runs.
    if (smokeTimer < smokeInterval) return;
    smokeTimer = 0.0;
    float sector = kTwoPi / static_cast<float>(n + 1);
    // Uses the sprite's sector instead of the true heading, so the puff stays at the drawn
    // exhaust. The offset is an ellipse, 25 wide and 15 high, around a point 6 below the centre.
    float a = static_cast<float>(i) * sector + kPi;
    const Vec3& p = nav->worldPosition;
    auto* puff =
        new EffectSmoke(1, p.x + 25.0f * std::cos(a), p.y - 6.0f + 0.6f * 25.0f * std::sin(a), p.z, 10.0f,
                        12.0f, h + kPi, 0.0123f, 1.0 / 2.0, 1.0 / 2.0, 1.0f, 1.0f, 0xFF808080);
    // Headings below pi point up the field; the puff's layer depends on this.
    if (h < kPi)
      addEffectFirst(GameController::EFFECT_LAYER, puff);
    else
      addEffect(GameController::LOW_EFFECT_LAYER, puff);
  });
  Enemy::tick(time, dt);
}
