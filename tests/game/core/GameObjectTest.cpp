/*
 * These tests cover what game objects share: collision between spheres, points, serialization,
 * ownership and local sounds. Objects are registered with a started server and hung below its
 * root; their spheres hang on the object itself and become targets once linkTargetAreas enters
 * them in one of the controller's lists. Collision tests read the crashes an object recorded,
 * while serialization tests write an object to a packet and read it into a bare copy in the same
 * process. Because a linked object sits in one list at a time, those tests unlink shared spheres
 * before reading and put them back afterwards.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

#include "engine/audio/Sound.h"
#include "engine/core/Kiv.h"
#include "engine/core/MathHelpers.h"
#include "engine/core/ResourceManager.h"
#include "engine/net/Packet.h"
#include "engine/net/Server.h"
#include "game/core/GameController.h"
#include "game/core/GameObject.h"
#include "game/core/PlayerInfo.h"
#include "game/core/RootObject.h"
#include "game/enemies/TargetArea.h"
#include "support/FatalError.h"
#include "support/GameData.h"
#include "support/GameWorld.h"
#include "support/TestEngine.h"
#include "support/TestRole.h"

using plat::math::Vec3;

namespace {

// Remembers the crashes that reach it.
struct Crasher : GameObject {
  void local_onCrashInto(TargetArea* own, TargetArea* other) override { crashes.emplace_back(own, other); }
  std::vector<std::pair<TargetArea*, TargetArea*>> crashes;
};

// A started server: its root and game controller, current while the test runs.
struct World {
  // The game data must be loaded before the server starts, and the root and controller exist only
  // after it has started.
  World() {
    loadGameData();
    server.start();
    root = dynamic_cast<RootObject*>(server.root);
    gc = root->getGameController();
    holdGame(root);
  }
  template <class T>
  T* object() {
    auto* o = new T();
    server.registerObject(o, 0);
    root->addLast(o);
    return o;
  }
  // Leaves the sphere out of the controller's lists. linkTargetAreas enters only the spheres
  // present when it is called, so enemies need theirs first.
  TargetArea* sphere(GameObject* parent, Vec3 offset, float radius) {
    auto* a = new TargetArea();
    server.registerObject(a, 0);
    a->construct(parent, offset, radius);
    parent->targetAreas.addLast(a);
    return a;
  }
  // Declared before the server so that the engine is built first and destroyed last.
  TestEngine engine;
  Server server{NetRole::GAME_LOCAL, 4, NetSettings{}};
  RootObject* root;
  GameController* gc;
};

}  // namespace

TEST(GameObject, EachActiveSphereReportsTheFirstEnemySphereItRanInto) {
  World w;
  auto* ship = w.object<Crasher>();
  auto* enemy = w.object<GameObject>();
  auto* other = w.object<GameObject>();
  TargetArea* near = w.sphere(enemy, {0, 0, 0}, 10);
  TargetArea* farther = w.sphere(other, {5, 0, 0}, 10);
  enemy->linkTargetAreas(&w.gc->enemyAreaList);
  other->linkTargetAreas(&w.gc->enemyAreaList);
  EXPECT_EQ(w.gc->enemyAreaList.getCount(), 2);

  ship->checkCrashIntoEnemies();
  EXPECT_TRUE(ship->crashes.empty()) << "an object without spheres crashes into nothing";
  // The ship's spheres come later and are never linked. The checks below still find them, so the
  // crash test walks the ship's own spheres against the enemy list.
  ship->linkTargetAreas(&w.gc->playerAreaList);
  EXPECT_EQ(w.gc->playerAreaList.getCount(), 0) << "and links nothing";

  // Both own spheres overlap both enemy spheres: the radii add up to 15, and the largest distance,
  // tail to farther, is about 9.4. Only the list order therefore decides which enemy is reported.
  TargetArea* nose = w.sphere(ship, {0, 0, 0}, 5);
  TargetArea* tail = w.sphere(ship, {0, -8, 0}, 5);
  ship->checkCrashIntoEnemies();
  ASSERT_EQ(ship->crashes.size(), 2u) << "two own spheres on one enemy sphere: two crashes";
  EXPECT_EQ(ship->crashes[0], std::make_pair(nose, near)) << "the first enemy sphere in list order only";
  EXPECT_EQ(ship->crashes[1], std::make_pair(tail, near));

  struct Case {
    const char* what;
    std::function<void()> set, undo;
    size_t crashes;
    TargetArea* first;
  };
  // Switching off the tail leaves one crash, from the nose. Skipping the nearer enemy still gives
  // two, since both own spheres then reach the farther one.
  const Case cases[] = {
      {"an inactive own sphere is skipped", [&] { tail->bActive = false; }, [&] { tail->bActive = true; }, 1,
       near},
      {"an inactive enemy sphere is skipped", [&] { near->bActive = false; }, [&] { near->bActive = true; },
       2, farther},
      {"a dormant enemy is skipped", [&] { enemy->bDormant = true; }, [&] { enemy->bDormant = false; }, 2,
       farther},
  };
  for (const Case& c : cases) {
    ship->crashes.clear();
    c.set();
    ship->checkCrashIntoEnemies();
    // Undone before the checks, so every row starts from the same world.
    c.undo();
    EXPECT_EQ(ship->crashes.size(), c.crashes) << c.what;
    if (!ship->crashes.empty()) {
      EXPECT_EQ(ship->crashes[0].second, c.first) << c.what;
    }
  }
  // Destroying the enemy takes its sphere along but leaves the link in the list. The crash test
  // must step over such an empty link until the controller's next tick removes it.
  w.server.destroyObject(enemy);
  ship->crashes.clear();
  ship->checkCrashIntoEnemies();
  ASSERT_EQ(ship->crashes.size(), 2u);
  EXPECT_EQ(ship->crashes[0].second, farther) << "the link of a deleted sphere is empty";
  // The controller keeps its lists while somebody plays.
  auto* player = w.object<PlayerInfo>();
  w.root->remove(player);
  w.root->getPlayers()->addLast(player);
  w.gc->tickContents(0.0, 0.0);
  EXPECT_EQ(w.gc->enemyAreaList.getCount(), 1) << "and the controller drops it on its next tick";
}

TEST(GameObject, PointsGrowWithTheDifficultyAndAnOwnerIsAskedOfOwnedObjectsOnly) {
  World w;
  auto* enemy = w.object<GameObject>();
  enemy->basePoints = 100;
  // Each difficulty step triples the base points: 100, 300, 900. A difficulty of 3 is fatal rather
  // than a further step.
  for (auto [difficulty, points] : {std::pair{0, 100}, {1, 300}, {2, 900}}) {
    w.gc->difficulty = difficulty;
    EXPECT_EQ(enemy->calcPoints(), points);
  }
  w.gc->difficulty = 3;
  EXPECT_NE(fatalMessage([&] { enemy->calcPoints(); }).find("GC->difficulty<=2"), std::string::npos);
  // getOwner insists on an owner and stops the program without one; findOwner, used further below,
  // returns null instead.
  EXPECT_NE(fatalMessage([&] { enemy->getOwner(); }).find("owner2!=NULL"), std::string::npos);
  EXPECT_EQ(enemy->takeDamage(enemy, 50, 2, {}, nullptr), 0);
}

TEST(GameObject, ItsStateRoundTripsWithTheHeadingsDirectionAndItsSpheres) {
  World w;
  auto* o = w.object<GameObject>();
  TargetArea* a = w.sphere(o, {0, 0, 0}, 10);
  // The z coordinate is not sent: 7 is written here and 0 is read back.
  o->setPosition(120.5f, -33.25f, 7.0f);
  o->setAngle(0.5f);
  o->setScale(2.0f, 0.5f, 1.0f);
  // A quarter turn points along y. The copy's direction is compared with a tolerance because it
  // passes through an angle.
  o->setHeading(kPi / 2);
  o->bDormant = true;
  Packet p(256);
  o->serialize(p);
  EXPECT_EQ(o->position.z, 7.0f) << "writing leaves the object as it is";
  // Read as a joining machine would: the sphere is not linked anywhere there yet.
  o->targetAreas.BasicLink::remove(a);
  auto read = Packet::forReading(p.getBuffer(), p.getLength());
  GameObject copy;
  copy.serialize(*read);
  ASSERT_FALSE(read->hasFailed());
  EXPECT_EQ(copy.position, Vec3(120.5f, -33.25f, 0.0f));
  EXPECT_NEAR(copy.rotation.z, 0.5f, 1e-3);
  EXPECT_EQ(copy.scale.x, 2.0f);
  EXPECT_EQ(copy.scale.y, 0.5f);
  EXPECT_NEAR(copy.headingDir.x, 0.0f, 1e-3);
  EXPECT_NEAR(copy.headingDir.y, 1.0f, 1e-6);
  EXPECT_EQ(copy.headingDir.z, 0.0f);
  EXPECT_TRUE(copy.bDormant);
  EXPECT_EQ(copy.firstTargetArea(), a);
  // The sphere goes back to the original object below, so the copy has to release it first.
  copy.targetAreas.BasicLink::remove(a);

  // Whatever the wire links among the spheres must be one; a list with one that is not links none.
  auto* impostor = w.object<GameObject>();
  w.root->BasicLink::remove(impostor);
  // The valid sphere comes first on purpose: a reader that linked entries one by one would already
  // hold it when it meets the impostor, and must not keep it.
  o->targetAreas.addLast(a);
  o->targetAreas.addLast(impostor);
  Packet q(256);
  o->serialize(q);
  o->targetAreas.BasicLink::remove(impostor);
  o->targetAreas.BasicLink::remove(a);
  auto readBad = Packet::forReading(q.getBuffer(), q.getLength());
  GameObject refused;
  refused.serialize(*readBad);
  EXPECT_TRUE(readBad->hasFailed());
  EXPECT_EQ(refused.firstTargetArea(), nullptr);
  EXPECT_EQ(a->pOwner, nullptr);
  EXPECT_EQ(impostor->pOwner, nullptr);
  // Both objects return to the tree, so they hang below the root again when the world ends.
  w.root->addLast(impostor);
  o->targetAreas.addLast(a);
}

// The owner is taken for a player record everywhere: anything else named there fails the read.
TEST(GameObject, ACopyWhoseOwnerIsNoPlayerRecordIsRefused) {
  World w;
  auto* o = w.object<GameObject>();
  for (bool player : {true, false}) {
    SCOPED_TRACE(player ? "a player record" : "another object");
    // A new object is named in each round, and the read looks it up in the same server. The type
    // alone decides whether the copy accepts it as owner.
    KivBase* named = player ? static_cast<KivBase*>(w.object<PlayerInfo>()) : w.object<GameObject>();
    o->owner.set(named);
    Packet p(256);
    o->serialize(p);
    auto read = Packet::forReading(p.getBuffer(), p.getLength());
    GameObject copy;
    copy.serialize(*read);
    EXPECT_EQ(read->hasFailed(), !player);
    EXPECT_EQ(copy.findOwner(), player ? named : nullptr);
  }
}

TEST(GameObject, SoundsPlayOnlyWhereTheRoleIsNotTheServer) {
  TestEngine engine;
  loadGameData();
  auto* beep = kiv->pResourceManager->get<Sound>("messageBeep");
  {
    TestRole server(true);
    // Playing a sound stamps its time, so a negative value that survives shows that nothing was
    // played.
    beep->lastPlayTime = -1.0;
    playSoundLocal(beep);
    playSoundLocalAt(beep, {100, 0, 0}, 0.0f, 0.0f);
    EXPECT_EQ(beep->lastPlayTime, -1.0) << "the hosting machine hears it through its client";
  }
  TestRole client(false);
  // Set beforehand to show that playing a sound locally gives the flag back as it found it, rather
  // than simply clearing it.
  client.bExecutesOnServer = true;
  beep->lastPlayTime = -1.0;
  playSoundLocal(beep);
  EXPECT_GE(beep->lastPlayTime, 0.0) << "a client plays it";
  EXPECT_TRUE(client.bExecutesOnServer) << "the flag is restored";
}
