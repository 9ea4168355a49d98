/*
 * Drifts a box in a straight line at a constant velocity, without a navigator. The construct RPC
 * sets velocity, scale and hit sphere, and serialize carries the velocity, because each machine
 * moves its own copy. Removal is the server's decision, while turning the box and keeping the
 * ribbon on it is done on clients only.
 */
#include "game/enemies/Present.h"

#include <cmath>

#include "engine/core/MathHelpers.h"
#include "engine/core/RpcCall.h"
#include "engine/net/Packet.h"
#include "game/enemies/EnemySupport.h"
#include "game/weapons/EffectSmoke.h"
#include "platform/Sys.h"

KIV_REGISTER_CLASS(Present, Enemy, Hashed, &RuntimeClass::make<Present>);

KIV_RPC_CLASS(RPC_Present_construct, 3, Present, &Present::local_construct, AsVector2, float, float, float);
KIV_RPC_CLASS(RPC_Present_onDeath, 3, Enemy, &Enemy::local_onDeath, GameObject*);
KIV_REGISTER_RPC(RPC_Present_construct);
KIV_REGISTER_RPC(RPC_Present_onDeath);

using namespace enemysupport;

// A quarter to half a radian a second, turning either way with equal chance. It is drawn on each
// machine and not sent by serialize here, so it must stay a matter of looks.
Present::Present() : spin((1.0f + crtFraction()) * 0.25f) {
  if (plat::sys::crtRand() % 2 != 0) spin = -spin;
  ribbon.setSkin(findSkin("present:1"));
  ribbon.colour = randomColor();
  setSkin(findSkin("present:0"));
  colour = randomColor();
  setAngle((kPi / 2.0f) * crtFraction() - kPi / 4.0f);
  basePoints = 1000;
  setDrop(DROP_POWERUP, 1.0f / 60.0f, 1);
  setDrop(DROP_GIFT, 1.0f / 30.0f, 1);
}

Present::~Present() = default;

void Present::construct(const Vec3& at, float speed, float direction, float newScale) {
  RPC_Present_construct(this, AsVector2{at}, speed, direction, newScale).issue();
}

void Present::local_construct(const Vec3& at, float speed, float direction, float newScale) {
  Enemy::local_construct();
  setHealth(100);
  addHitSphere(this, Vec3{0.0f, 10.0f, 0.0f}, 48.0f * newScale);
  setHeading(direction);
  velocity = Vec3{speed * std::cos(direction), speed * std::sin(direction), 0.0f};
  Vec3 p{at.x, at.y, at.z};
  Vec3 sc{newScale, newScale, 1.0f};
  set(nullptr, &p, nullptr, &sc);
}

void Present::netPostReplicate() {
  Enemy::netPostReplicate();
  // The count grows with the box and is cut to a whole number: scale 0.25 gives 1 coin, 0.625
  // gives 3, and 1 or more gives 5.
  setDrop(DROP_COIN, 1.0f, static_cast<int>(remapClamped(1.0f, 5.0f, 0.25f, 1.0f, scale.x)));
}

void Present::tick(double time, double dt) {
  auto step = static_cast<float>(dt);
  Vec3 p = position + velocity * step;
  setPosition(p.x, p.y, p.z);
  onServer([this] {
    // Both tests are needed: a box waiting outside the field but heading in is kept, and so is one
    // whose centre has crossed the edge while part of it still shows.
    if (!isVisible() && isLeaving(position, velocity, 0.0f)) bDead = true;
  });
  onClients([this, step] {
    setAngle(rotation.z + spin * step);
    // The ribbon is a separate Renderable, so it copies the box's placement after the move and the
    // turn; earlier it would trail by a frame.
    ribbon.set(nullptr, &position, &rotation, &scale);
  });
  Enemy::tick(time, dt);
}

void Present::render() {
  Enemy::render();
  ribbon.render();
}

void Present::serialize(Packet& packet) {
  Enemy::serialize(packet);
  Vec3 v = velocity;
  packet.doVector2(v);
  if (!packet.isWriting && !packet.hasFailed()) velocity = v;
}

void Present::local_onDeath(GameObject* killer) {
  Enemy::local_onDeath(killer);
  onClients([this] {
    const Vec3& p = position;
    float s = scale.x;
    addEffect(GameController::EFFECT_LAYER,
              new EffectSmoke(5, p.x, p.y, p.z, 10.0f * s, 100.0f * s, 0.0f, kTwoPi, 1.0 / 3.0, 1.0 / 2.0,
                              2.0f * s, 5.0f * s, ribbon.colour));
    playAt("sleighBells", p, 0.0f, 0.5f);
  });
}
