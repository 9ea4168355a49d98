#include <gtest/gtest.h>

#include "engine/core/KivBase.h"
#include "engine/core/ObjectReference.h"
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
