/*
 * Keeps a reference and its target's list in step: every change of target goes through set,
 * including destruction and reading from a packet.
 */
#include "engine/core/ObjectReference.h"

#include "engine/core/KivBase.h"
#include "engine/net/Packet.h"

ObjectReference::~ObjectReference() {
  set(nullptr);
}

void ObjectReference::set(KivBase* target) {
  // The old target's list must drop this link before the new one takes it.
  if (pTarget != nullptr) pTarget->references.remove(this);
  pTarget = target;
  if (target != nullptr) target->references.addLast(this);
}

void ObjectReference::serialize(Packet& packet, const RuntimeClass* kind) {
  if (packet.isWriting) {
    packet.doPointer2(pTarget);
    return;
  }
  KivBase* target = nullptr;
  packet.doPointer2(target);
  if (target != nullptr && kind != nullptr && !target->getRuntimeClass()->isKindOf(kind)) {
    packet.markFailed();
    target = nullptr;
  }
  set(target);
}
