/*
 * Holds the state that every navigation command shares and keeps it consistent between server and
 * clients. A derived command calls this tick first, while its progress may still be 0, and then
 * advances alphaDone and blends parentWeight between the start and end fixed here. Progress can
 * also be set through an RPC that accepts only values from 0 to 1.
 */
#include "game/core/NavCommand.h"

#include "engine/core/Kiv.h"
#include "engine/core/RpcCall.h"
#include "engine/graphics/KivGraphics.h"
#include "engine/graphics/VertexBuffer.h"
#include "engine/net/Packet.h"
#include "game/core/Navigator.h"

KIV_REGISTER_CLASS(NavCommand, KivBase, Hashed, &RuntimeClass::make<NavCommand>);

KIV_RPC_CLASS_CHECKED(RPC_NavCommand_setAlphaDone, 3, NavCommand, &NavCommand::local_setAlphaDone, float);
KIV_REGISTER_RPC(RPC_NavCommand_setAlphaDone);

bool RPC_NavCommand_setAlphaDone::isAcceptable(uint32_t) const {
  return NavCommand::inUnitRange(std::get<0>(args));
}

NavCommand::NavCommand() = default;

Navigator* NavCommand::getNavigator() const {
  if (pOwner == nullptr || !pOwner->getRuntimeClass()->isKindOf(&Navigator::classRecord)) return nullptr;
  return static_cast<Navigator*>(pOwner);
}

void NavCommand::tick(double, double) {
  Navigator* navigator = getNavigator();
  // Once progress is above 0 the weights stay frozen. Before that, a navigator weight of 0.8 and
  // an end of -1 give 0.8 for both, so the weight does not change during the command.
  if (navigator == nullptr || alphaDone != 0.0f) return;
  parentWeightStart = navigator->parentWeight;
  if (parentWeightEnd < 0.0f) parentWeightEnd = navigator->parentWeight;
}

void NavCommand::serialize(Packet& packet) {
  KivBase::serialize(packet);
  packet.doVector2(position);
  packet.doFloat(heading);
  packet.doFloat(parentWeightStart);
  packet.doFloat(parentWeightEnd);
  packet.doFloat(parentWeight);
  packet.doFloat(alphaDone);
  // parentWeightEnd has no lower bound because a negative one is legal. The test asks for good
  // values and negates the result, so a NaN fails it too.
  if (!packet.isWriting && !(inUnitRange(alphaDone) && inUnitRange(parentWeight) &&
                             inUnitRange(parentWeightStart) && parentWeightEnd <= 1.0f))
    packet.markFailed();
}

void NavCommand::setAlphaDone(float value) {
  RPC_NavCommand_setAlphaDone(this, value).issue();
}

void NavCommand::local_setAlphaDone(float value) {
  alphaDone = value;
}

void NavCommand::drawDebug(const plat::math::Vec3* points, const uint32_t* colours, int32_t n,
                           int32_t primitive) {
  // The points are taken as world coordinates, so a transform left by earlier drawing must not
  // apply. Both arrays need n entries.
  kiv->pKivGraphics->dxDevice->setTransform(plat::gfx::TransformType::World, plat::math::identity());
  VertexBuffer buffer(n);
  for (int32_t i = 0; i < n; ++i)
    buffer.vertices[i] = {points[i].x, points[i].y, points[i].z, colours[i], 0, 0};
  buffer.upload();
  buffer.draw(nullptr, primitive, 0, -1);
}
