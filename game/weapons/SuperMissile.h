// The super weapon's missile: it flies from the ship straight at the centre of the field,
// accelerating, trailing puffs, and blows up once within 64 units of it. The blast hits every enemy
// on the field once for 10000 and wipes out every enemy shot, on every machine alike; the server
// decides when, and removes the missile.
//
// A long frame cannot carry it across the centre: it stops where it comes nearest, and the server
// sets it off there, so no missile flies on for ever.
#pragma once

#include "game/core/GameObject.h"
#include "game/weapons/Exhaust.h"

class Texture;

class SuperMissile : public GameObject {
  KIV_DECLARE_CLASS()

 public:
  static constexpr float BLAST_RADIUS = 64.0f;
  static constexpr int BLAST_DAMAGE = 10000;

  SuperMissile();

  void tick(double time, double dt) override;
  // The trail first, on the machines that draw.
  void render() override;
  void serialize(Packet& packet) override;

  void construct(PlayerInfo* newOwner, const Vec3& at);
  void explode();
  void local_construct(PlayerInfo* newOwner, const Vec3& at);
  void local_explode();

  // The super weapon's blast at the source's position, inside an explode body on every machine:
  // every enemy hit once, every enemy shot gone; on the machines that draw, the ring in its colour
  // (from detail 1), the missile's fireball when asked for, the shake and the bang.
  static void blast(GameObject* source, uint32_t ringColour, bool fireball);

  float acceleration = 150.0f;
  Exhaust exhaust;
  Texture* sprite = nullptr;
  float animPhase = 0.0f;
  float speed = 25.0f;

 private:
  // Along the heading, but never past the point nearest the centre; true once it is there.
  bool fly(float distance);
};
