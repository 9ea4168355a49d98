/*
 * Tests the navigator as a whole: blending between world and group frame, heading modes, the queue
 * with its done list, looping, clearing, serialization, the registered calls and a full session
 * over a lossy link. Most tests drive one navigator in a NavigationWorld. The session test uses
 * NavFlier, an owner that ticks its navigator and writes down the state at each command start, so
 * that server and clients can be compared text by text. A command moves from the queue to the done
 * list when it retires, one tick after it finishes.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "engine/core/Kiv.h"
#include "engine/core/RpcCall.h"
#include "engine/core/RuntimeClassManager.h"
#include "engine/graphics/Camera.h"
#include "engine/graphics/KivGraphics.h"
#include "engine/net/NetRoot.h"
#include "engine/screen/Context.h"
#include "support/GraphicsFixture.h"
#include "support/NavigationWorld.h"
#include "support/Session.h"
#include "support/TestRole.h"

using plat::math::Vec3;

namespace {

constexpr float kPi = 3.1415927f;

// Stands where an enemy will: it owns its navigator, ticks it, and on the server removes itself
// once the navigator is done. It notes the navigator's state whenever a command starts, which
// every machine does from the resync that ended the one before.
class NavFlier : public KivBase {
  KIV_DECLARE_CLASS()

 public:
  ~NavFlier() override;
  void tick(double time, double dt) override;
  // The link to the navigator travels after the base state, so a copy made from this state gets
  // its navigator without running local_construct.
  void serialize(Packet& p) override {
    KivBase::serialize(p);
    p.doPointer2(navigator);
  }
  void construct();
  void local_construct();

  Navigator* navigator = nullptr;
  // UID of the command whose start was noted last; 0 until the first one.
  int32_t lastStarted = 0;
  // One line for each command start seen on this machine, in order.
  std::vector<std::string> starts;
};

KIV_RPC_CLASS(RPC_NavFlier_construct, 3, NavFlier, &NavFlier::local_construct);

NavFlier::~NavFlier() {
  if (navigator == nullptr) return;
  NetRole* role = currentNetRole;
  // A registered navigator must go through the role, which also knows it by its id. Without a role
  // or a valid id there is nothing to unregister, and a plain delete does.
  if (role != nullptr && navigator->isValidUID())
    role->destroyObject(navigator);
  else
    delete navigator;
}

void NavFlier::tick(double time, double dt) {
  // The navigator must exist by now, from local_construct or from a read state. It is ticked
  // first, so a command that starts in this tick is noted in the same tick, after its first step.
  navigator->tick(time, dt);
  NavCommand* now = navigator->getCurrentCommand();
  // A start shows as a change of UID, so a queue that looped over a single command would be noted
  // only once.
  if (now != nullptr && now->UID != lastStarted) {
    lastStarted = now->UID;
    const Navigator& n = *navigator;
    char text[160];
    // The %a format writes floats in hexadecimal without rounding, so two equal texts mean equal
    // values down to the last bit.
    std::snprintf(text, sizeof text, "%d: %a %a %a %a, world %a %a %a", now->UID, n.position.x, n.position.y,
                  n.heading, n.parentWeight, n.worldPosition.x, n.worldPosition.y, n.worldHeading);
    starts.emplace_back(text);
  }
  // Only the server decides that the owner goes; clients keep theirs until the server's removal
  // reaches them.
  if (currentNetRole->isServer && navigator->killsOwner()) bDead = true;
  KivBase::tick(time, dt);
}

void NavFlier::construct() {
  // The session test uses the navigator right after construct(), so on the server the call's body
  // has to run before issue() returns.
  RPC_NavFlier_construct(this).issue();
}

// As an enemy's construct body: on every machine, so the navigator has the same id everywhere.
void NavFlier::local_construct() {
  navigator = new Navigator();
  currentNetRole->registerObject(navigator, 0);
  navigator->construct();
  navigator->callNetPostReplicate();
}

// Makes the server the current role for one scope and puts the former role back at its end. Calls
// issued inside therefore come from the server; the scope must close before the session runs on.
struct OnServer {
  explicit OnServer(Session& s) : saved(currentNetRole) { currentNetRole = s.server.get(); }
  ~OnServer() { currentNetRole = saved; }
  NetRole* saved;
};

void expectNear(const Vec3& got, const Vec3& want, float tolerance = 1e-3f) {
  EXPECT_NEAR(got.x, want.x, tolerance);
  EXPECT_NEAR(got.y, want.y, tolerance);
  EXPECT_NEAR(got.z, want.z, tolerance);
}

}  // namespace

KIV_REGISTER_CLASS(NavFlier, KivBase, Hashed, &RuntimeClass::make<NavFlier>);
KIV_REGISTER_RPC(RPC_NavFlier_construct);

TEST(Navigator, GlidesIntoTheGroupFrameThenHoldsItsPlaceAsTheGroupMoves) {
  NavigationWorld w;
  NavGroupFrame* g = w.joinGroup({200, 0, 0}, 0.0f);
  queueLinear(w.nav, 0.5f, true, {0, 100, 0}, 1.0f);
  // One second at rate 0.5 is half-way: local (0, 50) is (200, 50) in the group, and weight 0.5
  // puts the world position between the two, at (100, 50).
  w.run(1.0, 0.25);
  EXPECT_FLOAT_EQ(w.nav->parentWeight, 0.5f);
  expectNear(w.nav->position, {0, 50, 0});
  expectNear(w.nav->worldPosition, {100, 50, 0});
  // The line ends at 2 seconds and retires on the tick after, hence 1.25 and not 1.0.
  w.run(1.25, 0.25);
  EXPECT_EQ(w.nav->getCurrentCommand(), nullptr);
  EXPECT_EQ(w.nav->parentWeight, 1.0f);
  expectNear(w.nav->worldPosition, {200, 100, 0});
  g->setPosition(300, -20, 0);
  g->setAngle(kPi / 2);
  // With no command left the local place and the weight hold, and the world position follows the
  // group: local (0, 100) turned by a quarter is (-100, 0), and from (300, -20) that gives (200,
  // -20).
  w.tick(0.25);
  expectNear(w.nav->position, {0, 100, 0});
  expectNear(w.nav->worldPosition, {200, -20, 0});
  EXPECT_NEAR(w.nav->worldHeading, kPi / 2 + w.nav->heading, 1e-6f);
}

TEST(Navigator, TheWorldValuesBlendFromTheLocalOnesIntoTheGroupFrame) {
  // Local (10, 0) in a group at (100, 50) turned by a quarter is (100, 60).
  const struct {
    float groupAngle, heading, weight;
    Vec3 position;
    float worldHeading;
  } rows[] = {
      {kPi / 2, 0.25f, 0.0f, {10, 0, 0}, 0.25f},
      {kPi / 2, 0.25f, 1.0f, {100, 60, 0}, kPi / 2 + 0.25f},
      {kPi / 2, 0.25f, 0.5f, {55, 30, 0}, kPi / 4 + 0.25f},
      {6.0f, 0.5f, 1.0f, {100 + 10 * std::cos(6.0f), 50 + 10 * std::sin(6.0f), 0}, 6.5f},  // not wrapped
      {6.0f, 0.5f, 0.5f, {0, 0, 0}, (0.5f + 6.5f - 6.2831855f) / 2},  // the short way, in [0, 2 pi)
  };
  // At weight 0.5 the position is the middle of local (10, 0) and grouped (100, 60), which is (55,
  // 30). In the last row the headings are 0.5 and 6.5; the latter wraps to about 0.217, so the
  // middle is about 0.358 and not 3.5.
  for (const auto& row : rows) {
    NavigationWorld w;
    w.joinGroup({100, 50, 0}, row.groupAngle);
    w.nav->jumpTo({10, 0, 0}, row.heading, row.weight);
    SCOPED_TRACE(testing::Message() << "group at " << row.groupAngle << ", weight " << row.weight);
    // A position of zero marks a row that checks the heading alone.
    if (row.position != Vec3{0, 0, 0}) {
      expectNear(w.nav->worldPosition, row.position);
    }
    EXPECT_NEAR(w.nav->worldHeading, row.worldHeading, 1e-5f);
  }
}

TEST(Navigator, HeadingModesTurnTheCourseHeadingIntoTheLocalOne) {
  const struct {
    int32_t mode;
    float course, expected;
  } rows[] = {
      {0, 1.0f, 0.0f}, {1, 0.0f, -0.5f}, {1, kPi / 2, 0.0f}, {2, 0.0f, -0.25f}, {2, kPi, 0.25f},
      {3, 2.5f, 2.5f}, {4, 2.5f, 2.5f},  {7, 2.5f, 1.25f},  // an unknown mode keeps the last heading
  };
  for (const auto& row : rows) {
    NavigationWorld w;
    // The heading of 1.25 set here is what the unknown mode has to keep.
    w.nav->jumpTo({0, 0, 0}, 1.25f, 0.0f);
    w.nav->setHeadingEnum(row.mode);
    // A rotation at speed 0 serves as a source of a constant course heading. Mode 1 turns 0 into
    // -0.5 and pi / 2 into 0, mode 2 turns 0 into -0.25 and pi into 0.25, and modes 3 and 4 pass
    // the course on unchanged.
    queueRotate(w.nav, row.course, 0.0f);
    w.tick(0.1);
    EXPECT_NEAR(w.nav->heading, row.expected, 1e-6f) << "mode " << row.mode << ", course " << row.course;
    EXPECT_EQ(w.nav->worldHeading, w.nav->heading);
  }
}

TEST(Navigator, TheDebugDrawingShowsTheCurrentCommandInTheGroupFrame) {
  NavigationWorld w(kWindowedConfig);
  w.joinGroup({100, 50, 0}, 0.0f);
  // In the group at (100, 50) the line runs from (50, 50.5) to (150, 50.5) in the world, and the
  // queued path lies at y = 19.5. Drawn in local coordinates, the line would cross the first row
  // of the picture instead.
  w.nav->jumpTo({-50, 0.5f, 0}, 0.0f, 1.0f);
  queueLinear(w.nav, 0.1f, true, {50, 0.5f, 0});
  queueBezier(w.nav, 0.1f, true, {{{-50, -30.5f, 0}, {}}, {{50, -30.5f, 0}, {}}});
  // The tick makes the line the current command and lets it take its start, which the drawing
  // needs.
  w.tick(0.1);
  Context scene;
  drawFrame(scene, 0xFF000000);
  scene.pCamera->render();
  plat::gfx::Device* device = kiv->pKivGraphics->dxDevice.get();
  device->beginScene();
  w.nav->render();
  device->endScene();
  Picture p = readBackBuffer();
  // The three columns lie inside the line's span from 50 to 150; only the lowest byte of the pixel
  // is compared, and against a bound, so the exact shade is left open.
  for (int x : {60, 100, 140}) EXPECT_GT(p.at(column(static_cast<float>(x)), row(51)) & 0xFF, 0x70u) << x;
  EXPECT_EQ(p.at(column(0), row(1)), 0xFF000000u) << "not in local coordinates";
  EXPECT_EQ(p.at(column(100), row(20)), 0xFF000000u) << "only the current command";
}

TEST(Navigator, OneFinishedCommandRetiresPerTickAndTheDoneListGoesWhenTheQueueIsEmpty) {
  NavigationWorld w;
  NavGotoLinear* a = queueLinear(w.nav, 4.0f, true, {40, 0, 0});
  NavGotoLinear* b = queueLinear(w.nav, 4.0f, true, {40, 40, 0});
  NavGotoLinear* c = queueLinear(w.nav, 4.0f, true, {0, 40, 0});
  b->setAlphaDone(1.0f);  // finished before it ever ran
  KivBase* done = w.nav->pDoneList.get();
  // At rate 4 each line is over in one tick of 0.25. This one finishes the first, which stays
  // current until the next tick.
  w.tick(0.25);
  EXPECT_EQ(a->alphaDone, 1.0f);
  // The first retires and the second becomes current. Being finished already, it does not fly, but
  // it still takes up this tick and leaves the navigator at its end.
  w.tick(0.25);
  EXPECT_EQ(w.nav->getCurrentCommand(), b);
  EXPECT_EQ(a->pOwner, done);
  w.tick(0.25);
  EXPECT_EQ(w.nav->getCurrentCommand(), c) << "the second retires on the next tick";
  EXPECT_EQ(b->pOwner, done);
  EXPECT_EQ(c->start, (Vec3{40, 40, 0})) << "from where the second left it";
  // The third retires in this run and the queue is empty, so the finished commands are destroyed.
  // The list object that held them stays for later commands.
  w.run(0.5, 0.25);
  EXPECT_EQ(w.nav->getCurrentCommand(), nullptr);
  EXPECT_EQ(done->pFirst, nullptr);
  for (KivBase* gone : {static_cast<KivBase*>(a), static_cast<KivBase*>(b)}) EXPECT_FALSE(w.isAlive(gone));
  EXPECT_TRUE(w.isAlive(done));
  expectNear(w.nav->position, {0, 40, 0});
}

TEST(Navigator, ALoopingQueueReplaysItsCommandsInOrderEachFromWhereTheLastEnded) {
  NavigationWorld w;
  w.nav->setLooping(true);
  NavGotoLinear* legs[3] = {queueLinear(w.nav, 2.0f, true, {100, 0, 0}),
                            queueLinear(w.nav, 2.0f, true, {100, 100, 0}),
                            queueLinear(w.nav, 2.0f, true, {0, 0, 0})};
  std::string seen;
  const NavCommand* last = nullptr;
  // Each leg takes 0.5 seconds, 4 ticks, and the next one starts in the tick that retires it. So
  // 32 ticks show 8 starts: two full rounds and two legs of a third.
  for (int i = 0; i < 32; ++i) {
    w.tick(0.125);
    const NavCommand* now = w.nav->getCurrentCommand();
    if (now == last) continue;
    last = now;
    for (int k = 0; k < 3; ++k) {
      if (now != legs[k]) continue;
      char text[64];
      // The start is read at the moment a leg becomes current, because every round takes it anew.
      std::snprintf(text, sizeof text, "%d(%g,%g) ", k + 1, legs[k]->start.x, legs[k]->start.y);
      seen += text;
    }
  }
  EXPECT_EQ(seen, "1(0,0) 2(100,0) 3(100,100) 1(0,0) 2(100,0) 3(100,100) 1(0,0) 2(100,0) ");
  for (NavGotoLinear* leg : legs) EXPECT_TRUE(w.isAlive(leg));
}

TEST(Navigator, KillWhenDoneHoldsOnceTheQueueIsEmpty) {
  const struct {
    bool killWhenDone, looping;
    int commands;
    bool expected;
  } rows[] = {
      {true, false, 0, true},
      {true, false, 2, true},
      {false, false, 2, false},
      {true, true, 2, false},
  };
  for (const auto& row : rows) {
    NavigationWorld w;
    w.nav->setKillWhenDone(row.killWhenDone);
    w.nav->setLooping(row.looping);
    for (int i = 0; i < row.commands; ++i) queueLinear(w.nav, 1.0f, true, {10.0f * i, 0, 0});
    // Before any tick only an empty queue with the flag set counts as done.
    EXPECT_EQ(w.nav->killsOwner(), row.killWhenDone && row.commands == 0);
    // Five seconds are enough for two commands of at most one second each, and a looping queue
    // still does not run empty.
    w.run(5.0, 0.25);
    EXPECT_EQ(w.nav->killsOwner(), row.expected)
        << "kill " << row.killWhenDone << ", looping " << row.looping << ", commands " << row.commands;
  }
}

TEST(Navigator, AClientNeverRetiresACommandOnItsOwn) {
  TestEngine engine;
  TestRole client(false);
  auto* nav = new Navigator();
  client.registerObject(nav, 0);
  // The objects are built through the local_ functions, which do the work of the calls without
  // sending any; the check at the end relies on nothing having been sent.
  nav->local_construct();
  auto* command = new NavGotoLinear();
  client.registerObject(command, 0);
  command->local_construct(2.0f, true, {30, 0, 0});
  nav->local_add(command);
  // 20 ticks make 2.5 seconds, while the line is done after 0.5, so many ticks pass in which a
  // server would have retired it.
  for (int i = 0; i < 20; ++i) nav->tick(0.125 * i, 0.125);
  EXPECT_EQ(nav->getCurrentCommand(), command) << "it holds its end until the server says";
  EXPECT_EQ(command->alphaDone, 1.0f);
  EXPECT_EQ(nav->position, (Vec3{30, 0, 0}));
  EXPECT_EQ(nav->pDoneList.get()->pFirst, nullptr);
  EXPECT_TRUE(client.sent().empty());
}

TEST(Navigator, ClearingDropsTheQueueAndTheFinishedCommandsAndDeletingTakesTheHolder) {
  NavigationWorld w;
  NavGotoLinear* finished = queueLinear(w.nav, 8.0f, true, {10, 0, 0});
  NavGotoLinear* running = queueLinear(w.nav, 0.1f, true, {20, 0, 0});
  w.nav->setLooping(true);
  // The first line ends in the first tick and moves to the done list in the second. One command is
  // then in each list, so the clearing has to reach both.
  w.run(0.5, 0.25);
  ASSERT_EQ(finished->pOwner, w.nav->pDoneList.get());
  w.nav->clearAllCommands();
  EXPECT_FALSE(w.isAlive(finished));
  EXPECT_FALSE(w.isAlive(running));
  EXPECT_EQ(w.nav->pFirst, nullptr);

  NavGotoLinear* queued = queueLinear(w.nav, 0.1f, true, {20, 0, 0});
  // The address is taken beforehand, since the navigator cannot be asked for its holder once it is
  // destroyed.
  KivBase* done = w.nav->pDoneList.get();
  w.server.destroyObject(w.nav);
  EXPECT_FALSE(w.isAlive(done));
  EXPECT_FALSE(w.isAlive(queued));
}

TEST(Navigator, ItsStateRoundTripsAndAReadOfWhatNoServerSendsFails) {
  NavigationWorld w;
  NavGroupFrame* group = w.joinGroup({10, 20, 0}, 1.0f);
  KivBase* holder = w.nav->pDoneList.get();
  w.nav->jumpTo({30, 40, 0}, 0.75f, 0.5f);
  w.nav->setLooping(true);
  w.nav->setHeadingEnum(-2);
  Packet out(256);
  w.nav->serialize(out);
  // Read into a navigator of its own, which must not take the holder with it when it goes.
  auto readBack = [&](const Packet& from, Packet* rewritten) {
    Navigator copy;
    auto in = Packet::forReading(from.getBuffer(), from.getLength());
    copy.serialize(*in);
    bool whole = !in->hasFailed() && in->getPosition() == in->getLength();
    // Only a read that succeeded and used up every byte is written again and compared field by
    // field.
    if (whole && rewritten != nullptr) {
      copy.serialize(*rewritten);
      EXPECT_EQ(copy.group.get(), group);
      EXPECT_EQ(copy.pDoneList.get(), holder);
      EXPECT_EQ(copy.headingEnum, -2);
      EXPECT_TRUE(copy.bLooping);
      // One flag is on and the other off, so a mix-up of the two in the stream would show.
      EXPECT_FALSE(copy.bKillWhenDone);
      EXPECT_EQ(copy.parentWeight, 0.5f);
    }
    // The copy shares the holder with the real navigator; the link has to be cut before the copy's
    // destructor runs.
    copy.pDoneList.set(nullptr);
    return whole;
  };
  Packet again(256);
  ASSERT_TRUE(readBack(out, &again));
  EXPECT_EQ(std::vector<uint8_t>(again.getBuffer(), again.getBuffer() + again.getLength()),
            std::vector<uint8_t>(out.getBuffer(), out.getBuffer() + out.getLength()));

  auto* linked = new KivBase();
  w.server.registerObject(linked, 0);
  w.server.root->add(linked);
  auto* loose = new KivBase();
  w.server.registerObject(loose, 0);
  NavRotate* rotate = queueRotate(w.nav, 0.0f, 0.0f);
  // Taken out of the queue, the rotation is no longer linked anywhere, so as a holder it can be
  // refused for its class alone.
  w.nav->remove(rotate);
  const struct {
    const char* what;
    std::function<void()> spoil;
    bool reads;
  } rows[] = {
      {"a sound one", [] {}, true},
      {"a weight past 1", [&] { w.nav->parentWeight = 1.5f; }, false},
      {"a group that is not drawn", [&] { w.nav->group.set(linked); }, false},
      {"a holder of another class", [&] { w.nav->pDoneList.set(rotate); }, false},
      {"a holder linked in the tree", [&] { w.nav->pDoneList.set(linked); }, false},
      {"itself as its holder", [&] { w.nav->pDoneList.set(w.nav); }, false},
      {"another plain holder", [&] { w.nav->pDoneList.set(loose); }, true},
  };
  // The three fields that the rows change are reset first, so each row has a single fault.
  for (const auto& row : rows) {
    w.nav->parentWeight = 0.5f;
    w.nav->group.set(group);
    w.nav->pDoneList.set(holder);
    row.spoil();
    Packet spoilt(256);
    w.nav->serialize(spoilt);
    EXPECT_EQ(readBack(spoilt, nullptr), row.reads) << row.what;
  }
  // The last row left another holder in place. The navigator takes its holder along when it goes,
  // so the original one is put back.
  w.nav->pDoneList.set(holder);
}

TEST(Navigator, EveryCallIsRegisteredToRunEverywhereAndAWeightOutOfRangeIsRefused) {
  NavigationWorld w;
  for (const char* name :
       {"RPC_Navigator_construct", "RPC_Navigator_clearAllCommands", "RPC_Navigator_jumpTo",
        "RPC_Navigator_setLooping", "RPC_Navigator_setKillWhenDone", "RPC_Navigator_setHeadingEnum",
        "RPC_NavCommand_setAlphaDone", "RPC_NavCommandGoto_construct", "RPC_NavGotoBezier_addPoint",
        "RPC_NavGotoLinear_construct", "RPC_NavOrbit_construct", "RPC_NavRotate_construct"}) {
    const RuntimeClass* record = RuntimeClassManager::getInstance()->byName(RuntimeClass::hashName(name));
    ASSERT_NE(record, nullptr) << name;
    EXPECT_EQ(record->pParent, &RPC::classRecord) << name;
    // The cast gives null for an instance that is not a call, which the assertion below catches.
    std::unique_ptr<RPC> call(dynamic_cast<RPC*>(record->createInstance()));
    ASSERT_NE(call, nullptr) << name;
    // Each call runs on the server and on the clients, but a client may not issue it.
    EXPECT_TRUE(call->executesOnServer && call->executesOnClient && !call->clientMayCall) << name;
  }
  for (const char* name : {"Navigator", "NavCommand", "NavCommandGoto", "NavGotoBezier", "NavGotoLinear",
                           "NavOrbit", "NavRotate"}) {
    const RuntimeClass* record = RuntimeClassManager::getInstance()->byName(RuntimeClass::hashName(name));
    ASSERT_NE(record, nullptr) << name;
    std::unique_ptr<RuntimeObject> made(record->createInstance());
    // A record must create its own class: an instance that reports a base class would be written
    // and read as the wrong kind.
    EXPECT_EQ(made->getRuntimeClass(), record) << name;
  }

  // The bounds themselves are valid weights; only values outside 0 to 1 make the call fail on
  // reading.
  for (auto [weight, refused] : {std::pair{1.0f, false}, {0.0f, false}, {1.5f, true}, {-0.25f, true}}) {
    bool wasRefused = false;
    readCall(
        "RPC_Navigator_jumpTo", w.nav,
        [weight](Packet& p) {
          Vec3 at{1, 2, 0};
          float heading = 0.5f, wire = weight;
          p.doVector2(at);
          p.doFloat(heading);
          p.doFloat(wire);
        },
        &wasRefused);
    EXPECT_EQ(wasRefused, refused) << weight;
  }
}

// Commands that the server alone makes reach the clients as calls; the clients fly them too but
// retire none. The server's resync at each end puts every client exactly where it stands, so each
// machine starts each command from the same state, a client that joins during the flight too.
TEST(Navigator, ServerAndClientsStartEveryCommandFromTheSameStateUnderALossyLink) {
  Session s(15, {0.2, 0.1, 0.0, 0.2});
  Client& ann = s.addClient(Session::playerNamed("Ann"));
  ASSERT_TRUE(s.runUntil([&] { return s.allConnected(); }, 30.0));
  NavFlier* flier;
  {
    // The braces end the server's role before the session runs on, when every machine has to tick
    // under its own.
    OnServer server(s);
    flier = new NavFlier();
    s.server->registerObject(flier, 0);
    s.server->root->add(flier);
    flier->construct();
    Navigator* nav = flier->navigator;
    nav->setHeadingEnum(1);
    nav->setLooping(true);
    // Values that the halves carry exactly (a joining client gets the sweep as one); the ends of the
    // arc are not.
    queueLinear(nav, 77.5f, false, {123.5f, -67.75f, 0});
    queueOrbit(nav, 0.75f, true, {50.25f, 10.125f, 0}, 1.2421875f, false);
    queueLinear(nav, 0.875f, true, {-20.5f, -30.25f, 0});
    queueBezier(nav, 90.5f, false, {{{-100.25f, 40.5f, 0}, {30, 10, 0}}, {{60.5f, 80.75f, 0}, {0, -40, 0}}});
  }
  // Long enough for Bob to join while the loop is running, so he gets the state of a flight in
  // progress rather than the calls that built it.
  s.run(4.0);
  Client& bob = s.addClient(Session::playerNamed("Bob"));
  ASSERT_TRUE(s.runUntil([&] { return s.allConnected(); }, 30.0));
  s.run(10.0);
  {
    OnServer server(s);
    // Without looping, the queue can run empty, and every machine comes to rest in a state that
    // can be compared.
    flier->navigator->setLooping(false);
  }
  ASSERT_TRUE(s.runUntil([&] { return flier->navigator->pFirst == nullptr; }, 10.0));
  s.run(3.0);

  const std::vector<std::string>& told = flier->starts;
  ASSERT_GE(told.size(), 12u) << "three rounds of four";
  auto flierOf = [](Client& c, int32_t id) { return dynamic_cast<NavFlier*>(c.lookupObject(id)); };
  NavFlier* annFlier = flierOf(ann, flier->UID);
  NavFlier* bobFlier = flierOf(bob, flier->UID);
  ASSERT_NE(annFlier, nullptr);
  ASSERT_NE(bobFlier, nullptr);
  // Ann was there from the start, so her list must match the server's entry for entry.
  EXPECT_EQ(annFlier->starts, told);
  // Bob's first command was in flight when he joined.
  ASSERT_GE(bobFlier->starts.size(), 4u);
  // Bob's first note comes from the middle of a command and matches no start on the server, so it
  // is left out. The rest must equal the last entries of the server's list, as many as he has.
  std::vector<std::string> since(bobFlier->starts.begin() + 1, bobFlier->starts.end());
  EXPECT_EQ(since, std::vector<std::string>(told.end() - static_cast<long>(since.size()), told.end()));
  EXPECT_EQ(worldDifference(*s.server, ann), "");
  EXPECT_EQ(worldDifference(*s.server, bob), "");
  EXPECT_EQ(annFlier->navigator->pDoneList.get()->pFirst, nullptr) << "the finished commands went";

  // The ids are read now because the flier and its navigator are gone after the next run.
  int32_t navId = flier->navigator->UID, holderId = flier->navigator->pDoneList.get()->UID;
  {
    OnServer server(s);
    // The queue is already empty, so killsOwner() holds from here on and the flier marks itself
    // dead on the server's next tick.
    flier->navigator->setKillWhenDone(true);
  }
  s.run(3.0);
  for (Client* c : {&ann, &bob}) {
    EXPECT_EQ(flierOf(*c, flier == nullptr ? 0 : navId), nullptr);
    EXPECT_EQ(c->lookupObject(static_cast<uint32_t>(navId)), nullptr) << c->settings.playerName;
    EXPECT_EQ(c->lookupObject(static_cast<uint32_t>(holderId)), nullptr) << c->settings.playerName;
    EXPECT_EQ(worldDifference(*s.server, *c), "") << c->settings.playerName;
  }
  EXPECT_EQ(s.server->lookupObject(static_cast<uint32_t>(navId)), nullptr)
      << "the owner went, and with it all";
  // Makes sure that the link did lose packets; otherwise the test would prove nothing about a
  // lossy one.
  EXPECT_GT(s.link->dropped, 0);
}
