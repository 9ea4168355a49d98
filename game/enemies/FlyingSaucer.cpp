/*
 * Runs a saucer whose size, health and points all come from one table row, chosen by its variant.
 * The variant arrives through the construct RPC or through serialize, and both keep it inside the
 * table. netPostReplicate then derives the points from it and the burst length from the current
 * chapter. Each tick moves the saucer along its navigator, and only clients animate it and play
 * its engine sound.
 */
#include "game/enemies/FlyingSaucer.h"

#include <cmath>

#include "engine/core/MathHelpers.h"
#include "engine/core/RpcCall.h"
#include "engine/graphics/Texture.h"
#include "engine/net/Packet.h"
#include "game/core/Navigator.h"
#include "game/enemies/EnemySupport.h"
#include "game/weapons/BulletZigZag.h"
#include "game/weapons/EffectSparks.h"

KIV_REGISTER_CLASS(FlyingSaucer, Enemy, Hashed, &RuntimeClass::make<FlyingSaucer>);

KIV_RPC_CLASS_CHECKED(RPC_FlyingSaucer_construct, 3, FlyingSaucer, &FlyingSaucer::local_construct, int32_t);
KIV_RPC_CLASS(RPC_FlyingSaucer_attack, 3, Enemy, &Enemy::local_attack, AsVector2, int32_t);
KIV_RPC_CLASS(RPC_FlyingSaucer_onDeath, 3, Enemy, &Enemy::local_onDeath, GameObject*);
KIV_REGISTER_RPC(RPC_FlyingSaucer_construct);
KIV_REGISTER_RPC(RPC_FlyingSaucer_attack);
KIV_REGISTER_RPC(RPC_FlyingSaucer_onDeath);

// The variant picks a row of the size table.
bool RPC_FlyingSaucer_construct::isAcceptable(uint32_t) const {
  int32_t variant = std::get<0>(args);
  return variant >= 0 && variant < FlyingSaucer::VARIANTS;
}

using namespace enemysupport;

namespace {

struct Variant {
  float scale;
  int health;
  int points;
};
constexpr Variant kVariants[FlyingSaucer::VARIANTS] = {
    {0.5f, 100, 3000}, {0.75f, 200, 4000}, {1.0f, 300, 5000}, {1.5f, 400, 6000}};

}  // namespace

// The random phase keeps saucers that appear together from spinning in step.
FlyingSaucer::FlyingSaucer() : texture(findTexture("flyingSaucer")), animPhase(crtFraction()) {
  setSkin(texture->getSkin(0));
  attackMinPause = 1.0;
  attackMaxPause = 1.0;
  burstGap = 0.25;
  setDrop(DROP_GIFT, 1.0f / 30.0f, 1);
  setDrop(DROP_POWERUP, 1.0f / 30.0f, 1);
  setDrop(DROP_COIN, 0.1f, 4);
}

void FlyingSaucer::construct(int32_t newVariant) {
  RPC_FlyingSaucer_construct(this, newVariant).issue();
}

void FlyingSaucer::local_construct(int32_t newVariant) {
  Enemy::local_construct();
  // An index outside the table falls back to row 0, so the lookup below stays in bounds for a
  // direct call too.
  variant = newVariant >= 0 && newVariant < VARIANTS ? newVariant : 0;
  const Variant& v = kVariants[variant];
  setHealth(levelScaled(v.health, 100));
  // TargetArea does not scale its radius with its parent, so the size is multiplied in here: 18
  // becomes 27 for the largest variant.
  addHitSphere(this, Vec3{}, 18.0f * v.scale);
  setScale(v.scale, v.scale, 1.0f);
}

void FlyingSaucer::netPostReplicate() {
  Enemy::netPostReplicate();
  GameController* gc = GameController::current();
  int chapter = gc != nullptr ? gc->chapter : 0;
  // Chapters up to 4 give single bolts, 5 to 9 pairs, and 10 onwards bursts of three; without a
  // controller the chapter counts as 0.
  burstLength = chapter > 9 ? 3 : chapter > 4 ? 2 : 1;
  basePoints = kVariants[variant].points;
}

void FlyingSaucer::tick(double time, double dt) {
  Navigator* nav = getNavigator();
  nav->tick(time, dt);
  setPosition(nav->worldPosition.x, nav->worldPosition.y, nav->worldPosition.z);
  Enemy::tick(time, dt);
  onClients([this, dt] {
    // Two turns a second, with the fraction kept: 0.9 after a step of 0.1 s becomes 0.1.
    animPhase = static_cast<float>(std::fmod(2.0 * dt + animPhase, 1.0));
    // One less than the skin count, so a phase that rounds up to 1 as a float still gives a valid
    // index. With 17 skins, phase 0.5 shows skin 8.
    auto n = static_cast<float>(texture->getSkinCount() - 1);
    setSkin(texture->getSkin(static_cast<int32_t>(animPhase * n)));
    // The flag stays set until the saucer is visible, so the sound is not spent while it is still
    // out of view.
    if (bEngineSoundPending && isVisible()) {
      float pitch = -0.5f + 0.5f * remapClamped(0.0f, 1.0f, 0.5f, 1.0f, scale.x);
      playAt("saucerEngine", position, pitch, pitch);
      bEngineSoundPending = false;
    }
  });
}

void FlyingSaucer::local_attack(const Vec3& at, int32_t) {
  // Bolts start at the point carried by the attack, while the sound comes from the saucer's
  // current position.
  Bullet::fireAtShips<BulletZigZag>(
      [&](BulletZigZag* bolt) { bolt->construct(at.x, at.y, at.z, 3.0f * kPi / 2.0f, boltSpeed); });
  playAt("zigzagZap", position, 0.0f, 0.0f);
}

void FlyingSaucer::serialize(Packet& packet) {
  Enemy::serialize(packet);
  // Read into a copy, because variant indexes kVariants: a value outside the table fails the
  // packet and leaves the old variant in place.
  int32_t v = variant;
  packet.doInt(v);
  if (packet.isWriting || packet.hasFailed()) return;
  if (v < 0 || v >= VARIANTS) {
    packet.markFailed();
    return;
  }
  variant = v;
}

void FlyingSaucer::local_onDeath(GameObject* killer) {
  Enemy::local_onDeath(killer);
  onClients([this] {
    const Vec3& p = position;
    float s = scale.x;
    addEffect(GameController::EFFECT_LAYER, new EffectSparks(10, p.x, p.y, p.z, 100.0f * s, 200.0f * s, 0.0f,
                                                             kTwoPi, 0xFF8080FF, 1.0, 5.0f * s));
    playAt("explosionSmall", p, 0.25f, 0.5f);
  });
}
