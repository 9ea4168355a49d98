/*
 * Runs a boss in stages, where the stage number sets the health, the visibility of the cracks and
 * the number of bolts. A death before the last stage only issues the next stage; the last one goes
 * on to the base class's death and the effects. Movement comes from the navigator, which tick
 * advances before copying its position, and the server gives it a new path whenever the old one
 * has ended.
 */
#include "game/enemies/BossMotherHen.h"

#include "engine/core/MathHelpers.h"
#include "engine/core/RpcCall.h"
#include "engine/net/NetRole.h"
#include "engine/net/Packet.h"
#include "game/core/Navigator.h"
#include "game/enemies/BossStageCall.h"
#include "game/enemies/EnemySupport.h"
#include "game/weapons/BulletPurpleBolt.h"
#include "game/weapons/EffectEggSplat.h"

KIV_REGISTER_CLASS(BossMotherHen, Enemy, Hashed, &RuntimeClass::make<BossMotherHen>);

KIV_RPC_CLASS(RPC_BossMotherHen_construct, 3, BossMotherHen, &BossMotherHen::local_construct);
KIV_RPC_CLASS(RPC_BossMotherHen_onDamageTaken, 3, Enemy, &Enemy::local_onDamageTaken, AsVector2, bool);
KIV_RPC_CLASS(RPC_BossMotherHen_attack, 3, Enemy, &Enemy::local_attack, AsVector2, int32_t);
KIV_RPC_CLASS(RPC_BossMotherHen_onDeath, 3, Enemy, &Enemy::local_onDeath, GameObject*);
class RPC_BossMotherHen_setBossStage : public BossStageCall<RPC_BossMotherHen_setBossStage, BossMotherHen,
                                                            &BossMotherHen::local_setBossStage> {
  KIV_DECLARE_CLASS()

 public:
  using BossStageCall::BossStageCall;
};
KIV_REGISTER_RPC(RPC_BossMotherHen_construct);
KIV_REGISTER_RPC(RPC_BossMotherHen_onDamageTaken);
KIV_REGISTER_RPC(RPC_BossMotherHen_attack);
KIV_REGISTER_RPC(RPC_BossMotherHen_onDeath);
KIV_REGISTER_RPC(RPC_BossMotherHen_setBossStage);

using namespace enemysupport;

BossMotherHen::BossMotherHen() {
  setSkin(findSkin("bossMotherHen:0"));
  crackOverlay.setSkin(findSkin("bossMotherHen:1"));
  // The top byte is the alpha, so the shell starts without visible cracks.
  crackOverlay.colour = 0x00FFFFFF;
  basePoints = 50000;
  resistantKinds = 4;
  weakKinds = 8 | 16;
  attackMinPause = 2.0;
  attackMaxPause = 2.0;
  setDrop(DROP_GIFT, 1.0f, 1);
}

BossMotherHen::~BossMotherHen() = default;

void BossMotherHen::construct() {
  RPC_BossMotherHen_construct(this).issue();
}

void BossMotherHen::setBossStage(int32_t newStage) {
  RPC_BossMotherHen_setBossStage(this, newStage).issue();
}

void BossMotherHen::local_construct() {
  Enemy::local_construct();
  float height = fieldHeight();
  // With a field height of 600 the boss enters from y = 450 and comes down to y = 150.
  flyBezier(this, 0.25f, true,
            {{Vec3{0.0f, 0.75f * height, 0.0f}, Vec3{}}, {Vec3{0.0f, 0.25f * height, 0.0f}, Vec3{}}});
  setBossStage(0);
  addHitSphere(this, Vec3{0.0f, -25.0f, 0.0f}, 90.0f);
}

bool BossMotherHen::isStage(int32_t s) {
  return s >= 0 && s <= LAST_STAGE;
}

void BossMotherHen::local_setBossStage(int32_t newStage) {
  stage = newStage;
  // Health runs from 500 at stage 0 to 8500 at stage 8.
  setHealth(stage * 1000 + 500);
  showCracks();
}

void BossMotherHen::showCracks() {
  // Each stage adds 32 to the alpha, up to 224 at stage 7. Stage 8 would give 256, which does not
  // fit in the byte and would shift out to nothing, so the last stage is set to 255.
  uint32_t alpha = stage >= LAST_STAGE ? 255u : static_cast<uint32_t>(32 * stage);
  crackOverlay.colour = (alpha << 24) | 0x00FFFFFFu;
}

void BossMotherHen::netPostReplicate() {
  Enemy::netPostReplicate();
  // The packet carries the stage but not the overlay's colour, so the colour is worked out again
  // from it.
  showCracks();
}

void BossMotherHen::tick(double time, double dt) {
  Navigator* nav = getNavigator();
  nav->tick(time, dt);
  setPosition(nav->worldPosition.x, nav->worldPosition.y, nav->worldPosition.z);
  // The overlay does not follow the boss by itself; without this copy the cracks would stay
  // behind.
  crackOverlay.setPosition(position.x, position.y, position.z);
  onServer([this, nav] {
    // A path is still being flown, so no new target is drawn.
    if (nav->getCurrentCommand() != nullptr) return;
    float y = crtFraction() * 200.0f;
    float x = crtFraction() * 600.0f - 300.0f;
    // Starting at the navigator's present position joins the new path to the old one without a
    // jump. Two draws of 0.5 give the target (0, 100).
    flyBezierAsSent(this, 0.35f, true, {{nav->position, Vec3{}}, {Vec3{x, y, 0.0f}, Vec3{}}});
  });
  Enemy::tick(time, dt);
}

void BossMotherHen::render() {
  Enemy::render();
  crackOverlay.render();
}

void BossMotherHen::serialize(Packet& packet) {
  Enemy::serialize(packet);
  int32_t s = stage;
  packet.doInt(s);
  if (packet.isWriting || packet.hasFailed()) return;
  // The stage is checked while still in a local, so a bad number never replaces the current one.
  if (!isStage(s)) {
    packet.markFailed();
    return;
  }
  stage = s;
}

// Stage + 1 bolts, evenly spaced and turned by an angle drawn alike on every machine.
void BossMotherHen::local_attack(const Vec3& at, int32_t) {
  int32_t n = stage + 1;
  // One draw for the whole ring, whatever its size, turns all the bolts together.
  float base = currentNetRole->netRandom.getF(kTwoPi);
  for (int32_t i = 0; i < n; ++i) {
    // Dividing by n keeps the last bolt off the first: at stage 2 the three bolts are 120 degrees
    // apart.
    float heading = base + kTwoPi * static_cast<float>(i) / static_cast<float>(n);
    Bullet::fireAtShips<BulletPurpleBolt>(
        [&](BulletPurpleBolt* bolt) { bolt->construct(at.x, at.y, at.z, heading, 256.0f); });
  }
  playAt("zap3", at, 0.0f, 0.1f);
}

void BossMotherHen::local_onDamageTaken(const Vec3& at, bool fatal) {
  // A fatal hit is silent here because local_onDeath follows with a sound or effects of its own.
  if (fatal || !drawsHere()) return;
  playThrottled(lastCrackSoundTime, "zelmCrack", 4, at, -0.25f, 0.25f);
}

void BossMotherHen::local_onDeath(GameObject* killer) {
  // Returning early keeps the base class's death handling for the final kill; before that the boss
  // just moves to the next stage.
  if (stage < LAST_STAGE) {
    playAt("eggShellCrack", position, 0.0f, 0.0f);
    setBossStage(stage + 1);
    return;
  }
  Enemy::local_onDeath(killer);
  clearEnemyShots();
  onClients([this] {
    addEffect(GameController::EFFECT_LAYER, new EffectEggSplat(position.x, position.y, position.z, 1.0f));
    if (GameController* gc = GameController::current()) gc->shake(0.1, 1.0);
  });
}
