// The basic creature of the waves: it flies its navigator's paths, flaps, bobs and blinks, lays an
// egg every 3 to 30 seconds, jolts when hit and bursts into smoke when killed. One in two hundred
// wears the special skin and carries three gold coins.
#pragma once

#include <cstdint>

#include "engine/graphics/Renderable.h"
#include "game/core/Enemy.h"
#include "game/core/InterpolatedValue.h"

class Texture;

class Vorplet : public Enemy {
  KIV_DECLARE_CLASS()

 public:
  static constexpr int32_t SKINS = 25;
  static constexpr int32_t SPECIAL_SKIN = 24;

  Vorplet();
  ~Vorplet() override;

  void tick(double time, double dt) override;
  void render() override;
  void netPostReplicate() override;
  void serialize(Packet& packet) override;
  void local_onDamageTaken(const Vec3& position, bool fatal) override;
  void local_onDeath(GameObject* killer) override;
  void local_attack(const Vec3& position, int32_t kind) override;
  // On every machine: an egg falling straight down from below the point, with the sound of its
  // laying. The balloon creature lays its eggs the same way.
  static void layEgg(const Vec3& at, float below);

  // The star system's own skin, by the running controller's chapter 0..13.
  static int32_t getSkinForSystem();

  void construct();
  void setSkinEnum(int32_t skin);
  void setBank(bool bank);
  void local_construct();
  void local_setSkinEnum(int32_t skin);
  void local_setBank(bool bank) { bBank = bank; }
  // The body skin of skinEnum; fatal outside 0..24.
  void updateSkinEnum();

  float sizeFactor = 1.0f;
  float wingSpeed = 1.0f;
  float blinkDuration;
  int32_t skinEnum = 0;
  bool bBank = false;
  double lastPluckTime = 0.0;
  float wingPhase;
  Texture* wingTexture;
  InterpolatedValue hitBounce{2, 4.0f, true, false};
  Renderable wings;
  Renderable eyelids;
  double blinkTimer = 0.0;
};
