/*
 * Creates the object of a launch and puts it into the layer of the players' shots. laysMine
 * answers for the server before the call is issued, and local_fire follows the flag it receives
 * without asking the profile again. Both kinds go through the same launch template.
 */
#include "game/weapons/SuperWeaponDefault.h"

#include "engine/core/RpcCall.h"
#include "engine/net/NetRole.h"
#include "game/core/GameController.h"
#include "game/core/ProfileManager.h"
#include "game/enemies/EnemySupport.h"
#include "game/weapons/SuperMine.h"
#include "game/weapons/SuperMissile.h"

KIV_REGISTER_CLASS(SuperWeaponDefault, SuperWeapon, Hashed, &RuntimeClass::make<SuperWeaponDefault>);

// Registered for the class numbering; launches travel as the super weapon's own call.
KIV_RPC_CLASS(RPC_SuperWeaponDefault_fire, 3, SuperWeaponDefault, &SuperWeapon::local_fire, AsVector2, bool);
KIV_REGISTER_RPC(RPC_SuperWeaponDefault_fire);

namespace {

constexpr int MINE_UNLOCK = 5;

// Made in the launch body on every machine, so it has the same id everywhere.
template <class T>
T* launch(KivBase* layer, PlayerInfo* owner, const plat::math::Vec3& at) {
  auto* object = new T();
  // Registered before construct, because construct itself issues a call on this object.
  currentNetRole->registerObject(object, 0);
  object->construct(owner, at);
  object->callNetPostReplicate();
  layer->add(object);
  return object;
}

}  // namespace

SuperWeaponDefault::SuperWeaponDefault() = default;

bool SuperWeaponDefault::laysMine() const {
  return ProfileManager::running != nullptr && ProfileManager::running->getCurrent().isUnlocked(MINE_UNLOCK);
}

void SuperWeaponDefault::local_fire(const Vec3& position, bool mine) {
  GameController* gc = GameController::current();
  KivBase* layer = gc != nullptr ? gc->getLayer(GameController::PLAYER_SHOT_LAYER) : nullptr;
  // Leaves before anything is allocated or registered; the missile already taken from the player's
  // stock stays spent.
  if (layer == nullptr) return;
  if (mine) {
    launch<SuperMine>(layer, findOwner(), position);
    return;
  }
  launch<SuperMissile>(layer, findOwner(), position);
  // Only the missile needs its sound here: the mine plays its own in local_construct.
  enemysupport::playAt("missileLaunch", position, 0.0f, 0.25f);
}
