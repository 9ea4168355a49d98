/*
 * Moves a core along curved paths and shows it weakening. The navigator leads: each tick copies
 * its place to both the body and the core sprite, the server gives it a new random curve once the
 * last one has ended, and the clients work out the look. The share of health lost sets the size,
 * the core's colour and the limit of the spin, while a recent hit adds a short wobble.
 */
#include "game/enemies/BossZelmB.h"

#include <algorithm>
#include <cmath>

#include "engine/core/MathHelpers.h"
#include "engine/core/RpcCall.h"
#include "game/core/Navigator.h"
#include "game/enemies/EnemySupport.h"
#include "game/weapons/EffectEggSplat.h"
#include "game/weapons/EffectShockwave.h"

KIV_REGISTER_CLASS(BossZelmB, Enemy, Hashed, &RuntimeClass::make<BossZelmB>);

KIV_RPC_CLASS(RPC_BossZelmB_construct, 3, BossZelmB, &BossZelmB::local_construct);
KIV_RPC_CLASS(RPC_BossZelmB_onDamageTaken, 3, Enemy, &Enemy::local_onDamageTaken, AsVector2, bool);
KIV_RPC_CLASS(RPC_BossZelmB_onDeath, 3, Enemy, &Enemy::local_onDeath, GameObject*);
KIV_REGISTER_RPC(RPC_BossZelmB_construct);
KIV_REGISTER_RPC(RPC_BossZelmB_onDamageTaken);
KIV_REGISTER_RPC(RPC_BossZelmB_onDeath);

using namespace enemysupport;

BossZelmB::BossZelmB() {
  setSkin(findSkin("zelmWhite:0"));
  core.setSkin(findSkin("zelmZelm:0"));
  basePoints = 1000000;
}

BossZelmB::~BossZelmB() = default;

void BossZelmB::construct() {
  RPC_BossZelmB_construct(this).issue();
}

void BossZelmB::local_construct() {
  Enemy::local_construct();
  setHealth(fullHealth);
  float height = fieldHeight();
  // The dive starts a whole field height above the top edge, passes that edge and ends at the
  // bottom one.
  flyBezier(this, 0.2f, true,
            {{Vec3{0.0f, 3.0f * height / 2.0f, 0.0f}, Vec3{}},
             {Vec3{0.0f, height / 2.0f, 0.0f}, Vec3{0.0f, -10.0f, 0.0f}},
             {Vec3{0.0f, -height / 2.0f, 0.0f}, Vec3{0.0f, -300.0f, 0.0f}}});
  addHitSphere(this, Vec3{15.0f, 0.0f, 0.0f}, 120.0f);
}

void BossZelmB::tick(double time, double dt) {
  Navigator* nav = getNavigator();
  nav->tick(time, dt);
  const Vec3& n = nav->worldPosition;
  setPosition(n.x, n.y, n.z);
  core.setPosition(n.x, n.y, n.z);
  onServer([this, nav] {
    if (nav->getCurrentCommand() != nullptr) return;
    float y = crtFraction() * 500.0f - 250.0f;
    float x = crtFraction() * 700.0f - 350.0f;
    const Vec3& from = nav->position;
    Vec3 to{x, y, 0.0f};
    // The new curve leaves along the present heading, with a tangent 300 long, so that one path
    // runs into the next without a corner.
    float a = nav->worldHeading;
    flyBezierAsSent(this, 0.5f, true,
                    {{from, Vec3{300.0f * std::cos(a), 300.0f * std::sin(a), 0.0f}},
                     {to, directionTowards(from, to, a) * 300.0f}});
  });
  onClients([this, nav, time, dt] {
    // This falls from 1 to 0 in one second, so the wobble fades out. Multiplying x by a and
    // dividing y by it keeps the area the same.
    hurt = std::max(0.0f, hurt - static_cast<float>(dt));
    float p = hurt * std::cos(16.0f * static_cast<float>(time));
    float a = 1.0f + 0.15f * p, b = 1.0f + 0.07f * p;
    // The share of health lost: at 100000 of 200000 it is 0.5, which gives a scale of 1.5 and a
    // spin limit of pi. At full health the limit is 0, so there is no spin at all.
    float d = static_cast<float>(fullHealth - health) / static_cast<float>(fullHealth);
    float s = 2.0f - d;
    setScale(s * a, s / a, s);
    core.setScale(b, 1.0f / b, 1.0f);
    core.colour = lerpColor(0xFFFFFFFFu, 0xFFFF00FFu, d);
    // 0.05 a frame at the 100 frames a second of the default limit, by time, so that the core
    // spins alike at any frame rate.
    float push = kSpinPush * static_cast<float>(dt) * std::cos(nav->worldHeading);
    spin = std::clamp(spin - push, -kTwoPi * d, kTwoPi * d);
    setAngle(rotation.z + spin * static_cast<float>(dt));
  });
  Enemy::tick(time, dt);
}

void BossZelmB::render() {
  core.render();
  Enemy::render();
}

// A fatal hit still starts the wobble but leaves the sound to local_onDeath.
void BossZelmB::local_onDamageTaken(const Vec3& at, bool fatal) {
  if (!drawsHere()) return;
  hurt = 1.0f;
  if (!fatal) playThrottled(lastBubbleSoundTime, "zelmBubble", 0, at, -0.25f, 0.5f);
}

void BossZelmB::local_onDeath(GameObject* killer) {
  Enemy::local_onDeath(killer);
  onClients([this] {
    const Vec3& p = position;
    addEffect(GameController::EFFECT_LAYER,
              new EffectShockwave(p.x, p.y, p.z, 0xFFFFFFFF, 800.0f, 0.75, 0.5));
    addEffect(GameController::EFFECT_LAYER, new EffectEggSplat(p.x, p.y, p.z, 2.0f));
    playAt("explosionBoss", position, 0.0f, 0.0f);
    if (GameController* gc = GameController::current()) gc->shake(0.12, 2.5);
  });
}
