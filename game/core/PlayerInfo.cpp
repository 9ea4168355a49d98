/*
 * Keeps one player's input, counters and ship in step between machines. The owning client samples
 * its devices in tick and sends them on stepped frames; on arrival local_sendInput derives pressed
 * and released edges, which last until serverTick clears them in a later frame. Counters change in
 * pairs of methods: the plain one issues a remote call, its local_ counterpart changes the field.
 * ClearedFlag scopes surround the work that one side does alone. Score, extra lives and bonuses
 * call each other, so the order of steps in their handlers matters.
 */
#include "game/core/PlayerInfo.h"

#include <algorithm>
#include <climits>

#include "engine/audio/Sound.h"
#include "engine/core/Console.h"
#include "engine/core/DisplayField.h"
#include "engine/core/ErrorManager.h"
#include "engine/core/Kiv.h"
#include "engine/core/Logger.h"
#include "engine/core/ResourceManager.h"
#include "engine/core/RpcCall.h"
#include "engine/core/TimeKeeper.h"
#include "engine/input/KivInput.h"
#include "engine/net/ClearedFlag.h"
#include "engine/net/NetRole.h"
#include "engine/net/Node.h"
#include "engine/net/Packet.h"
#include "game/core/GameController.h"
#include "game/core/PlayerObject.h"
#include "game/core/ProfileManager.h"
#include "game/core/RootObject.h"
#include "game/core/SavedSettings.h"
#include "game/frontend/ContextHUD.h"
#include "game/frontend/Language.h"
#include "game/weapons/BonusBanner.h"
#include "game/weapons/EffectFloatingText.h"
#include "game/weapons/Weapon.h"

KIV_REGISTER_CLASS(PlayerInfo, KivBase, Hashed, &RuntimeClass::make<PlayerInfo>);

// The checked calls are the ones with an isAcceptable below, which judges the arguments or the
// sender. Each call needs both its declaration here and its registration further down.
KIV_RPC_CLASS_CHECKED(RPC_PlayerInfo_construct, 3, PlayerInfo, &PlayerInfo::local_construct, Raw32, int32_t,
                      Text<PlayerInfo::NAME_LENGTH>);
KIV_RPC_CLASS_CHECKED(RPC_PlayerInfo_sendInput, 5, PlayerInfo, &PlayerInfo::local_sendInput, AsVector2,
                      AsVector2, bool, bool, int32_t, Raw8, bool);
KIV_RPC_CLASS_CHECKED(RPC_PlayerInfo_sendChatMessage, 5, PlayerInfo, &PlayerInfo::local_sendChatMessage,
                      Text<PlayerInfo::CHAT_LENGTH>);
KIV_RPC_CLASS(RPC_PlayerInfo_setPointerPos, 3, PlayerInfo, &PlayerInfo::local_setPointerPos, AsVector2);
KIV_RPC_CLASS(RPC_PlayerInfo_setPing, 3, PlayerInfo, &PlayerInfo::local_setPing, AsHalf);
KIV_RPC_CLASS(RPC_PlayerInfo_setLives, 3, PlayerInfo, &PlayerInfo::local_setLives, int32_t);
KIV_RPC_CLASS_CHECKED(RPC_PlayerInfo_setExtraLifeVars, 3, PlayerInfo, &PlayerInfo::local_setExtraLifeVars,
                      int32_t, int32_t);
KIV_RPC_CLASS(RPC_PlayerInfo_addScore, 3, PlayerInfo, &PlayerInfo::local_addScore, int32_t);
KIV_RPC_CLASS(RPC_PlayerInfo_setScore, 3, PlayerInfo, &PlayerInfo::local_setScore, int32_t);
KIV_RPC_CLASS_CHECKED(RPC_PlayerInfo_giveBonus, 3, PlayerInfo, &PlayerInfo::local_giveBonus, int32_t,
                      int32_t);
KIV_RPC_CLASS(RPC_PlayerInfo_setFood, 3, PlayerInfo, &PlayerInfo::local_setFood, int32_t);
KIV_RPC_CLASS(RPC_PlayerInfo_setSuperWeaponCount, 3, PlayerInfo, &PlayerInfo::local_setSuperWeaponCount,
              int32_t);
KIV_REGISTER_RPC(RPC_PlayerInfo_construct);
KIV_REGISTER_RPC(RPC_PlayerInfo_sendInput);
KIV_REGISTER_RPC(RPC_PlayerInfo_sendChatMessage);
KIV_REGISTER_RPC(RPC_PlayerInfo_setPointerPos);
KIV_REGISTER_RPC(RPC_PlayerInfo_setPing);
KIV_REGISTER_RPC(RPC_PlayerInfo_setLives);
KIV_REGISTER_RPC(RPC_PlayerInfo_setExtraLifeVars);
KIV_REGISTER_RPC(RPC_PlayerInfo_addScore);
KIV_REGISTER_RPC(RPC_PlayerInfo_setScore);
KIV_REGISTER_RPC(RPC_PlayerInfo_giveBonus);
KIV_REGISTER_RPC(RPC_PlayerInfo_setFood);
KIV_REGISTER_RPC(RPC_PlayerInfo_setSuperWeaponCount);

using plat::math::Vec3;

// The number is a colour slot, and the ship goes into the controller's ship layer: a construct
// that reaches neither would be an internal error.
bool RPC_PlayerInfo_construct::isAcceptable(uint32_t) const {
  int32_t number = std::get<1>(args);
  GameController* gc = GameController::current();
  // A player that already holds a ship is refused, since a second construct would make another
  // ship and replace the reference to the first.
  return number >= 0 && number < PlayerInfo::COLOUR_COUNT && gc != nullptr &&
         gc->getLayer(GameController::SHIP_LAYER) != nullptr && target->ship.get() == nullptr;
}

// A player's input and chat come only from the machine that owns the player.
bool RPC_PlayerInfo_sendInput::isAcceptable(uint32_t sender) const {
  return static_cast<uint32_t>(target->ownerHost) == sender;
}

bool RPC_PlayerInfo_sendChatMessage::isAcceptable(uint32_t sender) const {
  return static_cast<uint32_t>(target->ownerHost) == sender;
}

// The extra-life loop needs a step that moves the threshold on.
bool RPC_PlayerInfo_setExtraLifeVars::isAcceptable(uint32_t) const {
  return std::get<1>(args) > 0;
}

// Makes the same lookup as local_giveBonus, so an unknown kind or an invalid weapon type is turned
// down before it can raise the error there.
bool RPC_PlayerInfo_giveBonus::isAcceptable(uint32_t) const {
  PlayerInfo::Bonus bonus;
  return PlayerInfo::bonusFor(std::get<0>(args), std::get<1>(args), &bonus);
}

namespace {

// Counters from the wire may be anything: they wrap at 32 bits as the machines' integers do.
int32_t wrapped(int64_t value) {
  return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(value)));
}

// Carries the 32 bits unchanged, for a host id that is unsigned on the wire but kept in a signed
// field.
void doRaw32(Packet& p, int32_t& value) {
  Raw32 raw{static_cast<uint32_t>(value)};
  rpcwire::wire(p, raw);
  value = static_cast<int32_t>(raw.value);
}

// Brakes toward 0 without crossing it and limits the size to top. With braking 4 and top 5, a
// speed of 10 becomes 6 and then 5, while a speed of 3 would reach -1 and is set to 0. A speed of
// 0 stays as it is.
float dampen(float v, float braking, float top) {
  if (v > 0.0f) {
    v -= braking;
    if (v < 0.0f) v = 0.0f;
    if (v > top) v = top;
  } else if (v < 0.0f) {
    v += braking;
    if (v < -top) v = -top;
    if (v > 0.0f) v = 0.0f;
  }
  return v;
}

Vec3 lerp(const Vec3& a, const Vec3& b, double f) {
  return a + (b - a) * static_cast<float>(f);
}

// The share of the interval that has passed at t, held to 0..1: 2.5 between 2 and 4 gives 0.25. An
// empty or reversed interval counts as fully passed, which also avoids dividing by 0.
double fraction(double t, double from, double to) {
  return to > from ? std::clamp((t - from) / (to - from), 0.0, 1.0) : 1.0;
}

// The speed of the change as a share of top, held to -1..1. A move of 5 in 0.01 seconds is 500 per
// second, or 0.5 of a top of 1000. A frame without duration gives 0 instead of a division by 0.
float tilt(float delta, double dt, float top) {
  if (dt <= 0.0) return 0.0f;
  return std::clamp(static_cast<float>(delta / dt) / top, -1.0f, 1.0f);
}

ProfileData* currentProfile() {
  return ProfileManager::running != nullptr ? &ProfileManager::running->getCurrent() : nullptr;
}

}  // namespace

PlayerInfo::PlayerInfo() = default;

PlayerInfo::~PlayerInfo() {
  RootObject::deleteHeld(*this, ship);
}

void PlayerInfo::serialize(Packet& packet) {
  KivBase::serialize(packet);
  doRaw32(packet, ownerHost);
  KivBase* own = ship.get();
  packet.doPointer2(own);
  // Read into locals first, so that a packet that fails leaves the ship, name and counters as they
  // were. The owner's id above is the exception and is read straight into its field.
  std::string n = name;
  int32_t number = playerNumber;
  bool out = outOfGame;
  int32_t counters[6] = {score, lives, food, missiles, extraLifeThreshold, extraLifeStep};
  packet.doCString(n, NAME_LENGTH);
  packet.doInt(number);
  packet.doBool(out);
  for (int32_t& c : counters) packet.doInt(c);
  if (packet.isWriting) return;
  // A colour slot and a step that moves the threshold on; the ship is one that nothing holds.
  if (number < 0 || number >= COLOUR_COUNT || counters[5] <= 0) packet.markFailed();
  if (own != nullptr && !own->getRuntimeClass()->isKindOf(&PlayerObject::classRecord)) packet.markFailed();
  if (packet.hasFailed()) return;
  ship.set(own);
  name = NetHost::printable(n);
  playerNumber = number;
  outOfGame = out;
  score = counters[0];
  lives = counters[1];
  food = counters[2];
  // A count out of range is pulled back to the limits instead of failing the packet, as
  // local_setSuperWeaponCount does too.
  missiles = std::clamp(counters[3], 0, static_cast<int32_t>(MAX_MISSILES));
  extraLifeThreshold = counters[4];
  extraLifeStep = counters[5];
}

bool PlayerInfo::isLocalPlayer() const {
  NetRole* role = currentNetRole;
  // The owner is compared as unsigned, the form the role keeps its own id in. Without a role no
  // player counts as local.
  return role != nullptr && static_cast<uint32_t>(ownerHost) == role->hostUID;
}

uint32_t PlayerInfo::playerID2color() const {
  static constexpr uint32_t kColours[COLOUR_COUNT] = {0xFF0080FF, 0xFFFF8000, 0xFF40FF80, 0xFFFF0080};
  // The number indexes the table directly; construct and serialize both refuse numbers outside it.
  KIV_ASSERT_AS(playerNumber >= 0 && playerNumber < COLOUR_COUNT, "playerID<4");
  return kColours[playerNumber];
}

int32_t PlayerInfo::extraLifeStepFor(int32_t difficulty) {
  static constexpr int32_t kSteps[3] = {1000000, 3000000, 10000000};
  // The difficulty has to be 0, 1 or 2; local_construct asserts this before it calls.
  return kSteps[difficulty];
}

// Fills the title, points, colour and sound for a bonus and returns true, or returns false for a
// kind it doesn't know. Points are worked out in 64 bits and wrapped: kind 6 with amount 5 gives
// 1500, kind 7 with amount 4 gives 400. Several kinds have fixed points and ignore the amount.
bool PlayerInfo::bonusFor(int32_t kind, int32_t amount, Bonus* b) {
  int64_t a = amount;
  GameController* gc = GameController::current();
  // Without a controller the chapter counts as 0, so kind 11 is then worth nothing.
  int64_t chapter = gc != nullptr ? gc->chapter : 0;
  switch (kind) {
    case 1:
      *b = {"Pecking order", wrapped(500 * a), 0x800080FF, "bonusBeep"};
      return true;
    case 2:
      *b = {"Extra life!", 50000, 0x80FF0000, "extraLife"};
      return true;
    case 3:
      *b = {"Extra missile!", 0, 0x80FF0000, "extraMissile"};
      return true;
    case 4:
      *b = {"Max power!", 100000, 0x80FFFFFF, "bonusBeep"};
      return true;
    case 5:
      // The weapon's name indexes the language table.
      if (!Weapon::isValidType(amount)) return false;
      *b = {Language::current().get(197 + amount), wrapped(1000 * (a + 1)), 0x80FF8000, "bonusBeep"};
      return true;
    case 6:
      *b = {"Firepower", wrapped(100 * a + 1000), 0x80FF8000, "bonusBeep"};
      return true;
    case 7:
      *b = {"Multi-kill", wrapped(100 * a), 0x80FF00FF, "bonusBeep"};
      return true;
    case 8:
      *b = {"Charity", 0, 0x80808080, "bonusBeep"};
      return true;
    case 9:
      *b = {"Super size me!", 0, 0x80FFFF00, "bonusBeep"};
      return true;
    case 10:
      *b = {"Clean sweep", wrapped(50 * a), 0x8000FF00, "bonusBeep"};
      return true;
    case 11:
      *b = {"Early bird", wrapped(1000 * chapter), 0x8000FFFF, "bonusBeep"};
      return true;
    case 12:
      *b = {"Career medals awarded", 0, 0xC00000FF, "bonusBeep"};
      return true;
    default:
      return false;
  }
}

void PlayerInfo::construct(uint32_t owner, int32_t number, const std::string& playerName) {
  RPC_PlayerInfo_construct(this, Raw32{owner}, number, Text<NAME_LENGTH>{playerName}).issue();
}

void PlayerInfo::sendInput(const Vec3& pointer, const Vec3& control, bool newFire, bool newMissile,
                           int32_t newKey, uint8_t newCharacter, bool newIdle) {
  RPC_PlayerInfo_sendInput(this, AsVector2{pointer}, AsVector2{control}, newFire, newMissile, newKey,
                           Raw8{newCharacter}, newIdle)
      .issue();
}

void PlayerInfo::sendChatMessage(const std::string& text) {
  RPC_PlayerInfo_sendChatMessage(this, Text<CHAT_LENGTH>{text}).issue();
}

void PlayerInfo::setPointerPos(const Vec3& position) {
  RPC_PlayerInfo_setPointerPos(this, AsVector2{position}).issue();
}

void PlayerInfo::setPing(double newPing) {
  RPC_PlayerInfo_setPing(this, AsHalf{newPing}).issue();
}

void PlayerInfo::setLives(int32_t newLives) {
  RPC_PlayerInfo_setLives(this, newLives).issue();
}

void PlayerInfo::setExtraLifeVars(int32_t threshold, int32_t step) {
  RPC_PlayerInfo_setExtraLifeVars(this, threshold, step).issue();
}

void PlayerInfo::addScore(int32_t points) {
  RPC_PlayerInfo_addScore(this, points).issue();
}

void PlayerInfo::setScore(int32_t newScore) {
  RPC_PlayerInfo_setScore(this, newScore).issue();
}

void PlayerInfo::giveBonus(int32_t kind, int32_t amount) {
  RPC_PlayerInfo_giveBonus(this, kind, amount).issue();
}

void PlayerInfo::setFood(int32_t newFood) {
  RPC_PlayerInfo_setFood(this, newFood).issue();
}

void PlayerInfo::setSuperWeaponCount(int32_t count) {
  RPC_PlayerInfo_setSuperWeaponCount(this, count).issue();
}

void PlayerInfo::local_construct(uint32_t owner, int32_t number, const std::string& playerName) {
  NetRole* role = currentNetRole;
  GameController* gc = GameController::current();
  KIV_ASSERT_AS(gc != nullptr, "GC!=NULL");
  KIV_ASSERT_AS(gc->difficulty >= 0 && gc->difficulty <= 2, "GC->difficulty<=2");
  // Threshold and step start out equal: at difficulty 1 the first extra life comes at 3000000 and
  // the next at 6000000.
  extraLifeThreshold = extraLifeStep = extraLifeStepFor(gc->difficulty);
  playerNumber = number;
  ownerHost = static_cast<int32_t>(owner);
  name = NetHost::printable(playerName);
  auto* newShip = new PlayerObject();
  role->registerObject(newShip, 0);
  // The ship gets its player before it joins the layer, so the layer doesn't receive one that is
  // half set up.
  newShip->construct(this);
  newShip->callNetPostReplicate();
  gc->getLayer(GameController::SHIP_LAYER)->add(newShip);
  ship.set(newShip);
  // Clients are done here. The server goes on to restore saved progress with calls that have to
  // reach them, hence the cleared flag.
  if (!role->isServer) return;
  ClearedFlag serverOnly(role->bExecutesOnClient);
  RootObject* root = RootObject::current();
  // Both kinds of savegame are tried in turn, and one that isn't there is skipped.
  for (int type = 0; type < 2 && root != nullptr; ++type) {
    if (Packet* savegame = root->getSavegame(type)) serializeProgress(type, *savegame);
  }
}

// Saves or loads progress with one sequence of fields, so writing and reading stay in the same
// order. Only type 0 carries the counters; for type 1 the locals keep the current values, and the
// rest is left to the ship.
void PlayerInfo::serializeProgress(int type, Packet& packet) {
  int32_t s = score, l = lives, f = food, m = missiles, threshold = extraLifeThreshold, step = extraLifeStep;
  ProfileData* profile = currentProfile();
  if (type == 0) {
    packet.doInt(s);
    packet.doInt(l);
    // Saving with 5 lives sets keptLives to 5. When two are lost in a local game, local_setLives
    // brings it down to 3, and loading the saved 5 then gives 3.
    if (packet.isWriting && profile != nullptr) profile->keptLives = l;
    // A reloaded checkpoint never gives back lives lost since.
    if (!packet.isWriting && profile != nullptr && profile->keptLives < l) l = profile->keptLives;
    packet.doInt(f);
    packet.doInt(m);
    packet.doInt(threshold);
    packet.doInt(step);
    if (!packet.isWriting && step <= 0) packet.markFailed();
  }
  if (!packet.isWriting) {
    // Nothing has been changed yet at this point, so a bad savegame leaves both the player and the
    // ship as they were.
    if (packet.hasFailed()) return;
    // Goes through the remote calls so that clients get the values as well. Setting the score
    // doesn't look at the extra-life threshold, so restoring a high score awards no lives a second
    // time.
    setScore(s);
    setLives(l);
    setFood(f);
    setSuperWeaponCount(m);
    setExtraLifeVars(threshold, step);
  }
  if (auto* own = static_cast<PlayerObject*>(ship.get())) own->serializeProgress(type, packet);
}

void PlayerInfo::tick(double time, double dt) {
  KivBase::tick(time, dt);
  NetRole* role = currentNetRole;
  if (role == nullptr) return;
  if (role->isServer) {
    ClearedFlag serverOnly(role->bExecutesOnClient);
    serverTick();
  } else if (isLocalPlayer()) {
    ClearedFlag clientOnly(role->bExecutesOnServer);
    sampleInput(dt);
  }
}

void PlayerInfo::sampleInput(double dt) {
  NetRole* role = currentNetRole;
  const KivInput& input = *kiv->pKivInput;
  SavedSettings* settings = SavedSettings::running;
  // Kept to tell whether this frame moved the control, which is sent as the idle flag.
  Vec3 remembered = clientControlPos;
  RootObject* root = RootObject::current();
  // The keys typed into an open chat entry are letters of the line, not moves.
  const bool typing = root != nullptr && root->chatEntry != nullptr;
  if (settings != nullptr) {
    // At sensitivity 0 and a frame of 0.01 seconds this is 20.48. The braking below takes half of
    // it, so a held key gains 10.24 per frame and a released one loses 10.24.
    auto a = static_cast<float>((settings->sensitivity + 1) * 2048.0 * dt);
    if (!typing) {
      if (input.isKeyDown(settings->keyLeft)) velocity.x -= a;
      if (input.isKeyDown(settings->keyRight)) velocity.x += a;
      if (input.isKeyDown(settings->keyUp)) velocity.y += a;
      if (input.isKeyDown(settings->keyDown)) velocity.y -= a;
    }
    // Braking also runs while a chat line is being typed, so motion under way glides to a stop
    // instead of carrying on.
    velocity.x = dampen(velocity.x, a * 0.5f, keyboardTopSpeed);
    velocity.y = dampen(velocity.y, a * 0.5f, keyboardTopSpeed);
  }
  clientControlPos = clientControlPos + velocity * static_cast<float>(dt);
  if (!typing) {
    clientControlPos.x = std::clamp(clientControlPos.x + input.pointerDelta[0], -100000.0f, 100000.0f);
    clientControlPos.y = std::clamp(clientControlPos.y + input.pointerDelta[1], -100000.0f, 100000.0f);
    bool swapped = settings != nullptr && settings->bSwapMouseButtons;
    // The high bit of a button's byte marks it as down. Swapping exchanges the two indices, so
    // fire is then read from button 1.
    bool firstButton = (input.mouseState.button[swapped ? 1 : 0] & 0x80) != 0;
    bool otherButton = (input.mouseState.button[swapped ? 0 : 1] & 0x80) != 0;
    // Held until the next send, so that a click shorter than the time between two stepped frames
    // isn't lost.
    if (firstButton || (settings != nullptr && input.isKeyDown(settings->keyFire))) fireLatch = true;
    if (otherButton || (settings != nullptr && input.isKeyDown(settings->keyMissile))) missileLatch = true;
    if (int code = input.getNewKeyPress()) {
      lastKey = code;
      lastCharacter = static_cast<uint8_t>(input.keyToChar(code));
    }
  }
  // Runs on each frame, before the check for stepped ones, so the delayed position moves on
  // between sends.
  updateDelayedControl(dt);
  // Only stepped frames record and send, so the history holds just the control positions that were
  // sent.
  if (!role->stepped) return;
  double now = kiv->getTime();
  inputHistory.push_back({now, clientControlPos});
  // The pointer in the pointer layer's coordinates: the field's centre is its origin.
  DisplayField field = displayField();
  // With a field 640 wide, a pointer at 320 becomes 0.
  Vec3 pointer{input.pointerPos[0] - field.fovWidth / 2.0f, input.pointerPos[1] - field.fovHeight / 2.0f,
               0.0f};
  sendInput(pointer, clientControlPos, fireLatch, missileLatch, lastKey, lastCharacter,
            clientControlPos == remembered);
  // Cleared only after the send. A button still held sets its latch again in the next frame.
  fireLatch = missileLatch = false;
  lastKey = 0;
  lastCharacter = 0;
}

// Works out where the control stood one ping ago and how fast it was moving. At time 10 with a
// ping of 0.2 it looks for 9.8; between records at 9.75 and 9.85 that is halfway, so the two
// positions are averaged. Records more than a second older than that moment are dropped first.
void PlayerInfo::updateDelayedControl(double dt) {
  NetRole* role = currentNetRole;
  if (role->getNodes().empty()) return;
  double now = kiv->getTime();
  double t = now - role->getNodes().front()->ping;
  previousDelayedControlPos = delayedControlPos;
  delayedDelta = {};
  while (!inputHistory.empty() && inputHistory.front().time < t - 1.0) inputHistory.pop_front();
  // With no record left the position stays, the delta is 0 and the tilts keep their last values.
  if (inputHistory.empty()) return;
  size_t newest = inputHistory.size();
  // Finds the last record before t; the size of the history stands for none found.
  for (size_t i = 0; i < inputHistory.size() && inputHistory[i].time < t; ++i) newest = i;
  if (newest == inputHistory.size()) {
    // Every record is at or after t, so the oldest one is the nearest to it.
    delayedControlPos = inputHistory.front().control;
  } else if (newest + 1 < inputHistory.size()) {
    const InputRecord& a = inputHistory[newest];
    const InputRecord& b = inputHistory[newest + 1];
    delayedControlPos = lerp(a.control, b.control, fraction(t, a.time, b.time));
  } else {
    // No later record exists yet, so the blend runs toward the present position, which has not
    // been recorded, and reaches it at the present time.
    const InputRecord& a = inputHistory[newest];
    delayedControlPos = lerp(a.control, clientControlPos, fraction(t, a.time, now));
  }
  delayedDelta = delayedControlPos - previousDelayedControlPos;
  tiltX = tilt(delayedDelta.x, dt, keyboardTopSpeed);
  tiltY = tilt(delayedDelta.y, dt, keyboardTopSpeed);
}

void PlayerInfo::serverTick() {
  NetRole* role = currentNetRole;
  GameController* gc = GameController::current();
  double clock = kiv->pTimeKeeper->getTime();
  // A chain closes once more than a second has passed since its last kill. Kills at 3.0, 3.6, 4.2
  // and 4.9 make a chain of 4 that ends after 5.9 and earns 400 points, provided no missile was
  // used in the wave.
  if (clock > lastKillTime + 1.0) {
    if (gc != nullptr && gc->waveStats.missilesUsed == 0) {
      if (killChain > 3) giveBonus(7, killChain);
      gc->waveStats.largestMultikill = std::max(gc->waveStats.largestMultikill, killChain);
    }
    killChain = 0;
  }
  // Passes the owner's pointer on to the other machines on every tenth step only, and the ping
  // below on every twentieth, to save traffic.
  if (role->stepped && role->stepCount % 10 == 0) setPointerPos(pointerPos);
  if (role->stepped && role->stepCount % 20 == 0) {
    // When the owner has no node, the last ping stands.
    if (Node* node = role->findNodeById(static_cast<uint32_t>(ownerHost))) setPing(node->ping);
  }
  // Edges and deltas survive the frame in which the input arrived, so whatever ticks in that frame
  // can see them, and are cleared in a later one. The held states of fire and missile are left
  // alone.
  if (resetInput || kiv->frames > inputFrame) {
    controlDelta = {};
    firePressed = fireReleased = missilePressed = missileReleased = false;
    key = 0;
    character = 0;
    resetInput = false;
  }
}

void PlayerInfo::onKill() {
  // Each kill moves the time on, so the second that ends a chain starts over. The counting happens
  // wherever this is called, the bonus below only on the server.
  lastKillTime = kiv->pTimeKeeper->getTime();
  ++killChain;
  NetRole* role = currentNetRole;
  GameController* gc = GameController::current();
  if (role == nullptr || !role->isServer || gc == nullptr) return;
  ClearedFlag serverOnly(role->bExecutesOnClient);
  // Has to run before the kill is added to the wave's count, because the bonus is for the first
  // kill and looks for a count of 0.
  if (gc->waveStats.enemiesKilled == 0 && gc->waveStats.time < 5.0) giveBonus(11, 0);
}

void PlayerInfo::local_sendInput(const Vec3& pointer, const Vec3& control, bool newFire, bool newMissile,
                                 int32_t newKey, uint8_t newCharacter, bool newIdle) {
  // The previous values move on only with the first input of a frame. If two arrive in one frame,
  // both with fire down after a frame with it up, the second still compares with that earlier
  // frame and firePressed stays true.
  if (kiv->frames > inputFrame) {
    previousControlPos = controlPos;
    previousFire = fire;
    previousMissile = missile;
  }
  pointerPos = pointer;
  controlPos = control;
  key = newKey;
  character = newCharacter;
  fire = newFire;
  missile = newMissile;
  idle = newIdle;
  controlDelta = controlPos - previousControlPos;
  firePressed = fire && !previousFire;
  fireReleased = !fire && previousFire;
  missilePressed = missile && !previousMissile;
  missileReleased = !missile && previousMissile;
  inputFrame = kiv->frames;
}

void PlayerInfo::local_sendChatMessage(const std::string& text) {
  const double now = kiv->getTime();
  // The allowance refills with time at CHAT_RATE up to CHAT_BURST, and each message shown costs 1.
  // The time is taken even for a refused message, so no stretch of time is counted twice.
  chatAllowance = std::min(CHAT_BURST, chatAllowance + (now - chatCountedAt) * CHAT_RATE);
  chatCountedAt = now;
  // A message over the allowance is dropped without a trace: it isn't logged, shown or put in a
  // bubble.
  if (chatAllowance < 1.0) return;
  chatAllowance -= 1.0;
  // Cleaned once here, so the log, the console, the system message and the speech bubble all get
  // the same text.
  std::string said = NetHost::printable(text);
  KIV_LOG("Chat message: %s", said.c_str());
  KIV_PRINT("%s", said.c_str());
  if (RootObject* root = RootObject::current())
    root->addSystemMessage(Kiv::format("%s: %s", name.c_str(), said.c_str()), true);
  if (auto* own = static_cast<PlayerObject*>(ship.get())) own->setSpeechBubbleText(0, said, 0.0);
}

void PlayerInfo::local_setPointerPos(const Vec3& position) {
  pointerPos = position;
}

void PlayerInfo::local_setPing(double newPing) {
  ping = static_cast<float>(newPing);
}

void PlayerInfo::local_setLives(int32_t newLives) {
  // Once the lives have fallen below 1 this does nothing more, so an extra life that comes later
  // can't bring the player back.
  if (outOfGame) return;
  lives = newLives;
  NetRole* role = currentNetRole;
  ProfileData* profile = currentProfile();
  if (role != nullptr && role->isServer && role->gameType == NetRole::GAME_LOCAL && profile != nullptr)
    profile->keptLives = lives;
  if (lives < 1) outOfGame = true;
}

void PlayerInfo::local_setExtraLifeVars(int32_t threshold, int32_t step) {
  extraLifeThreshold = threshold;
  extraLifeStep = step;
}

void PlayerInfo::local_addScore(int32_t points) {
  if (outOfGame) return;
  // A total past 2147483647 wraps to a negative score instead of overflowing.
  score = wrapped(int64_t{score} + points);
  if (GameController* gc = GameController::current()) gc->waveStats.score += points;
  // Compared and advanced in 64 bits, and only while the next threshold is still a 32-bit score:
  // near 2^31 the sum would wrap and the loop would never end.
  while (extraLifeStep > 0 && int64_t{score} >= int64_t{extraLifeThreshold} &&
         int64_t{extraLifeThreshold} + extraLifeStep <= INT32_MAX) {
    // The threshold moves on before the bonus is given, because bonus 2 adds 50000 points through
    // addScore and would otherwise meet the same threshold again. With a step of 1000000, a score
    // of 1000100 moves it to 2000000, and the bonus brings the score to 1050100, which is below
    // it.
    setExtraLifeVars(extraLifeThreshold + extraLifeStep, extraLifeStep);
    giveBonus(2, 0);
    setLives(wrapped(int64_t{lives} + 1));
  }
  NetRole* role = currentNetRole;
  ProfileData* profile = currentProfile();
  // What follows only shows the gain on a client, for positive points and with that profile entry
  // unlocked; the score itself is already settled.
  if (role == nullptr || role->isServer || points <= 0 || profile == nullptr || !profile->isUnlocked(2))
    return;
  ClearedFlag clientOnly(role->bExecutesOnServer);
  GameController* gc = GameController::current();
  auto* own = static_cast<PlayerObject*>(ship.get());
  KivBase* layer = gc != nullptr ? gc->getLayer(GameController::EFFECT_LAYER) : nullptr;
  if (own != nullptr && layer != nullptr)
    layer->addLast(new EffectFloatingText(own->position.x, own->position.y, own->position.z,
                                          Kiv::format("+%d", points), 0xFF00FF00, 0.75));
}

void PlayerInfo::local_setScore(int32_t newScore) {
  score = newScore;
}

void PlayerInfo::local_giveBonus(int32_t kind, int32_t amount) {
  Bonus bonus;
  if (!bonusFor(kind, amount, &bonus)) KIV_ERROR("Unknown bonus");
  std::string second;
  // These points can cross an extra-life threshold and so bring on a further bonus. A bonus
  // without points adds nothing, and its banner gets a second line only for kind 12, which shows
  // the amount.
  if (bonus.points > 0) {
    addScore(bonus.points);
    second = Language::current().formatInteger(bonus.points);
  } else if (kind == 12) {
    second = Kiv::format("(\b%d)", amount);
  }
  NetRole* role = currentNetRole;
  // The points are handled on each machine that runs this, the banner and sound only on the client
  // whose player earned them.
  if (role == nullptr || role->isServer || !isLocalPlayer()) return;
  ClearedFlag clientOnly(role->bExecutesOnServer);
  GameController* gc = GameController::current();
  ContextHUD* hud = gc != nullptr ? gc->getHud() : nullptr;
  if (hud != nullptr) hud->addBanner(new BonusBanner(bonus.title, second, bonus.colour));
  // The sound is picked by the name in the bonus table, so extra lives and extra missiles sound
  // different from the rest.
  playSoundLocal(kiv->pResourceManager->get<Sound>(bonus.sound));
}

void PlayerInfo::local_setFood(int32_t newFood) {
  food = newFood;
  // Reaching the limit trades the food for one missile and starts again from 0; food beyond the
  // limit isn't carried over. With the missiles already at their maximum the count stays put, but
  // the food is still used up and the bonus given.
  if (food >= FOOD_PER_MISSILE) {
    setSuperWeaponCount(wrapped(int64_t{missiles} + 1));
    giveBonus(3, 0);
    food = 0;
  }
}

void PlayerInfo::local_setSuperWeaponCount(int32_t count) {
  // Any count is accepted and held to 0..MAX_MISSILES, so callers can add or subtract without
  // checking the limits first.
  missiles = std::clamp(count, 0, static_cast<int32_t>(MAX_MISSILES));
}
