#include "game/enemies/BossClothes.h"

#include <algorithm>

#include "engine/core/MathHelpers.h"
#include "engine/core/RpcCall.h"
#include "engine/net/NetRole.h"
#include "engine/net/Packet.h"
#include "game/enemies/Egg.h"
#include "game/enemies/EnemySupport.h"

KIV_REGISTER_CLASS(BossClothes, BossVorplet, Hashed, &RuntimeClass::make<BossClothes>);

KIV_RPC_CLASS(RPC_BossClothes_construct, 3, BossClothes, &BossClothes::local_construct);
KIV_RPC_CLASS(RPC_BossClothes_setBossStage, 3, BossClothes, &BossClothes::local_setBossStage, int32_t);
KIV_RPC_CLASS(RPC_BossClothes_onDeath, 3, Enemy, &Enemy::local_onDeath, GameObject*);
KIV_RPC_CLASS(RPC_BossClothes_attack, 3, Enemy, &Enemy::local_attack, AsVector2, int32_t);
KIV_REGISTER_RPC(RPC_BossClothes_construct);
KIV_REGISTER_RPC(RPC_BossClothes_setBossStage);
KIV_REGISTER_RPC(RPC_BossClothes_onDeath);
KIV_REGISTER_RPC(RPC_BossClothes_attack);

BossClothes::BossClothes() {
  setSkin(enemysupport::findSkin("bossClothesNaked:0"));
  resistantKinds = 2;
  weakKinds = 4 | 16;
  setDrop(DROP_POWERUP, 1.0f, 1);
  setDrop(DROP_FOOD_8, 1.0f, 1);
  setDrop(DROP_FOOD_7, 1.0f, 1);
  setDrop(DROP_FOOD_6, 1.0f, 1);
  setDrop(DROP_FOOD_SMALL, 1.0f, 5);
  setDrop(DROP_FOOD_0, 1.0f, 10);
}

void BossClothes::tuneClothes(int32_t points, int32_t garments, int32_t step, float speed, float eggMax,
                              double pauseMin, double pauseMax) {
  basePoints = points;
  garmentCount = garments;
  stageHealthStep = step;
  pathSpeed = speed;
  eggSpeedMin = 100.0f;
  eggSpeedMax = eggMax;
  attackMinPause = pauseMin;
  attackMaxPause = pauseMax;
}

void BossClothes::construct() {
  RPC_BossClothes_construct(this).issue();
}

void BossClothes::setBossStage(int32_t stage) {
  RPC_BossClothes_setBossStage(this, stage).issue();
}

void BossClothes::local_construct() {
  BossVorplet::local_construct(0.0f);
  setBossStage(0);
}

void BossClothes::local_setBossStage(int32_t stage) {
  if (stage < 0 || stage > garmentCount) return;
  garmentsLost = stage;
  setHealth(stage * stageHealthStep + 1000);
  if (stage > 0) {
    float low = -0.25f + 0.5f * std::min(1.0f, static_cast<float>(stage) / 11.0f);
    enemysupport::playAt("loseClothing", position, low, low + 0.05f);
  }
}

// Each egg draws its speed, then its direction, alike on every machine.
void BossClothes::local_attack(const Vec3& at, int32_t) {
  NetRandom& random = currentNetRole->netRandom;
  for (int i = 0; i < 10; ++i) {
    float speed = eggSpeedMin + random.getF(eggSpeedMax - eggSpeedMin);
    float heading = random.getF(kTwoPi);
    Egg::lay(at, heading, speed, false, true);
  }
  enemysupport::playAt("eggDrop", at, -0.25f, 0.25f);
}

void BossClothes::local_onDeath(GameObject* killer) {
  if (garmentsLost < garmentCount) {
    setBossStage(garmentsLost + 1);
    return;
  }
  dieBig(killer);
}

void BossClothes::serialize(Packet& packet) {
  BossVorplet::serialize(packet);
  int32_t lost = garmentsLost;
  packet.doInt(lost);
  if (packet.isWriting || packet.hasFailed()) return;
  if (lost < 0 || lost > 11) {
    packet.markFailed();
    return;
  }
  garmentsLost = lost;
}
