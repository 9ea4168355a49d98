/*
 * Drives the root of the game's object tree through player ids, overlays, joining and leaving,
 * deletion, chat, savegames and the shared field size. The lighter tests build a single server or
 * role and act as its main loop, calling tick themselves and writing key states before it. The
 * networked ones use a Session, which advances a server and its clients frame by frame until a
 * condition holds or a time has passed, and then compare what the machines hold. Because deletion
 * is part of what is tested, ids are copied while an object lives and looked up again afterwards,
 * instead of going through the old pointer.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "app/Global.h"
#include "engine/core/Kiv.h"
#include "engine/core/RuntimeClassManager.h"
#include "engine/graphics/TransitionWipe.h"
#include "engine/input/KivInput.h"
#include "engine/net/Node.h"
#include "engine/net/Server.h"
#include "engine/screen/ContextManager.h"
#include "game/core/GameController.h"
#include "game/core/Navigator.h"
#include "game/core/PlayerInfo.h"
#include "game/core/PlayerObject.h"
#include "game/core/ProfileManager.h"
#include "game/core/RootObject.h"
#include "game/enemies/TargetArea.h"
#include "game/frontend/ContextChat.h"
#include "game/frontend/ContextOverlay.h"
#include "game/weapons/SuperWeapon.h"
#include "game/weapons/Weapon.h"
#include "support/FatalError.h"
#include "support/GameData.h"
#include "support/GameWorld.h"
#include "support/ServerWorld.h"
#include "support/Session.h"
#include "support/TestEngine.h"
#include "support/TestRole.h"

namespace {

// Shows from outside whether a branch of the tree was ticked, and passes the call on so that the
// base behaviour stays intact.
struct Counter : KivBase {
  void tick(double t, double dt) override {
    ++ticks;
    KivBase::tick(t, dt);
  }
  int ticks = 0;
};

// The order of the members matters: the engine must exist before the server is built and must
// outlive it. The root is fetched only after start(), and stays null if the server's root is of
// another class.
struct Started {
  TestEngine engine;
  Server server{NetRole::GAME_LOCAL, 4, NetSettings{}};
  RootObject* root;
  Started() {
    loadGameData();  // the game's backgrounds
    server.start();
    root = dynamic_cast<RootObject*>(server.root);
  }
  // Puts a numbered player straight into the list, without a node or the joining path, so that a
  // test can choose which ids are taken. The object is registered before it is linked.
  PlayerInfo* player(int number) {
    auto* p = new PlayerInfo();
    server.registerObject(p, 0);
    p->playerNumber = number;
    root->getPlayers()->addLast(p);
    return p;
  }
};

}  // namespace

TEST(RootObject, APlayerGetsTheLowestFreeId) {
  Started s;
  ASSERT_NE(s.root, nullptr);
  EXPECT_EQ(s.root->getAvailablePlayerID(), 0);
  s.player(0);
  // Leaves a gap on purpose: with 0 and 2 taken the answer is 1, not the count 2 and not one past
  // the highest, 3. Once 1 is filled, 3 is both the count and the lowest free id.
  s.player(2);
  EXPECT_EQ(s.root->getAvailablePlayerID(), 1);
  s.player(1);
  EXPECT_EQ(s.root->getAvailablePlayerID(), 3);
  for (int id = 3; id < RootObject::MAX_PLAYER_IDS; ++id) s.player(id);
  // With ids 0 to MAX_PLAYER_IDS - 1 all taken there is nothing to return, so the call ends in a
  // fatal error, whose text is caught here.
  EXPECT_NE(fatalMessage([&] { s.root->getAvailablePlayerID(); }).find("No available player IDs!"),
            std::string::npos);
  EXPECT_EQ(s.root->countPlayers(), RootObject::MAX_PLAYER_IDS);
}

TEST(RootObject, AnOverlayFreezesAllButThePlayersAndGoesOnceForAnyNumberOfRequests) {
  Started s;
  auto* game = new Counter();
  s.server.registerObject(game, 0);
  // This counter hangs directly from the root and the other one from the players list. Their place
  // in the tree is all that sets them apart, and it decides which one an overlay stops.
  s.root->add(game);
  auto* input = new Counter();
  s.server.registerObject(input, 0);
  s.root->getPlayers()->add(input);
  auto* first = new ContextOverlay();
  s.server.registerObject(first, 0);
  s.root->addOverlay(first);
  s.root->tick(0.0, 0.1);
  EXPECT_EQ(game->ticks, 0) << "the game stands still under an overlay";
  EXPECT_EQ(input->ticks, 1) << "the players' input keeps flowing";
  // Copied now, because the first request deletes the overlay and its UID can't be read from it
  // afterwards.
  int firstId = first->UID;
  s.root->removeOverlayRequest(firstId);
  // Several players may ask to close the same overlay. The second request names an id that is
  // already gone and must change nothing.
  s.root->removeOverlayRequest(firstId);
  EXPECT_EQ(s.root->getOverlay(), nullptr);
  EXPECT_EQ(s.server.lookupObject(static_cast<uint32_t>(firstId)), nullptr) << "deleted on every machine";
  auto* second = new ContextOverlay();
  s.server.registerObject(second, 0);
  s.root->addOverlay(second);
  s.root->removeOverlayRequest(firstId);
  EXPECT_EQ(s.root->getOverlay(), second) << "a request for an old overlay leaves the new one";
  s.root->tick(0.0, 0.1);
  EXPECT_EQ(game->ticks, 0);
  // Unlike a request, this names no id and takes away whichever overlay is up. The next tick
  // reaches the game for the first time, hence one tick and not three.
  s.root->removeOverlay();
  s.root->tick(0.0, 0.1);
  EXPECT_EQ(game->ticks, 1);
}

namespace {

// Matches a whole message, not a part of one, so the expected text must be complete, punctuation
// included.
bool hasLine(const Client& c, const std::string& line) {
  const auto& m = c.getMessages();
  return std::find(m.begin(), m.end(), line) != m.end();
}

// Down in this frame, and in the one before.
void setKey(int code, bool now, bool before) {
  // The two tables together make an edge: down now but not before is a press, up now but down
  // before is a release, and down in both is a key being held. Both are written each time, so
  // nothing remains of an earlier state of that key.
  kiv->pKivInput->keyTable[code] = now ? 0x80 : 0;
  kiv->pKivInput->previousKeyTable[code] = before ? 0x80 : 0;
}

}  // namespace

TEST(RootObject, ASessionTakesFourPlayersAndTellsTheFifthItIsFull) {
  {
    TestEngine engine;
    // The limit is clamped at both ends: 17 comes down to MAX_PLAYERS and 0 goes up to 1. The
    // scope ends this engine before the session below is made.
    EXPECT_EQ(Server(NetRole::GAME_LAN, 17, NetSettings{}).maxNodeCount, Server::MAX_PLAYERS);
    EXPECT_EQ(Server(NetRole::GAME_LOCAL, 0, NetSettings{}).maxNodeCount, 1);
  }
  // Asked for seventeen, the server never comes near the sixteen player ids.
  Session s(3, {}, 17);
  s.addClients({"A", "B", "C", "D"});
  ASSERT_TRUE(s.runUntil([&] { return s.allConnected(); }, 10.0));
  Client& late = s.addClient(Session::playerNamed("E"));
  // A fixed time instead of a wait for a condition, since the fifth client is expected never to
  // get in. It still has to be long enough for the refusal to reach it.
  s.run(1.5);
  EXPECT_EQ(s.server->getNodeCount(), 4);
  EXPECT_EQ(rootOf(*s.server)->countPlayers(), 4);
  EXPECT_EQ(late.root, nullptr);
  EXPECT_TRUE(hasLine(late, "Server is full.")) << late.getMessages().back();
}

TEST(RootObject, ALeavingPlayersObjectsGoOnEveryMachine) {
  Session s(4);
  Client& ann = s.addClient(Session::playerNamed("Ann"));
  Client& bob = s.addClient(Session::playerNamed("Bob"));
  ASSERT_TRUE(s.runUntil([&] { return s.allConnected(); }, 10.0));
  s.run(4.5);
  PlayerObject* ship = shipOf(*s.server, bob.hostUID);
  ASSERT_NE(ship, nullptr);
  // One id for each object that came with Bob: the player, the ship and what hangs on the ship.
  // They are gathered while the ship exists, and the loop below makes sure that Ann's machine had
  // them all, as otherwise their absence later would prove nothing.
  std::vector<int32_t> ids = {playerOf(*s.server, bob.hostUID)->UID,
                              ship->UID,
                              ship->getWeapon()->UID,
                              ship->getSuperWeapon()->UID,
                              ship->getAddons()->UID,
                              ship->firstTargetArea()->UID};
  for (int32_t id : ids) ASSERT_NE(ann.lookupObject(static_cast<uint32_t>(id)), nullptr);
  // Copied so that nothing reads bob once the session has removed him.
  uint32_t bobId = bob.hostUID;
  s.removeClient(bob);
  s.run(1.0);
  for (int32_t id : ids) {
    EXPECT_EQ(s.server->lookupObject(static_cast<uint32_t>(id)), nullptr) << id;
    EXPECT_EQ(ann.lookupObject(static_cast<uint32_t>(id)), nullptr) << id;
  }
  EXPECT_EQ(playerOf(ann, bobId), nullptr);
  EXPECT_TRUE(hasLine(ann, "Player 'Bob' has left the game."));
  // The area list links to ships and doesn't follow from the id lookups above, so it is counted
  // separately: of the two entries only Ann's may be left, on the server and on the client alike.
  for (NetRole* r : s.roles())
    EXPECT_EQ(rootOf(*r)->getGameController()->playerAreaList.getCount(), 1)
        << "the link of Bob's ship is gone";
  EXPECT_EQ(worldDifference(*s.server, ann), "");
}

TEST(RootObject, AReplicatedObjectDiesOnlyThroughDestroyObject) {
  ServerWorld w;
  PlayerInfo* player = w.join("Ann");
  auto* ship = static_cast<PlayerObject*>(player->ship.get());
  auto* marked = new KivBase();
  w.server.registerObject(marked, 0);
  w.gc->getLayer(GameController::EFFECT_LAYER)->add(marked);
  int32_t id = marked->UID;
  // Only the flag is set here. The deletion itself happens during the run below, when the parent
  // layer comes across the dead child.
  marked->bDead = true;
  const int destroy =
      RuntimeClassManager::getInstance()->byName(RuntimeClass::hashName("RPC_RootObject_destroyObject"))->id;
  // The counts are indexed by the runtime class id, which is found through the hash of the class
  // name. Taking the count before the run makes the difference of one belong to this deletion
  // alone.
  int before = w.server.rpcCounts[destroy];
  w.run(0.01);
  EXPECT_EQ(w.server.lookupObject(static_cast<uint32_t>(id)), nullptr)
      << "marked dead, deleted by its parent";
  EXPECT_EQ(w.server.rpcCounts[destroy], before + 1) << "and on every machine";
  // The statement runs in a child process, so the ship is still there in this one. The pattern is
  // a regular expression, which is why the brackets and the full stop are escaped.
  EXPECT_DEATH(delete ship,
               "Deletion of registered object [0-9]+ is not allowed \\(use NETDELETE instead\\)\\.");
}

// The wire may put a holder below what it holds by reference, or below what that one holds:
// dying, it leaves that first, so that deleting it takes each object once.
TEST(RootObject, ADyingHolderPutBelowWhatItHoldsLeavesItAndDeletesItOnce) {
  TestEngine engine;
  loadGameData();  // the ship's skins
  // The second function returns the reference member itself, not its target, so that one loop can
  // fill a differently named member of each class.
  struct Case {
    const char* what;
    std::function<KivBase*()> holder;
    std::function<ObjectReference&(KivBase*)> held;
  };
  const Case cases[] = {
      {"a ship under its weapon", [] { return new PlayerObject(); },
       [](KivBase* k) -> ObjectReference& { return static_cast<PlayerObject*>(k)->weapon; }},
      {"a ship under its add-ons", [] { return new PlayerObject(); },
       [](KivBase* k) -> ObjectReference& { return static_cast<PlayerObject*>(k)->addons; }},
      {"a player under its ship", [] { return new PlayerInfo(); },
       [](KivBase* k) -> ObjectReference& { return static_cast<PlayerInfo*>(k)->ship; }},
      {"a navigator under its done list", [] { return new Navigator(); },
       [](KivBase* k) -> ObjectReference& { return static_cast<Navigator*>(k)->pDoneList; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The number of live objects is the measure: a higher count at the end means that something
    // was left over.
    const int before = kiv->objects.getCount();
    auto* top = new KivBase();
    auto* held = new KivBase();
    top->addLast(held);
    KivBase* holder = c.holder();
    // Closes the loop: top owns held, held is about to own holder as a child, and holder owns held
    // by reference. Without leaving first, deleting holder would delete held, which would delete
    // its child holder a second time.
    c.held(holder).set(held);
    // Proves that the tree really permits this arrangement, so the case can arise and isn't forced
    // by the test.
    ASSERT_TRUE(held->canAdopt(holder));
    held->addLast(holder);
    delete holder;
    EXPECT_EQ(top->firstChild(), nullptr) << "what it held went with it";
    delete top;
    EXPECT_EQ(kiv->objects.getCount(), before) << "each object once";
  }
  // Two holds deep: what the player's ship holds deletes the player too, unless the player, whose
  // deletion is under way, leaves it first.
  const int before = kiv->objects.getCount();
  auto* top = new KivBase();
  auto* weapon = new KivBase();
  top->addLast(weapon);
  auto* ship = new PlayerObject();
  // The loop is one link longer here: the weapon has the player as its child, the player holds the
  // ship, and the ship holds the weapon. The ship has no parent and lives by the player's
  // reference alone.
  ship->weapon.set(weapon);
  auto* player = new PlayerInfo();
  player->ship.set(ship);
  ASSERT_TRUE(weapon->canAdopt(player));
  weapon->addLast(player);
  delete player;
  EXPECT_EQ(top->firstChild(), nullptr) << "the weapon went with the ship";
  delete top;
  EXPECT_EQ(kiv->objects.getCount(), before) << "each object once";
}

TEST(RootObject, TheChatEntryOpensWhenTheChatKeyIsLetGoOnAClientOnly) {
  TestEngine engine;
  loadGameData();
  const int chat = global->keyChat;
  {
    Server server(NetRole::GAME_LOCAL, 4, NetSettings{});
    server.start();
    // The very release that opens the entry on a client further down, so that the role is the only
    // difference.
    setKey(chat, false, true);
    rootOf(server)->tick(0.0, 0.01);
    EXPECT_EQ(rootOf(server)->chatEntry, nullptr) << "never on the server";
  }
  TestRole client(false);
  auto* root = new RootObject();
  client.registerObject(root, 1);
  // Held in both frames, the key has no edge. The next step, up now and down before, is the
  // release that counts.
  setKey(chat, true, true);
  root->tick(0.0, 0.01);
  EXPECT_EQ(root->chatEntry, nullptr) << "holding the key opens nothing";
  setKey(chat, false, true);
  root->tick(0.0, 0.01);
  ASSERT_NE(root->chatEntry, nullptr);
  // The old release has to be cleared, or the coming tick would see the chat key let go again
  // along with Escape.
  setKey(chat, false, false);
  setKey(1, false, true);  // Escape let go
  root->tick(0.0, 0.01);
  // Finishing and deleting take two ticks, so the entry can still be read here and is gone only
  // after the next one.
  EXPECT_TRUE(root->chatEntry->bFinished);
  setKey(1, false, false);
  root->tick(0.0, 0.01);
  EXPECT_EQ(root->chatEntry, nullptr) << "deleted on the first tick after it finished";
}

TEST(RootObject, ALocalGameStartsFromTheWaveCheckpointWithinWhatTheProfileKept) {
  FakeClock fake;
  TestEngine engine;
  loadGameData();
  ProfileData& profile = ProfileManager::running->getCurrent();
  // Builds a whole game in a known state and saves it under the given type. The controller's
  // progress and then the player's go into one payload, so a single savegame restores both.
  auto writeSavegame = [&](int type, int32_t waveNumber) {
    Server source(NetRole::GAME_LOCAL, 4, NetSettings{});
    source.start();
    GameController* gc = rootOf(source)->getGameController();
    gc->waveNumber = waveNumber;
    gc->chapter = 4;
    gc->waveIndex = 6;
    gc->difficulty = 1;
    gc->planetStats.enemiesKilled = 77;
    Packet from(0);
    Node* node = source.createNode(from, "Ann");
    rootOf(source)->server_playerJoined(node);
    PlayerInfo* p = rootOf(source)->findPlayerInfo(node->nodeUID);
    p->score = 123456;
    p->lives = 7;
    p->food = 12;
    p->missiles = 3;
    auto* ship = static_cast<PlayerObject*>(p->ship.get());
    // Type 2 at power 9, deliberately above the limit of 6 that the profile is given below.
    ship->installWeapon(2, 9);
    Packet payload(1024);
    gc->serializeProgress(type, payload);
    p->serializeProgress(type, payload);
    profile.saveSavegamePacket(type, payload);
  };
  // The two savegames differ only in type and wave, 41 against 37, so the wave found after loading
  // tells which of them was taken.
  writeSavegame(1, 41);
  writeSavegame(0, 37);
  // Limits below what was saved: of 7 lives 4 come back, and of power 9 only 6. Score, food and
  // missiles have no such limit and return as they were.
  profile.keptLives = 4;
  profile.keptWeaponPower = 6;

  for (int32_t type : {NetRole::GAME_LOCAL, NetRole::GAME_LAN}) {
    Server server(type, 4, NetSettings{});
    server.start();
    RootObject* root = rootOf(server);
    GameController* gc = root->getGameController();
    Packet from(0);
    Node* node = server.createNode(from, "Ann");
    root->server_playerJoined(node);
    PlayerInfo* p = root->findPlayerInfo(node->nodeUID);
    auto* ship = static_cast<PlayerObject*>(p->ship.get());
    if (type != NetRole::GAME_LOCAL) {
      EXPECT_EQ(root->getSavegame(0), nullptr) << "a network game loads no savegame";
      EXPECT_EQ(root->getSavegame(1), nullptr);
      EXPECT_EQ(gc->waveNumber, 0);
      // The five lives and wave 0 of a fresh game, although the same profile holds savegames.
      EXPECT_EQ(p->lives, 5);
      continue;
    }
    EXPECT_NE(root->getSavegame(0), nullptr);
    EXPECT_EQ(root->getSavegame(1), nullptr) << "the wave checkpoint wins";
    EXPECT_EQ(gc->waveNumber, 37);
    EXPECT_EQ(gc->chapter, 4);
    EXPECT_EQ(gc->waveIndex, 6);
    EXPECT_EQ(gc->difficulty, 1);
    EXPECT_EQ(gc->planetStats.enemiesKilled, 77);
    EXPECT_EQ(p->score, 123456);
    EXPECT_EQ(p->lives, 4) << "a reloaded checkpoint never gives back lives lost since";
    EXPECT_EQ(p->food, 12);
    EXPECT_EQ(p->missiles, 3);
    EXPECT_EQ(ship->getWeapon()->type, 2);
    EXPECT_EQ(ship->getWeapon()->powerLevel, 6) << "nor more power than the profile kept";
  }
  std::string log = engine.readFile("VQ4Yorn.log");
  EXPECT_NE(log.find("Found savegame type 0. "), std::string::npos) << log;
  EXPECT_NE(log.find("Restored wave progress..."), std::string::npos);
}

TEST(RootObject, EscapeOpensThePauseMenuForEverybodyAndEscapeClosesItAgain) {
  Session s(6);
  Client& ann = s.addClient(Session::playerNamed("Ann"));
  Client& bob = s.addClient(Session::playerNamed("Bob"));
  ASSERT_TRUE(s.runUntil([&] { return s.allConnected(); }, 10.0));
  s.run(0.5);
  // Ann's machine alone sees Escape go down, for one frame.
  bool press = false;
  // Runs before each client's tick and rewrites the key every time, so Escape is down for Ann's
  // tick only and up again for Bob's. The frame before is always given as up, which makes every
  // press a fresh one.
  s.beforeClientTick = [&](Client& c) { setKey(1, press && &c == &ann, false); };
  auto paused = [&] {
    return rootOf(*s.server)->getOverlay() != nullptr && rootOf(ann)->getOverlay() != nullptr &&
           rootOf(bob)->getOverlay() != nullptr;
  };
  auto pressOnce = [&] {
    press = true;
    s.frame();
    press = false;
  };
  ContextManager stack;  // its wipe restarts when an overlay comes or goes
  // Set by hand to a value that a restart changes, so that the 0 seen after the menu opens can
  // only come from a restart. The same is done again before the menu closes.
  stack.pTransition->target = 1.0f;
  pressOnce();
  ASSERT_TRUE(s.runUntil(paused, 1.0));
  EXPECT_EQ(stack.pTransition->target, 0.0f);
  stack.pTransition->target = 1.0f;
  GameController* game = rootOf(bob)->getGameController();
  // A copy of Bob's game time, compared once under the menu, where it must be equal, and once
  // after it closes, where it must have grown.
  double frozen = game->time;
  s.run(0.3);
  EXPECT_EQ(game->time, frozen) << "the game stands still under the menu";
  // About 0.3 s after the menu opened this press is too early and is lost. Another 0.5 s later the
  // menu is some 0.8 s old, past the 0.75 s limit, and the next press closes it.
  pressOnce();
  s.run(0.5);
  EXPECT_TRUE(paused()) << "an Escape in the menu's first 0.75 s is dropped";
  pressOnce();
  ASSERT_TRUE(s.runUntil([&] { return rootOf(*s.server)->getOverlay() == nullptr; }, 1.0));
  // Leaves time for a wrong reopening to show on any of the three machines.
  s.run(0.5);
  EXPECT_FALSE(paused());
  EXPECT_EQ(rootOf(ann)->getOverlay(), nullptr);
  EXPECT_EQ(rootOf(bob)->getOverlay(), nullptr)
      << "closed for everybody; the key that closed it opens nothing";
  EXPECT_EQ(stack.pTransition->target, 0.0f);
  EXPECT_GT(game->time, frozen);
}

TEST(RootObject, TheServersFieldReachesEveryMachineAndBoundsTheShipsThere) {
  Session s(8);
  // The server's own keys gave it a wider field than every client's 800 by 600.
  rootOf(*s.server)->fovWidth = 1024;
  rootOf(*s.server)->fovHeight = 768;
  Client& ann = s.addClient(Session::playerNamed("Ann"));
  ASSERT_TRUE(s.runUntil([&] { return s.allConnected(); }, 10.0));
  // Bob joins only once Ann is connected, so his machine has to receive both the field and a
  // player who was there before him.
  Client& bob = s.addClient(Session::playerNamed("Bob"));
  ASSERT_TRUE(s.runUntil([&] { return s.allConnected(); }, 10.0));
  s.run(0.5);
  for (NetRole* r :
       {static_cast<NetRole*>(s.server.get()), static_cast<NetRole*>(&ann), static_cast<NetRole*>(&bob)}) {
    EXPECT_EQ(rootOf(*r)->fovWidth, 1024);
    EXPECT_EQ(rootOf(*r)->fovHeight, 768);
    for (const Client* owner : {&ann, &bob}) {
      PlayerObject* ship = shipOf(*r, owner->hostUID);
      ASSERT_NE(ship, nullptr);
      // Half of 1024 is 512, and the ship stops 20 short of it on either side. Half of 768 is 384,
      // less 90 at the lower end and 60 at the upper. A machine going by its own 800 by 600 would
      // get other numbers.
      EXPECT_EQ(ship->rectMinX, -492.0f);
      EXPECT_EQ(ship->rectMaxX, 492.0f);
      EXPECT_EQ(ship->rectMinY, -294.0f);
      EXPECT_EQ(ship->rectMaxY, 324.0f);
    }
  }
  // Appearing, every ship rises to a quarter of the server's field below the centre.
  ASSERT_TRUE(s.runUntil([&] { return shipOf(bob, ann.hostUID)->state == PlayerObject::IN_PLAY; }, 5.0));
  // A quarter of 768 is 192; from a client's own height of 600 it would have been 150.
  EXPECT_EQ(shipOf(*s.server, ann.hostUID)->truePosition.y, -192.0f);
  EXPECT_EQ(shipOf(bob, ann.hostUID)->truePosition.y, -192.0f);
}
