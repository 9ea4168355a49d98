/*
 * Keeps a tree of nodes in which each parent links and owns its children. The add methods set
 * pOwner and remove clears it, which is how a destructor knows whether it must still unlink
 * itself.
 */
#include "engine/core/BasicLink.h"

KIV_REGISTER_CLASS(BasicLink, BasicLink, Plain, &RuntimeClass::make<BasicLink>);

// Unlinks first, so the owner's list never holds a node that is being destroyed.
BasicLink::~BasicLink() {
  if (pOwner != nullptr) pOwner->remove(this);
  deleteAll();
}

BasicLink* BasicLink::addFirst(BasicLink* node) {
  node->pPrev = nullptr;
  node->pNext = pFirst;
  if (pFirst != nullptr)
    pFirst->pPrev = node;
  else
    pLast = node;
  pFirst = node;
  node->pOwner = this;
  return node;
}

BasicLink* BasicLink::addLast(BasicLink* node) {
  node->pNext = nullptr;
  node->pPrev = pLast;
  if (pLast != nullptr)
    pLast->pNext = node;
  else
    pFirst = node;
  pLast = node;
  node->pOwner = this;
  return node;
}

// The last child has no pNext to relink, so that case goes to addLast.
BasicLink* BasicLink::insertAfter(BasicLink* node, BasicLink* child) {
  if (child == pLast) return addLast(node);
  node->pPrev = child;
  node->pNext = child->pNext;
  child->pNext->pPrev = node;
  child->pNext = node;
  node->pOwner = this;
  return node;
}

// Past the first child pPrev is never null, so insertAfter can take it.
BasicLink* BasicLink::insertBefore(BasicLink* node, BasicLink* child) {
  if (child == pFirst) return addFirst(node);
  return insertAfter(node, child->pPrev);
}

BasicLink* BasicLink::remove(BasicLink* child) {
  if (child->pPrev != nullptr)
    child->pPrev->pNext = child->pNext;
  else
    pFirst = child->pNext;
  if (child->pNext != nullptr)
    child->pNext->pPrev = child->pPrev;
  else
    pLast = child->pPrev;
  child->pOwner = nullptr;
  return child;
}

// remove clears pOwner before the delete, so the child's destructor doesn't unlink a second time.
void BasicLink::deleteAll() {
  while (pLast != nullptr) delete remove(pLast);
}

int BasicLink::getCount() const {
  int n = 0;
  for (BasicLink* l = pFirst; l != nullptr; l = l->pNext) ++n;
  return n;
}

// A negative index, or one at or past the count, gives null.
BasicLink* BasicLink::getAt(int index) const {
  BasicLink* l = pFirst;
  for (int i = 0; l != nullptr && i < index; ++i) l = l->pNext;
  return index < 0 ? nullptr : l;
}
