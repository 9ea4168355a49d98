// One player's replicated record: the machine that owns it, the player number that gives the
// colour, the name, the counters of the game (score, lives, food, missiles, the extra-life
// threshold), the player's input as the server last received it, the ping, and the ship it creates
// and owns. On the owning client it samples the mouse and the keys every frame and sends them once
// per network step; every counter changes in a body that runs on every machine, so the counters
// are equal everywhere without being copied.
//
// Other names of these fields elsewhere: bFireHeld (fire), bSuperWeaponPressed (missilePressed),
// superWeaponCount (missiles), the player id (playerNumber).
#pragma once

#include <cstdint>
#include <deque>
#include <string>

#include "engine/core/KivBase.h"
#include "engine/core/ObjectReference.h"
#include "platform/Math.h"

class PlayerInfo : public KivBase {
  KIV_DECLARE_CLASS()

 public:
  using Vec3 = plat::math::Vec3;

  static constexpr int NAME_LENGTH = 32;
  static constexpr int CHAT_LENGTH = 40;
  // What a player's chat may cost every machine: a line a second, a few at once; the server drops
  // the rest.
  static constexpr double CHAT_RATE = 1.0;
  static constexpr double CHAT_BURST = 3.0;
  static constexpr int COLOUR_COUNT = 4;
  static constexpr int MAX_MISSILES = 99;
  static constexpr int FOOD_PER_MISSILE = 50;
  static constexpr float KEYBOARD_TOP_SPEED = 512.0f;

  PlayerInfo();
  ~PlayerInfo() override;

  void tick(double time, double dt) override;
  void serialize(Packet& packet) override;
  // A savegame's part of the player (score, lives, food, missiles, the extra-life counters) and of
  // the ship, both ways by the packet's direction. A step of 0 or less fails the read.
  virtual void serializeProgress(int type, Packet& packet);

  // Whether this player belongs to the machine whose role runs now.
  bool isLocalPlayer() const;
  uint32_t playerID2color() const;
  // How far the local control runs ahead of what the server applies now.
  Vec3 getPredictionOffset() const { return clientControlPos - delayedControlPos; }
  // A kill by this player, on every machine.
  void onKill();

  void construct(uint32_t owner, int32_t number, const std::string& playerName);
  void sendInput(const Vec3& pointer, const Vec3& control, bool fire, bool missile, int32_t key,
                 uint8_t character, bool idle);
  void sendChatMessage(const std::string& text);
  void setPointerPos(const Vec3& position);
  void setPing(double newPing);
  void setLives(int32_t newLives);
  void setExtraLifeVars(int32_t threshold, int32_t step);
  void addScore(int32_t points);
  void setScore(int32_t newScore);
  void giveBonus(int32_t kind, int32_t amount);
  void setFood(int32_t newFood);
  void setSuperWeaponCount(int32_t count);

  void local_construct(uint32_t owner, int32_t number, const std::string& playerName);
  void local_sendInput(const Vec3& pointer, const Vec3& control, bool newFire, bool newMissile,
                       int32_t newKey, uint8_t newCharacter, bool newIdle);
  void local_sendChatMessage(const std::string& text);
  void local_setPointerPos(const Vec3& position);
  void local_setPing(double newPing);
  void local_setLives(int32_t newLives);
  void local_setExtraLifeVars(int32_t threshold, int32_t step);
  void local_addScore(int32_t points);
  void local_setScore(int32_t newScore);
  void local_giveBonus(int32_t kind, int32_t amount);
  void local_setFood(int32_t newFood);
  void local_setSuperWeaponCount(int32_t count);

  // The row of a bonus kind (1 to 12); false for a kind outside the table, or for a weapon bonus
  // whose weapon type is outside the table.
  struct Bonus {
    std::string title;
    int32_t points;
    uint32_t colour;
    const char* sound;
  };
  static bool bonusFor(int32_t kind, int32_t amount, Bonus* bonus);
  // The first extra-life threshold and its step by difficulty (0 to 2).
  static int32_t extraLifeStepFor(int32_t difficulty);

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
  // On the server: the chat lines the player may still send now, and when that was counted.
  double chatAllowance = CHAT_BURST;
  double chatCountedAt = 0.0;

  // The input as the server received it.
  Vec3 controlPos;
  Vec3 previousControlPos;
  Vec3 controlDelta;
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

  // What the local player's client sees of its own control as the server applies it now.
  Vec3 delayedControlPos;
  Vec3 previousDelayedControlPos;
  Vec3 delayedDelta;
  float tiltX = 0.0f;
  float tiltY = 0.0f;

  Vec3 pointerPos;
  int32_t inputFrame = 0;
  bool previousFire = false;
  bool previousMissile = false;

  // One record per input sent, the oldest first: engine time and control position.
  struct InputRecord {
    double time;
    Vec3 control;
  };
  std::deque<InputRecord> inputHistory;

  // The local player's control on its client.
  Vec3 clientControlPos;
  Vec3 velocity;
  bool fireLatch = false;
  bool missileLatch = false;
  int32_t lastKey = 0;
  uint8_t lastCharacter = 0;
  float keyboardTopSpeed = KEYBOARD_TOP_SPEED;

  double lastKillTime = 0.0;
  int32_t killChain = 0;

 private:
  void sampleInput(double dt);
  void updateDelayedControl(double dt);
  void serverTick();
};
