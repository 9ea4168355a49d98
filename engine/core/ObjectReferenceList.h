// The list of references that point at one object. It owns none of them: on destruction it
// clears every reference still in it.
#pragma once

#include "engine/core/BasicLink.h"

class ObjectReferenceList : public BasicLink {
 public:
  ObjectReferenceList() = default;
  ~ObjectReferenceList() override;
  // Clears every reference in it.
  void clear();
};
