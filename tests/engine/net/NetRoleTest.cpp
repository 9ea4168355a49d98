/*
 * Tests how objects are replicated between a server and its clients. Whole sessions run over a
 * simulated link that loses and repeats messages, and their worlds are compared; single roles read
 * messages put together by hand; playback clients read hand-made recordings. Mover and its calls
 * stand in for game objects: a call is issued while the issuing role is in currentNetRole, and its
 * flag value decides which sides run the body. Objects are matched between machines by id, so a
 * client's copy is looked up by the UID of the server's object.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/GameVersion.h"
#include "engine/core/Kiv.h"
#include "engine/core/ResourceManager.h"
#include "engine/core/RpcCall.h"
#include "engine/core/RuntimeClassManager.h"
#include "engine/graphics/FontQuad.h"
#include "engine/graphics/FontQuadCacheEntry.h"
#include "engine/net/NetRole.h"
#include "engine/net/Node.h"
#include "engine/screen/ContextManager.h"
#include "game/core/PlayerInfo.h"
#include "game/core/RootObject.h"
#include "platform/Fs.h"
#include "support/FatalError.h"
#include "support/GraphicsFixture.h"
#include "support/Session.h"
#include "support/TestFont.h"
#include "support/TestRole.h"

namespace {

// A replicated object of these tests: a position that a shared call moves, a flash that only
// clients show, a request that a client may send, and draws of the shared generator.
struct Mover : KivBase {
  KIV_DECLARE_CLASS()

 public:
  // Writes and reads alike, so the order of the fields is the wire layout. Only x and rolled
  // travel; the other counters stay on each machine and show what ran there.
  void serialize(Packet& p) override {
    KivBase::serialize(p);
    p.doFloat(x);
    p.doInt(rolled);
  }
  void netPostReplicate() override { ++posts; }
  void local_move(float dx) { x += dx; }
  void local_flash() { ++flashes; }
  void local_ask(int32_t n) { asked += n; }
  void local_roll() {
    // Both draws demand a role that executes on both sides, so this body may run only through a
    // call flagged for both. The float adds 0 to 7 after truncation, so that a mismatch in either
    // kind of draw shows in the result.
    rolled = currentNetRole->netRandom.getI(1000000) + static_cast<int>(currentNetRole->netRandom.getF(8.0f));
  }
  void local_spawnChild();
  float x = 0.0f;
  int32_t rolled = 0;
  int posts = 0;
  int flashes = 0;
  int asked = 0;
};

// The number says where the body runs: 3 on the server and the clients, 2 on clients only, 5 on
// the server only, but with leave for a client to send it.
KIV_RPC_CLASS(RPC_Mover_move, 3, Mover, &Mover::local_move, float);
KIV_RPC_CLASS(RPC_Mover_flash, 2, Mover, &Mover::local_flash);
KIV_RPC_CLASS(RPC_Mover_ask, 5, Mover, &Mover::local_ask, int32_t);
KIV_RPC_CLASS(RPC_Mover_roll, 3, Mover, &Mover::local_roll);
KIV_RPC_CLASS(RPC_Mover_spawnChild, 3, Mover, &Mover::local_spawnChild);

// Every machine makes the child in the same order and gives it the next id of its own counter.
void Mover::local_spawnChild() {
  auto* child = new Mover();
  // Id 0 asks for the role's next number. No spawn is sent from a shared body, so server and
  // client agree on the child's id only if their counters are equal at this point.
  currentNetRole->registerObject(child, 0);
  add(child);
}

// The server's own code: what a game object does in its tick.
struct OnServer {
  // Makes the server current for one scope and puts the earlier role back at its end, also when an
  // assertion returns early.
  explicit OnServer(Session& s) : saved(currentNetRole) { currentNetRole = s.server.get(); }
  ~OnServer() { currentNetRole = saved; }
  NetRole* saved;
};

// The same for any role, used where a test acts as a client.
struct OnRole {
  explicit OnRole(NetRole& r) : saved(currentNetRole) { currentNetRole = &r; }
  ~OnRole() { currentNetRole = saved; }
  NetRole* saved;
};

// Returns the server's own object. It is registered before it is linked, because a call can name
// an object only by an id it already has.
Mover* spawnMover(Session& s) {
  OnServer server(s);
  auto* m = new Mover();
  s.server->registerObject(m, 0);
  s.server->root->add(m);
  return m;
}

// Null when the role has no object of this id, or one of another class.
template <class T>
T* find(NetRole& role, int id) {
  return dynamic_cast<T*>(role.lookupObject(static_cast<uint32_t>(id)));
}

const LossyLink::Faults kRough{0.2, 0.1, 0.0, 0.2};

}  // namespace

KIV_REGISTER_CLASS(Mover, KivBase, Hashed, &RuntimeClass::make<Mover>);
KIV_REGISTER_RPC(RPC_Mover_move);
KIV_REGISTER_RPC(RPC_Mover_flash);
KIV_REGISTER_RPC(RPC_Mover_ask);
KIV_REGISTER_RPC(RPC_Mover_roll);
KIV_REGISTER_RPC(RPC_Mover_spawnChild);

TEST(NetRoleWire, CommandsShareTheMessagesFlagBytes) {
  TestEngine engine;
  TestRole server(true);
  KivBase a, b;
  // An id of 300 takes two bytes on the wire: the low seven bits 0x2C with the continuation bit
  // give 0xAC, then 0x02 follows. The id 5 does not appear at all, since a plain spawn sends only
  // the class.
  a.UID = 5;
  b.UID = 300;
  Packet p(64);
  server.sendSpawnObj(&a, &p);
  auto context = std::make_unique<Context>();
  server.sendSpawnObj(context.get(), &p);
  const uint8_t kivBase = static_cast<uint8_t>(KivBase::classRecord.id);
  const uint8_t contextId = static_cast<uint8_t>(Context::classRecord.id);
  // Class ids below 128 take one byte each. Both commands then fit the expected three bytes: one
  // flag byte holding the two 2-bit commands, and two class ids.
  ASSERT_LT(KivBase::classRecord.id, 128);
  ASSERT_LT(Context::classRecord.id, 128);
  EXPECT_EQ(std::vector<uint8_t>(p.getBuffer(), p.getBuffer() + p.getLength()),
            (std::vector<uint8_t>{0x00, kivBase, contextId}));
  Packet named(64);
  server.sendSpawnNamed(&b, &named);
  EXPECT_EQ(std::vector<uint8_t>(named.getBuffer(), named.getBuffer() + named.getLength()),
            (std::vector<uint8_t>{0x01, kivBase, 0xAC, 0x02}));
  // These ids were set by hand and no role knows them, so they are taken back before the objects
  // go.
  a.UID = b.UID = -1;
}

TEST(NetRoleWire, ASnapshotSpawnsEveryObjectByAscendingIdThenCopiesThem) {
  TestEngine engine;
  TestRole server(true);
  std::vector<std::unique_ptr<KivBase>> objects;
  // Registered out of order, so that the ascending order below can only come from the ids. Spawns
  // go first because a copy may name other objects, which must exist by then.
  for (int id : {1, 5, 3}) {
    objects.push_back(std::make_unique<KivBase>());
    server.registerObject(objects.back().get(), id);
  }
  Packet p(NetRole::MESSAGE_CAPACITY);
  ASSERT_TRUE(server.writeSnapshot(p));
  auto in = Packet::forReading(p.getBuffer(), p.getLength());
  std::vector<std::string> seen;
  // A failed read would stop the position from advancing as expected, so it ends the loop as well.
  while (in->getPosition() < in->getLength() && !in->hasFailed()) {
    uint8_t command = 0;
    in->doBits(command, 2);
    uint32_t a = 0, b = 0;
    in->doUInt(a);
    // In a spawn the first number is the class id and the object's id follows; in a copy it is
    // already the object's id.
    if (command == 1) {
      in->doUInt(b);
      seen.push_back("S" + std::to_string(b));
    } else {
      // These objects have no children, so the flag is false and no list of ids follows it.
      bool children = true;
      in->doBool(children);
      seen.push_back("C" + std::to_string(a));
    }
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"S1", "S3", "S5", "C1", "C3", "C5"}));
  // A role deletes whatever is still registered when it ends, but these objects belong to the
  // vector.
  for (auto& o : objects) server.unregisterObject(o.get());
}

TEST(NetRoleClock, OneStepPerTwentiethOfASecondAtMostOnePerFrame) {
  // One second of 0.01 s frames gives all 20 steps. With 0.1 s frames there are only ten chances,
  // and missed steps are not made up, so 10 remain.
  for (auto [frame, expectedSteps] : {std::pair{0.01, 20}, {0.1, 10}}) {
    FakeClock fake;
    TestEngine engine;
    kiv->timer.period = frame;
    TestRole role(true);
    int steps = 0;
    // Adding 0.5 rounds the quotient, so that one a hair below a whole number does not lose a
    // frame.
    for (int i = 0; i < static_cast<int>(1.0 / frame + 0.5); ++i) {
      fake.advance(frame);
      kiv->timer.wait();
      role.tick(0.0, 0.0);
      if (role.stepped) ++steps;
    }
    EXPECT_EQ(steps, expectedSteps) << "frames of " << frame;
    EXPECT_EQ(currentNetRole, nullptr) << "the role is current only while it ticks";
  }
}

TEST(NetRoleReplication, EveryClientHoldsTheServersWorldUnderARoughLinkAlsoALateJoiner) {
  Session s(7, kRough);
  s.addClients({"Ann", "Bob", "Cy"});
  ASSERT_TRUE(s.runUntil([&] { return s.allConnected(); }, 30.0));
  std::vector<Mover*> movers;
  for (int i = 0; i < 12; ++i) movers.push_back(spawnMover(s));
  for (int frame = 0; frame < 300; ++frame) {
    // Dee joins halfway and has to get the movers and children made so far from a snapshot, not
    // from the calls that made them.
    if (frame == 150) s.addClient(Session::playerNamed("Dee"));
    {
      OnServer server(s);
      if (Mover* m = movers[static_cast<size_t>(frame) % movers.size()]) {
        // The distances are multiples of 0.5, so the sums are exact in a float and the worlds can
        // be compared for equality.
        RPC_Mover_move(m, 1.5f + static_cast<float>(frame % 7)).issue();
        // Frames 0, 40 and so on up to 280 make eight children, under movers 0, 4 and 8 only.
        // Mover 3, destroyed at frame 200, never has one, so the count below loses exactly one
        // object.
        if (frame % 40 == 0) RPC_Mover_spawnChild(m).issue();
      }
      if (frame == 200) {
        s.server->destroyObject(movers[3]);
        // The object is gone, and the null makes later frames pass over its slot.
        movers[3] = nullptr;
      }
    }
    s.frame();
  }
  ASSERT_TRUE(s.runUntil([&] { return s.allConnected(); }, 30.0));
  // Quiet time for lost messages to be sent again and for the last spawn shield to run out; the
  // count below has no place for a shield.
  s.run(8.0);
  // Adds up to 57. Each of the four players counts for six: its record and the five parts of its
  // ship.
  EXPECT_EQ(s.server->getObjectCount(), 2u + 12u + 4u * 6u + 12u - 1u + 8u)
      << "root, players node, the controller with its background, field, display and eight layers, the "
         "players "
         "with their ships (ship, weapon, super weapon, add-on node, hit sphere), movers, children";
  for (auto& c : s.clients) {
    EXPECT_EQ(worldDifference(*s.server, *c), "") << c->settings.playerName;
    EXPECT_EQ(c->quitReason, 0) << c->settings.playerName << " never lost its server";
  }
  // Index 3 is Dee, who joined last.
  EXPECT_EQ(find<Mover>(*s.clients[3], movers[0]->UID)->posts, 1) << "a snapshot copy runs the hook once";
  // Without these two checks the test could pass over a link that happened to do no harm.
  EXPECT_GT(s.link->dropped, 0);
  EXPECT_GT(s.link->duplicated, 0);
}

TEST(NetRoleReplication, EachFlagValueRunsExactlyOnTheSidesItNames) {
  Session s(3);
  s.addClient(Session::playerNamed("Ann"));
  s.addClient(Session::playerNamed("Bob"));
  ASSERT_TRUE(s.runUntil([&] { return s.allConnected(); }, 10.0));
  Mover* m = spawnMover(s);
  // Gives the spawn time to arrive, so that the clients have a copy when the calls name it.
  s.run(0.5);
  {
    OnServer server(s);
    // Issued on the server, the three calls split by flag: the move runs everywhere, the flash
    // only on the clients and the request only here.
    RPC_Mover_move(m, 2.0f).issue();
    RPC_Mover_flash(m).issue();
    RPC_Mover_ask(m, 10).issue();
  }
  s.run(0.5);
  EXPECT_EQ(m->x, 2.0f);
  EXPECT_EQ(m->flashes, 0);
  EXPECT_EQ(m->asked, 10);
  for (auto& c : s.clients) {
    Mover* copy = find<Mover>(*c, m->UID);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->x, 2.0f);
    EXPECT_EQ(copy->flashes, 1);
    EXPECT_EQ(copy->asked, 0);
  }
  Client& ann = *s.clients[0];
  Mover* annCopy = find<Mover>(ann, m->UID);
  {
    OnRole client(ann);
    RPC_Mover_flash(annCopy).issue();
    // Sent from a client, the request adds 5 to the 10 the server already has, and Ann's own copy
    // stays at 0.
    RPC_Mover_ask(annCopy, 5).issue();
  }
  s.run(0.5);
  EXPECT_EQ(annCopy->flashes, 2) << "runs at once on the client that issues it";
  EXPECT_EQ(find<Mover>(*s.clients[1], m->UID)->flashes, 1) << "and nowhere else";
  EXPECT_EQ(m->flashes, 0);
  EXPECT_EQ(m->asked, 15) << "the request runs on the server";
  EXPECT_EQ(annCopy->asked, 0);
}

TEST(NetRoleReplication, TwoRolesSeededAlikeDrawAlike) {
  Session s(11);
  s.addClient();
  ASSERT_TRUE(s.runUntil([&] { return s.allConnected(); }, 10.0));
  Mover* m = spawnMover(s);
  std::vector<int32_t> onServer, onClient;
  for (int i = 0; i < 5; ++i) {
    {
      OnServer server(s);
      RPC_Mover_roll(m).issue();
    }
    // Four steps, enough for the call to reach the client before both results are read.
    s.run(0.2);
    onServer.push_back(m->rolled);
    onClient.push_back(find<Mover>(*s.clients[0], m->UID)->rolled);
  }
  EXPECT_EQ(onServer, onClient);
  // A generator that never moved on would also give equal lists, so two successive rolls must
  // differ.
  EXPECT_NE(onServer[0], onServer[1]);
}

TEST(NetRoleReplication, AServerOnlyObjectIsSpawnedOnceAndASharedOneNever) {
  TestEngine engine;
  TestRole server(true);
  KivBase a, b;
  server.registerObject(&a, 0);
  // One flag byte and a one-byte class id.
  EXPECT_EQ(server.getOutgoing().getLength(), 2) << "one SPAWNOBJ";
  server.resetOutgoing();
  // With both sides executing, each machine makes the object itself, so nothing is sent. The id
  // counter still moves on, which keeps the machines' numbering alike.
  server.bExecutesOnServer = server.bExecutesOnClient = true;
  server.registerObject(&b, 0);
  EXPECT_EQ(server.getOutgoing().getLength(), 0);
  EXPECT_EQ(b.UID, a.UID + 1);
  server.unregisterObject(&a);
  server.unregisterObject(&b);
}

namespace {

// A client's view of the wire: messages built command by command and handed to its receive path.
struct ClientFixture {
  TestEngine engine;
  TestRole client{false};
  Packet message{NetRole::MESSAGE_CAPACITY};

  // The commands are 0 for a spawn without an id, 1 for a spawn with one, 2 for a copy and 3 for a
  // call.
  void command(int c) {
    auto bits = static_cast<uint8_t>(c);
    message.doBits(bits, 2);
  }
  void uint(uint32_t v) { message.doUInt(v); }
  void spawnNamed(const RuntimeClass& record, uint32_t id) {
    command(1);
    uint(static_cast<uint32_t>(record.id));
    uint(id);
  }
  // Hands over what was written so far as one message, then puts the packet back into an empty,
  // writing state for the next one.
  void deliver() {
    auto in = Packet::forReading(message.getBuffer(), message.getLength());
    client.onReceive(*in);
    message.isWriting = true;
    message.reset();
  }
  bool mapped(uint32_t id) const { return client.lookupObject(id) != nullptr; }
};

}  // namespace

TEST(NetRoleReceive, AFaultyCommandDropsTheRestOfItsMessageAndNothingElse) {
  // Each write appends its faulty command between two good spawns of the same message, so that the
  // test can tell what ran before it from what came after.
  struct Case {
    const char* what;
    std::function<void(ClientFixture&)> write;
  };
  const Case cases[] = {
      {"class id beyond the registry",
       [](ClientFixture& f) {
         f.command(0);
         // The size of the class array is the first number past its last entry.
         f.uint(static_cast<uint32_t>(RuntimeClassManager::getInstance()->classArray.size()));
       }},
      {"class without a factory",
       [](ClientFixture& f) {
         f.command(0);
         f.uint(static_cast<uint32_t>(ContextManager::classRecord.id));
       }},
      {"spawn of a call class", [](ClientFixture& f) { f.spawnNamed(RPC::classRecord, 70); }},
      {"call of an object class",
       [](ClientFixture& f) {
         f.command(3);
         f.uint(static_cast<uint32_t>(KivBase::classRecord.id));
       }},
      {"copy of an unknown id",
       [](ClientFixture& f) {
         f.command(2);
         f.uint(999);
       }},
      {"an id already mapped", [](ClientFixture& f) { f.spawnNamed(Mover::classRecord, 50); }},
      {"a second root", [](ClientFixture& f) { f.spawnNamed(RootObject::classRecord, 1); }},
      {"a second root under another id", [](ClientFixture& f) { f.spawnNamed(RootObject::classRecord, 70); }},
      {"a root that is its own players node",
       [](ClientFixture& f) {
         f.command(2);
         f.uint(1);
         bool children = false;
         f.message.doBool(children);
         f.uint(0);  // no game controller
         f.uint(1);  // the players: the root itself
         f.uint(0);  // no overlay
         f.uint(500);
       }},
      {"an integer cut off",
       [](ClientFixture& f) {
         f.command(0);
         // The high bit says that the integer goes on, so the reader takes the bytes behind it,
         // which belong to the next command, as its rest.
         uint8_t open = 0x80;
         f.message.doBytes(&open, 1);
       }},
      {"a child linked elsewhere",
       [](ClientFixture& f) {
         f.command(2);
         f.uint(60);
         bool children = true;
         f.message.doBool(children);
         // Object 50 got the root as its owner in the setup, so it cannot become a child of 60 as
         // well. The 0 after it closes the list.
         f.uint(50);  // already a child of the root
         f.uint(0);
       }},
      {"a parent linked under its own child",
       [](ClientFixture& f) {
         // Calls that the engine registers itself are found by the hash of their name.
         auto add = static_cast<uint32_t>(
             RuntimeClassManager::getInstance()->byName(RuntimeClass::hashName("RPC_KivBase_add"))->id);
         f.command(3);
         f.uint(add);
         // The owner comes first, then the child. This first link, 80 under 60, is allowed; the
         // second would put 60 under 80 and close a ring.
         f.uint(60);
         f.uint(80);
         f.command(3);
         f.uint(add);
         f.uint(80);
         f.uint(60);
       }},
      {"the root destroyed",
       [](ClientFixture& f) {
         f.command(3);
         f.uint(static_cast<uint32_t>(RuntimeClassManager::getInstance()
                                          ->byName(RuntimeClass::hashName("RPC_RootObject_destroyObject"))
                                          ->id));
         // The call runs on object 1, the root, and names object 1 as what to destroy.
         f.uint(1);
         f.uint(1);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ClientFixture f;
    f.spawnNamed(RootObject::classRecord, 1);
    f.spawnNamed(Mover::classRecord, 50);
    f.spawnNamed(Mover::classRecord, 60);
    f.deliver();
    {
      OnRole client(f.client);
      ASSERT_NE(f.client.root, nullptr);
      // Linked locally, without a message: 50 has an owner and 60 has none. The cases build on
      // this, and the checks at the end expect it unchanged.
      f.client.root->addLast(f.client.lookupObject(50));
    }
    // 80, the faulty command and 81 travel in one message.
    f.spawnNamed(Mover::classRecord, 80);
    c.write(f);
    f.spawnNamed(Mover::classRecord, 81);
    f.deliver();
    EXPECT_TRUE(f.mapped(80)) << "the commands before it ran";
    EXPECT_FALSE(f.mapped(81)) << "the rest was dropped";
    EXPECT_TRUE(f.mapped(1));
    EXPECT_EQ(f.client.lookupObject(50)->pOwner, f.client.root);
    EXPECT_EQ(f.client.lookupObject(60)->pOwner, nullptr);
    f.spawnNamed(Mover::classRecord, 82);
    f.deliver();
    EXPECT_TRUE(f.mapped(82)) << "the next message is handled as usual";
  }
}

// A server's calls can reach a client before it has a root (a game): what a body deletes there
// is dropped there alone, children and all, rather than through a root it lacks.
TEST(NetRoleReceive, WhatACallDeletesOnAClientWithoutARootIsDroppedThereAlone) {
  ClientFixture f;
  // Writes a call as its command, its class id and then the ids in order, the object it runs on
  // first.
  auto call = [&](const char* name, std::initializer_list<uint32_t> ids) {
    f.command(3);
    f.uint(
        static_cast<uint32_t>(RuntimeClassManager::getInstance()->byName(RuntimeClass::hashName(name))->id));
    for (uint32_t id : ids) f.uint(id);
  };
  f.spawnNamed(Mover::classRecord, 50);
  f.spawnNamed(Mover::classRecord, 60);
  f.spawnNamed(Mover::classRecord, 70);
  // Makes a chain: 50 owns 60, which owns 70.
  call("RPC_KivBase_add", {50, 60});
  call("RPC_KivBase_add", {60, 70});
  f.deliver();
  ASSERT_EQ(f.client.root, nullptr);
  ASSERT_EQ(f.client.lookupObject(60)->pOwner, f.client.lookupObject(50));
  // The count covers every object of the engine, so only its change means something.
  const int alive = kiv->objects.getCount();
  call("RPC_KivBase_clear", {50});
  f.spawnNamed(Mover::classRecord, 80);
  f.deliver();
  EXPECT_TRUE(f.mapped(50));
  EXPECT_EQ(f.client.lookupObject(50)->firstChild(), nullptr);
  EXPECT_FALSE(f.mapped(60));
  EXPECT_FALSE(f.mapped(70));
  EXPECT_TRUE(f.mapped(80)) << "the rest of the message ran";
  // Clearing 50 deletes 60 and, with it, 70; the spawn of 80 adds one.
  EXPECT_EQ(kiv->objects.getCount(), alive - 2 + 1);
}

// What an object deletes by reference (an enemy what it carries) goes the same way.
TEST(NetRoleReceive, AnObjectDeletedByReferenceOnAClientWithoutARootIsDroppedThereAlone) {
  ClientFixture f;
  f.spawnNamed(Mover::classRecord, 50);
  f.deliver();
  ASSERT_EQ(f.client.root, nullptr);
  const int alive = kiv->objects.getCount();
  {
    // The deletion works on the current role, so the client must be current for its map to forget
    // the object.
    OnRole running(f.client);
    RootObject::deleteObject(f.client.lookupObject(50));
  }
  EXPECT_FALSE(f.mapped(50));
  EXPECT_EQ(kiv->objects.getCount(), alive - 1);
}

// The wire may link a registered object under one the role never registered: the role's end
// deletes it all the same.
TEST(NetRoleReceive, ARegisteredObjectUnderAnUnregisteredOneGoesWithTheRole) {
  TestEngine engine;
  // Declared outside the inner block, so it outlives the role and can be looked at afterwards.
  auto unregistered = std::make_unique<KivBase>();
  const int before = kiv->objects.getCount();
  {
    TestRole client(false);
    Packet message(NetRole::MESSAGE_CAPACITY);
    auto spawn = static_cast<uint8_t>(1);
    message.doBits(spawn, 2);
    auto classId = static_cast<uint32_t>(Mover::classRecord.id);
    uint32_t id = 50;
    message.doUInt(classId);
    message.doUInt(id);
    client.onReceive(*Packet::forReading(message.getBuffer(), message.getLength()));
    KivBase* object = client.lookupObject(50);
    ASSERT_NE(object, nullptr);
    // Asks first, as addLast relies on the object being free to take and on no ring arising.
    ASSERT_TRUE(unregistered->canAdopt(object));
    unregistered->addLast(object);
  }
  // The deleted object also left its parent's list, so no dangling child remains there.
  EXPECT_EQ(unregistered->firstChild(), nullptr);
  EXPECT_EQ(kiv->objects.getCount(), before) << "the registered one went with the role";
}

TEST(NetRoleReceive, TheServerTakesOnlyRequestsFromAClient) {
  Session s(5);
  Client& ann = s.addClient();
  ASSERT_TRUE(s.runUntil([&] { return s.allConnected(); }, 10.0));
  Mover* m = spawnMover(s);
  // Past the ship's spawn shield, so that the count of objects stands still.
  s.run(5.0);
  size_t objects = s.server->getObjectCount();
  Mover* copy = find<Mover>(ann, m->UID);
  {
    OnRole client(ann);
    // These three go out together. The server runs the first request, refuses the spawn and drops
    // what follows it, so the second request is lost and asked ends at 1.
    RPC_Mover_ask(copy, 1).issue();
    ann.sendSpawnObj(copy);
    RPC_Mover_ask(copy, 1).issue();
  }
  s.run(0.2);
  {
    // What only a changed client would send: a call that a client may not make.
    OnRole client(ann);
    RPC_Mover_move call(copy, 4.0f);
    // Sending the call directly puts it on the wire, whatever its flag would make issue() do on a
    // client. The server refuses it, so x stays 0, and Ann stays connected.
    ann.sendRPC(call);
  }
  s.run(0.5);
  EXPECT_EQ(m->asked, 1);
  EXPECT_EQ(s.server->getObjectCount(), objects);
  EXPECT_EQ(m->x, 0.0f);
  EXPECT_EQ(s.server->getNodeCount(), 1);
}

namespace {

// The role must already have a root, as the result of the cast is used without a check. Null means
// that no player belongs to this owner.
PlayerInfo* playerOf(NetRole& role, uint32_t owner) {
  return dynamic_cast<RootObject*>(role.root)->findPlayerInfo(owner);
}

// The client's own record samples nothing, so that only the requests of the test reach the server.
void quiet(Client& client) {
  playerOf(client, client.hostUID)->ownerHost = 0;
}

}  // namespace

TEST(NetRoleReceive, AClientTouchesOnlyItsOwnPlayerRecord) {
  Session s(9);
  Client& ann = s.addClient(Session::playerNamed("Ann"));
  Client& bob = s.addClient(Session::playerNamed("Bob"));
  ASSERT_TRUE(s.runUntil([&] { return s.allConnected(); }, 10.0));
  s.run(0.5);
  const RuntimeClass* sendInput =
      RuntimeClassManager::getInstance()->byName(RuntimeClass::hashName("RPC_PlayerInfo_sendInput"));
  // The same two players as the server and each client hold them; checks read the server's
  // records, requests go through the clients'.
  PlayerInfo* annOnServer = playerOf(*s.server, ann.hostUID);
  PlayerInfo* bobOnServer = playerOf(*s.server, bob.hostUID);
  ASSERT_NE(annOnServer, nullptr);
  ASSERT_NE(bobOnServer, nullptr);
  PlayerInfo* bobAtAnn = playerOf(ann, bob.hostUID);
  PlayerInfo* annAtAnn = playerOf(ann, ann.hostUID);
  PlayerInfo* bobAtBob = playerOf(bob, bob.hostUID);
  quiet(ann);
  quiet(bob);
  const plat::math::Vec3 here{10.0f, 20.0f, 0.0f};
  const plat::math::Vec3 there{30.0f, 40.0f, 0.0f};
  const plat::math::Vec3 nowhere{};

  struct Case {
    const char* what;
    std::function<void()> send;
    bool takes;
  };
  // Writes a sendInput call by hand, so that it can name a target for which the client has no
  // player record.
  auto raw = [&](uint32_t target) {
    return [&, target] {
      Packet& out = ann.getOutgoing();
      uint8_t command = 3;
      out.doBits(command, 2);
      auto id = static_cast<uint32_t>(sendInput->id);
      out.doUInt(id);
      uint32_t t = target;
      out.doUInt(t);
      plat::math::Vec3 v;
      out.doVector2(v);
      out.doVector2(v);
    };
  };
  const Case cases[] = {
      {"its own record", [&] { annAtAnn->sendInput(here, here, true, false, 30, 'a', false); }, true},
      {"another player's record", [&] { bobAtAnn->sendInput(here, here, true, false, 30, 'a', false); },
       false},
      {"another class", raw(1), false},
      {"id 0", raw(0), false},
      {"an unknown id", raw(99999), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Both positions are reset before each case, so that a request accepted earlier cannot pass
    // for one accepted now.
    annOnServer->pointerPos = bobOnServer->pointerPos = nowhere;
    {
      OnRole client(ann);
      c.send();
      // Behind it, a request that is sound in itself: it runs only when the message was not cut.
      annAtAnn->sendInput(there, here, false, false, 31, 'b', false);
    }
    s.run(0.3);
    EXPECT_EQ(bobOnServer->pointerPos, nowhere);
    // When the first request is accepted, the second runs too and leaves there, not here. When it
    // is refused, the rest is dropped with it and the position stays nowhere.
    EXPECT_EQ(annOnServer->pointerPos, c.takes ? there : nowhere);
  }
  {
    OnRole client(ann);
    // Sent by Ann through Bob's record, so it must reach nobody under his name.
    bobAtAnn->sendChatMessage("I am Bob");
  }
  {
    OnRole client(bob);
    bobAtBob->sendInput(here, here, true, false, 44, 'c', false);
  }
  s.run(0.5);
  EXPECT_EQ(bobOnServer->pointerPos, here) << "the server goes on serving the others";
  for (const std::string& line : bob.getMessages())
    EXPECT_EQ(line.find("I am Bob"), std::string::npos) << line;
}

TEST(NetRoleReceive, AFloodOfRequestsIsCutAtTheStepsBound) {
  Session s(4);
  Client& ann = s.addClient();
  ASSERT_TRUE(s.runUntil([&] { return s.allConnected(); }, 10.0));
  Mover* m = spawnMover(s);
  s.run(0.5);
  {
    OnRole client(ann);
    // Issued within one frame, before the client has a step in which to send them apart.
    for (int i = 0; i < 1000; ++i) RPC_Mover_ask(find<Mover>(ann, m->UID), 1).issue();
  }
  s.run(0.5);
  // Ten more steps pass before this check, so the calls above the bound were dropped and not put
  // off to a later step.
  EXPECT_EQ(m->asked, NetRole::MAX_CLIENT_CALLS_PER_STEP);
}

namespace {

// A copy of the object whose list of children names an object nobody has: the read fails.
void writeBadCopy(Packet& p, uint32_t id) {
  uint8_t copy = 2;
  p.doBits(copy, 2);
  p.doUInt(id);
  bool children = true;
  p.doBool(children);
  // No 0 closes the list, since the read already fails at this id.
  uint32_t unknown = 999999;
  p.doUInt(unknown);
}

std::string littleEndian(uint64_t v, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += static_cast<char>(v >> (8 * i));
  return s;
}

// Lays out a record as the recorder does: time, length and the message's bytes.
std::string recordOf(double time, const Packet& message) {
  uint64_t bits;
  std::memcpy(&bits, &time, 8);
  return littleEndian(bits, 8) + littleEndian(static_cast<uint32_t>(message.getLength()), 4) +
         std::string(reinterpret_cast<const char*>(message.getBuffer()),
                     static_cast<size_t>(message.getLength()));
}

}  // namespace

// Copies come only in snapshots, which an honest server writes of its own objects: one that fails
// to read says the rest of the world cannot be trusted either.
TEST(NetRoleReceive, AClientLeavesAServerWhoseCopyFailsToRead) {
  Session s(6);
  Client& ann = s.addClient();
  ASSERT_TRUE(s.runUntil([&] { return s.allConnected(); }, 10.0));
  s.run(0.5);
  // Slipped into the server's pending message, so that it goes out with the next step. Object 1 is
  // the root, which Ann has, so only the child id is at fault.
  writeBadCopy(s.server->getOutgoing(), 1);
  ASSERT_TRUE(s.runUntil([&] { return ann.quitReason != 0; }, 2.0));
  // Reason 2 is the loss of the server, the same as for a broken connection.
  EXPECT_EQ(ann.quitReason, 2);
  EXPECT_EQ(ann.getNodeCount(), 0);
  EXPECT_TRUE(s.runUntil([&] { return s.server->getNodeCount() == 0; }, 2.0)) << "it said goodbye";
  const std::string expected = ann.serverAddress.toString() + " sent a bad copy of object 1: leaving it.";
  EXPECT_NE(s.engine.readFile("VQ4Yorn.log").find(expected), std::string::npos) << expected;
}

TEST(NetRoleReceive, ABadCopyEndsAPlaybackAtItsRecord) {
  FakeClock clock;
  TestEngine engine;
  Packet first(64), second(64);
  // The first message spawns object 5 and then spoils it with the bad copy; the second, 0.05 s
  // later, spawns object 6 and must never be played.
  for (auto [p, id] : {std::pair<Packet*, uint32_t>{&first, 5}, {&second, 6}}) {
    uint8_t spawn = 1;
    p->doBits(spawn, 2);
    auto classId = static_cast<uint32_t>(Mover::classRecord.id);
    p->doUInt(classId);
    p->doUInt(id);
  }
  writeBadCopy(first, 5);
  // Twelve zeros fill the 16-byte version field only while the game's version has four characters.
  const std::string header = std::string("VQ4Yorn") + std::string(25, '\0') + GAME_VERSION +
                             std::string(12, '\0') + littleEndian(77, 4);
  const std::string path = engine.folder() + "/bad-copy.net";
  const std::string file = header + recordOf(1.0, first) + recordOf(1.05, second);
  plat::fs::writeFileAtomic(path, file.data(), file.size());
  Client playback(NetRole::GAME_PLAYBACK, NetSettings{});
  playback.startPlayback(path);
  for (int frame = 0; frame < 20 && playback.quitReason == 0; ++frame) {
    clock.advance(0.05);
    kiv->timer.wait();
    playback.tick(kiv->getTime(), 0.05);
  }
  EXPECT_EQ(playback.quitReason, 4);
  EXPECT_NE(playback.lookupObject(5), nullptr) << "what came before the copy ran";
  EXPECT_EQ(playback.lookupObject(6), nullptr) << "the recording was not played beyond it";
  EXPECT_NE(
      engine.readFile("VQ4Yorn.log").find("The recording holds a bad copy of object 5: the playback ends."),
      std::string::npos);
}

TEST(NetRole, QuitReasonTexts) {
  TestEngine engine;
  TestRole role(false);
  const std::pair<int, const char*> rows[] = {
      {0, "Quit for an unknown reason."}, {1, "User requested exit."},
      {2, "Disconnected from server."},   {3, "Game over."},
      {4, "Playback finished."},          {5, "Emergency exit requested."},
      {6, "Quit for an unknown reason."}};
  // The numbers 0 and 6 lie on either side of the known reasons and give the same general text.
  for (auto [reason, text] : rows) {
    role.quitReason = reason;
    EXPECT_EQ(role.getQuitReasonText(), text);
  }
}

TEST(NetRole, ProgrammingErrorsAreFatal) {
  TestEngine engine;
  TestRole role(true);
  KivBase o;
  role.registerObject(&o, 0);
  EXPECT_NE(fatalMessage([&] { role.registerObject(&o, 0); }).find("!o->isValidUID()"), std::string::npos);
  EXPECT_NE(fatalMessage([&] { role.findObject(12345); }).find("Could not find object ID 12345"),
            std::string::npos);
  // Needed for the second unregister below to be an error, and also because o lives on the stack
  // and must not still belong to the role when that ends.
  role.unregisterObject(&o);
  EXPECT_NE(fatalMessage([&] { role.unregisterObject(&o); }).find("o->isValidUID()"), std::string::npos);
  role.startRecording(engine.folder() + "/one.net");
  EXPECT_NE(
      fatalMessage([&] { role.startRecording(engine.folder() + "/two.net"); }).find("netRecording==NULL"),
      std::string::npos);
}

TEST(NetRole, TheStatisticsOverlayListsTheRoleAndItsNodes) {
  Session s(2);
  s.addClient(Session::playerNamed("Ann"));
  ASSERT_TRUE(s.runUntil([&] { return s.allConnected(); }, 10.0));
  s.run(0.3);
  std::vector<std::string> lines = s.server->statsLines();
  auto has = [&lines](const std::string& l) {
    return std::find(lines.begin(), lines.end(), l) != lines.end();
  };
  EXPECT_TRUE(has(Kiv::format("hostUID: %08x", s.server->hostUID)));
  EXPECT_TRUE(
      has(Kiv::format("--- SERVER objectMap (%d) ---", static_cast<int>(s.server->getObjectCount()))));
  EXPECT_TRUE(has("--- 1 NODES ---"));
  // The last message may or may not have been acknowledged at this moment, so both counts are
  // right.
  EXPECT_TRUE(has("  -- outQunacked 0") || has("  -- outQunacked 1"));
}

TEST(NetRole, TheStatisticsOverlayPrintsItsLinesDownFromTheOriginInTheTinyFont) {
  TestEngine engine(kWindowedConfig);
  TestFont glyphs;
  kiv->pResourceManager->addResource("fontTiny", glyphs.font.get(), false);
  TestRole role(true);
  role.statsOrigin = {-380, 280, 0};
  Context scene;
  auto draw = [&] { return drawWith(scene, 0xFF000000, [&] { role.renderStats(); }); };

  // With the debug level untouched nothing is drawn, and no text reaches the font's cache either.
  Picture off = draw();
  EXPECT_EQ(glyphs.font->cacheEntries.getCount(), 0);
  EXPECT_PIXEL(off, column(-380), row(280), 0xFF000000u);

  // This bit turns the overlay on.
  kiv->debugLevel = 0x200;
  Picture p = draw();
  std::vector<std::string> lines = role.statsLines();
  // The pixel checks below count on a plain second line and a heading as the third.
  ASSERT_EQ(lines[1], "STATE: 0");
  ASSERT_EQ(lines[2].substr(0, 3), "---");
  std::vector<std::string> cached;
  for (KivBase* e = glyphs.font->cacheEntries.firstChild(); e != nullptr; e = e->nextSibling())
    cached.push_back(static_cast<FontQuadCacheEntry*>(e)->text);
  // Entries beyond the overlay's lines are cut off; if there are too few, empty strings fill up
  // and the comparison fails.
  cached.resize(lines.size());
  EXPECT_EQ(cached, lines);  // every line, in order
  // Lines follow 10 below each other, a heading 20 below.
  EXPECT_PIXEL(p, column(-380), row(280), 0xFFFFFFFFu);
  EXPECT_PIXEL(p, column(-380), row(270), 0xFFFFFFFFu);
  EXPECT_PIXEL(p, column(-380), row(250), 0xFFFFFFFFu);
  // The pixel row next to the heading's start is still background, so the heading begins exactly
  // there.
  EXPECT_PIXEL(p, column(-380), row(250) - 1, 0xFF000000u);
}
