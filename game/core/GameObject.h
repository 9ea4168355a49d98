// The base of every entity of the game world (enemies, ships, weapons, add-ons, bullets, pickups):
// points, damage-kind masks, dormancy, the hit spheres, the owning player, a heading, the draw
// order of its children, and the virtual operations through which damage, dormancy, state changes
// and crashes reach the concrete kinds.
#pragma once

#include <cstdint>

#include "engine/core/ObjectReference.h"
#include "engine/graphics/Renderable.h"

class PlayerInfo;
class Sound;
class TargetArea;

class GameObject : public Renderable {
  KIV_DECLARE_CLASS()

 public:
  GameObject();
  ~GameObject() override;

  void render() override;
  // The transform, then every hit sphere follows it.
  void updateXform() override;
  void serialize(Packet& packet) override;
  // The new state is stored on every machine and its actions run there.
  void onStateChange() override;

  // basePoints by the difficulty factor 1, 3 or 9.
  virtual int calcPoints();
  // The damage actually dealt; none here.
  virtual int takeDamage(GameObject* attacker, int amount, uint32_t damageKinds, const Vec3& position,
                         TargetArea* area);
  virtual void local_setDormant(bool dormant) { bDormant = dormant; }
  virtual void local_onStateChange() {}
  virtual void local_onCrashInto(TargetArea* own, TargetArea* other) {
    (void)own;
    (void)other;
  }

  // The owning player; fatal for an object without one.
  PlayerInfo* getOwner() const;
  PlayerInfo* findOwner() const;
  bool isVisible();
  // One link per hit sphere, in sphere order, appended to the list.
  void linkTargetAreas(KivBase* list);
  // On the server: each active own sphere reports at most the first enemy sphere it ran into.
  void checkCrashIntoEnemies();
  void setHeading(float angle);
  TargetArea* firstTargetArea() const;

  void setOwner(PlayerInfo* player);
  void setDormant(bool dormant);
  void broadcastStateChange();
  void onCrashInto(TargetArea* own, TargetArea* other);

  void local_setOwner(PlayerInfo* player);
  void local_setPosition(const Vec3& p) { setPosition(p.x, p.y, 0.0f); }

  bool bDormant = false;
  bool bRenderChildrenFirst = false;
  uint32_t immuneKinds = 0;
  uint32_t resistantKinds = 0;
  uint32_t weakKinds = 0;
  int32_t basePoints = 0;
  // Its children are the object's hit spheres, in the order they were attached.
  KivBase targetAreas;
  ObjectReference owner;
  float heading = 0.0f;
  Vec3 headingDir{0.0f, 0.0f, 0.0f};
};

// Played only where the current role is not the server, so that the hosting machine hears a sound
// once, through its client.
void playSoundLocal(Sound* sound);
void playSoundLocalAt(Sound* sound, const plat::math::Vec3& position, float lowest, float highest);
