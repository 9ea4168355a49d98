/*
 * Flies a spinning sprite in a straight line at a constant velocity, which local_construct sets
 * and serialize sends along, so that each machine can move it by itself. The server alone decides
 * when it has left, and the clients alone turn it and place the tail. The heading stays the line
 * of flight while the rotation spins, which is why the tail takes its angle from the heading.
 */
#include "game/enemies/Comet.h"

#include <cmath>

#include "engine/core/MathHelpers.h"
#include "engine/core/RpcCall.h"
#include "engine/graphics/Skin.h"
#include "engine/net/Packet.h"
#include "game/enemies/EnemySupport.h"
#include "game/weapons/EffectSparks.h"
#include "platform/Sys.h"

KIV_REGISTER_CLASS(Comet, Enemy, Hashed, &RuntimeClass::make<Comet>);

KIV_RPC_CLASS(RPC_Comet_construct, 3, Comet, &Comet::local_construct, AsVector2, float, float, float);
KIV_RPC_CLASS(RPC_Comet_onDeath, 3, Enemy, &Enemy::local_onDeath, GameObject*);
KIV_REGISTER_RPC(RPC_Comet_construct);
KIV_REGISTER_RPC(RPC_Comet_onDeath);

using namespace enemysupport;

// Between 0.25 and 0.5 radians a second, turned the other way about half the time.
Comet::Comet() : spin((1.0f + crtFraction()) * 0.25f), tailPhase(kTwoPi * crtFraction()) {
  if (plat::sys::crtRand() % 2 != 0) spin = -spin;
  basePoints = 1000;
  setSkin(findSkin("comet:0"));
  setDrop(DROP_POWERUP, 0.02f, 1);
  setDrop(DROP_COIN, 1.0f, 1);
  tail.setSkin(findSkin("cometTail:0"));
}

Comet::~Comet() = default;

void Comet::construct(const Vec3& at, float speed, float direction, float newScale) {
  RPC_Comet_construct(this, AsVector2{at}, speed, direction, newScale).issue();
}

void Comet::local_construct(const Vec3& at, float speed, float direction, float newScale) {
  Enemy::local_construct();
  setHealth(300);
  addHitSphere(this, Vec3{}, 100.0f * newScale);
  setHeading(direction);
  velocity = Vec3{speed * std::cos(direction), speed * std::sin(direction), 0.0f};
  Vec3 p{at.x, at.y, at.z};
  Vec3 rot{0.0f, 0.0f, direction + kPi / 8.0f};
  Vec3 sc{newScale, newScale, 1.0f};
  set(nullptr, &p, &rot, &sc);
}

void Comet::tick(double time, double dt) {
  auto step = static_cast<float>(dt);
  Vec3 p = position + velocity * step;
  setPosition(p.x, p.y, p.z);
  onServer([this] {
    float width = skin != nullptr ? static_cast<float>(skin->width) : 0.0f;
    // Being out of view is not enough: a comet that starts outside and is coming in must live, so
    // it must also be leaving, by a margin of twice its drawn width.
    if (!isVisible() && isLeaving(position, velocity, 2.0f * width * scale.x)) bDead = true;
  });
  onClients([this, step] {
    setAngle(rotation.z + spin * step);
    // At 64 radians a second the tail flickers about ten times a second. At scale 1, k is 2.6 and
    // the tail's x scale swings between 2.34 and 2.86.
    tailPhase += 64.0f * step;
    while (tailPhase >= kTwoPi) tailPhase -= kTwoPi;
    float k = 2.6f * scale.x;
    Vec3 at = position + Vec3{headingDir.x, headingDir.y, headingDir.z} * (60.0f * k);
    Vec3 rot{0.0f, 0.0f, heading};
    Vec3 sc{k * (1.0f + 0.1f * std::cos(tailPhase)), k, 1.0f};
    tail.set(nullptr, &at, &rot, &sc);
  });
  Enemy::tick(time, dt);
}

void Comet::render() {
  tail.render();
  Enemy::render();
}

void Comet::serialize(Packet& packet) {
  Enemy::serialize(packet);
  Vec3 v = velocity;
  packet.doVector2(v);
  if (!packet.isWriting && !packet.hasFailed()) velocity = v;
}

void Comet::local_onDeath(GameObject* killer) {
  Enemy::local_onDeath(killer);
  onClients([this] {
    const Vec3& p = position;
    float s = scale.x;
    addEffect(GameController::EFFECT_LAYER,
              new EffectSparks(detail() == 0 ? 10 : 20, p.x, p.y, p.z, 50.0f * s, 300.0f * s, 0.0f, kTwoPi,
                               0xFFC040FF, 1.0, 6.0f * s));
    playAt(oneOf("rock", 4), p, 0.5f, 1.0f);
  });
}
