// The movement controller of an enemy: it plays a queue of navigation commands (its children, the
// first one running) and yields every frame the position and heading at which its owner stands,
// in world coordinates, in the frame of the group that holds the owner, or blended between them.
// Every machine ticks it alike; only the server retires a finished command, and its resync puts
// every client's navigator on the same values at each command boundary.
//
// The owner ticks it and reads worldPosition and worldHeading; it is registered with the role but
// linked nowhere in the tree, and the owner deletes it. On the server the owner removes itself
// once killsOwner() holds.
#pragma once

#include <cstdint>

#include "engine/core/KivBase.h"
#include "engine/core/ObjectReference.h"
#include "game/core/InterpolatedAngle.h"
#include "platform/Math.h"

class NavCommand;
class Renderable;

class Navigator : public KivBase {
  KIV_DECLARE_CLASS()

 public:
  Navigator();
  ~Navigator() override;

  void tick(double time, double frameTime) override;
  // The current command's debug drawing; the navigator draws nothing of its own.
  void render() override;
  void serialize(Packet& packet) override;

  void construct();
  void clearAllCommands();
  void jumpTo(const plat::math::Vec3& newPosition, float newHeading, float newParentWeight);
  void setLooping(bool looping);
  void setKillWhenDone(bool killWhenDone);
  void setHeadingEnum(int32_t mode);

  void local_construct();
  void local_clearAllCommands();
  void local_jumpTo(const plat::math::Vec3& newPosition, float newHeading, float newParentWeight);
  void local_setLooping(bool looping);
  void local_setKillWhenDone(bool killWhenDone);
  void local_setHeadingEnum(int32_t mode);

  // The first child when it is a command.
  NavCommand* getCurrentCommand() const;
  // Kill-when-done is set and the queue is empty.
  bool killsOwner() const;
  // The group when it is something drawn (whose world matrix is the frame), else null.
  Renderable* groupFrame() const;
  // A local point in the world, by how far it lies in the group's frame (0: not at all).
  plat::math::Vec3 toWorld(const plat::math::Vec3& local, float weight) const;

  // What a half float or a pair (x and y as halves, z as 0) becomes on the wire. The server makes
  // what it sends of this, so that its own copy moves exactly as the clients' do.
  static float asSent(float value);
  static plat::math::Vec3 asSent(const plat::math::Vec3& pair);

  ObjectReference group;
  plat::math::Vec3 worldPosition;
  float worldHeading = 0.0f;
  plat::math::Vec3 position;
  float heading = 0.0f;
  float parentWeight = 0.0f;  // 0 world .. 1 group frame
  bool bKillWhenDone = false;
  // 0 upright, 1 and 2 lean against the horizontal travel, 3 and 4 the course heading; others keep
  // the last heading.
  int32_t headingEnum = 3;
  bool bLooping = false;
  InterpolatedAngle headingBlend{0, true};
  // The finished commands. Weak: whatever deletes the holder leaves nothing dangling here.
  ObjectReference pDoneList;

 private:
  void retireFinished();
  float headingFor(float courseHeading) const;
  void updateWorld(bool fresh);
};
