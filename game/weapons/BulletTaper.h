// An enemy's beam that opens like a fan and closes again over its life: it hits a ship in its
// sector in every tick of the middle half of its life, while it is wide open, and ends at the end
// of its life or as soon as the enemy that fires it is gone. It never leaves by going off screen.
// Its sound loops while it lasts and its texture runs along it. The colours make it whole: a bare
// one has neither skin nor sound.
#pragma once

#include "engine/audio/SoundEmitter.h"
#include "engine/core/ObjectReference.h"
#include "game/weapons/Bullet.h"

class QuadBeam;
class Sound;

class BulletTaper : public Bullet {
  KIV_DECLARE_CLASS()

 public:
  static constexpr float LENGTH = 1000.0f;

  BulletTaper();
  ~BulletTaper() override;

  void tick(double time, double dt) override;
  void serialize(Packet& packet) override;

  // Inside a body that runs everywhere, then post-replicated and put into the enemy-shot layer.
  // spread is the full opening when wide open, progressRate the share of its life per second.
  void construct(GameObject* newSource, float x, float y, float z, float newHeading, float newSpread,
                 double newProgressRate);
  void local_construct(GameObject* newSource, const Vec3& at, float newHeading, float newSpread,
                       double newProgressRate);

  // The opening at a progress: easing out from 0 to the spread over the first quarter, held, and
  // closing back over the last; wide open only in between.
  static float openingAt(float progress, float spread, bool* wideOpen);

  Sound* beamSound = nullptr;
  float width = 0.0f;        // at its source
  float scrollSpeed = 0.0f;  // texture pixels per second along the beam
  SoundEmitter soundEmitter;
  ObjectReference source;
  float spread = 0.0f;
  float progress = 0.0f;
  double progressRate = 0.0;

 protected:
  // A colour: its strip from the sprite, laid 1000 long forward from the bullet, and its sound.
  BulletTaper(const char* sprite, const char* sound, float newWidth, float newScrollSpeed);

 private:
  QuadBeam* strip = nullptr;  // the skin, owned
};
