// A weak reference to a KivBase: linked into its target's list of references, so that the
// target's destruction clears it; on the wire it travels as the target's network id.
#pragma once

#include "engine/core/BasicLink.h"

class KivBase;
class Packet;
class RuntimeClass;

class ObjectReference : public BasicLink {
 public:
  ObjectReference() = default;
  explicit ObjectReference(KivBase* target) { set(target); }
  ~ObjectReference() override;

  void set(KivBase* target);
  // Read, a target that is not of `kind` (when given) fails the read and leaves the reference
  // cleared: what reads it may take it for one.
  void serialize(Packet& packet, const RuntimeClass* kind = nullptr);
  KivBase* get() const { return pTarget; }

  KivBase* pTarget = nullptr;
};
