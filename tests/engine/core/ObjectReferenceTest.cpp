/*
 * Checks the two-way link between an ObjectReference and its target: the reference points at the
 * object, and the object's list counts the references to it. A change or death on either side must
 * update the other, so get() turns null when the target dies and the count falls when a reference
 * goes. The last test reads references from packets, where ids are turned into objects by a
 * resolver.
 */
#include <gtest/gtest.h>

#include "engine/core/KivBase.h"
#include "engine/core/ObjectReference.h"
#include "engine/net/Packet.h"
#include "engine/screen/Context.h"
#include "support/TestEngine.h"

TEST(ObjectReference, TargetDeathClearsEveryReferenceToIt) {
  TestEngine engine;
  auto* target = new KivBase();
  ObjectReference first(target);
  ObjectReference second;
  second.set(target);
  EXPECT_EQ(target->references.getCount(), 2);
  delete target;
  EXPECT_EQ(first.get(), nullptr);
  EXPECT_EQ(second.get(), nullptr);
}

TEST(ObjectReference, AReferenceDestroyedFirstLeavesItsTargetsList) {
  TestEngine engine;
  KivBase target;
  {
    // Both references die at the closing brace, while the target still lives.
    ObjectReference r(&target);
    ObjectReference other(&target);
    EXPECT_EQ(target.references.getCount(), 2);
  }
  EXPECT_EQ(target.references.getCount(), 0);
}

TEST(ObjectReference, RetargetingMovesTheReferenceBetweenLists) {
  TestEngine engine;
  KivBase a, b;
  ObjectReference r(&a);
  r.set(&b);
  EXPECT_EQ(a.references.getCount(), 0);
  EXPECT_EQ(b.references.getCount(), 1);
  r.set(nullptr);
  EXPECT_EQ(b.references.getCount(), 0);
}

namespace {
// C++ destroys a derived class's members before its base, so self unlinks while the list in
// KivBase still exists.
struct SelfHolder : KivBase {
  SelfHolder() { self.set(this); }
  ObjectReference self;
};
}  // namespace

TEST(ObjectReference, AnObjectHoldingAReferenceToItselfDiesCleanly) {
  TestEngine engine;
  auto* o = new SelfHolder();
  ObjectReference outside(o);
  EXPECT_EQ(o->references.getCount(), 2);
  delete o;  // its own reference unlinks itself before the list clears the rest
  EXPECT_EQ(outside.get(), nullptr);
}

TEST(ObjectReference, ATypedReadTakesOnlyATargetOfItsClass) {
  TestEngine engine;
  // Static, so that the lambda can reach them without a capture.
  static KivBase* plain = nullptr;
  static KivBase* screen = nullptr;
  KivBase p;
  Context s;
  plain = &p;
  screen = &s;
  Packet::setObjectResolver([](uint32_t id) { return id == 5 ? plain : id == 6 ? screen : nullptr; });
  struct Case {
    uint32_t id;
    const RuntimeClass* kind;
    KivBase* taken;
  };
  // A Context is taken as a Context, a plain KivBase is refused as one, a null kind leaves the
  // class unchecked, and id 0 stands for no object.
  for (const Case& c : {Case{6, &Context::classRecord, &s}, Case{5, &Context::classRecord, nullptr},
                        Case{5, nullptr, &p}, Case{0, &Context::classRecord, nullptr}}) {
    SCOPED_TRACE(c.id);
    Packet out(16);
    uint32_t id = c.id;
    out.doUInt(id);
    auto in = Packet::forReading(out.getBuffer(), out.getLength());
    // Starts out set, so a refused or empty read must also clear the old target.
    ObjectReference r(&p);
    r.serialize(*in, c.kind);
    EXPECT_EQ(r.get(), c.taken);
    // Id 0 is a valid null reference; only an object of the wrong class fails the packet.
    EXPECT_EQ(in->hasFailed(), c.id != 0 && c.taken == nullptr);
  }
  // The resolver leads to objects on this stack, so it is removed before they go.
  Packet::setObjectResolver(nullptr);
}
