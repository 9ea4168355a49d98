/*
 * Runs a boss whose whole look and health follow from one number, garmentsLost. A death that is
 * not the last asks for the next stage; local_setBossStage then stores the count, sets fresh
 * health, throws off the lost garment on the clients and calls redress. Because redress reads
 * nothing but the count, it also serves the constructor and netPostReplicate. The variants differ
 * by the numbers they give to tuneClothes in their constructors.
 */
#include "game/enemies/BossClothes.h"

#include <algorithm>

#include "engine/core/MathHelpers.h"
#include "engine/core/RpcCall.h"
#include "engine/graphics/Texture.h"
#include "engine/net/NetRole.h"
#include "engine/net/Packet.h"
#include "game/enemies/BossStageCall.h"
#include "game/enemies/Egg.h"
#include "game/enemies/EnemySupport.h"
#include "game/weapons/EffectDebris.h"
#include "game/weapons/EffectSmoke.h"

KIV_REGISTER_CLASS(BossClothes, BossVorplet, Hashed, &RuntimeClass::make<BossClothes>);

class RPC_BossClothes_setBossStage
    : public BossStageCall<RPC_BossClothes_setBossStage, BossClothes, &BossClothes::local_setBossStage> {
  KIV_DECLARE_CLASS()

 public:
  using BossStageCall::BossStageCall;
};

KIV_RPC_CLASS(RPC_BossClothes_construct, 3, BossClothes, &BossClothes::local_construct);
KIV_RPC_CLASS(RPC_BossClothes_onDeath, 3, Enemy, &Enemy::local_onDeath, GameObject*);
KIV_RPC_CLASS(RPC_BossClothes_attack, 3, Enemy, &Enemy::local_attack, AsVector2, int32_t);
KIV_REGISTER_RPC(RPC_BossClothes_construct);
KIV_REGISTER_RPC(RPC_BossClothes_setBossStage);
KIV_REGISTER_RPC(RPC_BossClothes_onDeath);
KIV_REGISTER_RPC(RPC_BossClothes_attack);

using namespace enemysupport;

BossClothes::BossClothes() {
  setSkin(findSkin("bossClothesNaked:0"));
  headTexture = findTexture("vorpletBossHead");
  head.setSkin(headTexture->getSkin(0));
  resistantKinds = 2;
  // The kinds are bits of a mask, so this names two of them.
  weakKinds = 4 | 16;
  setDrop(DROP_POWERUP, 1.0f, 1);
  setDrop(DROP_FOOD_8, 1.0f, 1);
  setDrop(DROP_FOOD_7, 1.0f, 1);
  setDrop(DROP_FOOD_6, 1.0f, 1);
  setDrop(DROP_FOOD_SMALL, 1.0f, 5);
  setDrop(DROP_FOOD_0, 1.0f, 10);
  const struct {
    Renderable* part;
    const char* skin;
  } garments[] = {{&scarf, "bossClothesScarf:0"},          {&cap, "bossClothesCap:0"},
                  {&pants, "bossClothesPants:0"},          {&coat, "bossClothesCoat:0"},
                  {&shirt, "bossClothesShirt:0"},          {&underwear, "bossClothesUnderwear:0"},
                  {&undershirt, "bossClothesUndershirt:0"}};
  for (const auto& g : garments) g.part->setSkin(findSkin(g.skin));
  // With nothing lost this puts on the gloves and boots and hides the shirt, underwear and
  // undershirt.
  redress();
}

BossClothes::~BossClothes() = default;

// Meant for a variant's constructor: garmentCount has to be set before a stage is checked, and
// while it is still 0 isStage accepts stage 0 alone.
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

bool BossClothes::isStage(int32_t stage) const {
  // The count itself is a stage too, the last one, with all the variant's garments gone.
  return stage >= 0 && stage <= garmentCount;
}

void BossClothes::local_construct() {
  BossVorplet::local_construct(0.0f);
  // The first health comes by the same route as later stages: stage 0 gives 1000 and drops
  // nothing.
  setBossStage(0);
}

void BossClothes::local_setBossStage(int32_t stage) {
  garmentsLost = stage;
  // Health grows with each loss: with a step of 2000, stage 7 gets 15000.
  setHealth(stage * stageHealthStep + 1000);
  // Stage 0 has lost nothing, and the upper bound keeps the index into the table of losses within
  // its eleven rows.
  if (garmentsLost >= 1 && garmentsLost <= GARMENTS) onClients([this] { dropGarment(); });
  redress();
}

void BossClothes::dropGarment() {
  struct Loss {
    const char* debris;
    Renderable* from;
  };
  // Row i is the garment that goes when the count reaches i + 1. The order must match the
  // thresholds in redress, or one garment would fall while another vanished from the boss.
  const Loss losses[GARMENTS] = {
      {"bossClothesGloves_0:1", &wings[1]},      {"bossClothesGloves_0:1", &wings[0]},
      {"bossClothesScarf_0:0", &scarf},          {"bossClothesBoots_0:0", &pairSprites[1]},
      {"bossClothesBoots_0:0", &pairSprites[0]}, {"bossClothesCap_0:0", &cap},
      {"bossClothesPants_0:0", &pants},          {"bossClothesCoat_0:0", &coat},
      {"bossClothesShirt_0:0", &shirt},          {"bossClothesUnderwear_0:0", &underwear},
      {"bossClothesUndershirt_0:0", &undershirt}};
  const Loss& loss = losses[garmentsLost - 1];
  // The garment's own origin in world space, so the debris starts where the piece was worn and not
  // at the boss's centre.
  Vec3 at = loss.from->local2world(Vec3{});
  addEffect(GameController::EFFECT_LAYER, new EffectDebris(findSkin(loss.debris), at.x, at.y, at.z));
  addEffect(GameController::EFFECT_LAYER, new EffectSmoke(5, at.x, at.y, at.z, 10.0f, 50.0f, 0.0f, kTwoPi,
                                                          1.0, 2.0, 2.0f, 5.0f, 0xFFFFFFFF));
  // The pitch range starts near -0.2 at the first loss and at 0.25 at the eleventh.
  float low = -0.25f + 0.5f * std::clamp(static_cast<float>(garmentsLost) / 11.0f, 0.0f, 1.0f);
  playAt("loseClothing", position, low, low + 0.05f);
}

// Sets each skin and flag outright instead of changing it step by step, so it can be called
// repeatedly and for any count. At 7, for example, the pants are gone and the underwear shows,
// while the coat is still on.
void BossClothes::redress() {
  int32_t lost = garmentsLost;
  dressWing(1, lost >= 1 ? "vorpletBossWing:0" : "bossClothesGloves:0");
  dressWing(0, lost >= 2 ? "vorpletBossWing:0" : "bossClothesGloves:0");
  scarf.bNoRender = lost >= 3;
  pairSprites[1].setSkin(findSkin(lost >= 4 ? "vorpletBoss:1" : "bossClothesBoots:0"));
  pairSprites[0].setSkin(findSkin(lost >= 5 ? "vorpletBoss:1" : "bossClothesBoots:0"));
  cap.bNoRender = lost >= 6;
  pants.bNoRender = lost >= 7;
  coat.bNoRender = lost >= 8;
  // An undergarment shows once what covered it is gone, and goes with its own loss.
  shirt.bNoRender = lost != 8;
  underwear.bNoRender = !(lost >= 7 && lost <= 9);
  undershirt.bNoRender = !(lost >= 9 && lost <= 10);
}

void BossClothes::netPostReplicate() {
  BossVorplet::netPostReplicate();
  // The count may have arrived by packet without local_setBossStage having run, so the look is
  // built from it here.
  redress();
}

void BossClothes::updateXform() {
  BossVorplet::updateXform();
  // The garments are drawn by this class's own render and need the boss's world transform handed
  // to them whenever it changes.
  for (Renderable* g : {&scarf, &cap, &pants, &coat, &shirt, &underwear, &undershirt}) g->setPostXform(world);
}

void BossClothes::render() {
  BossVorplet::render();
  for (Renderable* g : {&undershirt, &underwear, &shirt, &pants, &coat, &cap, &scarf}) g->render();
}

// Each egg draws its speed, then its direction, alike on every machine.
void BossClothes::local_attack(const Vec3& at, int32_t) {
  // The shared generator stays in step only if each machine makes the same number of draws, here
  // two for each of the ten eggs. Nothing that differs between machines may add or skip one.
  NetRandom& random = currentNetRole->netRandom;
  for (int i = 0; i < 10; ++i) {
    float speed = eggSpeedMin + random.getF(eggSpeedMax - eggSpeedMin);
    float heading = random.getF(kTwoPi);
    Egg::lay(at, heading, speed, false, true);
  }
  playAt("eggDrop", at, -0.25f, 0.25f);
}

void BossClothes::local_onDeath(GameObject* killer) {
  // With 7 garments, the deaths at 0 to 6 lost lead to a new stage and the one at 7 is final,
  // which makes eight deaths.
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
  // A count outside the variant's range is refused before it reaches garmentsLost, which later
  // selects skins and a table row.
  if (!isStage(lost)) {
    packet.markFailed();
    return;
  }
  garmentsLost = lost;
}
