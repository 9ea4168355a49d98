/*
 * Keeps a doubly linked list whose links live in the objects, so adding and removing allocate
 * nothing and need no search.
 */
#include "engine/core/ObjectList.h"

void ObjectList::clear() {
  pHead = pTail = nullptr;
}

void ObjectList::append(KivBase* object) {
  object->pNextObject = nullptr;
  object->pPrevObject = pTail;
  if (pTail != nullptr)
    pTail->pNextObject = object;
  else
    pHead = object;
  pTail = object;
}

void ObjectList::remove(KivBase* object) {
  // An object without a predecessor moves the head only if it is the head, so removing an unlinked
  // object with null links changes nothing.
  if (object->pPrevObject != nullptr)
    object->pPrevObject->pNextObject = object->pNextObject;
  else if (pHead == object)
    pHead = object->pNextObject;
  if (object->pNextObject != nullptr)
    object->pNextObject->pPrevObject = object->pPrevObject;
  else if (pTail == object)
    pTail = object->pPrevObject;
}

int ObjectList::getCount() const {
  int n = 0;
  for (KivBase* o = pHead; o != nullptr; o = o->pNextObject) ++n;
  return n;
}
