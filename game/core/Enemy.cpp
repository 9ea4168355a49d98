/*
 * Carries an enemy through construction, damage, attacks and death in a networked game. The public
 * methods issue remote calls, and their local_ counterparts do the work where a call is executed.
 * Damage lowers the health, reports the hit and, at zero, the death; the server's part of the
 * death tells the group, marks the enemy dead and moves what it carries, or what the drop table
 * yields, to the pickup layer. Attack timing also runs on the server alone. The navigator and the
 * carried node are held by reference, outside the object tree.
 */
#include "game/core/Enemy.h"

#include <algorithm>
#include <cmath>

#include "engine/core/ErrorManager.h"
#include "engine/core/Kiv.h"
#include "engine/core/ResourceManager.h"
#include "engine/core/RpcCall.h"
#include "engine/graphics/FontQuad.h"
#include "engine/graphics/Skin.h"
#include "engine/net/ClearedFlag.h"
#include "engine/net/NetRole.h"
#include "engine/net/Packet.h"
#include "game/core/EnemyGroup.h"
#include "game/core/GameController.h"
#include "game/core/Navigator.h"
#include "game/core/PlayerInfo.h"
#include "game/core/ProfileManager.h"
#include "game/core/RootObject.h"
#include "game/enemies/TargetArea.h"
#include "game/weapons/CollectibleCoin.h"
#include "game/weapons/CollectibleFood.h"
#include "game/weapons/CollectibleGift.h"
#include "game/weapons/CollectiblePowerup.h"
#include "game/weapons/EffectFloatingText.h"
#include "platform/Sys.h"

KIV_REGISTER_CLASS(Enemy, GameObject, Hashed, &RuntimeClass::make<Enemy>);

KIV_RPC_CLASS(RPC_Enemy_construct, 3, Enemy, &Enemy::local_construct);
KIV_RPC_CLASS(RPC_Enemy_setHealth, 3, Enemy, &Enemy::local_setHealth, int32_t);
KIV_RPC_CLASS(RPC_Enemy_onDamageTaken, 3, Enemy, &Enemy::local_onDamageTaken, AsVector2, bool);
KIV_RPC_CLASS(RPC_Enemy_attack, 3, Enemy, &Enemy::local_attack, AsVector2, int32_t);
KIV_RPC_CLASS_CHECKED(RPC_Enemy_addCarried, 3, Enemy, &Enemy::local_addCarried, KivBase*);
KIV_RPC_CLASS(RPC_Enemy_onDeath, 3, Enemy, &Enemy::local_onDeath, GameObject*);
KIV_REGISTER_RPC(RPC_Enemy_construct);
KIV_REGISTER_RPC(RPC_Enemy_setHealth);
KIV_REGISTER_RPC(RPC_Enemy_onDamageTaken);
KIV_REGISTER_RPC(RPC_Enemy_attack);
KIV_REGISTER_RPC(RPC_Enemy_addCarried);
KIV_REGISTER_RPC(RPC_Enemy_onDeath);

// What the enemy carries must be able to sit in its node: nothing already placed, nothing that
// holds the node.
bool RPC_Enemy_addCarried::isAcceptable(uint32_t) const {
  KivBase* node = target->getCarried();
  return node != nullptr && node->canAdopt(std::get<0>(args));
}

namespace {

// A draw of 16384 gives 0.5. While draws stay below 32768 the fraction stays below 1, so a
// probability of 1 passes every roll.
double crtFraction() {
  return plat::sys::crtRand() / 32768.0;
}

// Null only outside a game, where a call from the wire may still name an enemy.
GameController* controller() {
  return GameController::current();
}

GameStatistics* waveStats() {
  GameController* gc = controller();
  return gc != nullptr ? &gc->waveStats : nullptr;
}

// Without a root object one player is assumed, which leaves the damage undivided.
int playerCount() {
  RootObject* root = RootObject::current();
  return root != nullptr ? root->countPlayers() : 1;
}

ProfileData* localProfile() {
  return ProfileManager::running != nullptr ? &ProfileManager::running->getCurrent() : nullptr;
}

}  // namespace

// Above the field until its kind places it.
Enemy::Enemy() {
  setPosition(0.0f, 512.0f, 0.0f);
  if ((kiv->debugLevel & 0x100) != 0) setSkin(kiv->pResourceManager->get<Skin>("debugGroup:0"));
}

// The carried node, then the navigator; then the game object's part.
Enemy::~Enemy() {
  for (ObjectReference* owned : {&carried, &navigator}) RootObject::deleteHeld(*this, *owned);
}

// Does not return null: while no navigator is set, a private one, made on first use and kept,
// answers instead. It is not registered with the role and does not go into the reference.
Navigator* Enemy::getNavigator() const {
  if (auto* nav = static_cast<Navigator*>(navigator.get())) return nav;
  if (standIn == nullptr) standIn = std::make_unique<Navigator>();
  return standIn.get();
}

// Chapters 0 and 1 keep the base; a base of 10 with step 3 gives 10 + 3 * 3 = 19 in chapter 4.
int Enemy::levelScaled(int base, int step) {
  GameController* gc = GameController::current();
  int chapter = gc != nullptr ? gc->chapter : 0;
  return chapter >= 2 ? base + step * (chapter - 1) : base;
}

// The probability is rolled once per death, and a success creates count units, not one roll for
// each unit.
void Enemy::setDrop(int kind, float probability, int count) {
  KIV_ASSERT(kind >= 0 && kind < DROP_KINDS);
  dropProbability[kind] = probability;
  dropCount[kind] = count;
}

void Enemy::construct() {
  RPC_Enemy_construct(this).issue();
}

void Enemy::setHealth(int32_t value) {
  RPC_Enemy_setHealth(this, value).issue();
}

void Enemy::addCarried(KivBase* object) {
  RPC_Enemy_addCarried(this, object).issue();
}

// Of the point as the clients receive it, so that the server's own shots leave from where theirs do.
void Enemy::attack(const Vec3& target, int32_t attackNumber) {
  RPC_Enemy_attack(this, AsVector2{Navigator::asSent(target)}, attackNumber).issue();
}

void Enemy::onDamageTaken(const Vec3& at, bool fatal) {
  RPC_Enemy_onDamageTaken(this, AsVector2{at}, fatal).issue();
}

void Enemy::onDeath(GameObject* killer) {
  RPC_Enemy_onDeath(this, killer).issue();
}

// On every machine in the same order, so the navigator, its done list and the carried node get
// the same ids everywhere.
void Enemy::local_construct() {
  NetRole* role = currentNetRole;
  auto* nav = new Navigator();
  // Registered before construct and callNetPostReplicate, so that the navigator has its id when
  // those run.
  role->registerObject(nav, 0);
  navigator.set(nav);
  nav->construct();
  nav->callNetPostReplicate();
  auto* node = new KivBase();
  role->registerObject(node, 0);
  carried.set(node);
  // The same flag guards the kill count in local_onDeath; changing it in between would leave
  // spawned and killed enemies out of balance.
  if (GameStatistics* wave = waveStats(); wave != nullptr && bCountsAsEnemy) wave->enemiesSpawned += 1;
}

void Enemy::local_setHealth(int32_t value) {
  health = value;
  // Each call adds the full value, so a second call for the same enemy counts its health again in
  // the wave's total.
  if (GameStatistics* wave = waveStats()) wave->enemyHealthSpawned += value;
}

void Enemy::local_addCarried(KivBase* object) {
  if (KivBase* node = carried.get()) node->local_add(object);
}

// An amount of 100 with a weak kind, difficulty 1 and two players: 125, halved to 62.5, divided by
// 1.75 and cut to 35. Immunity makes it 0 whatever else applies, while resistance and weakness
// together multiply to 1.0625. A small hit can be cut to 0, which takeDamage then does not report.
int Enemy::damageFor(int amount, uint32_t damageKinds, float areaScale) const {
  float x = static_cast<float>(amount) * areaScale;
  if ((damageKinds & immuneKinds) != 0) x = 0.0f;
  if ((damageKinds & resistantKinds) != 0) x *= 0.85f;
  if ((damageKinds & weakKinds) != 0) x *= 1.25f;
  GameController* gc = controller();
  x /= static_cast<float>((gc != nullptr ? gc->difficulty : 0) + 1);
  float share = 1.0f + 0.75f * static_cast<float>(playerCount() - 1);
  return static_cast<int>(x / share);
}

// Returns the computed damage even where it exceeds the health that was left.
int Enemy::takeDamage(GameObject* attacker, int amount, uint32_t damageKinds, const Vec3& at,
                      TargetArea* area) {
  // An enemy without health takes no more hits, so later hits do not issue its death again.
  if (health <= 0) return 0;
  int damage = damageFor(amount, damageKinds, area != nullptr ? area->damageScale : 1.0f);
  // Needs the health from before the subtraction: 50 damage to an enemy with 20 left counts as 20
  // dealt.
  if (GameStatistics* wave = waveStats()) wave->damageDealt += std::min(damage, health);
  health -= damage;
  if (damage > 0) onDamageTaken(at, health <= 0);
  if (health <= 0) onDeath(attacker);
  NetRole* role = currentNetRole;
  if (role != nullptr && role->isClient() && damage > 0) {
    // The guard lasts to the end of the block, so the floating text is created with
    // bExecutesOnServer cleared, as an effect of this client.
    ClearedFlag clientOnly(role->bExecutesOnServer);
    ProfileData* profile = localProfile();
    GameController* gc = GameController::current();
    if (profile != nullptr && profile->isUnlocked(1) && gc != nullptr) {
      if (KivBase* effects = gc->getLayer(GameController::EFFECT_LAYER))
        effects->addLast(
            new EffectFloatingText(at.x, at.y, at.z, Kiv::format("-%d", damage), 0xFFFF0000, 0.75));
    }
  }
  return damage;
}

// Group, dead flag and drops are handled on the server only; score and kill statistics are counted
// wherever the call runs.
void Enemy::local_onDeath(GameObject* killer) {
  NetRole* role = currentNetRole;
  if (role != nullptr && role->isServer) {
    ClearedFlag serverOnly(role->bExecutesOnClient);
    Navigator* nav = getNavigator();
    KivBase* group = nav != nullptr ? nav->group.get() : nullptr;
    if (group != nullptr && group->getRuntimeClass()->isKindOf(&EnemyGroup::classRecord))
      static_cast<EnemyGroup*>(group)->onMemberKilled(this);
    bDead = true;
    dropCarried();
  }
  // A killer without a player behind it (or one already gone) scores nothing.
  if (PlayerInfo* scorer = killer != nullptr ? killer->findOwner() : nullptr) {
    scorer->addScore(calcPoints());
    scorer->onKill();
  }
  if (GameStatistics* wave = waveStats(); wave != nullptr && bCountsAsEnemy) wave->enemiesKilled += 1;
}

void Enemy::dropCarried() {
  KivBase* node = carried.get();
  if (node == nullptr) return;
  GameController* gc = controller();
  if (gc == nullptr) return;
  // Something already carried takes the place of the random drops; the table is rolled only for an
  // empty node.
  if (node->firstChild() == nullptr) generateDrops();
  KivBase* pickups = gc->getLayer(GameController::PICKUP_LAYER);
  // Asks for the first child anew each round, because the removal shortens the list. A child
  // leaves the node before it joins the pickup layer.
  while (KivBase* child = node->firstChild()) {
    node->remove(child);
    if (pickups != nullptr) pickups->add(child);
  }
}

void Enemy::generateDrops() {
  bool alternativeTaken = false;
  for (int k = 0; k < DROP_KINDS; ++k) {
    // Power-up, gift and the large food are alternatives: the first that rolls ends the three
    // (and the empty kind after them).
    if (alternativeTaken && k >= DROP_GIFT && k <= DROP_NOTHING) continue;
    float p = dropProbability[k];
    // A kind without a probability draws no random number. A probability of 0.25 passes for draws
    // from 0 to 8191.
    if (p <= 0.0f || !(p > static_cast<float>(crtFraction()))) continue;
    // This test and the range test above depend on the numeric order of the kinds, so a new kind
    // must not be slipped in among the alternatives.
    if (k <= DROP_FOOD_LARGE) alternativeTaken = true;
    for (int unit = 0; unit < dropCount[k]; ++unit) createDrop(k);
  }
}

void Enemy::createDrop(int kind) {
  // Food number by drop kind; -1 stands at kinds that are no food and at the small food, which
  // picks its number by chance below.
  static constexpr int32_t kFoodOf[DROP_KINDS] = {-1, -1, 1, -1, -1, -1, 8, 7, 6, -1, 0};
  GameController* gc = controller();
  NetRole* role = currentNetRole;
  KivBase* node = carried.get();
  int players = playerCount();
  Vec3 at = position;
  // Registers each pickup before its construct call, in the same order as local_construct does for
  // the navigator.
  auto place = [&](Collectible* pickup) {
    role->registerObject(pickup, 0);
    return pickup;
  };
  switch (kind) {
    case DROP_POWERUP: {
      // With two players no power-up is made once two have spawned in the wave. Gifts are held to
      // the same counter but stop only at four.
      if (gc->waveStats.powerupsSpawned >= players) return;
      auto* p = static_cast<CollectiblePowerup*>(place(new CollectiblePowerup()));
      p->construct(at);
      p->callNetPostReplicate();
      node->add(p);
      return;
    }
    case DROP_GIFT: {
      if (gc->waveStats.powerupsSpawned >= 2 * players) return;
      // The remainder below picks from 0 to top inclusive: up to 2 in chapters 0 and 1, 3 in
      // chapter 2, 4 in chapter 3 and 5 later. The unlock adds one more from chapter 5 on.
      int top = gc->chapter <= 1 ? 2 : gc->chapter == 2 ? 3 : gc->chapter == 3 ? 4 : 5;
      ProfileData* profile = localProfile();
      if (profile != nullptr && profile->isUnlocked(4) && gc->chapter >= 5) ++top;
      auto* g = static_cast<CollectibleGift*>(place(new CollectibleGift()));
      g->construct(plat::sys::crtRand() % (top + 1), at);
      g->callNetPostReplicate();
      node->add(g);
      return;
    }
    case DROP_NOTHING:
      return;
    case DROP_GOLD:
    case DROP_COIN: {
      int32_t coin = 2;
      if (kind == DROP_COIN) {
        double first = crtFraction();
        double second = crtFraction();
        // With even draws, second gives coin 2 in 1 of 16 cases; of the rest a quarter become coin
        // 1, about 23 percent overall, and about 70 percent stay coin 0. Both numbers are drawn
        // each time, whichever decides.
        coin = second < 0.0625 ? 2 : first < 0.25 ? 1 : 0;
      }
      auto* c = static_cast<CollectibleCoin*>(place(new CollectibleCoin()));
      c->construct(coin, at);
      c->callNetPostReplicate();
      addCarried(c);
      return;
    }
    default: {
      // Small food is one of the numbers 2 to 5.
      int32_t food = kind == DROP_FOOD_SMALL ? 2 + plat::sys::crtRand() % 4 : kFoodOf[kind];
      auto* f = static_cast<CollectibleFood*>(place(new CollectibleFood()));
      f->construct(food, at);
      f->callNetPostReplicate();
      addCarried(f);
      return;
    }
  }
}

// Pauses of 2 to 6 with a fraction of 0.5 give 4.
double Enemy::randomPause() const {
  return attackMinPause + crtFraction() * (attackMaxPause - attackMinPause);
}

void Enemy::serverTick(double time) {
  Navigator* nav = getNavigator();
  if (nav != nullptr && nav->killsOwner()) bDead = true;
  // A minimum pause of 0 or less means that this enemy does not attack on a timer.
  if (attackMinPause <= 0.0) return;
  // Zero marks an attack not yet scheduled: the first tick only sets the time, so no enemy fires
  // in the frame it appears.
  if (nextAttackTime == 0.0) {
    nextAttackTime = time + (firstAttackDelay > 0.0 ? firstAttackDelay : randomPause());
    return;
  }
  if (time < nextAttackTime) return;
  attack(position, 0);
  // A burst length of 3 with a gap of 0.2 fires at t, about t + 0.2 and t + 0.4 and then takes a
  // random pause; a length of 0 or 1 gives single shots.
  if (++burstCount < burstLength) {
    nextAttackTime = time + burstGap;
  } else {
    burstCount = 0;
    nextAttackTime = time + randomPause();
  }
}

void Enemy::tick(double time, double dt) {
  NetRole* role = currentNetRole;
  if (role != nullptr && role->isServer) {
    // Ends with this block, so the children tick below with the flag as it was.
    ClearedFlag serverOnly(role->bExecutesOnClient);
    serverTick(time);
  }
  KivBase::tick(time, dt);
}

void Enemy::render() {
  GameObject::render();
  if ((kiv->debugLevel & 0x100) == 0) return;
  // The wire may have put this enemy below its navigator, which draws it already.
  renderHeld(getNavigator());
  kiv->pResourceManager->get<FontQuad>("fontSmall")
      ->printAt(position.x, position.y, position.z, 0xFFFFFF00, 0, Kiv::format("%d", health));
}

void Enemy::netPostReplicate() {
  if (GameController* gc = GameController::current()) linkTargetAreas(&gc->enemyAreaList);
}

void Enemy::serialize(Packet& packet) {
  GameObject::serialize(packet);
  KivBase* node = carried.get();
  KivBase* nav = navigator.get();
  // The values are read into locals and stored only after the checks, so a refused packet leaves
  // the node, the navigator and the health as they were.
  int32_t value = health;
  packet.doPointer2(node);
  packet.doPointer2(nav);
  packet.doInt(value);
  if (packet.isWriting || packet.hasFailed()) return;
  // Both are plain holders of the enemy's own, never something placed in the tree.
  bool nodeFits = node == nullptr || (node != this && node->pOwner == nullptr &&
                                      node->getRuntimeClass() == &KivBase::classRecord);
  // The class is compared exactly, so a derived navigator is refused as well; getNavigator casts
  // the reference without a check and relies on this.
  bool navFits =
      nav == nullptr || (nav->pOwner == nullptr && nav->getRuntimeClass() == &Navigator::classRecord);
  if (!nodeFits || !navFits) {
    packet.markFailed();
    return;
  }
  carried.set(node);
  navigator.set(nav);
  health = value;
}
