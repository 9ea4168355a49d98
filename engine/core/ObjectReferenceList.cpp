#include "engine/core/ObjectReferenceList.h"

#include "engine/core/ObjectReference.h"

ObjectReferenceList::~ObjectReferenceList() {
  while (pFirst != nullptr) static_cast<ObjectReference*>(pFirst)->set(nullptr);
}
