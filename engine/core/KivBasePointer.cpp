/*
 * Puts the target on the wire after the children, reading or writing.
 */
#include "engine/core/KivBasePointer.h"

#include "engine/net/Packet.h"

KIV_REGISTER_CLASS(KivBasePointer, KivBase, Plain, &RuntimeClass::make<KivBasePointer>);

void KivBasePointer::serialize(Packet& packet) {
  KivBase::serialize(packet);
  packet.doPointer2(pTarget);
}
