// Every live KivBase in creation order, threaded through the objects themselves, so that the
// engine can reach them all for focus notifications, mode changes and the report at exit.
#pragma once

class KivBase;

class ObjectList {
 public:
  void clear();
  void append(KivBase* object);
  void remove(KivBase* object);
  int getCount() const;
  // Calls the operation on every object from the head; the successor is read after each call,
  // so the operation must not delete the object it is called on.
  template <class Op>
  void forEach(Op op);

  KivBase* pHead = nullptr;
  KivBase* pTail = nullptr;
};

#include "engine/core/KivBase.h"

template <class Op>
void ObjectList::forEach(Op op) {
  for (KivBase* o = pHead; o != nullptr; o = o->pNextObject) op(o);
}
