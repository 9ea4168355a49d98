// A player's ship: the game object that moves by its owner's input within its rectangle of the
// session's field, carries the installed weapon, the super weapon and the add-ons, has one hit
// sphere, is destroyed by one hit, reappears, overheats its blaster, banks its sprite with its
// motion and shows its player's chat in a speech bubble. The server moves it and decides hits,
// crashes, reappearances and overheating; the owning client moves it at once by the input the
// server is applying and takes the server's position when the control rests; other clients glide
// it to each position the server sends.
//
// States: 1 waiting, 2 appearing, 3 in play, 4 destroyed, 5 spectating.
//
// Other names of these fields elsewhere: bOverheated (overheated).
#pragma once

#include <cstdint>

#include "engine/core/ObjectReference.h"
#include "game/core/GameObject.h"
#include "game/core/InterpolatedVector.h"
#include "game/weapons/ExhaustSpaceship.h"
#include "game/weapons/SpeechBubble.h"

class Packet;
class SuperWeapon;
class Texture;
class Weapon;

class PlayerObject : public GameObject {
  KIV_DECLARE_CLASS()

 public:
  enum State { WAITING = 1, APPEARING = 2, IN_PLAY = 3, DESTROYED = 4, SPECTATING = 5 };
  static constexpr float HIT_RADIUS = 18.0f;
  static constexpr int CRASH_DAMAGE = 5000;
  static constexpr uint32_t CRASH_KIND = 1;

  PlayerObject();
  ~PlayerObject() override;

  void tick(double time, double dt) override;
  void render() override;
  void netPostReplicate() override;
  void serialize(Packet& packet) override;
  int takeDamage(GameObject* attacker, int amount, uint32_t damageKinds, const Vec3& hitPosition,
                 TargetArea* area) override;
  void local_onStateChange() override;
  void local_onCrashInto(TargetArea* own, TargetArea* other) override;
  // A savegame's weapon type and power level, both ways; a restored level never exceeds the
  // profile's kept one.
  virtual void serializeProgress(int type, Packet& packet);
  virtual void local_setSpeechBubbleText(int32_t textId, const std::string& text, double duration);
  virtual void local_setPositionClient(const Vec3& newPosition, bool idle);

  // In play and, unless the heat is ignored, not overheated.
  bool canFire(bool ignoreHeat) const;
  // Some add-on protects the ship: it takes no hit and makes no crash test.
  bool isProtected() const;
  Weapon* getWeapon() const;
  SuperWeapon* getSuperWeapon() const;
  KivBase* getAddons() const { return addons.get(); }
  // The recoil added to the true position when the ship is drawn.
  Vec3 kickOffset() const;

  void construct(PlayerInfo* newOwner);
  void setPositionClient(const Vec3& newPosition, bool idle);
  void setRefPosition(const Vec3& newPosition);
  void setKickback(float distance, float decayRate);
  void setBlaster(float value);
  void setBlasterRechargeRate(float rate);
  void setBlasterRecharging(bool overheated);
  void installWeapon(int32_t type, int32_t level);
  void setSpeechBubbleText(int32_t textId, const std::string& text, double duration);

  void local_construct(PlayerInfo* newOwner);
  void local_setRefPosition(const Vec3& newPosition);
  void local_setKickback(float distance, float decayRate);
  void local_setBlaster(float value) { blaster = value < 0.0f ? 0.0f : value; }
  void local_setBlasterRechargeRate(float rate) { blasterRechargeRate = rate; }
  void local_setBlasterRecharging(bool overheated);
  void local_installWeapon(int32_t type, int32_t level);

  float blaster = 1.0f;
  float blasterRechargeRate = 0.35f;
  bool bOverheated = false;
  ObjectReference weapon;
  // Minimum x, maximum y, maximum x, minimum y, from the session's field.
  float rectMinX = -380.0f, rectMaxY = 240.0f, rectMaxX = 380.0f, rectMinY = -210.0f;
  Renderable sprite;
  ObjectReference superWeapon;
  ObjectReference addons;
  ExhaustSpaceship exhaust;
  Renderable leftFlame;
  Renderable rightFlame;
  Renderable networkPredictor;
  float bank = 0.0f;
  Texture* shipTexture = nullptr;
  // The ship's true position; it is drawn at this plus the recoil.
  Vec3 truePosition;
  InterpolatedVector remoteSmoother;
  float kickDecayRate = 0.0f;
  float kickAmount = 0.0f;
  float kickDistance = 0.0f;
  SpeechBubble speechBubble{0};

 private:
  void setRectangle();
  void clampToRectangle();
  void setHitAreasActive(bool active);
  void serverTick();
  void clientTick(double time, double dt);
  void showHit();
};
