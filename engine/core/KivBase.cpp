#include "engine/core/KivBase.h"

#include <unordered_set>
#include <vector>

#include "engine/core/ErrorManager.h"
#include "engine/core/Kiv.h"
#include "engine/core/RpcCall.h"
#include "engine/net/NetRole.h"

KIV_REGISTER_CLASS(KivBase, BasicLink, Plain, &RuntimeClass::make<KivBase>);

namespace {

NetRole* runningRole() {
  return currentNetRole;
}

}  // namespace

KIV_RPC_CLASS(RPC_KivBase_clear, 3, KivBase, &KivBase::local_clear);
KIV_RPC_CLASS_CHECKED(RPC_KivBase_add, 3, KivBase, &KivBase::local_add, KivBase*);
KIV_RPC_CLASS_CHECKED(RPC_KivBase_remove, 3, KivBase, &KivBase::local_remove, KivBase*);
KIV_RPC_CLASS(RPC_KivBase_callNetPostReplicate, 3, KivBase, &KivBase::local_callNetPostReplicate);
KIV_RPC_CLASS(RPC_KivBase_setStateRaw, 3, KivBase, &KivBase::local_setStateRaw, int32_t);
KIV_RPC_CLASS(RPC_KivBase_setState, 3, KivBase, &KivBase::local_setState, int32_t, AsHalf);
KIV_REGISTER_RPC(RPC_KivBase_clear);
KIV_REGISTER_RPC(RPC_KivBase_add);
KIV_REGISTER_RPC(RPC_KivBase_remove);
KIV_REGISTER_RPC(RPC_KivBase_callNetPostReplicate);
KIV_REGISTER_RPC(RPC_KivBase_setStateRaw);
KIV_REGISTER_RPC(RPC_KivBase_setState);

// The wire may name any two objects: one node must never sit in two lists, nor under itself.
bool RPC_KivBase_add::isAcceptable(uint32_t) const {
  return target->canAdopt(std::get<0>(args));
}

bool RPC_KivBase_remove::isAcceptable(uint32_t) const {
  KivBase* child = std::get<0>(args);
  return child != nullptr && child->pOwner == target;
}

// A program without the engine (a service and its datagrams) keeps no list of live objects.
KivBase::KivBase() {
  if (kiv != nullptr) kiv->objects.append(this);
}

namespace {

// The objects whose deletion is under way, the outermost first.
std::vector<KivBase*> dying;

}  // namespace

void KivBase::operator delete(KivBase* object, std::destroying_delete_t) {
  object->references.clear();
  dying.push_back(object);
  object->~KivBase();
  dying.pop_back();
  ::operator delete(object);
}

void* KivBase::operator new(std::size_t size) {
  return ::operator new(size);
}

void KivBase::operator delete(void* memory) {
  ::operator delete(memory);
}

KivBase::~KivBase() {
  if (UID > 0 && runningRole() != nullptr)
    KIV_ERROR("Deletion of registered object %d is not allowed (use NETDELETE instead).", UID);
  deleteChildren();
  if (kiv != nullptr) kiv->objects.remove(this);
}

void KivBase::deleteChild(KivBase* child) {
  NetRole* role = runningRole();
  if (role != nullptr && child->UID > 0)
    role->destroyObject(child);
  else
    delete child;
}

void KivBase::tick(double time, double frameTime) {
  ObjectState::tick(time, frameTime);
  for (KivBase* child = firstChild(); child != nullptr;) {
    KivBase* next = child->nextSibling();
    child->tick(time, frameTime);
    if (child->bDead) deleteChild(child);
    child = next;
  }
}

void KivBase::render() {
  for (KivBase* child = firstChild(); child != nullptr;) {
    KivBase* next = child->nextSibling();
    child->render();
    if (child->bDead) deleteChild(child);
    child = next;
  }
}

bool KivBase::queryChildren(uint32_t value) {
  for (KivBase* child = firstChild(); child != nullptr; child = child->nextSibling()) {
    if (child->queryChildren(value)) return true;
  }
  return false;
}

void KivBase::deleteChildren() {
  while (pLast != nullptr) deleteChild(static_cast<KivBase*>(pLast));
}

void KivBase::local_clear() {
  deleteChildren();
}

void KivBase::local_add(KivBase* child) {
  addLast(child);
}

void KivBase::local_remove(KivBase* child) {
  BasicLink::remove(child);
}

void KivBase::serialize(Packet& packet) {
  serializeChildren(packet, nullptr);
}

void KivBase::serializeChildren(Packet& packet, const RuntimeClass* kind) {
  bool hasChildren = pFirst != nullptr;
  packet.doBool(hasChildren);
  if (!hasChildren) return;
  if (packet.isWriting) {
    for (KivBase* child = firstChild(); child != nullptr; child = child->nextSibling()) {
      if (child->UID > 0) packet.doPointer2(child);
    }
    KivBase* none = nullptr;
    packet.doPointer2(none);
    return;
  }
  // Linked only once the list is known good: half a list left linked would hold objects that the
  // rest of the read was there to refuse.
  std::vector<KivBase*> read;
  // Hashed by the wire's id rather than the address, so that the same list takes the same steps
  // in every run (the fuzz gate's fixed runs rely on it).
  struct ByUid {
    size_t operator()(const KivBase* object) const { return std::hash<int32_t>()(object->UID); }
  };
  std::unordered_set<KivBase*, ByUid> named;
  KivBase* child = nullptr;
  while (packet.doPointer2(child)) {
    if (!canAdopt(child) || (kind != nullptr && !child->getRuntimeClass()->isKindOf(kind)) ||
        !named.insert(child).second) {
      packet.markFailed();
      return;
    }
    read.push_back(child);
  }
  if (packet.hasFailed()) return;
  for (KivBase* c : read) addLast(c);
}

namespace {

// The height of the subtree under the node (1 for a node without children), counted no further
// than past the limit.
int heightUpTo(const BasicLink* node, int limit) {
  int height = 1;
  for (const BasicLink* c = node->pFirst; c != nullptr && height <= limit; c = c->pNext) {
    int h = 1 + heightUpTo(c, limit - 1);
    if (h > height) height = h;
  }
  return height;
}

// What a node hangs from: its owner, or for a list held as a member, its holder.
const BasicLink* above(const BasicLink* node) {
  if (node->pOwner != nullptr) return node->pOwner;
  const auto* list = dynamic_cast<const KivBase*>(node);
  return list != nullptr ? list->heldBy : nullptr;
}

}  // namespace

void KivBase::leaveIfBelow(const KivBase* held) {
  for (KivBase* object : dying)
    if (object != this && object->pOwner != nullptr && object->isBelow(held)) object->pOwner->remove(object);
  if (pOwner != nullptr && isBelow(held)) pOwner->remove(this);
}

bool KivBase::isBelow(const KivBase* other) const {
  if (other == nullptr) return false;
  for (const BasicLink* n = above(this); n != nullptr; n = above(n))
    if (n == other) return true;
  return false;
}

void KivBase::tickHeld(KivBase* held, double time, double dt) {
  if (held != nullptr && !isBelow(held)) held->tick(time, dt);
}

void KivBase::renderHeld(KivBase* held) {
  if (held != nullptr && !isBelow(held)) held->render();
}

bool KivBase::canAdopt(const KivBase* child) const {
  if (child == nullptr || child->pOwner != nullptr) return false;
  int depth = 0;
  for (const BasicLink* n = this; n != nullptr; n = above(n)) {
    if (n == child) return false;
    ++depth;
  }
  // Ticking and drawing walk the tree recursively: a chain as deep as the wire could make it
  // would run out of stack.
  return depth + heightUpTo(child, MAX_DEPTH - depth) <= MAX_DEPTH;
}

void KivBase::clear() {
  RPC_KivBase_clear(this).issue();
}

void KivBase::add(KivBase* child) {
  RPC_KivBase_add(this, child).issue();
}

void KivBase::remove(KivBase* child) {
  RPC_KivBase_remove(this, child).issue();
}

void KivBase::callNetPostReplicate() {
  RPC_KivBase_callNetPostReplicate(this).issue();
}

void KivBase::setStateRaw(int32_t newState) {
  RPC_KivBase_setStateRaw(this, newState).issue();
}

void KivBase::setState(int32_t newState, double newDelay) {
  RPC_KivBase_setState(this, newState, AsHalf{newDelay}).issue();
}

void KivBase::local_setStateRaw(int32_t newState) {
  state = newState;
}

void KivBase::local_setState(int32_t newState, double newDelay) {
  if (newDelay == 0.0) {
    ObjectState::setState(newState, 0.0, false);
    return;
  }
  NetRole* role = runningRole();
  if (role != nullptr && role->isServer) {
    bool saved = role->bExecutesOnClient;
    role->bExecutesOnClient = false;
    ObjectState::setState(newState, newDelay, false);
    role->bExecutesOnClient = saved;
  } else {
    bool saved = role != nullptr && role->bExecutesOnServer;
    if (role != nullptr) role->bExecutesOnServer = false;
    // A client never switches on its own: the switch arrives from the server.
    ObjectState::setState(newState, 999999.0, false);
    if (role != nullptr) role->bExecutesOnServer = saved;
  }
}
