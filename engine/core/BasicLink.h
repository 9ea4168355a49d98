// An intrusive doubly linked node that is also the head of its own list of children, and the
// owner of those children: deleting a node deletes its children, from the last to the first.
#pragma once

#include "engine/core/RuntimeClass.h"

class BasicLink : public RuntimeObject {
  KIV_DECLARE_CLASS()

 public:
  BasicLink() = default;
  ~BasicLink() override;
  BasicLink(const BasicLink&) = delete;
  BasicLink& operator=(const BasicLink&) = delete;

  // The node must be in no list; the caller removes it from its old list first.
  BasicLink* addFirst(BasicLink* node);
  BasicLink* addLast(BasicLink* node);
  BasicLink* insertAfter(BasicLink* node, BasicLink* child);
  BasicLink* insertBefore(BasicLink* node, BasicLink* child);
  // The child must be in this list. Its own pPrev and pNext are left as they were.
  BasicLink* remove(BasicLink* child);
  void deleteAll();
  int getCount() const;
  BasicLink* getAt(int index) const;

  BasicLink* pPrev = nullptr;
  BasicLink* pNext = nullptr;
  BasicLink* pFirst = nullptr;
  BasicLink* pLast = nullptr;
  BasicLink* pOwner = nullptr;
  bool bDead = false;
};
