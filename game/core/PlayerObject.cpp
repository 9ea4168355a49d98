/*
 * Runs one player's ship: the server adds the player's control to truePosition and sends it out,
 * the client of that player replays the same control on its own copy, and other clients glide
 * towards the positions they receive. A setter without the local_ prefix issues a call whose
 * effect is in the local_ body of the same name. Those bodies and local_onStateChange drive the
 * cycle WAITING, APPEARING, IN_PLAY, DESTROYED, then WAITING again or SPECTATING. construct must
 * come before the first server tick, which asserts that the primary target area exists.
 * truePosition leaves out the kick, which is added only to the drawn position.
 */
#include "game/core/PlayerObject.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/Sound.h"
#include "engine/core/ErrorManager.h"
#include "engine/core/Kiv.h"
#include "engine/core/MathHelpers.h"
#include "engine/core/ResourceManager.h"
#include "engine/core/RpcCall.h"
#include "engine/graphics/Skin.h"
#include "engine/graphics/Texture.h"
#include "engine/net/ClearedFlag.h"
#include "engine/net/NetRole.h"
#include "game/core/GameController.h"
#include "game/core/InterpolatedValue.h"
#include "game/core/PlayerInfo.h"
#include "game/core/ProfileManager.h"
#include "game/core/RootObject.h"
#include "game/core/SavedSettings.h"
#include "game/enemies/TargetArea.h"
#include "game/frontend/ContextBackground.h"
#include "game/frontend/Language.h"
#include "game/weapons/EffectExplosion.h"
#include "game/weapons/EffectFloatingText.h"
#include "game/weapons/EffectSmoke.h"
#include "game/weapons/EffectSparks.h"
#include "game/weapons/SpawnShield.h"
#include "game/weapons/SuperWeaponDefault.h"
#include "game/weapons/Weapon.h"

KIV_REGISTER_CLASS(PlayerObject, GameObject, Hashed, &RuntimeClass::make<PlayerObject>);

// The CHECKED registrations are the calls that have an isAcceptable test below; the plain ones
// carry values that are taken as they come.
KIV_RPC_CLASS_CHECKED(RPC_PlayerObject_construct, 3, PlayerObject, &PlayerObject::local_construct,
                      PlayerInfo*);
KIV_RPC_CLASS(RPC_PlayerObject_setPositionClient, 2, PlayerObject, &PlayerObject::local_setPositionClient,
              AsVector2, bool);
KIV_RPC_CLASS(RPC_PlayerObject_setRefPosition, 3, PlayerObject, &PlayerObject::local_setRefPosition,
              AsVector2);
KIV_RPC_CLASS(RPC_PlayerObject_setKickback, 3, PlayerObject, &PlayerObject::local_setKickback, float, float);
KIV_RPC_CLASS(RPC_PlayerObject_setBlaster, 3, PlayerObject, &PlayerObject::local_setBlaster, float);
KIV_RPC_CLASS(RPC_PlayerObject_setBlasterRechargeRate, 3, PlayerObject,
              &PlayerObject::local_setBlasterRechargeRate, float);
KIV_RPC_CLASS(RPC_PlayerObject_setBlasterRecharging, 3, PlayerObject,
              &PlayerObject::local_setBlasterRecharging, bool);
KIV_RPC_CLASS_CHECKED(RPC_PlayerObject_installWeapon, 3, PlayerObject, &PlayerObject::local_installWeapon,
                      int32_t, int32_t);
KIV_RPC_CLASS_CHECKED(RPC_PlayerObject_setSpeechBubbleText, 2, PlayerObject,
                      &PlayerObject::local_setSpeechBubbleText, int32_t, Text<256>, AsHalf);
// Registered for the class numbering: state changes and crashes travel as the game object's calls.
KIV_RPC_CLASS(RPC_PlayerObject_onStateChange, 3, PlayerObject, &PlayerObject::local_onStateChange);
KIV_RPC_CLASS_CHECKED(RPC_PlayerObject_onCrashInto, 3, PlayerObject, &PlayerObject::local_onCrashInto,
                      TargetArea*, TargetArea*);
KIV_REGISTER_RPC(RPC_PlayerObject_construct);
KIV_REGISTER_RPC(RPC_PlayerObject_setPositionClient);
KIV_REGISTER_RPC(RPC_PlayerObject_setRefPosition);
KIV_REGISTER_RPC(RPC_PlayerObject_setKickback);
KIV_REGISTER_RPC(RPC_PlayerObject_setBlaster);
KIV_REGISTER_RPC(RPC_PlayerObject_setBlasterRechargeRate);
KIV_REGISTER_RPC(RPC_PlayerObject_setBlasterRecharging);
KIV_REGISTER_RPC(RPC_PlayerObject_installWeapon);
KIV_REGISTER_RPC(RPC_PlayerObject_setSpeechBubbleText);
KIV_REGISTER_RPC(RPC_PlayerObject_onStateChange);
KIV_REGISTER_RPC(RPC_PlayerObject_onCrashInto);

using plat::math::Vec3;

// A ship is built once, for a player.
bool RPC_PlayerObject_construct::isAcceptable(uint32_t) const {
  // local_construct fills superWeapon, so a set reference marks a ship that is already built. A
  // second run would overwrite the held super weapon and add-on node and add another primary area.
  return std::get<0>(args) != nullptr && target->superWeapon.get() == nullptr;
}

// The weapon type picks a class of the type table.
bool RPC_PlayerObject_installWeapon::isAcceptable(uint32_t) const {
  return Weapon::isValidType(std::get<0>(args));
}

// A text id indexes the language table.
bool RPC_PlayerObject_setSpeechBubbleText::isAcceptable(uint32_t) const {
  // Zero passes too: for an id below 1, local_setSpeechBubbleText shows the text sent with the
  // call instead of a table entry.
  return std::get<0>(args) < Language::STRING_COUNT;
}

// The body calls through both areas without a null test, so a null one has to be turned away here.
bool RPC_PlayerObject_onCrashInto::isAcceptable(uint32_t) const {
  return std::get<0>(args) != nullptr && std::get<1>(args) != nullptr;
}

namespace {

// With no settings loaded the level counts as 1, which is enough for the side flames and the smoke
// and sparks of a hit.
int detail() {
  return SavedSettings::running != nullptr ? SavedSettings::running->detailLevel : 1;
}

// Objects the ship owns by pointer are in no list.
bool isLoose(const KivBase* object) {
  // A null pointer counts as loose, so serialize accepts a ship that lacks one of its parts.
  return object == nullptr || object->pOwner == nullptr;
}

// Gives null when no game controller exists; callers must test it before they create an effect, or
// the new object would have no layer to go to.
KivBase* effectLayer() {
  GameController* gc = GameController::current();
  return gc != nullptr ? gc->getLayer(GameController::EFFECT_LAYER) : nullptr;
}

}  // namespace

PlayerObject::PlayerObject() : remoteSmoother(0, 20.0f, true) {
  ResourceManager* resources = kiv->pResourceManager;
  sprite.setSkin(resources->get<Skin>("spaceship:0"));
  leftFlame.colour = rightFlame.colour = 0x80FFFFFF;
  leftFlame.setSkin(resources->get<Skin>("exhaustSpaceship:0"));
  rightFlame.setSkin(resources->get<Skin>("exhaustSpaceship:0"));
  networkPredictor.setSkin(resources->get<Skin>("networkPredictor:0"));
  shipTexture = resources->get<Texture>("spaceship");
  speechBubble.bAutoExpire = false;
  // The smoother's speed is the inverse of the network step, so a glide is paced to last about
  // until the next position arrives. A step of 0.05 gives 20, the same as the starting value; the
  // test on stepPeriod avoids a division by zero.
  if (NetRole* role = currentNetRole; role != nullptr && role->stepPeriod > 0.0)
    remoteSmoother.speed = static_cast<float>(1.0 / role->stepPeriod);
  setRectangle();
}

PlayerObject::~PlayerObject() {
  // These three are held by reference and sit in no child list, so the ship has to delete them
  // itself.
  for (ObjectReference* owned : {&addons, &weapon, &superWeapon}) RootObject::deleteHeld(*this, *owned);
}

// The cast is unchecked: nothing but a Weapon may ever be put in this reference. The same holds
// for getSuperWeapon.
Weapon* PlayerObject::getWeapon() const {
  return static_cast<Weapon*>(weapon.get());
}

SuperWeapon* PlayerObject::getSuperWeapon() const {
  return static_cast<SuperWeapon*>(superWeapon.get());
}

// Sets the limits for truePosition around a centred origin, with a wider margin at the bottom than
// at the top. A view of 800 by 600 gives x from -380 to 380 and y from -210 to 240; those sizes
// also serve when there is no root object.
void PlayerObject::setRectangle() {
  RootObject* root = RootObject::current();
  float w = root != nullptr ? static_cast<float>(root->fovWidth) : 800.0f;
  float h = root != nullptr ? static_cast<float>(root->fovHeight) : 600.0f;
  rectMinX = 20.0f - w / 2.0f;
  rectMaxY = h / 2.0f - 60.0f;
  rectMaxX = w / 2.0f - 20.0f;
  rectMinY = 90.0f - h / 2.0f;
}

// In this order, so that a field too small for a rectangle still gives one point.
void PlayerObject::clampToRectangle() {
  truePosition.x = std::min(std::max(truePosition.x, rectMinX), rectMaxX);
  truePosition.y = std::min(std::max(truePosition.y, rectMinY), rectMaxY);
}

// kickAmount starts at 1 and tick lowers it to 0, so the offset begins at the full kickDistance
// and fades out. It is vertical only and never enters truePosition, so kicks cannot add up to a
// lasting shift.
Vec3 PlayerObject::kickOffset() const {
  return {0.0f, InterpolatedValue::interpolate(1, 0.0f, kickDistance, kickAmount), 0.0f};
}

// ignoreHeat lifts only the overheat lock; the ship must be IN_PLAY either way.
bool PlayerObject::canFire(bool ignoreHeat) const {
  return state == IN_PLAY && (ignoreHeat || !bOverheated);
}

// Looks at the direct children of the add-on node, and one protecting add-on is enough. A missing
// node means no protection. takeDamage and the server's crash test both rely on this.
bool PlayerObject::isProtected() const {
  KivBase* node = addons.get();
  for (KivBase* c = node != nullptr ? node->firstChild() : nullptr; c != nullptr; c = c->nextSibling()) {
    if (c->getRuntimeClass()->isKindOf(&SpaceshipAddon::classRecord) &&
        static_cast<SpaceshipAddon*>(c)->bProtecting)
      return true;
  }
  return false;
}

void PlayerObject::setHitAreasActive(bool active) {
  // The cast is unchecked, so targetAreas must hold nothing but TargetArea nodes.
  for (KivBase* c = targetAreas.firstChild(); c != nullptr; c = c->nextSibling())
    static_cast<TargetArea*>(c)->setActive(active);
}

// Like the other wrappers down to setSpeechBubbleText, this only packs its arguments into a call
// and issues it. Change the behaviour in the local_ body, not here.
void PlayerObject::construct(PlayerInfo* newOwner) {
  RPC_PlayerObject_construct(this, newOwner).issue();
}

void PlayerObject::setPositionClient(const Vec3& p, bool idle) {
  RPC_PlayerObject_setPositionClient(this, AsVector2{p}, idle).issue();
}

void PlayerObject::setRefPosition(const Vec3& p) {
  RPC_PlayerObject_setRefPosition(this, AsVector2{p}).issue();
}

void PlayerObject::setKickback(float distance, float decayRate) {
  RPC_PlayerObject_setKickback(this, distance, decayRate).issue();
}

void PlayerObject::setBlaster(float value) {
  RPC_PlayerObject_setBlaster(this, value).issue();
}

void PlayerObject::setBlasterRechargeRate(float rate) {
  RPC_PlayerObject_setBlasterRechargeRate(this, rate).issue();
}

void PlayerObject::setBlasterRecharging(bool overheated) {
  RPC_PlayerObject_setBlasterRecharging(this, overheated).issue();
}

void PlayerObject::installWeapon(int32_t type, int32_t level) {
  RPC_PlayerObject_installWeapon(this, type, level).issue();
}

void PlayerObject::setSpeechBubbleText(int32_t textId, const std::string& text, double duration) {
  RPC_PlayerObject_setSpeechBubbleText(this, textId, Text<256>{text}, AsHalf{duration}).issue();
}

void PlayerObject::local_construct(PlayerInfo* newOwner) {
  NetRole* role = currentNetRole;
  // The owner comes first because local_installWeapon hands findOwner() to the new weapon.
  setOwner(newOwner);
  installWeapon(0, 0);
  auto* super = new SuperWeaponDefault();
  role->registerObject(super, 0);
  super->construct(newOwner);
  super->callNetPostReplicate();
  superWeapon.set(super);
  auto* node = new KivBase();
  role->registerObject(node, 0);
  addons.set(node);
  auto* area = new TargetArea();
  role->registerObject(area, 0);
  area->construct(this, Vec3{0.0f, 0.0f, 0.0f}, HIT_RADIUS);
  area->callNetPostReplicate();
  // Server ticks assert that the first target area is the primary one, so this area must be added
  // before any other.
  area->setPrimary(true);
  targetAreas.addLast(area);
  // The ship starts out untouchable; its areas are switched on in APPEARING and off again in
  // DESTROYED.
  setHitAreasActive(false);
  setState(WAITING, 0.0);
}

void PlayerObject::netPostReplicate() {
  setRectangle();
  if (GameController* gc = GameController::current()) linkTargetAreas(&gc->playerAreaList);
  // A player number outside the colour table leaves the flames with the skin the constructor
  // chose, instead of asking for a skin by a number that has no colour.
  if (PlayerInfo* player = findOwner();
      player != nullptr && player->playerNumber >= 0 && player->playerNumber < PlayerInfo::COLOUR_COUNT) {
    exhaust.colorizeExhaust(player->playerNumber);
    Skin* flame = kiv->pResourceManager->get<Skin>(Kiv::format("exhaustSpaceship:%d", player->playerNumber));
    leftFlame.setSkin(flame);
    rightFlame.setSkin(flame);
  }
  // Puts the smoother on the ship's real place. Without this the next client tick would overwrite
  // truePosition with the smoother's old value.
  remoteSmoother.setValue(truePosition);
}

void PlayerObject::serialize(Packet& packet) {
  GameObject::serialize(packet);
  ObjectState::serialize(packet);
  // The fields go through local copies: on writing they carry the current values out, and on
  // reading the ship's own members stay untouched until the packet has passed every test. The
  // order of the calls below is the format, so both directions must share it.
  KivBase* node = addons.get();
  Weapon* installed = getWeapon();
  SuperWeapon* super = getSuperWeapon();
  Vec3 p = truePosition;
  float values[2] = {blaster, blasterRechargeRate};
  bool overheated = bOverheated;
  packet.doPointer2(node);
  packet.doPointer2(installed);
  packet.doPointer2(super);
  packet.doVector2(p);
  for (float& v : values) packet.doFloat(v);
  packet.doBool(overheated);
  if (packet.isWriting) return;
  // The ship owns these three by pointer and deletes them: none may be in a list, and the add-ons
  // are a plain node.
  if (!isLoose(node) || !isLoose(installed) || !isLoose(super) ||
      (node != nullptr && node->getRuntimeClass() != &KivBase::classRecord))
    packet.markFailed();
  // This also catches a failure from the base class parts or from the reads above, not only from
  // the ownership test.
  if (packet.hasFailed()) return;
  addons.set(node);
  weapon.set(installed);
  superWeapon.set(super);
  truePosition = p;
  blaster = values[0];
  blasterRechargeRate = values[1];
  bOverheated = overheated;
}

void PlayerObject::local_onStateChange() {
  NetRole* role = currentNetRole;
  PlayerInfo* player = findOwner();
  KivBase* node = addons.get();
  switch (state) {
    case WAITING:
      setState(APPEARING, 1.0);
      // Add-ons left from the previous life are dropped before the ship appears again.
      if (node != nullptr) node->clear();
      break;
    case APPEARING: {
      exhaust.resetPuffs();
      RootObject* root = RootObject::current();
      int32_t h = root != nullptr ? root->fovHeight : 600;
      // The ship keeps its x and returns a quarter of the view height below the centre: a height
      // of 600 gives y = -150, which is inside the rectangle.
      setRefPosition(Vec3{truePosition.x, static_cast<float>(-(h / 4)), 0.0f});
      // The ship rises into place from 256 below over a second.
      setKickback(-256.0f, 1.0f);
      setBlaster(1.0f);
      if (node != nullptr && player != nullptr) {
        // The shield joins the add-ons before the hit areas go live, so isProtected can already
        // find it when the ship enters play.
        auto* shield = new SpawnShield();
        role->registerObject(shield, 0);
        shield->construct(player, 3.0);
        shield->callNetPostReplicate();
        node->add(shield);
      }
      setHitAreasActive(true);
      setState(IN_PLAY, 1.0);
      break;
    }
    case DESTROYED: {
      if (node != nullptr) node->clear();
      setHitAreasActive(false);
      Weapon* installed = getWeapon();
      // A missing weapon or a type outside the table falls back to type 0, because installWeapon
      // accepts only valid types.
      int32_t type = installed != nullptr && Weapon::isValidType(installed->type) ? installed->type : 0;
      int32_t level = installed != nullptr ? installed->powerLevel : 0;
      // Death costs half the power, but never more than 5 levels. Level 8 becomes max(4, 3) = 4,
      // level 20 becomes max(10, 15) = 15, and level 1 drops to 0.
      installWeapon(type, std::max(level / 2, level - 5));
      if (player == nullptr) break;
      // outOfGame is read only after this call, so any change the new life count makes to it
      // decides the branch below. In a local game a player who is out gets no further state here
      // and the ship stays DESTROYED.
      player->setLives(player->lives - 1);
      if (GameController* gc = GameController::current()) ++gc->waveStats.livesLost;
      if (!player->outOfGame)
        setState(WAITING, 1.0);
      else if (role->gameType != NetRole::GAME_LOCAL)
        setState(SPECTATING, 1.0);
      break;
    }
    case SPECTATING:
      // This is the same controller state that serverTick requires before a press of fire sends a
      // spectator back to WAITING, so the messages appear only where that offer holds.
      if (GameController* gc = GameController::current();
          gc != nullptr && gc->state == 7 && player != nullptr) {
        const auto owner = static_cast<uint32_t>(player->ownerHost);
        gc->setMessagePrivate(owner, 8, 0, "You have lost all your lives.", 10.0);
        gc->setMessagePrivate(owner, 9, 0, "Press fire to play along (your score won't increase).", 10.0);
      }
      break;
    default:
      break;
  }
}

void PlayerObject::tick(double time, double dt) {
  KivBase::tick(time, dt);
  NetRole* role = currentNetRole;
  if (role != nullptr && role->isServer) {
    // The flag stays cleared until this branch ends, so the server's tick does not run as client
    // code; the client branch does the reverse.
    ClearedFlag serverOnly(role->bExecutesOnClient);
    TargetArea* primary = firstTargetArea();
    KIV_ASSERT_AS(primary != nullptr && primary->bPrimary, "primary->bPrimary");
    serverTick();
  } else if (role != nullptr) {
    ClearedFlag clientOnly(role->bExecutesOnServer);
    clientTick(time, dt);
  }
  sprite.setPostXform(world);
  // Every machine runs the kick and the blaster charge down or up by itself between calls. The
  // clamps land on exactly 0 and 1, and the tests in local_setKickback and serverTick depend on
  // those exact values.
  kickAmount = std::max(kickAmount - kickDecayRate * static_cast<float>(dt), 0.0f);
  blaster = std::min(blaster + blasterRechargeRate * static_cast<float>(dt), 1.0f);
  // The held objects are in no child list, so KivBase::tick does not reach them and they are
  // ticked by hand.
  tickHeld(addons.get(), time, dt);
  tickHeld(getWeapon(), time, dt);
  tickHeld(getSuperWeapon(), time, dt);
}

void PlayerObject::serverTick() {
  NetRole* role = currentNetRole;
  PlayerInfo* player = findOwner();
  if (player != nullptr) truePosition = truePosition + player->controlDelta;
  // Clamping truePosition itself, not just the drawn position, throws away movement beyond the
  // edge, so the ship turns back at once when the control reverses.
  clampToRectangle();
  Vec3 drawn = truePosition + kickOffset();
  setPosition(drawn.x, drawn.y, drawn.z);
  // The position goes out without the kick, because each client adds its own kick offset; sending
  // the drawn position would apply it twice.
  if (role->stepped) setPositionClient(truePosition, player != nullptr && player->idle);
  // Overheating locks the blaster at 0 and releases it only when full, so the state cannot flicker
  // around one limit. At a recharge rate of 0.5 the lock lasts two seconds. The full charge is
  // sent before the release, so clients whose own count lags are full when the lock opens.
  if (bOverheated && blaster >= 1.0f) {
    setBlaster(1.0f);
    setBlasterRecharging(false);
  } else if (!bOverheated && blaster <= 0.0f) {
    setBlasterRecharging(true);
  }
  if (state == IN_PLAY && !isProtected()) checkCrashIntoEnemies();
  GameController* gc = GameController::current();
  if (state == SPECTATING && gc != nullptr && gc->state == 7 && player != nullptr && player->firePressed)
    setState(WAITING, 0.0);
}

void PlayerObject::clientTick(double time, double dt) {
  PlayerInfo* player = findOwner();
  if (player != nullptr && player->isLocalPlayer()) {
    // The local ship moves by the control as the server applies it now and clamps as the server
    // does, so the two paths stay close without corrections. The predictor marker shows where the
    // control not yet applied will take it.
    truePosition = truePosition + player->delayedDelta;
    clampToRectangle();
    Vec3 predicted = truePosition + player->getPredictionOffset();
    networkPredictor.setPosition(predicted.x, predicted.y, predicted.z);
  } else {
    remoteSmoother.tick(time, dt);
    truePosition = remoteSmoother.value;
  }
  Vec3 drawn = truePosition + kickOffset();
  setPosition(drawn.x, drawn.y, drawn.z);
  // For a remote ship local_setPositionClient writes delayedDelta, so other players' ships lean as
  // well.
  float lean = player != nullptr ? player->delayedDelta.x : 0.0f;
  // A full bank from level takes a quarter of a second. With no sideways movement the bank returns
  // to 0 and stops there, as the max and min keep it from crossing over.
  auto turn = static_cast<float>(4.0 * dt);
  if (lean > 0.0f)
    bank += turn;
  else if (lean < 0.0f)
    bank -= turn;
  else
    bank = bank > 0.0f ? std::max(bank - turn, 0.0f) : std::min(bank + turn, 0.0f);
  bank = std::clamp(bank, -1.0f, 1.0f);
  int n = shipTexture->getSkinCount();
  // The skins show a lean to one side only, and the scale mirrors them for the other. With 9 skins
  // a bank of 0.5 gives frame 4, and -0.5 gives the same skin mirrored; the cast cuts towards
  // zero, so a small bank still shows frame 0.
  auto frame = static_cast<int>(static_cast<float>(n - 1) * bank);
  sprite.setScale(frame > 0 ? 1.0f : -1.0f, 1.0f, 1.0f);
  sprite.setSkin(shipTexture->getSkin(std::abs(frame)));
  // The faster the stars scroll, the longer the flame: up to eight times as long at warp speed.
  GameController* gc = GameController::current();
  ContextBackground* background = gc != nullptr ? gc->getBackground() : nullptr;
  float scroll = background != nullptr ? background->scrollingSpeed() : 0.0f;
  float tiltX = player != nullptr ? player->tiltX : 0.0f;
  float tiltY = player != nullptr ? player->tiltY : 0.0f;
  exhaust.setPosition(position.x, position.y - 12.0f, position.z);
  // Sideways tilt lengthens the flame in either direction, while tiltY counts with its sign. With
  // no scrolling, tiltX of -1 and tiltY of 1 give 1 + 0.5 + 0.5 = 2.
  exhaust.setThrust(16.0f, scroll * 7.0f + 1.0f + 0.5f * std::fabs(tiltX) + 0.5f * tiltY);
  exhaust.tick(time, dt);
  if (detail() >= 1) {
    // b runs from 0 to 2 and is 1 in level flight, when the flame scale is 0 and nothing shows.
    // The two flames mirror each other: at b = 0 the left one is 26 to the left and 23 down, and
    // at b = 2 the right one is 26 to the right and 23 down.
    float b = bank + 1.0f;
    Vec3 turned{0.0f, 0.0f, kPi / 2.0f};
    Vec3 flameScale{std::fabs(bank), 0.1f, 1.0f};
    Vec3 left{position.x - 24.0f + 5.0f * b - 2.0f, position.y - 21.0f + 4.0f * b - 2.0f, position.z};
    Vec3 right{position.x + 24.0f + 5.0f * b - 8.0f, position.y - 21.0f + 6.0f - 4.0f * b, position.z};
    leftFlame.set(nullptr, &left, &turned, &flameScale);
    rightFlame.set(nullptr, &right, &turned, &flameScale);
  }
  speechBubble.setPosition(position.x + 10.0f, position.y + 10.0f, position.z);
  speechBubble.tick(time, dt);
}

void PlayerObject::render() {
  // A waiting, destroyed or spectating ship still ticks but is not drawn, and neither is its
  // speech bubble.
  if (state != APPEARING && state != IN_PLAY) return;
  NetRole* role = currentNetRole;
  GameObject::render();
  PlayerInfo* player = findOwner();
  // The marker is drawn only for the player's own ship in an internet game.
  if (role != nullptr && role->gameType == NetRole::GAME_INTERNET && player != nullptr &&
      player->isLocalPlayer())
    networkPredictor.render();
  // Order sets the layers: exhaust, weapons and flames go before the hull, add-ons such as the
  // shield after it, and the bubble last.
  exhaust.render();
  renderHeld(getWeapon());
  renderHeld(getSuperWeapon());
  if (detail() >= 1) {
    leftFlame.render();
    rightFlame.render();
  }
  sprite.render();
  renderHeld(addons.get());
  if (role != nullptr && role->isClient()) speechBubble.render();
}

void PlayerObject::local_setPositionClient(const Vec3& p, bool idle) {
  NetRole* role = currentNetRole;
  PlayerInfo* player = findOwner();
  if (player != nullptr && player->isLocalPlayer()) {
    // The ship already moves by the same input; it takes the server's word once the control rests.
    if (idle || role->gameType == NetRole::GAME_PLAYBACK) truePosition = p;
    return;
  }
  // Taken before the smoother moves truePosition, this is the distance still to go; clientTick
  // reads its sign for the lean.
  if (player != nullptr) player->delayedDelta = p - truePosition;
  remoteSmoother.setTarget(p);
}

// This is a jump, not a glide. Both values must change, or a remote ship would slip back to the
// smoother's old position on the next client tick.
void PlayerObject::local_setRefPosition(const Vec3& p) {
  truePosition = p;
  remoteSmoother.setValue(p);
}

// A weaker kick never cuts a stronger one short.
void PlayerObject::local_setKickback(float distance, float decayRate) {
  // The comparison uses the running kick's full distance, not what is left of it. While a kick of
  // -256 fades, one of -10 is ignored to the very end; one of equal size restarts it.
  if (kickAmount == 0.0f || std::fabs(distance) >= std::fabs(kickDistance)) {
    kickAmount = 1.0f;
    kickDistance = distance;
    kickDecayRate = decayRate;
  }
}

void PlayerObject::local_setBlasterRecharging(bool overheated) {
  bOverheated = overheated;
  NetRole* role = currentNetRole;
  // The flag is set before this exit, so it changes on the server too; only a client goes on to
  // the text and the sound, and only when overheating begins.
  if (!overheated || role == nullptr || role->isServer) return;
  ClearedFlag clientOnly(role->bExecutesOnServer);
  if (KivBase* layer = effectLayer())
    layer->addLast(
        new EffectFloatingText(position.x, position.y + 20.0f, position.z, "OVERHEAT!", 0xFFFF8000, 1.5));
  playSoundLocalAt(kiv->pResourceManager->get<Sound>("overheat"), position, 0.0f, 0.0f);
}

void PlayerObject::local_installWeapon(int32_t type, int32_t level) {
  NetRole* role = currentNetRole;
  if (KivBase* old = weapon.get()) {
    // The reference is emptied before the delete, so it does not point at the old weapon while
    // that is being destroyed.
    weapon.set(nullptr);
    RootObject::deleteObject(old);
  }
  Weapon* installed = Weapon::createByType(type);
  role->registerObject(installed, 0);
  weapon.set(installed);
  // The owner comes from findOwner(), so the ship must have its owner by now. The power level is
  // set last, on a weapon that is already constructed.
  installed->construct(findOwner());
  installed->callNetPostReplicate();
  installed->setPowerLevel(level);
  // A new weapon starts fully charged. If the ship was overheated, the next server tick sees the
  // full charge and lifts the lock.
  setBlaster(1.0f);
}

int PlayerObject::takeDamage(GameObject*, int amount, uint32_t, const Vec3&, TargetArea*) {
  // Returning 0 tells the caller that the hit had no effect; otherwise the full amount is
  // reported, though the ship has no health to subtract it from.
  if (state != IN_PLAY || isProtected()) return 0;
  // One hit destroys the ship, whatever the amount.
  setState(DESTROYED, 0.0);
  NetRole* role = currentNetRole;
  if (role != nullptr && role->isClient()) {
    ClearedFlag clientOnly(role->bExecutesOnServer);
    showHit();
  }
  return amount;
}

void PlayerObject::showHit() {
  const Vec3& p = position;
  if (KivBase* layer = effectLayer()) {
    // Low detail drops the smoke and sparks; the explosion, the sound and the shake remain, so the
    // loss of a ship is still noticed.
    if (detail() > 0) {
      layer->addLast(new EffectSmoke(15, p.x, p.y, p.z, 50.0f, 150.0f, 0.0f, kTwoPi, 1.0 / 0.5, 1.0 / 0.33,
                                     2.0f, 4.0f, 0xFFFFFFFF));
      layer->addLast(new EffectSparks(20, p.x, p.y, p.z, 150.0f, 300.0f, 0.0f, kTwoPi, 0, 1.0 / 0.5, 2.0f));
    }
    layer->addLast(new EffectExplosion(10, p.x, p.y, p.z, 10.0f, 100.0f, 0.0f, kTwoPi, 1.0 / 0.6, 1.0 / 0.4,
                                       3.0f, 4.0f, 0xFFFFFFFF));
  }
  playSoundLocalAt(kiv->pResourceManager->get<Sound>("explosionPlayer"), p, 0.0f, 0.0f);
  if (GameController* gc = GameController::current()) gc->shake(0.05, 1.5);
}

void PlayerObject::local_onCrashInto(TargetArea* own, TargetArea* other) {
  // Each side is hit with the other as the source, so a crash hurts both. The ship's own hit comes
  // first.
  own->hit(other->getParent(), CRASH_DAMAGE, static_cast<int>(CRASH_KIND), other->centre);
  other->hit(this, CRASH_DAMAGE, static_cast<int>(CRASH_KIND), position);
}

void PlayerObject::local_setSpeechBubbleText(int32_t textId, const std::string& text, double duration) {
  NetRole* role = currentNetRole;
  if (role == nullptr || role->isServer) return;
  ClearedFlag clientOnly(role->bExecutesOnServer);
  // Text from the call goes through printable before it is shown; table entries are used as they
  // are.
  speechBubble.setText(textId < 1 ? NetHost::printable(text) : Language::current().get(textId), duration);
  playSoundLocal(kiv->pResourceManager->get<Sound>("speechBeep"));
}

void PlayerObject::serializeProgress(int, Packet& packet) {
  Weapon* installed = getWeapon();
  int32_t type = installed != nullptr ? installed->type : 0;
  int32_t level = installed != nullptr ? installed->powerLevel : 0;
  // Both values are filled before this, so the same two calls write the current weapon or
  // overwrite the locals on reading. A ship without a weapon is saved as type 0, level 0.
  packet.doInt(type);
  packet.doInt(level);
  ProfileData* profile =
      ProfileManager::running != nullptr ? &ProfileManager::running->getCurrent() : nullptr;
  if (packet.isWriting) {
    // Saving also notes the level in the profile, which later limits what a load may give back.
    if (profile != nullptr) profile->keptWeaponPower = level;
    return;
  }
  if (!Weapon::isValidType(type)) packet.markFailed();
  // A failed read leaves the present weapon in place.
  if (packet.hasFailed()) return;
  // The lower of the two levels wins: a saved level of 6 with a kept power of 4 installs level 4,
  // while a kept power of 9 leaves it at 6. Without a profile the saved level stands.
  if (profile != nullptr && profile->keptWeaponPower < level) level = profile->keptWeaponPower;
  installWeapon(type, level);
}
