#include "game/core/PlayerInfo.h"

#include "engine/core/Console.h"
#include "engine/core/ErrorManager.h"
#include "engine/core/Kiv.h"
#include "engine/core/Logger.h"
#include "engine/core/RpcCall.h"
#include "engine/net/NetRole.h"
#include "engine/net/Packet.h"
#include "game/core/RootObject.h"

KIV_REGISTER_CLASS(PlayerInfo, KivBase, Hashed, &RuntimeClass::make<PlayerInfo>);

KIV_RPC_CLASS_CHECKED(RPC_PlayerInfo_construct, 3, PlayerInfo, &PlayerInfo::local_construct, Raw32, int32_t,
                      Text<PlayerInfo::NAME_LENGTH>);
KIV_RPC_CLASS_CHECKED(RPC_PlayerInfo_sendInput, 5, PlayerInfo, &PlayerInfo::local_sendInput, AsVector2,
                      AsVector2, bool, bool, int32_t, Raw8, bool);
KIV_RPC_CLASS_CHECKED(RPC_PlayerInfo_sendChatMessage, 5, PlayerInfo, &PlayerInfo::local_sendChatMessage,
                      Text<PlayerInfo::CHAT_LENGTH>);
KIV_RPC_CLASS(RPC_PlayerInfo_setPointerPos, 3, PlayerInfo, &PlayerInfo::local_setPointerPos, AsVector2);
KIV_RPC_CLASS(RPC_PlayerInfo_setPing, 3, PlayerInfo, &PlayerInfo::local_setPing, AsHalf);
KIV_RPC_CLASS(RPC_PlayerInfo_setLives, 3, PlayerInfo, &PlayerInfo::local_setLives, int32_t);
KIV_RPC_CLASS(RPC_PlayerInfo_setExtraLifeVars, 3, PlayerInfo, &PlayerInfo::local_setExtraLifeVars, int32_t,
              int32_t);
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

bool RPC_PlayerInfo_construct::isAcceptable(uint32_t) const {
  int32_t number = std::get<1>(args);
  return number >= 0 && number < RootObject::MAX_PLAYER_IDS;
}

// A player's input and chat come only from the machine that owns the player.
bool RPC_PlayerInfo_sendInput::isAcceptable(uint32_t sender) const {
  return static_cast<uint32_t>(target->ownerHost) == sender;
}

bool RPC_PlayerInfo_sendChatMessage::isAcceptable(uint32_t sender) const {
  return static_cast<uint32_t>(target->ownerHost) == sender;
}

bool RPC_PlayerInfo_giveBonus::isAcceptable(uint32_t) const {
  int32_t points;
  return PlayerInfo::bonusPoints(std::get<0>(args), std::get<1>(args), &points);
}

namespace {

RootObject* rootObject() {
  NetRole* role = currentNetRole;
  return role != nullptr ? dynamic_cast<RootObject*>(role->root) : nullptr;
}

// Counters from the wire may be anything: they wrap at 32 bits as the machines' integers do.
int32_t wrapped(int64_t value) {
  return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(value)));
}

void doRaw32(Packet& p, int32_t& value) {
  Raw32 raw{static_cast<uint32_t>(value)};
  rpcwire::wire(p, raw);
  value = static_cast<int32_t>(raw.value);
}

}  // namespace

void PlayerInfo::serialize(Packet& packet) {
  KivBase::serialize(packet);
  doRaw32(packet, ownerHost);
  ship.serialize(packet);
  packet.doCString(name, NAME_LENGTH);
  packet.doInt(playerNumber);
  packet.doBool(outOfGame);
  packet.doInt(score);
  packet.doInt(lives);
  packet.doInt(food);
  packet.doInt(missiles);
  packet.doInt(extraLifeThreshold);
  packet.doInt(extraLifeStep);
  if (!packet.isWriting) name = NetHost::printable(name);
}

bool PlayerInfo::isLocalPlayer() const {
  NetRole* role = currentNetRole;
  return role != nullptr && static_cast<uint32_t>(ownerHost) == role->hostUID;
}

uint32_t PlayerInfo::playerID2color() const {
  static constexpr uint32_t kColours[4] = {0xFF0080FF, 0xFFFF8000, 0xFF40FF80, 0xFFFF0080};
  KIV_ASSERT_AS(playerNumber >= 0 && playerNumber < 4, "playerID<4");
  return kColours[playerNumber];
}

bool PlayerInfo::bonusPoints(int32_t kind, int32_t amount, int32_t* points) {
  int64_t a = amount;
  switch (kind) {
    case 1:
      *points = wrapped(500 * a);
      return true;
    case 2:
      *points = 50000;
      return true;
    case 4:
      *points = 100000;
      return true;
    case 5:
      *points = wrapped(1000 * (a + 1));
      return true;
    case 6:
      *points = wrapped(100 * a + 1000);
      return true;
    case 7:
      *points = wrapped(100 * a);
      return true;
    case 10:
      *points = wrapped(50 * a);
      return true;
    case 3:
    case 8:
    case 9:
    case 11:  // 1000 per chapter, which the game controller keeps
    case 12:
      *points = 0;
      return true;
    default:
      return false;
  }
}

void PlayerInfo::construct(uint32_t owner, int32_t number, const std::string& playerName) {
  RPC_PlayerInfo_construct(this, Raw32{owner}, number, Text<NAME_LENGTH>{playerName}).issue();
}

void PlayerInfo::sendInput(const plat::math::Vec3& pointer, const plat::math::Vec3& control, bool newFire,
                           bool newMissile, int32_t newKey, uint8_t newCharacter, bool newIdle) {
  RPC_PlayerInfo_sendInput(this, AsVector2{pointer}, AsVector2{control}, newFire, newMissile, newKey,
                           Raw8{newCharacter}, newIdle)
      .issue();
}

void PlayerInfo::sendChatMessage(const std::string& text) {
  RPC_PlayerInfo_sendChatMessage(this, Text<CHAT_LENGTH>{text}).issue();
}

void PlayerInfo::setPointerPos(const plat::math::Vec3& position) {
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
  // The thresholds of difficulty 0; the difficulty, the ship and the savegame's progress come with
  // the game controller and the ship.
  extraLifeThreshold = 1000000;
  extraLifeStep = 1000000;
  playerNumber = number;
  ownerHost = static_cast<int32_t>(owner);
  name = NetHost::printable(playerName);
}

void PlayerInfo::local_sendInput(const plat::math::Vec3& pointer, const plat::math::Vec3& control,
                                 bool newFire, bool newMissile, int32_t newKey, uint8_t newCharacter,
                                 bool newIdle) {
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
  std::string said = NetHost::printable(text);
  KIV_LOG("Chat message: %s", said.c_str());
  KIV_PRINT("%s", said.c_str());
  if (RootObject* root = rootObject())
    root->addSystemMessage(Kiv::format("%s: %s", name.c_str(), said.c_str()), true);
  // The speech bubble over the ship comes with the ship.
}

void PlayerInfo::local_setPointerPos(const plat::math::Vec3& position) {
  pointerPos = position;
}

void PlayerInfo::local_setPing(double newPing) {
  ping = static_cast<float>(newPing);
}

void PlayerInfo::local_setLives(int32_t newLives) {
  if (outOfGame) return;
  lives = newLives;
  if (lives < 1) outOfGame = true;
}

void PlayerInfo::local_setExtraLifeVars(int32_t threshold, int32_t step) {
  extraLifeThreshold = threshold;
  extraLifeStep = step;
}

void PlayerInfo::local_addScore(int32_t points) {
  if (outOfGame) return;
  score = wrapped(int64_t{score} + points);
  // Compared in 64 bits, and only with a step that moves the threshold on: near 2^31 the sum
  // would wrap and the loop would never end.
  while (extraLifeStep > 0 && int64_t{score} >= int64_t{extraLifeThreshold} &&
         int64_t{extraLifeThreshold} + extraLifeStep <= INT32_MAX) {
    setExtraLifeVars(extraLifeThreshold + extraLifeStep, extraLifeStep);
    giveBonus(2, 0);
    setLives(wrapped(int64_t{lives} + 1));
  }
}

void PlayerInfo::local_setScore(int32_t newScore) {
  score = newScore;
}

void PlayerInfo::local_giveBonus(int32_t kind, int32_t amount) {
  int32_t points = 0;
  if (!bonusPoints(kind, amount, &points)) KIV_ERROR("Unknown bonus");
  if (points > 0) addScore(points);
  // The banner and its sound on the local player's client come with the heads-up display.
}

void PlayerInfo::local_setFood(int32_t newFood) {
  food = newFood;
  if (food >= 50) {
    setSuperWeaponCount(wrapped(int64_t{missiles} + 1));
    giveBonus(3, 0);
    food = 0;
  }
}

void PlayerInfo::local_setSuperWeaponCount(int32_t count) {
  missiles = count < 0 ? 0 : (count > 99 ? 99 : count);
}
