// The base of every object of the object tree: a list node with a timed state, visibility flags,
// a network id, the references that point at it and a place in the engine's list of live objects.
// It ticks and renders its children and deletes those that have marked themselves dead.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>

#include "engine/core/BasicLink.h"
#include "engine/core/ObjectReferenceList.h"
#include "engine/core/ObjectState.h"

class KivBase : public BasicLink, public ObjectState {
  KIV_DECLARE_CLASS()

 public:
  KivBase();
  ~KivBase() override;
  // Every reference to the object is cleared before any of its destructors runs: what it takes
  // with it (its children, what it holds by reference) can then never reach it and delete it a
  // second time, whatever links a peer made.
  static void operator delete(KivBase* object, std::destroying_delete_t);
  // The allocation that pairs with it, and the release of a construction that threw.
  static void* operator new(std::size_t size);
  static void operator delete(void* memory);

  void tick(double time, double frameTime) override;
  virtual void render();
  virtual void onApplicationFocusLost() {}
  virtual void onApplicationFocusGained() {}
  virtual bool queryChildren(uint32_t value);
  virtual void netPostReplicate() {}
  virtual void local_clear();
  virtual void local_add(KivBase* child);
  virtual void local_remove(KivBase* child);
  void serialize(Packet& packet) override;
  // The children as object references (registered ones only). Read, the list is checked whole
  // before any child is linked: one that cannot be adopted, is named twice or is not of `kind`
  // (when given) fails the read and links nothing.
  void serializeChildren(Packet& packet, const RuntimeClass* kind);

  // Remote calls that change a replicated tree on every machine (flags 3).
  void clear();
  void add(KivBase* child);
  void remove(KivBase* child);
  void callNetPostReplicate();
  void setStateRaw(int32_t newState);
  void setState(int32_t newState, double newDelay);

  void local_callNetPostReplicate() { netPostReplicate(); }
  void local_setStateRaw(int32_t newState);
  void local_setState(int32_t newState, double newDelay);

  // Deletes every child by the delete rule, from the last to the first.
  void deleteChildren();
  bool isValidUID() const { return UID > 0; }
  // Whether the child can be linked here: it is in no list, is neither this object nor one of its
  // ancestors, and the tree gets no deeper than MAX_DEPTH. What the wire links is checked so. A
  // list held as a member counts as part of its holder: its holder is among its ancestors.
  bool canAdopt(const KivBase* child) const;
  // Before deleting an object it holds by reference: this object, and every object whose deletion
  // is under way (what deletes this one, through what it held), leaves its list if it sits below
  // that one (the wire can put it there), or that deletion would delete it a second time.
  void leaveIfBelow(const KivBase* held);
  // Whether this object sits somewhere below the other in the tree.
  bool isBelow(const KivBase* other) const;
  // Tick and draw an object held by reference, unless this object sits below it (the wire can put
  // it there): that one ticks and draws this one already, and going on would never end.
  void tickHeld(KivBase* held, double time, double dt);
  void renderHeld(KivBase* held);
  static constexpr int MAX_DEPTH = 256;

  KivBase* firstChild() const { return static_cast<KivBase*>(pFirst); }
  KivBase* nextSibling() const { return static_cast<KivBase*>(pNext); }

  bool bVisible = true;
  bool bSkipVisibility = false;
  int32_t UID = -1;
  // For a list that an object holds as a member (its hit areas, its path's segments): that object,
  // which deletes the list and all under it when it goes.
  KivBase* heldBy = nullptr;
  ObjectReferenceList references;
  KivBase* pPrevObject = nullptr;
  KivBase* pNextObject = nullptr;

 private:
  // A replicated child goes through the running role, so that it dies on every machine.
  void deleteChild(KivBase* child);
};
