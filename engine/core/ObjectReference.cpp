#include "engine/core/ObjectReference.h"

#include "engine/core/KivBase.h"
#include "engine/net/Packet.h"

ObjectReference::~ObjectReference() {
  set(nullptr);
}

void ObjectReference::set(KivBase* target) {
  if (pTarget != nullptr) pTarget->references.remove(this);
  pTarget = target;
  if (target != nullptr) target->references.addLast(this);
}

void ObjectReference::serialize(Packet& packet) {
  if (packet.isWriting) {
    packet.doPointer2(pTarget);
    return;
  }
  KivBase* target = nullptr;
  packet.doPointer2(target);
  set(target);
}
