#include "game/frontend/OverlayStack.h"

#include "engine/core/RpcCall.h"
#include "engine/net/Packet.h"

KIV_REGISTER_CLASS(OverlayStack, ContextOverlay, Hashed, &RuntimeClass::make<OverlayStack>);

KIV_RPC_CLASS_CHECKED(RPC_OverlayStack_construct, 3, OverlayStack, &OverlayStack::local_construct, int32_t);
KIV_REGISTER_RPC(RPC_OverlayStack_construct);

bool RPC_OverlayStack_construct::isAcceptable(uint32_t) const {
  int32_t type = std::get<0>(args);
  return type >= OverlayStack::FIRST_TYPE && type <= OverlayStack::LAST_TYPE;
}

void OverlayStack::construct(int32_t type) {
  RPC_OverlayStack_construct(this, type).issue();
}

void OverlayStack::local_construct(int32_t type) {
  stackType = type;
}

void OverlayStack::tickContents(double t, double dt) {
  if (sceneCount() == 0) bFinished = true;
  ContextOverlay::tickContents(t, dt);
}

void OverlayStack::serialize(Packet& packet) {
  ContextOverlay::serialize(packet);
  int32_t type = stackType;
  packet.doInt(type);
  if (packet.isWriting) return;
  if (type < FIRST_TYPE || type > LAST_TYPE) packet.markFailed();
  if (!packet.hasFailed()) stackType = type;
}
