/*
 * Runs a shell that has to be killed once in each stage, 0 to 4, before it really dies.
 * Construction flies it in, asks for stage 0, lays hit spheres along its rim and adds four rayguns
 * to its group. A death before the last stage only asks for the next one, and local_setBossStage
 * then refills the health and sends in the swarm, the gifts and the power-ups. The last death puts
 * a BossZelmB in the enemy layer and goes on to the ordinary enemy death.
 */
#include "game/enemies/BossZelmA.h"

#include <cmath>

#include "engine/core/MathHelpers.h"
#include "engine/core/RpcCall.h"
#include "engine/graphics/Skin.h"
#include "engine/net/Packet.h"
#include "game/core/FormationWaves.h"
#include "game/core/GroupFirstN.h"
#include "game/core/NavGotoLinear.h"
#include "game/core/Navigator.h"
#include "game/enemies/BossStageCall.h"
#include "game/enemies/BossZelmB.h"
#include "game/enemies/EnemySupport.h"
#include "game/enemies/ZelmRaygun.h"
#include "game/weapons/CollectibleGift.h"
#include "game/weapons/CollectiblePowerup.h"
#include "game/weapons/EffectSmoke.h"
#include "game/weapons/EffectSparks.h"

KIV_REGISTER_CLASS(BossZelmA, EnemyGroup, Hashed, &RuntimeClass::make<BossZelmA>);

KIV_RPC_CLASS(RPC_BossZelmA_construct, 3, BossZelmA, &BossZelmA::local_construct);
// A pointer to a virtual method still calls the override, so naming Enemy here reaches this
// class's own local_onDamageTaken and local_onDeath.
KIV_RPC_CLASS(RPC_BossZelmA_onDamageTaken, 3, Enemy, &Enemy::local_onDamageTaken, AsVector2, bool);
KIV_RPC_CLASS(RPC_BossZelmA_onDeath, 3, Enemy, &Enemy::local_onDeath, GameObject*);
class RPC_BossZelmA_setBossStage
    : public BossStageCall<RPC_BossZelmA_setBossStage, BossZelmA, &BossZelmA::local_setBossStage> {
  KIV_DECLARE_CLASS()

 public:
  using BossStageCall::BossStageCall;
};
KIV_REGISTER_RPC(RPC_BossZelmA_construct);
KIV_REGISTER_RPC(RPC_BossZelmA_onDamageTaken);
KIV_REGISTER_RPC(RPC_BossZelmA_onDeath);
KIV_REGISTER_RPC(RPC_BossZelmA_setBossStage);

using namespace enemysupport;

BossZelmA::BossZelmA() {
  setSkin(findSkin("zelmSurface:0"));
  bCountsAsEnemy = true;
  bFinishWhenEmpty = false;
  basePoints = 1000000;
  setDrop(DROP_COIN, 1.0f, 30);
}

void BossZelmA::construct() {
  RPC_BossZelmA_construct(this).issue();
}

void BossZelmA::setBossStage(int32_t newStage) {
  RPC_BossZelmA_setBossStage(this, newStage).issue();
}

// With y = 0 in the middle of the field, height / 2 is the top edge: the shell starts 1.5 skin
// heights above it and flies down until its origin is on it.
void BossZelmA::local_construct() {
  EnemyGroup::local_construct();
  float width = fieldWidth(), height = fieldHeight();
  float skinHeight = skin != nullptr ? skin->height : 0.0f;
  getNavigator()->jumpTo(Vec3{0.0f, 1.5f * skinHeight + height / 2.0f, 0.0f}, 0.0f, 0.0f);
  flyStraight(this, 0.1f, true, Vec3{0.0f, height / 2.0f, 0.0f});
  setBossStage(0);
  addRimSpheres();
  // Each pair is one gun's stretch as fractions of the field width. All are 0.2 wide; on a field
  // 1000 wide the first runs from -450 to -250.
  const float rims[4][2] = {{-0.45f, -0.25f}, {-0.225f, -0.025f}, {0.025f, 0.225f}, {0.225f, 0.45f}};
  for (const auto& rim : rims) {
    auto* gun = new ZelmRaygun();
    currentNetRole->registerObject(gun, 0);
    gun->construct(rim[0] * width, rim[1] * width);
    gun->callNetPostReplicate();
    addToGroup(gun);
  }
}

bool BossZelmA::isStage(int32_t s) {
  return s >= 0 && s <= LAST_STAGE;
}

// The shell's frame is its picture's, whose centre lies 140 below its origin; of the picture only
// the band between the top edge (140 up in the frame) and its lower rim (126 - 110 cos(x pi / 1000)
// up) shows, 124 deep in the middle and 10 at its ends. Large spheres standing on the rim, their
// centres above the top edge, hit wherever that band shows, to within 8 of the rim along the
// picture's whole width.
void BossZelmA::addRimSpheres() {
  // The centres run from x = -512 to 512. For the middle one the rim is at 126 - 110 = 16, so its
  // centre is at 16 + 128 = 144, just over the top edge at 140.
  for (int i = 0; i < RIM_SPHERES; ++i) {
    float x = RIM_SPHERE_SPACING * static_cast<float>(i - RIM_SPHERES / 2);
    float rim = 126.0f - 110.0f * std::cos(x * kPi / 1000.0f);
    addHitSphere(this, Vec3{x, rim + RIM_SPHERE_RADIUS, 0.0f}, RIM_SPHERE_RADIUS);
  }
}

BossZelmA::Vec3 BossZelmA::aboveTheField() {
  NetRandom& random = currentNetRole->netRandom;
  // The factor runs from 1.05 to 1.3 half heights, so what is placed here starts above the top
  // edge.
  float y = (random.getF(0.25f) + 1.05f) * fieldHeight() / 2.0f;
  float x = (random.getF(1.8f) - 0.9f) * fieldWidth() / 2.0f;
  return Vec3{x, y, 0.0f};
}

void BossZelmA::dropPowerups(GameController& gc, int count) {
  KivBase* pickups = gc.getLayer(GameController::PICKUP_LAYER);
  for (int i = 0; i < count; ++i) {
    auto* powerup = new CollectiblePowerup();
    currentNetRole->registerObject(powerup, 0);
    powerup->construct(aboveTheField());
    powerup->callNetPostReplicate();
    if (pickups != nullptr) pickups->add(powerup);
  }
}

// Five stages of 80000 make 400000 health in all. Stage 0 is only the start, so it ends before the
// swarm and the gifts; later stages pass growing numbers to the swarm, 2 and 1 at stage 1, 8 and 4
// at stage 4.
void BossZelmA::local_setBossStage(int32_t newStage) {
  if (!isStage(newStage)) return;
  stage = newStage;
  setHealth(80000);
  // A client can hear of a crack before it has a game (or a root): there is no field to fill.
  GameController* gc = GameController::current();
  if (stage == 0 || gc == nullptr) return;
  GroupFirstN* swarm = FormationWaves(*gc).createVorpletSwarm(2 * stage, stage);
  if (KivBase* enemies = gc->getLayer(GameController::ENEMY_LAYER)) enemies->add(swarm);
  KivBase* pickups = gc->getLayer(GameController::PICKUP_LAYER);
  NetRole* role = currentNetRole;
  for (int i = 0; i < 2; ++i) {
    auto* gift = new CollectibleGift();
    role->registerObject(gift, 0);
    // Place and type are drawn in statements of their own, because C++ does not fix the order in
    // which the arguments of a call are evaluated.
    Vec3 at = aboveTheField();
    int32_t type = role->netRandom.getI(7);
    gift->construct(type, at);
    gift->callNetPostReplicate();
    if (pickups != nullptr) pickups->add(gift);
  }
  dropPowerups(*gc, 2);
  playAt("eggShellCrack", position, -0.5f, -0.5f);
}

void BossZelmA::local_onDamageTaken(const Vec3& at, bool fatal) {
  if (fatal || !drawsHere()) return;
  playThrottled(lastCrackSoundTime, "zelmCrack", 4, at, -0.25f, 0.25f);
}

// Returning early skips Enemy::local_onDeath, so the shell lives on with the health of its next
// stage.
void BossZelmA::local_onDeath(GameObject* killer) {
  if (stage < LAST_STAGE) {
    setBossStage(stage + 1);
    return;
  }
  // Nor is there one to break open into without a game.
  if (GameController* gc = GameController::current()) {
    dropPowerups(*gc, 4);
    auto* core = new BossZelmB();
    currentNetRole->registerObject(core, 0);
    core->construct();
    core->callNetPostReplicate();
    if (KivBase* enemies = gc->getLayer(GameController::ENEMY_LAYER)) enemies->add(core);
  }
  Enemy::local_onDeath(killer);
  onClients([this] {
    float width = fieldWidth();
    const Vec3 offsets[3] = {{-0.3f * width, 0.0f, 0.0f}, {0.0f, -20.0f, 0.0f}, {0.3f * width, 0.0f, 0.0f}};
    for (const Vec3& o : offsets) {
      Vec3 p = position + o;
      addEffect(GameController::EFFECT_LAYER,
                new EffectSmoke(20, p.x, p.y, p.z, 200.0f, 800.0f, 3.0f * kPi / 2.0f, kPi, 0.25, 0.5, 5.0f,
                                10.0f, 0xFFFF8000));
      addEffect(GameController::EFFECT_LAYER,
                new EffectSparks(20, p.x, p.y, p.z, 400.0f, 1200.0f, 3.0f * kPi / 2.0f, kPi, 0xFFFFAD00, 0.4,
                                 10.0f));
    }
    playAt("explosionBoss", position, 0.0f, 0.0f);
    if (GameController* controller = GameController::current()) controller->shake(0.12, 2.5);
  });
}

// The stage is read into a copy and checked first: a number outside 0 to 4 fails the packet and
// leaves the stage as it was.
void BossZelmA::serialize(Packet& packet) {
  EnemyGroup::serialize(packet);
  int32_t s = stage;
  packet.doInt(s);
  if (packet.isWriting || packet.hasFailed()) return;
  if (!isStage(s)) {
    packet.markFailed();
    return;
  }
  stage = s;
}
