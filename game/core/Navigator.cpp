/*
 * Plays the child commands in order and turns the current one's result into a world position and
 * heading. A tick first lets the server retire a finished command, then ticks the one in front,
 * copies its values and places them in the world. Finished commands wait in the done list, from
 * which a looping navigator refills its queue once that is empty. The public setters issue remote
 * calls whose local_ counterparts change the fields.
 */
#include "game/core/Navigator.h"

#include <cmath>

#include "engine/core/ErrorManager.h"
#include "engine/core/RpcCall.h"
#include "engine/graphics/Renderable.h"
#include "engine/net/ClearedFlag.h"
#include "engine/net/NetRole.h"
#include "engine/net/Packet.h"
#include "game/core/NavCommand.h"
#include "game/core/RootObject.h"

using plat::math::Vec3;

KIV_REGISTER_CLASS(Navigator, KivBase, Hashed, &RuntimeClass::make<Navigator>);

KIV_RPC_CLASS(RPC_Navigator_construct, 3, Navigator, &Navigator::local_construct);
KIV_RPC_CLASS(RPC_Navigator_clearAllCommands, 3, Navigator, &Navigator::local_clearAllCommands);
KIV_RPC_CLASS_CHECKED(RPC_Navigator_jumpTo, 3, Navigator, &Navigator::local_jumpTo, AsVector2, float, float);
KIV_RPC_CLASS(RPC_Navigator_setLooping, 3, Navigator, &Navigator::local_setLooping, bool);
KIV_RPC_CLASS(RPC_Navigator_setKillWhenDone, 3, Navigator, &Navigator::local_setKillWhenDone, bool);
KIV_RPC_CLASS(RPC_Navigator_setHeadingEnum, 3, Navigator, &Navigator::local_setHeadingEnum, int32_t);
KIV_REGISTER_RPC(RPC_Navigator_construct);
KIV_REGISTER_RPC(RPC_Navigator_clearAllCommands);
KIV_REGISTER_RPC(RPC_Navigator_jumpTo);
KIV_REGISTER_RPC(RPC_Navigator_setLooping);
KIV_REGISTER_RPC(RPC_Navigator_setKillWhenDone);
KIV_REGISTER_RPC(RPC_Navigator_setHeadingEnum);

// The third argument is the parent weight, held to the same check that serialize makes.
bool RPC_Navigator_jumpTo::isAcceptable(uint32_t) const {
  return NavCommand::inUnitRange(std::get<2>(args));
}

namespace {

Vec3 lerp(const Vec3& a, const Vec3& b, float t) {
  return a + (b - a) * t;
}

}  // namespace

Navigator::Navigator() = default;

// Going to half precision and back gives the value a receiver will see; sending that result again
// loses nothing more.
float Navigator::asSent(float value) {
  return Packet::halfToFloat(Packet::floatToHalf(value));
}

Vec3 Navigator::asSent(const Vec3& pair) {
  return Vec3{asSent(pair.x), asSent(pair.y), 0.0f};
}

Navigator::~Navigator() {
  RootObject::deleteHeld(*this, pDoneList);
}

NavCommand* Navigator::getCurrentCommand() const {
  KivBase* first = firstChild();
  // Children may be of other classes, so the type is checked before the cast.
  if (first == nullptr || !first->getRuntimeClass()->isKindOf(&NavCommand::classRecord)) return nullptr;
  return static_cast<NavCommand*>(first);
}

bool Navigator::killsOwner() const {
  return bKillWhenDone && pFirst == nullptr;
}

Renderable* Navigator::groupFrame() const {
  KivBase* g = group.get();
  if (g == nullptr || !g->getRuntimeClass()->isKindOf(&Renderable::classRecord)) return nullptr;
  return static_cast<Renderable*>(g);
}

Vec3 Navigator::toWorld(const Vec3& local, float weight) const {
  Renderable* frame = groupFrame();
  // A weight of 0 or a missing frame leaves the point as it is, so world coordinates need no
  // group.
  if (frame == nullptr || weight == 0.0f) return local;
  Vec3 inFrame = plat::math::transformCoord(local, frame->world);
  return weight == 1.0f ? inFrame : lerp(local, inFrame, weight);
}

void Navigator::tick(double time, double frameTime) {
  NetRole* role = currentNetRole;
  if (role != nullptr && role->isServer) {
    // Cleared for the retirement alone, which is the server's own doing. The command's tick below
    // runs on every machine and has the flag back as it was.
    ClearedFlag sent(role->bExecutesOnClient);
    retireFinished();
  }
  NavCommand* command = getCurrentCommand();
  bool fresh = false;
  if (command != nullptr) {
    // Read before the command's tick, which may move the progress away from 0.
    fresh = command->alphaDone == 0.0f;
    command->tick(time, frameTime);
    position = command->position;
    heading = headingFor(command->heading);
    parentWeight = command->parentWeight;
  }
  updateWorld(fresh);
}

// One command at most per tick. The finished command's end is the navigator's own state, which
// the jump carries to the clients.
void Navigator::retireFinished() {
  NavCommand* command = getCurrentCommand();
  // The check comes before the command's tick, so a command that reaches 1 in one tick is retired
  // in the next, after its end position has been copied here.
  if (command == nullptr || command->alphaDone < 1.0f) return;
  KivBase* done = pDoneList.get();
  KIV_ASSERT_AS(done != nullptr, "pDoneList");
  remove(command);
  done->add(command);
  // The server resyncs to what it sends, so that it stands exactly where the clients are put.
  jumpTo(asSent(position), asSent(heading), asSent(parentWeight));
  // The next command is already in front and is ticked later in this same tick.
  if (pFirst != nullptr) return;
  if (!bLooping) {
    // The finished commands are kept until the queue runs out, since looping may still be switched
    // on before then.
    done->clear();
    return;
  }
  // Taken from the front until the list is empty. Progress 0 makes each command capture its start
  // anew, so a replayed linear flight leaves from wherever the navigator now stands.
  while (KivBase* replay = done->firstChild()) {
    done->remove(replay);
    if (replay->getRuntimeClass()->isKindOf(&NavCommand::classRecord))
      static_cast<NavCommand*>(replay)->setAlphaDone(0.0f);
    add(replay);
  }
}

// Modes 1 and 2 depend only on the horizontal part of the course: in mode 1 a course of 0 gives
// -0.5, half a turn gives 0.5 and straight up gives 0. The default returns the navigator's present
// heading, so any number is accepted.
float Navigator::headingFor(float courseHeading) const {
  switch (headingEnum) {
    case 0:
      return 0.0f;
    case 1:
      return -0.5f * std::cos(courseHeading);
    case 2:
      return -0.25f * std::cos(courseHeading);
    case 3:
    case 4:
      return courseHeading;
    default:
      return heading;
  }
}

// Handles the two exact ends, weight 0 and 1, without blending. In between, a weight of 0.25 puts
// a local x of 100 that lies at 200 in the frame at 125. Angles go through headingBlend, with
// fresh passed on when a command starts or a jump lands.
void Navigator::updateWorld(bool fresh) {
  Renderable* frame = groupFrame();
  if (frame == nullptr || parentWeight == 0.0f) {
    worldPosition = position;
    worldHeading = heading;
    return;
  }
  Vec3 inFrame = plat::math::transformCoord(position, frame->world);
  float headingInFrame = frame->getAngle() + heading;
  if (parentWeight == 1.0f) {
    worldPosition = inFrame;
    worldHeading = headingInFrame;
    return;
  }
  worldPosition = lerp(position, inFrame, parentWeight);
  headingBlend.setAngles(heading, headingInFrame, fresh);
  worldHeading = headingBlend.evaluate(parentWeight);
}

void Navigator::render() {
  if (NavCommand* command = getCurrentCommand()) command->render();
}

void Navigator::serialize(Packet& packet) {
  KivBase::serialize(packet);
  if (packet.isWriting) {
    KivBase* g = group.get();
    packet.doPointer2(g);
  } else {
    Renderable* g = nullptr;
    packet.doPointer2(g);
    group.set(g);
  }
  headingBlend.serialize(packet);
  KivBase* done = pDoneList.get();
  packet.doPointer2(done);
  if (!packet.isWriting) {
    // A holder is a plain node of its own: deleting it must never take a live object with it.
    if (done != nullptr &&
        (done == this || done->pOwner != nullptr || done->getRuntimeClass() != &KivBase::classRecord)) {
      packet.markFailed();
      done = nullptr;
    }
    pDoneList.set(done);
  }
  packet.doVector2(worldPosition);
  packet.doFloat(worldHeading);
  packet.doVector2(position);
  packet.doFloat(heading);
  packet.doFloat(parentWeight);
  packet.doBool(bLooping);
  packet.doBool(bKillWhenDone);
  int32_t mode = packet.isWriting ? headingEnum : 0;
  packet.doInt(mode);
  headingEnum = mode;
  // Outside the range the blend in updateWorld would run past its two ends.
  if (!packet.isWriting && !NavCommand::inUnitRange(parentWeight)) packet.markFailed();
}

void Navigator::construct() {
  RPC_Navigator_construct(this).issue();
}

void Navigator::clearAllCommands() {
  RPC_Navigator_clearAllCommands(this).issue();
}

void Navigator::jumpTo(const Vec3& newPosition, float newHeading, float newParentWeight) {
  RPC_Navigator_jumpTo(this, AsVector2{newPosition}, newHeading, newParentWeight).issue();
}

void Navigator::setLooping(bool looping) {
  RPC_Navigator_setLooping(this, looping).issue();
}

void Navigator::setKillWhenDone(bool killWhenDone) {
  RPC_Navigator_setKillWhenDone(this, killWhenDone).issue();
}

void Navigator::setHeadingEnum(int32_t mode) {
  RPC_Navigator_setHeadingEnum(this, mode).issue();
}

// Registered on every machine in the same order, linked nowhere.
void Navigator::local_construct() {
  auto* done = new KivBase();
  if (NetRole* role = currentNetRole) role->registerObject(done, 0);
  pDoneList.set(done);
}

void Navigator::local_clearAllCommands() {
  // The local form is used because this body is already the receiving end of a remote call; the
  // done list goes too, so a looping navigator has nothing to replay.
  local_clear();
  if (KivBase* done = pDoneList.get()) done->local_clear();
}

void Navigator::local_jumpTo(const Vec3& newPosition, float newHeading, float newParentWeight) {
  position = newPosition;
  heading = newHeading;
  parentWeight = newParentWeight;
  // The world values are brought up to date at once, so the owner doesn't read the old place
  // before the next tick.
  updateWorld(true);
}

void Navigator::local_setLooping(bool looping) {
  bLooping = looping;
}

void Navigator::local_setKillWhenDone(bool killWhenDone) {
  bKillWhenDone = killWhenDone;
}

void Navigator::local_setHeadingEnum(int32_t mode) {
  headingEnum = mode;
}
