/*
 * Runs a creature hanging from balloons that has to be beaten stage by stage. A death below the
 * last stage is turned into the next stage: local_onDeath plays a sound and issues setEnemyStage,
 * which restores health and changes the skin. Reaching MAXSTAGE replaces the flight path with a
 * straight drop, and only a death there, or one with health at -1000 or less, goes through to
 * Enemy. The stage thus decides skin, motion and sounds, and it travels in the packet with the
 * swing phase.
 */
#include "game/enemies/VorpletBalloon.h"

#include <cmath>

#include "engine/core/ErrorManager.h"
#include "engine/core/MathHelpers.h"
#include "engine/core/RpcCall.h"
#include "engine/graphics/Texture.h"
#include "engine/net/Packet.h"
#include "game/core/Navigator.h"
#include "game/enemies/EnemySupport.h"
#include "game/enemies/Vorplet.h"
#include "game/weapons/EffectSmoke.h"

KIV_REGISTER_CLASS(VorpletBalloon, Enemy, Hashed, &RuntimeClass::make<VorpletBalloon>);

KIV_RPC_CLASS_CHECKED(RPC_VorpletBalloon_construct, 3, VorpletBalloon, &VorpletBalloon::local_construct,
                      int32_t);
KIV_RPC_CLASS_CHECKED(RPC_VorpletBalloon_setEnemyStage, 3, VorpletBalloon,
                      &VorpletBalloon::local_setEnemyStage, int32_t);
KIV_RPC_CLASS(RPC_VorpletBalloon_attack, 3, Enemy, &Enemy::local_attack, AsVector2, int32_t);
KIV_RPC_CLASS(RPC_VorpletBalloon_onDamageTaken, 3, Enemy, &Enemy::local_onDamageTaken, AsVector2, bool);
KIV_RPC_CLASS(RPC_VorpletBalloon_onDeath, 3, Enemy, &Enemy::local_onDeath, GameObject*);
KIV_REGISTER_RPC(RPC_VorpletBalloon_construct);
KIV_REGISTER_RPC(RPC_VorpletBalloon_setEnemyStage);
KIV_REGISTER_RPC(RPC_VorpletBalloon_attack);
KIV_REGISTER_RPC(RPC_VorpletBalloon_onDamageTaken);
KIV_REGISTER_RPC(RPC_VorpletBalloon_onDeath);

// A balloon starts with at least one balloon left; a stage picks a skin of the texture.
bool RPC_VorpletBalloon_construct::isAcceptable(uint32_t) const {
  int32_t startingStage = std::get<0>(args);
  return startingStage >= 0 && startingStage < VorpletBalloon::MAXSTAGE;
}

bool RPC_VorpletBalloon_setEnemyStage::isAcceptable(uint32_t) const {
  int32_t newStage = std::get<0>(args);
  return newStage >= 0 && newStage <= VorpletBalloon::MAXSTAGE;
}

using namespace enemysupport;

VorpletBalloon::VorpletBalloon() {
  setSkin(findSkin("vorpletBalloon:0"));
  setDrop(DROP_FOOD_7, 1.0f / 60.0f, 1);
  setDrop(DROP_FOOD_6, 0.025f, 1);
  setDrop(DROP_FOOD_SMALL, 0.05f, 1);
  setDrop(DROP_FOOD_0, 1.0f, 1);
}

void VorpletBalloon::construct(int32_t startingStage) {
  RPC_VorpletBalloon_construct(this, startingStage).issue();
}

void VorpletBalloon::setEnemyStage(int32_t newStage) {
  RPC_VorpletBalloon_setEnemyStage(this, newStage).issue();
}

void VorpletBalloon::local_construct(int32_t startingStage) {
  Enemy::local_construct();
  // Stricter than setEnemyStage, which also accepts MAXSTAGE: a creature may fall later but must
  // not start out falling.
  KIV_ASSERT_AS(startingStage >= 0 && startingStage < MAXSTAGE, "startingStage<MAXSTAGE");
  setEnemyStage(startingStage);
  addHitSphere(this, Vec3{0.0f, -30.0f, 0.0f}, 16.0f);
}

void VorpletBalloon::local_setEnemyStage(int32_t newStage) {
  if (newStage < 0 || newStage > MAXSTAGE) return;
  stage = newStage;
  if (stage == MAXSTAGE) {
    Navigator* nav = getNavigator();
    // The old path is dropped on every machine, but only the server lays the new one.
    nav->clearAllCommands();
    onServer([this, nav] {
      nav->setKillWhenDone(true);
      // Straight down from the current x to 0.6 field heights below zero: a height of 1000 gives y
      // = -600. With setKillWhenDone above, the end of this path also ends the creature.
      flyStraightAsSent(this, 100.0f, false, Vec3{nav->position.x, -0.6f * fieldHeight(), 0.0f});
    });
  }
  // Each stage starts with full health, which is what lets the creature survive the death that
  // brought it here.
  setHealth(levelScaled(100, 25));
  updateSkin();
}

void VorpletBalloon::updateSkin() {
  setSkin(findTexture("vorpletBalloon")->getSkin(stage));
}

void VorpletBalloon::netPostReplicate() {
  Enemy::netPostReplicate();
  attackMinPause = 3.0;
  attackMaxPause = 10.0;
  basePoints = levelScaled(5000, 1000);
  // The packet carries only the stage number, so the skin is brought into line with it here.
  updateSkin();
}

void VorpletBalloon::tick(double time, double dt) {
  Navigator* nav = getNavigator();
  nav->tick(time, dt);
  Vec3 p{nav->worldPosition.x, nav->worldPosition.y + hitBounce.value, nav->worldPosition.z};
  Vec3 rot = rotation;
  if (stage < MAXSTAGE) {
    // Four radians a second make one swing in about 1.57 seconds, leaning 0.1 radians to either
    // side. The wraps keep the phase within one turn; each corrects a single turn, enough for
    // steps shorter than one swing.
    swingPhase += 4.0f * static_cast<float>(dt);
    if (swingPhase >= kTwoPi) swingPhase -= kTwoPi;
    if (swingPhase < 0.0f) swingPhase += kTwoPi;
    rot.z = 0.1f * std::cos(swingPhase);
  } else {
    // Falling, it spins on from its present rotation at 6 radians a second, a little under one
    // turn.
    rot.z += 6.0f * static_cast<float>(dt);
  }
  set(nullptr, &p, &rot, nullptr);
  hitBounce.tick(time, dt);
  Enemy::tick(time, dt);
}

void VorpletBalloon::serialize(Packet& packet) {
  Enemy::serialize(packet);
  int32_t s = stage;
  float phase = swingPhase;
  packet.doInt(s);
  packet.doFloat(phase);
  if (packet.isWriting || packet.hasFailed()) return;
  // A NaN or infinite phase has to be refused: the wraps in tick could never bring it back into
  // range, and the rotation would stay broken.
  if (s < 0 || s > MAXSTAGE || !std::isfinite(phase)) {
    packet.markFailed();
    return;
  }
  stage = s;
  swingPhase = phase;
}

// As the creature's, from below the creature under its balloons.
void VorpletBalloon::local_attack(const Vec3& at, int32_t) {
  Vorplet::layEgg(at, 40.0f);
}

void VorpletBalloon::local_onDamageTaken(const Vec3& at, bool) {
  // The fatal flag is ignored, so the hit that costs a stage makes the creature bounce too.
  hitBounce.setValue(8.0f);
  hitBounce.setTarget(0.0f, 0.0f);
  if (stage > 4) return;
  playThrottled(lastPluckTime, "vorpPluck", 6, at, 0.0f, 0.2f);
}

void VorpletBalloon::local_onDeath(GameObject* killer) {
  // Damage that takes health to -1000 or below skips the remaining stages and kills at once.
  if (stage < MAXSTAGE && health > -1000) {
    if (stage < 4) {
      // Each pop sounds higher than the last: -0.25 at stage 0, then 0.0625, 0.375 and 0.6875 at
      // stage 3. From stage 4 on the deflating sound replaces it.
      float pitch = static_cast<float>(stage) * 0.3125f - 0.25f;
      playAt("balloonPop", position, pitch, pitch);
    } else {
      playAt("balloonDeflate", position, 0.0f, 0.35f);
    }
    setEnemyStage(stage + 1);
    // Returning before the base call is what cancels the death.
    return;
  }
  Enemy::local_onDeath(killer);
  onClients([this] {
    const Vec3& p = position;
    addEffect(GameController::EFFECT_LAYER, new EffectSmoke(5, p.x, p.y, p.z, 10.0f, 50.0f, 0.0f, kTwoPi,
                                                            1.0 / 2.0, 1.0 / 1.0, 1.0f, 2.0f, 0xFFFFFFFF));
    if (detail() >= 1) addEffect(GameController::EFFECT_LAYER, featherAt(p));
    playAt(oneOf("vorpDie", 6), p, 0.0f, 0.2f);
  });
}
