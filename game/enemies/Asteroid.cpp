/*
 * Flies a rock along a fixed velocity and animates it by a phase that runs from 0 to 1. The
 * construct call passes the spawn values to local_construct, which sets up movement, health and
 * hit sphere. What follows from lava and size alone is worked out in netPostReplicate, and
 * serialize carries those two with the velocity and spin rate. The server decides when the rock
 * has left, while the death effects are left to the clients.
 */
#include "game/enemies/Asteroid.h"

#include <cmath>

#include "engine/core/MathHelpers.h"
#include "engine/core/RpcCall.h"
#include "engine/graphics/Texture.h"
#include "engine/net/Packet.h"
#include "game/enemies/EnemySupport.h"
#include "game/weapons/EffectExplosion.h"
#include "game/weapons/EffectSmoke.h"

KIV_REGISTER_CLASS(Asteroid, Enemy, Hashed, &RuntimeClass::make<Asteroid>);

KIV_RPC_CLASS(RPC_Asteroid_construct, 3, Asteroid, &Asteroid::local_construct, int32_t, AsVector2, float,
              float, int32_t);
KIV_RPC_CLASS(RPC_Asteroid_onDeath, 3, Enemy, &Enemy::local_onDeath, GameObject*);
KIV_REGISTER_RPC(RPC_Asteroid_construct);
KIV_REGISTER_RPC(RPC_Asteroid_onDeath);

using namespace enemysupport;

namespace {

// One row for each size, smallest first: a bigger rock has more health, is worth more points and
// breaks with a lower sound.
struct SizeClass {
  int health, healthStep;
  float scale;
  int points, pointsStep;
  float pitchLow, pitchHigh;
};
constexpr SizeClass kSizes[Asteroid::SIZES] = {
    {100, 25, 0.6f, 100, 50, 0.5f, 0.6f},
    {200, 50, 1.0f, 200, 50, 0.25f, 0.35f},
    {300, 75, 1.5f, 400, 50, 0.0f, 0.1f},
};

}  // namespace

Asteroid::Asteroid() : spinPhase(crtFraction()) {}

void Asteroid::construct(bool lava, const Vec3& at, float speed, float direction, int32_t sizeClass) {
  RPC_Asteroid_construct(this, lava ? 1 : 0, AsVector2{at}, speed, direction, sizeClass).issue();
}

void Asteroid::local_construct(int32_t lava, const Vec3& at, float speed, float direction,
                               int32_t sizeClass) {
  Enemy::local_construct();
  bLava = lava != 0 ? 1 : 0;
  // The size indexes kSizes here, at replication and at death, so a number out of range becomes 0.
  size = sizeClass >= 0 && sizeClass < SIZES ? sizeClass : 0;
  const SizeClass& k = kSizes[size];
  setHealth(levelScaled(k.health, k.healthStep));
  addHitSphere(this, Vec3{}, 24.0f * k.scale);
  setHeading(direction);
  velocity = Vec3{speed * std::cos(direction), speed * std::sin(direction), 0.0f};
  setPosition(at.x, at.y, at.z);
  // The draw varies the picture's tilt around the direction of flight: 0.5 leaves it exactly on
  // that direction, and 0 turns it back by 45 degrees.
  setAngle(direction - kPi / 4.0f + (kPi / 2.0f) * crtFraction());
  setScale(k.scale, k.scale, 1.0f);
  // Faster rocks turn faster, in animation cycles per second: speed 100 gives 0.5 and speed 300
  // gives 1.
  spinRate = (speed - 100.0f) * 0.0025f + 0.5f;
}

// Derives the texture, points and drops from bLava and size, so both must be set before this runs.
void Asteroid::netPostReplicate() {
  Enemy::netPostReplicate();
  texture = findTexture(bLava != 0 ? "asteroidLava" : "asteroid");
  setSkin(texture->getSkin(0));
  basePoints = levelScaled(kSizes[size].points, kSizes[size].pointsStep);
  GameController* gc = GameController::current();
  float p = gc != nullptr ? gc->gameProgress : 0.0f;
  // The value rises from 1/60 at progress 0 to 1/30 at progress 1; without a controller the
  // progress counts as 0.
  setDrop(DROP_GIFT, 1.0f / (60.0f - 30.0f * p), 1);
  setDrop(DROP_POWERUP, 1.0f / (60.0f - 30.0f * p), 1);
  setDrop(DROP_COIN, 0.1f, size);
}

void Asteroid::tick(double time, double dt) {
  auto step = static_cast<float>(dt);
  Vec3 p = position + velocity * step;
  spinPhase = static_cast<float>(std::fmod(spinRate * dt + spinPhase, 1.0));
  Skin* frame = nullptr;
  if (texture != nullptr) {
    auto n = static_cast<float>(texture->getSkinCount() - 1);
    // With 9 skins, phase 0.5 gives index 4. Should the cast to float round the phase up to 1, the
    // index is the last skin and still valid.
    frame = texture->getSkin(static_cast<int32_t>(spinPhase * n));
  }
  set(frame, &p, nullptr, nullptr);
  onServer([this] {
    if (!isVisible() && isLeaving(position, velocity, 0.0f)) bDead = true;
  });
  Enemy::tick(time, dt);
}

void Asteroid::serialize(Packet& packet) {
  Enemy::serialize(packet);
  Vec3 v = velocity;
  float rate = spinRate;
  int32_t lava = bLava, s = size;
  packet.doVector2(v);
  packet.doFloat(rate);
  packet.doInt(lava);
  packet.doInt(s);
  // The values were read into locals, so a packet that fails or is refused leaves this class's
  // fields as they were.
  if (packet.isWriting || packet.hasFailed()) return;
  if (s < 0 || s >= SIZES || !std::isfinite(rate)) {
    packet.markFailed();
    return;
  }
  velocity = v;
  spinRate = rate;
  bLava = lava != 0 ? 1 : 0;
  size = s;
}

void Asteroid::local_onDeath(GameObject* killer) {
  Enemy::local_onDeath(killer);
  onClients([this] {
    const Vec3& p = position;
    // Distances and sizes of the effect grow with the rock: at scale 1.5 the 10 and 50 become 15
    // and 75.
    float s = scale.x;
    if (bLava != 0)
      addEffect(GameController::EFFECT_LAYER,
                new EffectExplosion(5, p.x, p.y, p.z, 10.0f * s, 50.0f * s, 0.0f, kTwoPi, 1.0 / 3.0,
                                    1.0 / 2.0, 1.5f * s, 3.0f * s, 0xFFFFFFFF));
    else
      addEffect(GameController::EFFECT_LAYER,
                new EffectSmoke(5, p.x, p.y, p.z, 10.0f * s, 50.0f * s, 0.0f, kTwoPi, 1.0 / 3.0, 1.0 / 2.0,
                                1.5f * s, 3.0f * s, 0xFFFFFFFF));
    playAt(oneOf("rock", 4), p, kSizes[size].pitchLow, kSizes[size].pitchHigh);
  });
}
