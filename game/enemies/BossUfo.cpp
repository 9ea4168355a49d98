/*
 * Runs the flight and firing cycle common to the saucer variants, driven by a tuning table that
 * each variant's constructor supplies. constructVariant builds the arms and asks for ROAM;
 * local_onStateChange then does the work of each state and schedules the next: ROAM, AIM, FIRE,
 * CHECK, with CHECK returning to FIRE until the volleys are spent. Flights are drawn from the
 * role's netRandom, while aiming and firing happen on the server through the variant's aim and
 * fire. Both reach the arms through numbered references, and an arm that cannot be found gets no
 * orders.
 */
#include "game/enemies/BossUfo.h"

#include <cmath>

#include "engine/audio/Sound.h"
#include "engine/audio/SoundChannel.h"
#include "engine/core/Kiv.h"
#include "engine/core/MathHelpers.h"
#include "engine/core/ResourceManager.h"
#include "engine/core/RpcCall.h"
#include "engine/graphics/Texture.h"
#include "engine/net/Packet.h"
#include "game/core/Navigator.h"
#include "game/core/PlayerInfo.h"
#include "game/core/PlayerObject.h"
#include "game/core/RootObject.h"
#include "game/enemies/EnemySupport.h"
#include "game/enemies/UfoTentacle.h"
#include "game/weapons/EffectSmoke.h"
#include "game/weapons/EffectSparks.h"

KIV_REGISTER_CLASS(BossUfo, EnemyGroup, Hashed, &RuntimeClass::make<BossUfo>);

KIV_RPC_CLASS(RPC_BossUfo_construct, 3, BossUfo, &BossUfo::local_construct);
// A pointer to a virtual function still dispatches by the object's type, so these calls naming
// Enemy end up in the overrides below.
KIV_RPC_CLASS(RPC_BossUfo_onDamageTaken, 3, Enemy, &Enemy::local_onDamageTaken, AsVector2, bool);
KIV_RPC_CLASS(RPC_BossUfo_onDeath, 3, Enemy, &Enemy::local_onDeath, GameObject*);
KIV_REGISTER_RPC(RPC_BossUfo_construct);
KIV_REGISTER_RPC(RPC_BossUfo_onDamageTaken);
KIV_REGISTER_RPC(RPC_BossUfo_onDeath);

using namespace enemysupport;

BossUfo::BossUfo() : spriteTexture(findTexture("bossUfo")) {
  bCountsAsEnemy = true;
  weakKinds = 4 | 8 | 16;
  // The members of this group are the arms, and the saucer has to live on when the last of them is
  // gone.
  bFinishWhenEmpty = false;
  setDrop(DROP_POWERUP, 1.0f, 1);
  setDrop(DROP_COIN, 1.0f, 15);
  saucer.setSkin(spriteTexture->getSkin(0));
  if ((kiv->debugLevel & 0x100) != 0) saucer.colour = 0x40FFFFFF;
}

BossUfo::~BossUfo() {
  if (engine != nullptr) engine->stop();
}

// Returns null for a number outside the table and for an empty reference. The cast is unchecked,
// so only UfoTentacle objects may be stored in tentacles; constructVariant and serialize both keep
// to that.
UfoTentacle* BossUfo::tentacle(int ref) const {
  return ref >= 0 && ref < MAX_TENTACLES ? static_cast<UfoTentacle*>(tentacles[ref].get()) : nullptr;
}

void BossUfo::local_construct() {
  EnemyGroup::local_construct();
  Navigator* nav = getNavigator();
  nav->setHeadingEnum(2);
  // Heights run from -halfH to halfH, so this start lies half a field above the top edge, and the
  // first roam brings the saucer down.
  nav->jumpTo(Vec3{0.0f, fieldHeight(), 0.0f}, 0.0f, 0.0f);
  addHitSphere(this, Vec3{}, 40.0f);
  addHitSphere(this, Vec3{-55.0f, 0.0f, 0.0f}, 25.0f);
  addHitSphere(this, Vec3{55.0f, 0.0f, 0.0f}, 25.0f);
  // The sample loops: started once, it hums until the saucer goes.
  onClients([this] {
    if (engine == nullptr)
      engine = std::make_unique<SoundChannel>(kiv->pResourceManager->get<Sound>("ufoEngine"));
    engine->play();
  });
}

void BossUfo::slideEngine(double factor, double seconds) {
  onClients([this, factor, seconds] {
    if (engine != nullptr) engine->slideFrequency(factor, seconds);
  });
}

void BossUfo::constructVariant() {
  // This binds to BossUfo's own version. The variants have a function of the same name that calls
  // constructVariant, so making it virtual would recurse without end.
  local_construct();
  basePoints = tuning->points;
  setHealth(tuning->health);
  NetRole* role = currentNetRole;
  for (int i = 0; i < tuning->armCount; ++i) {
    const Arm& arm = tuning->arms[i];
    auto* t = static_cast<UfoTentacle*>(arm.kind->createInstance());
    // Creation follows the table's order, while ref picks the slot: in BossUfoA the third arm made
    // goes into slot 0.
    role->registerObject(t, 0);
    t->construct(arm.offset, arm.mountAngle, arm.flag);
    t->callNetPostReplicate();
    addToGroup(t);
    tentacles[arm.ref].set(t);
  }
  setState(ROAM, 1.0);
}

// The six draws come in a fixed order and number, whatever the saucer's position or surviving
// arms, so that machines sharing the random sequence stay in step. A draw inside a condition or
// the arm loop would break that.
void BossUfo::roam(float speed) {
  NetRandom& random = currentNetRole->netRandom;
  float halfW = fieldWidth() / 2.0f, halfH = fieldHeight() / 2.0f;
  // Ends within 0.75 of the half width to either side and between 0.5 and 0.75 of the half height.
  float finalX = (random.getF(1.5f) - 0.75f) * halfW;
  float finalY = (random.getF(0.25f) + 0.5f) * halfH;
  float middleX = (random.getF(1.5f) - 0.75f) * halfW;
  float middleY = random.getF(0.75f) * halfH;
  Navigator* nav = getNavigator();
  // Coming in from above the field, it passes through a set height; the drawn one is replaced
  // rather than skipped.
  if (nav->worldPosition.y > halfH) middleY = 0.6f * halfH;
  Vec3 from = nav->position;
  Vec3 to{finalX, finalY, 0.0f};
  flyBezier(this, speed, true,
            {{from, Vec3{0.0f, 100.0f, 0.0f}},
             {Vec3{middleX, middleY, 0.0f}, to - from},
             {to, Vec3{0.0f, 100.0f, 0.0f}}});
  float leftX = (random.getF(1.0f) - 1.0f) * halfW;
  float rightX = random.getF(1.0f) * halfW;
  for (KivBase* c = firstChild(); c != nullptr; c = c->nextSibling()) {
    if (!c->getRuntimeClass()->isKindOf(&UfoTentacle::classRecord)) continue;
    auto* t = static_cast<UfoTentacle*>(c);
    // An arm mounted at exactly x = 0 counts as a right-hand one.
    float x = t->getNavigator()->position.x < 0.0f ? leftX : rightX;
    t->pointTowards(Vec3{x, -halfH, 0.0f}, speed);
  }
}

void BossUfo::local_onStateChange() {
  if (tuning == nullptr) return;
  switch (state) {
    case ROAM:
      roam(tuning->roamSpeed);
      slideEngine(1.4, 1.0);
      // The wait is the reciprocal of the flight speed, so 0.25 gives 4 seconds before aiming.
      setState(AIM, 1.0 / tuning->roamSpeed);
      break;
    case AIM:
      // Reset ahead of aim, which chooses its targets by this counter.
      volley = 0;
      onServer([this] { aim(1.0f); });
      slideEngine(1.0, 0.25);
      setState(FIRE, 1.0);
      break;
    case FIRE:
      onServer([this] { fire(); });
      // Counted after fire has read it, and outside onServer, so that CHECK decides alike wherever
      // the states run.
      ++volley;
      setState(CHECK, tuning->fireGap);
      break;
    case CHECK:
      // With volleys = 3, the counter arrives here as 1 and 2, which aim again, and then as 3,
      // which starts a new flight.
      if (volley > tuning->volleys - 1) {
        setState(ROAM, 0.0);
      } else {
        onServer([this] { aim(3.0f); });
        setState(FIRE, tuning->reaimGap);
      }
      break;
    default:
      break;
  }
}

// Leaves at untouched when there is no root, player or ship.
bool BossUfo::randomShip(Vec3& at) {
  RootObject* root = RootObject::current();
  PlayerInfo* player = root != nullptr ? root->findRandomPlayerInfo_local() : nullptr;
  auto* ship = player != nullptr ? static_cast<PlayerObject*>(player->ship.get()) : nullptr;
  if (ship == nullptr) return false;
  at = ship->position;
  return true;
}

void BossUfo::point(int ref, const Vec3& at, float speed) {
  if (UfoTentacle* t = tentacle(ref)) t->pointTowards(at, speed);
}

void BossUfo::shoot(int ref) {
  if (UfoTentacle* t = tentacle(ref)) t->fire(t->position, t->aim.value);
}

void BossUfo::tick(double time, double dt) {
  EnemyGroup::tick(time, dt);
  onClients([this, dt] {
    // Four cycles a second; fmod keeps the phase below 1, so the skin index stays in range, and a
    // single skin gives 0.
    animPhase = static_cast<float>(std::fmod(animPhase + 4.0 * dt, 1.0));
    auto n = static_cast<float>(spriteTexture->getSkinCount() - 1);
    saucer.set(spriteTexture->getSkin(static_cast<int32_t>(animPhase * n)), &position, &rotation, &scale);
    if (engine != nullptr) engine->setPanFromX(position.x, position.y, position.z);
  });
}

void BossUfo::render() {
  EnemyGroup::render();
  saucer.render();
}

void BossUfo::serialize(Packet& packet) {
  EnemyGroup::serialize(packet);
  ObjectState::serialize(packet);
  int32_t v = volley;
  packet.doInt(v);
  // The number of arms is not sent: both ends take it from the tuning, which must therefore match.
  int count = tuning != nullptr ? tuning->armCount : 0;
  KivBase* refs[MAX_TENTACLES] = {};
  for (int i = 0; i < count; ++i) {
    refs[i] = tentacles[i].get();
    packet.doPointer2(refs[i]);
  }
  if (packet.isWriting || packet.hasFailed()) return;
  for (int i = 0; i < count; ++i) {
    // An empty reference is valid, since an arm may be gone; another kind of object fails the read
    // before volley or any reference changes.
    if (refs[i] != nullptr && !refs[i]->getRuntimeClass()->isKindOf(&UfoTentacle::classRecord)) {
      packet.markFailed();
      return;
    }
  }
  volley = v;
  for (int i = 0; i < count; ++i) tentacles[i].set(refs[i]);
}

void BossUfo::local_onDamageTaken(const Vec3& at, bool fatal) {
  // The fatal hit makes no ricochet, as local_onDeath plays the explosion.
  if (fatal || !drawsHere()) return;
  playThrottled(lastRicochetTime, "ricochet", 3, at, -0.25f, 0.25f);
}

void BossUfo::local_onDeath(GameObject* killer) {
  Enemy::local_onDeath(killer);
  clearEnemyShots();
  onClients([this] {
    const Vec3& p = position;
    addEffect(GameController::EFFECT_LAYER, new EffectSmoke(20, p.x, p.y, p.z, 50.0f, 500.0f, 0.0f, kTwoPi,
                                                            0.25, 0.5, 5.0f, 10.0f, 0xFF60C0C0));
    addEffect(GameController::EFFECT_LAYER,
              new EffectSparks(20, p.x, p.y, p.z, 300.0f, 500.0f, 0.0f, kTwoPi, 0xFF80FF00, 0.4, 5.0f));
    addEffect(GameController::EFFECT_LAYER, new EffectSmoke(10, p.x, p.y, p.z, 50.0f, 200.0f, 0.0f, kTwoPi,
                                                            0.3, 0.6, 3.0f, 6.0f, 0xFF80FF00));
    playAt("explosionBoss", p, 0.0f, 0.0f);
    if (GameController* gc = GameController::current()) gc->shake(0.12, 2.5);
  });
}
