/*
 * Moves a bullet in a straight line and lets the server end it. The static lay makes the egg
 * through fireAtShips, and the call that construct issues reaches local_construct, which sets its
 * place, velocity and skin. In each tick the server marks the egg dead if it is out of view or too
 * low, announcing a splat in the second case, and then searches for ships.
 */
#include "game/enemies/Egg.h"

#include "engine/core/MathHelpers.h"
#include "engine/core/RpcCall.h"
#include "engine/graphics/Texture.h"
#include "engine/net/NetRole.h"
#include "engine/net/Packet.h"
#include "game/core/GameController.h"
#include "game/enemies/EnemySupport.h"
#include "game/weapons/EffectEggBreak.h"

KIV_REGISTER_CLASS(Egg, Bullet, Hashed, &RuntimeClass::make<Egg>);

KIV_RPC_CLASS(RPC_Egg_construct, 3, Egg, &Egg::local_construct, AsVector2, float, float, bool, bool);
KIV_RPC_CLASS(RPC_Egg_onSplat, 2, Egg, &Egg::local_onSplat);
KIV_REGISTER_RPC(RPC_Egg_construct);
KIV_REGISTER_RPC(RPC_Egg_onSplat);

using namespace enemysupport;

// This gives -16 to 0, so an egg breaks below a y between -266 and -250. Each machine draws its
// own value, but only the server's is tested.
Egg::Egg() : Bullet("egg:0", 1, 0), splatLevel(16.0f * crtFraction() - 16.0f) {}

Egg* Egg::lay(const Vec3& at, float angle, float speed, bool plain, bool dark) {
  return fireAtShips<Egg>([&](Egg* egg) { egg->construct(at, angle, speed, plain, dark); });
}

int32_t Egg::skinFor(bool plain, bool dark) {
  return (plain ? 0 : 1) + (dark ? 2 : 0);
}

void Egg::construct(const Vec3& at, float angle, float speed, bool plain, bool dark) {
  RPC_Egg_construct(this, AsVector2{at}, finiteHeading(angle), speed, plain, dark).issue();
}

void Egg::onSplat() {
  RPC_Egg_onSplat(this).issue();
}

void Egg::local_construct(const Vec3& at, float angle, float speed, bool plain, bool dark) {
  // This comes first because the velocity is built from the heading it sets.
  place(at, angle);
  velocity = headingDir * speed;
  setSkin(findTexture("egg")->getSkin(skinFor(plain, dark)));
}

void Egg::local_onSplat() {
  onClients([this] {
    addEffect(GameController::LOW_EFFECT_LAYER, new EffectEggBreak(position.x, position.y, position.z));
    playAt("eggBreakSound", position, -0.25f, 0.0f);
  });
}

// It has no children and no timed states: nothing else is ticked.
void Egg::tick(double, double dt) {
  // The search starts from the old position, so that a fast egg cannot jump over a ship between
  // two ticks.
  Vec3 from = position;
  Vec3 to = position + velocity * static_cast<float>(dt);
  setPosition(to.x, to.y, to.z);
  onServer([&] {
    if (!isVisible()) bDead = true;
    if (splatLevel - SPLAT_DEPTH > position.y) {
      onSplat();
      bDead = true;
    }
    // Even an egg that breaks or leaves in this tick still hits what it reached on its way.
    searchShips(from, 0.0f);
  });
}

void Egg::serialize(Packet& packet) {
  GameObject::serialize(packet);
  Vec3 v = velocity;
  packet.doVector2(v);
  if (!packet.isWriting && !packet.hasFailed()) velocity = v;
}
