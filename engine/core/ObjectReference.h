// A weak reference to a KivBase: linked into its target's list of references, so that the
// target's destruction clears it; on the wire it travels as the target's network id.
#pragma once

#include "engine/core/BasicLink.h"

class KivBase;
class Packet;

class ObjectReference : public BasicLink {
 public:
  ObjectReference() = default;
  explicit ObjectReference(KivBase* target) { set(target); }
  ~ObjectReference() override;

  void set(KivBase* target);
  void serialize(Packet& packet);
  KivBase* get() const { return pTarget; }

  KivBase* pTarget = nullptr;
};
