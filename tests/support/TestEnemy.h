// A stand-in enemy for the sessions of the tests: a game object with one hit sphere, linked into
// the game controller's enemy spheres on every machine, that counts the hits it takes and lives on.
#pragma once

#include <cstdint>

#include "game/core/GameObject.h"

class NetRole;

class TestEnemy : public GameObject {
  KIV_DECLARE_CLASS()

 public:
  // On the server: created, sent to every client, constructed and put into the enemy layer.
  static TestEnemy* spawn(NetRole& server, float x, float y, float radius);

  void netPostReplicate() override;
  int takeDamage(GameObject* attacker, int amount, uint32_t damageKinds, const Vec3& at,
                 TargetArea* area) override;

  void construct(const Vec3& at, float radius);
  void local_construct(const Vec3& at, float radius);

  int hits = 0;
  int lastAmount = 0;
  uint32_t lastKinds = 0;
  Vec3 lastAt;
};
