/*
 * Empties itself through set(nullptr), which unlinks each reference, so the loop ends.
 */
#include "engine/core/ObjectReferenceList.h"

#include "engine/core/ObjectReference.h"

ObjectReferenceList::~ObjectReferenceList() {
  clear();
}

void ObjectReferenceList::clear() {
  while (pFirst != nullptr) static_cast<ObjectReference*>(pFirst)->set(nullptr);
}
