// One player's replicated record: the machine that owns it, the player number, the name, the
// counters of the game and the input as the server last received it. Every counter changes in a
// body that runs on every machine, so the counters are equal everywhere without being copied.
#pragma once

#include <cstdint>
#include <string>

#include "engine/core/KivBase.h"
#include "engine/core/ObjectReference.h"
#include "platform/Math.h"

class PlayerInfo : public KivBase {
  KIV_DECLARE_CLASS()

 public:
  static constexpr int NAME_LENGTH = 32;
  static constexpr int CHAT_LENGTH = 40;

  PlayerInfo() = default;

  void serialize(Packet& packet) override;

  // Whether this player belongs to the machine whose role runs now.
  bool isLocalPlayer() const;
  uint32_t playerID2color() const;

  void construct(uint32_t owner, int32_t number, const std::string& playerName);
  void sendInput(const plat::math::Vec3& pointer, const plat::math::Vec3& control, bool fire, bool missile,
                 int32_t key, uint8_t character, bool idle);
  void sendChatMessage(const std::string& text);
  void setPointerPos(const plat::math::Vec3& position);
  void setPing(double newPing);
  void setLives(int32_t newLives);
  void setExtraLifeVars(int32_t threshold, int32_t step);
  void addScore(int32_t points);
  void setScore(int32_t newScore);
  void giveBonus(int32_t kind, int32_t amount);
  void setFood(int32_t newFood);
  void setSuperWeaponCount(int32_t count);

  void local_construct(uint32_t owner, int32_t number, const std::string& playerName);
  void local_sendInput(const plat::math::Vec3& pointer, const plat::math::Vec3& control, bool newFire,
                       bool newMissile, int32_t newKey, uint8_t newCharacter, bool newIdle);
  void local_sendChatMessage(const std::string& text);
  void local_setPointerPos(const plat::math::Vec3& position);
  void local_setPing(double newPing);
  void local_setLives(int32_t newLives);
  void local_setExtraLifeVars(int32_t threshold, int32_t step);
  void local_addScore(int32_t points);
  void local_setScore(int32_t newScore);
  void local_giveBonus(int32_t kind, int32_t amount);
  void local_setFood(int32_t newFood);
  void local_setSuperWeaponCount(int32_t count);

  // The points of a bonus kind (1 to 12); false for a kind outside the table.
  static bool bonusPoints(int32_t kind, int32_t amount, int32_t* points);

  int32_t ownerHost = 0;
  ObjectReference ship;
  std::string name;
  int32_t playerNumber = 0;
  int32_t score = 0;
  int32_t lives = 5;
  int32_t food = 0;
  int32_t missiles = 0;
  int32_t extraLifeThreshold = 0;
  int32_t extraLifeStep = 0;
  float ping = 0.0f;
  bool outOfGame = false;

  // The input as the server received it.
  plat::math::Vec3 controlPos;
  plat::math::Vec3 previousControlPos;
  plat::math::Vec3 controlDelta;
  bool resetInput = false;
  bool idle = false;
  bool fire = false;
  bool firePressed = false;
  bool fireReleased = false;
  bool missile = false;
  bool missilePressed = false;
  bool missileReleased = false;
  int32_t key = 0;
  uint8_t character = 0;
  plat::math::Vec3 pointerPos;
  int32_t inputFrame = 0;
  bool previousFire = false;
  bool previousMissile = false;
};
