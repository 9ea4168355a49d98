#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/Global.h"
#include "engine/core/Kiv.h"
#include "engine/core/KivBase.h"
#include "engine/core/ObjectReference.h"
#include "engine/net/Packet.h"
#include "engine/net/Server.h"
#include "engine/screen/Context.h"
#include "support/GameData.h"
#include "support/TestEngine.h"
#include "support/TestRole.h"

namespace {

std::string* journal = nullptr;

// A node that writes "t<name>" when ticked, "r<name>" when rendered, "~<name>" when deleted,
// and runs an optional action during its tick.
struct Probe : KivBase {
  explicit Probe(char n) : name(n) {}
  ~Probe() override { *journal += std::string("~") + name; }
  void tick(double t, double dt) override {
    *journal += std::string("t") + name;
    if (onTick) onTick();
    KivBase::tick(t, dt);
  }
  void render() override {
    *journal += std::string("r") + name;
    KivBase::render();
  }
  void onApplicationFocusLost() override { *journal += std::string("L") + name; }
  char name;
  std::function<void()> onTick;
};

class KivBaseTest : public ::testing::Test {
 protected:
  void SetUp() override { journal = &text; }
  void TearDown() override { journal = nullptr; }
  TestEngine engine;
  std::string text;
};

}  // namespace

TEST_F(KivBaseTest, TickWalksChildrenInOrderAndDeletesDeadOnesRightAfterTheirTick) {
  KivBase root;
  auto* a = new Probe('a');
  auto* b = new Probe('b');
  auto* c = new Probe('c');
  root.addLast(a);
  root.addLast(b);
  root.addLast(c);
  b->onTick = [b] { b->bDead = true; };
  root.tick(0.0, 0.1);
  EXPECT_EQ(text, "tatb~btc");
  EXPECT_EQ(root.getCount(), 2);

  text.clear();
  c->bDead = true;
  root.render();
  EXPECT_EQ(text, "rarc~c");
}

TEST_F(KivBaseTest, ASiblingAppendedDuringTickIsTickedUnlessTheLastChildAppendedIt) {
  KivBase root;
  auto* a = new Probe('a');
  auto* b = new Probe('b');
  root.addLast(a);
  root.addLast(b);
  a->onTick = [&root, a] {
    a->onTick = nullptr;
    auto* x = new Probe('x');
    x->onTick = [&root, x] {
      x->onTick = nullptr;
      root.addLast(new Probe('y'));
    };
    root.addLast(x);
  };
  root.tick(0.0, 0.1);
  // x was appended while a ran, so it ticks in the same walk; y was appended by the child that
  // was then the last one, whose successor had already been read, so it waits for the next walk.
  EXPECT_EQ(text, "tatbtx");
}

TEST_F(KivBaseTest, ObjectListHoldsLiveObjectsInCreationOrder) {
  int before = kiv->objects.getCount();
  auto* a = new Probe('a');
  auto* b = new Probe('b');
  EXPECT_EQ(kiv->objects.getCount(), before + 2);
  kiv->objects.forEach([](KivBase* o) { o->onApplicationFocusLost(); });
  EXPECT_EQ(text, "LaLb");
  delete a;
  EXPECT_EQ(kiv->objects.getCount(), before + 1);
  EXPECT_EQ(kiv->objects.pTail, b);
  delete b;
}

TEST_F(KivBaseTest, ADeadReplicatedChildGoesThroughTheRunningRoleElseItIsDeletedDirectly) {
  {
    loadGameData();  // the server's start makes the game's controller
    Server server(NetRole::GAME_LOCAL, 1, NetSettings{});
    loadGameData();  // the game's backgrounds
    server.start();
    KivBase root;
    auto* a = new Probe('a');
    server.registerObject(a, 0);
    int id = a->UID;
    root.addLast(a);
    a->bDead = true;
    server.resetOutgoing();
    root.tick(0.0, 0.1);
    EXPECT_EQ(text, "ta~a");
    EXPECT_EQ(root.getCount(), 0);
    EXPECT_EQ(server.lookupObject(static_cast<uint32_t>(id)), nullptr);
    EXPECT_GT(server.getOutgoing().getLength(), 0) << "the destroy call goes to the clients";
  }
  text.clear();
  KivBase root;
  auto* a = new Probe('a');
  a->UID = 42;
  root.addLast(a);
  a->bDead = true;
  root.tick(0.0, 0.1);
  EXPECT_EQ(text, "ta~a");
  EXPECT_EQ(root.getCount(), 0);
}

TEST_F(KivBaseTest, DeletingARegisteredObjectWhileARoleRunsIsFatal) {
  EXPECT_EXIT(
      {
        TestRole role(true);
        auto* a = new KivBase();
        a->UID = 7;
        delete a;
      },
      testing::ExitedWithCode(255),
      "Deletion of registered object 7 is not allowed \\(use NETDELETE instead\\)\\.");
}

TEST_F(KivBaseTest, SerializeCarriesOnlyRegisteredChildren) {
  KivBase parent;
  auto* local = new KivBase();
  auto* shared = new KivBase();
  shared->UID = 5;
  parent.addLast(local);
  parent.addLast(shared);

  Packet out(64);
  parent.serialize(out);
  // has-children bit in a flag byte, then id 5, then the null reference.
  ASSERT_EQ(out.getLength(), 3);
  EXPECT_EQ(out.getBuffer()[0], 0x01);
  EXPECT_EQ(out.getBuffer()[1], 5);
  EXPECT_EQ(out.getBuffer()[2], 0);

  static KivBase* known = nullptr;
  known = shared;
  Packet::setObjectResolver([](uint32_t id) { return id == 5 ? known : nullptr; });
  parent.BasicLink::remove(shared);
  KivBase copy;
  auto in = Packet::forReading(out.getBuffer(), out.getLength());
  copy.serialize(*in);
  Packet::setObjectResolver(nullptr);
  EXPECT_FALSE(in->hasFailed());
  EXPECT_EQ(copy.getCount(), 1);
  EXPECT_EQ(copy.firstChild(), shared);
}

TEST_F(KivBaseTest, SerializeOfOnlyLocalChildrenWritesTrueThenNull) {
  KivBase parent;
  parent.addLast(new KivBase());
  Packet out(16);
  parent.serialize(out);
  ASSERT_EQ(out.getLength(), 2);
  EXPECT_EQ(out.getBuffer()[0], 0x01);
  EXPECT_EQ(out.getBuffer()[1], 0x00);

  KivBase copy;
  auto in = Packet::forReading(out.getBuffer(), out.getLength());
  copy.serialize(*in);
  EXPECT_EQ(copy.getCount(), 0);
}

TEST_F(KivBaseTest, WhatTheWireLinksStaysOneTreeOfBoundedDepth) {
  std::vector<std::unique_ptr<KivBase>> chain;
  chain.push_back(std::make_unique<KivBase>());
  for (int i = 1; i < KivBase::MAX_DEPTH; ++i) {
    auto next = std::make_unique<KivBase>();
    ASSERT_TRUE(chain.back()->canAdopt(next.get())) << i;
    chain.back()->addLast(next.get());
    chain.push_back(std::move(next));
  }
  KivBase loose, stranger;
  EXPECT_FALSE(chain.back()->canAdopt(&loose)) << "one level too deep";
  EXPECT_FALSE(chain[3]->canAdopt(chain[0].get())) << "an ancestor";
  EXPECT_FALSE(chain[3]->canAdopt(chain[3].get())) << "itself";
  EXPECT_FALSE(stranger.canAdopt(chain[5].get())) << "linked elsewhere";
  EXPECT_TRUE(stranger.canAdopt(&loose));
  // A subtree is measured too: the whole chain under a node of its own is one level too deep.
  EXPECT_FALSE(stranger.canAdopt(chain[0].get()));
  for (size_t i = chain.size() - 1; i > 0; --i) chain[i - 1]->BasicLink::remove(chain[i].get());
}

// An object's hit areas hang in a list it holds as a member, outside the tree: the wire must not
// put the object under one of them, where it would hold itself and never be deleted, or be deleted
// twice once one of them goes.
TEST_F(KivBaseTest, AListHeldAsAMemberCountsAsPartOfItsHolder) {
  KivBase holder, list, area, navigator, other;
  list.heldBy = &holder;
  list.addLast(&area);
  EXPECT_FALSE(area.canAdopt(&holder)) << "under its own list's child";
  EXPECT_FALSE(list.canAdopt(&holder)) << "under its own list";
  EXPECT_TRUE(area.canAdopt(&other));
  ASSERT_TRUE(area.canAdopt(&navigator));
  area.addLast(&navigator);
  navigator.leaveIfBelow(&holder);
  EXPECT_EQ(navigator.pOwner, nullptr) << "below the holder through its list";
  list.BasicLink::remove(&area);
}

namespace {

// The children a peer lists, read into a parent of its own: ids as the wire has them (0 ends).
struct ChildList {
  ChildList() {
    byId[1] = &a;
    byId[2] = &b;
    byId[3] = &placed;
    byId[4] = &screenA;
    byId[5] = &screenB;
    current = this;
    Packet::setObjectResolver([](uint32_t id) -> KivBase* {
      auto it = current->byId.find(id);
      return it == current->byId.end() ? nullptr : it->second;
    });
    elsewhere.addLast(&placed);
  }
  ~ChildList() {
    Packet::setObjectResolver(nullptr);
    for (KivBase* o : std::initializer_list<KivBase*>{&a, &b, &placed, &screenA, &screenB})
      if (o->pOwner != nullptr) o->pOwner->remove(o);
    current = nullptr;
  }
  bool read(const std::vector<uint32_t>& ids, const RuntimeClass* kind) {
    Packet out(64);
    bool children = true;
    out.doBool(children);
    for (uint32_t id : ids) {
      uint32_t v = id;
      out.doUInt(v);
    }
    uint32_t end = 0;
    out.doUInt(end);
    auto in = Packet::forReading(out.getBuffer(), out.getLength());
    parent.serializeChildren(*in, kind);
    return !in->hasFailed();
  }
  static inline ChildList* current = nullptr;
  std::map<uint32_t, KivBase*> byId;
  KivBase parent, elsewhere, a, b, placed;
  Context screenA, screenB;
};

// A child that holds its parent by reference, as a player record holds its ship: it tells whether
// the reference still led somewhere while it died.
struct Holder : KivBase {
  ~Holder() override { *sawHeld = held.get() != nullptr; }
  ObjectReference held;
  bool* sawHeld = nullptr;
};

// An object that deletes what it holds by reference from its own destructor, as an enemy does with
// its navigator.
struct Keeper : KivBase {
  ~Keeper() override {
    KivBase* k = kept.get();
    kept.set(nullptr);
    delete k;
  }
  ObjectReference kept;
};

}  // namespace

// Half a list left linked would keep objects that the rest of the read was there to refuse.
TEST_F(KivBaseTest, AChildListFromTheWireIsLinkedWholeOrNotAtAll) {
  struct Case {
    const char* what;
    std::vector<uint32_t> ids;
    bool screensOnly;
    bool good;
  };
  const Case cases[] = {
      {"every child free", {1, 2}, false, true},
      {"the last one placed elsewhere", {1, 3}, false, false},
      {"one named twice", {1, 2, 1}, false, false},
      {"the last one unknown", {1, 2, 9}, false, false},
      {"of the class asked", {4, 5}, true, true},
      {"the last one of another class", {4, 1}, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ChildList list;
    EXPECT_EQ(list.read(c.ids, c.screensOnly ? &Context::classRecord : nullptr), c.good);
    EXPECT_EQ(list.parent.getCount(), c.good ? static_cast<int>(c.ids.size()) : 0);
    EXPECT_EQ(list.placed.pOwner, &list.elsewhere);
    if (c.good) {
      EXPECT_EQ(list.parent.firstChild(), list.byId[c.ids[0]]) << "in the order listed";
    }
  }
}

TEST_F(KivBaseTest, WhileAnObjectDiesNothingItTakesWithItCanReachItAgain) {
  for (bool throughReference : {false, true}) {
    SCOPED_TRACE(throughReference ? "what it holds by reference" : "its child");
    auto* dying = new Keeper();
    auto* holder = new Holder();
    if (throughReference) {
      auto* kept = new KivBase();
      kept->addLast(holder);
      dying->kept.set(kept);
    } else {
      dying->addLast(holder);
    }
    holder->held.set(dying);
    bool sawHeld = true;
    holder->sawHeld = &sawHeld;
    ObjectReference outside(dying);
    delete dying;
    EXPECT_FALSE(sawHeld) << "it would have deleted its holder a second time";
    EXPECT_EQ(outside.get(), nullptr);
  }
}
