// The base of the lock-on beams of the lightning and plasma weapons. While the fire control is
// held the beam shows itself; at every shot of its weapon it locks on to the nearest enemy sphere
// in a narrow sector ahead of its outlet that lies within its reach, and damages it. The clients
// draw a wobbling beam to the locked sphere's surface (or straight ahead while it has none) with a
// flare at each end, and loop a miss or a hit sound.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/audio/SoundEmitter.h"
#include "game/core/InterpolatedValue.h"
#include "game/weapons/BulletOutlet.h"

class EffectBeam;
class Sound;

class BulletContinuous : public BulletOutlet {
  KIV_DECLARE_CLASS()

 public:
  BulletContinuous();
  ~BulletContinuous() override;

  // The wobble on every machine; the visuals and the sound follow the ship and the lock on the
  // machines that draw.
  void tick(double time, double dt) override;
  // The visuals, and in debug mode the search sector.
  void render() override;
  void serialize(Packet& packet) override;
  // The shot's damage, and glints where it hit on the machines that draw.
  void local_onCollideAt(TargetArea* area, const Vec3& at) override;

  // On the server: the lock and the hit of one weapon shot, one more shot fired.
  virtual void shoot();

  // How far the beam reaches from an outlet at that height: up to the field's top edge, and never
  // farther than the beam is drawn while it has no target (the field's height).
  static float reachFrom(float originY);

  void construct(PlayerInfo* newOwner, float x, float y, float z, float newDirection, float newSpread,
                 int32_t newDamage, float newStrength);
  void setLockedTarget(TargetArea* area);
  void setFiring(bool firing);
  void onCollideAt(TargetArea* area, const Vec3& at);
  void local_construct(PlayerInfo* newOwner, const Vec3& at, float newDirection, float newSpread,
                       int32_t newDamage, float newStrength);
  void local_setLockedTarget(TargetArea* area);
  void local_setFiring(bool firing);

  TargetArea* getLockedTarget() const;

  // The visuals exist only where the beam is drawn; they are the beam's own, not children, so
  // that its replicated state is the same on every machine.
  std::unique_ptr<EffectBeam> beamEffect;
  std::unique_ptr<Renderable> muzzleFlare;
  std::unique_ptr<Renderable> targetFlare;
  Sound* missSound = nullptr;
  Sound* hitSound = nullptr;
  float strength = 0.0f;
  InterpolatedValue wobble{0, 20.0f, true, false};
  ObjectReference lockedTarget;
  SoundEmitter soundEmitter;
  float direction = 0.0f;
  float spread = 0.0f;
  bool bFiring = false;

 protected:
  using MakeBeam = EffectBeam* (*)();
  // A kind's damage, its kinds and its sounds; where it is drawn, its beam and its flares.
  BulletContinuous(int32_t newDamage, int32_t newKinds, const char* miss, const char* hit, MakeBeam makeBeam,
                   const char* flare, uint32_t flareColour);

 private:
  void drawTick(double time, double dt);
  void startSound(Sound* sound);
  void renderSector();
};
