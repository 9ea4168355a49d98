// The flame under a player's ship: a flickering flame sprite in the player's colour and ten soft
// puffs that stream away from it. Purely visual, built and ticked by its owner on every machine
// that holds the ship; its random choices use the run-time library's generator.
//
// The flame points down at rotation 0, as under a ship that faces up, and the puffs stream the way
// the flame points, whatever the rotation.
#pragma once

#include <array>
#include <cstdint>

#include "engine/graphics/Renderable.h"

class ExhaustSpaceship : public Renderable {
 public:
  static constexpr int PUFF_COUNT = 10;

  struct Puff {
    Renderable sprite;
    float progress = 0.0f;
    uint8_t startAlpha = 0;
    Vec3 start;
    Vec3 end;
    float rate = 1.3f;
    bool active = false;
  };

  ExhaustSpaceship();

  // Fatal for a colour index of 4 or more.
  void colorizeExhaust(int colorIndex);
  // Reads the flame skin's height: call it after a change of skin.
  void setThrust(float length, float newIntensity);
  void resetPuffs();

  // The rotation about z that turns the flame behind a ship heading this way (0 facing right, pi/2
  // up): a ship facing up wears its flame unturned.
  static float rotationFor(float shipHeading);

  // The owner places the exhaust first.
  void tick(double time, double dt) override;
  void render() override;

  std::array<Puff, PUFF_COUNT> puffs;
  int32_t puffCount = PUFF_COUNT;
  float baseScaleX = 1.0f;
  float baseScaleY = 1.0f;
  float flameLength = 0.0f;
  float puffTravel = 0.0f;
  float intensity = 1.0f;

 private:
  void respawn(Puff& puff);
};
