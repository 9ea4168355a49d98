// The mine in a local game whose profile has unlocked it: laid on the player's press, it goes off a
// second later on every machine, and a recording of the game plays the mine back.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

#include "engine/core/Kiv.h"
#include "engine/input/KivInput.h"
#include "game/core/ProfileManager.h"
#include "game/core/SavedSettings.h"
#include "game/weapons/Bullet.h"
#include "game/weapons/SuperMine.h"
#include "game/weapons/SuperMissile.h"
#include "platform/Fs.h"
#include "support/GameWorld.h"
#include "support/Session.h"
#include "support/TestEnemy.h"

namespace {

constexpr int kF11 = 87;

// Null while the role has no controller, so a caller can poll a client that is still joining.
KivBase* layerOf(NetRole& role, GameController::Layer layer) {
  GameController* gc = controllerOf(role);
  return gc != nullptr ? gc->getLayer(layer) : nullptr;
}

// The classes of what the role's players' bullet layer has held, by id.
struct Launches {
  // Takes a sample of the layer as it stands, so it has to be called after every frame: a shot
  // that came and went between two looks would be missed. Looking at the same shot again adds
  // nothing to the set.
  void look(NetRole& role) {
    KivBase* shots = layerOf(role, GameController::PLAYER_SHOT_LAYER);
    for (KivBase* c = shots != nullptr ? shots->firstChild() : nullptr; c != nullptr; c = c->nextSibling())
      seen.insert({c->UID, c->getRuntimeClass()});
  }
  std::set<std::pair<int32_t, const RuntimeClass*>> seen;
};

// Null both when the id is unknown and when it belongs to an object of another class.
TestEnemy* enemyOf(NetRole& role, int32_t id) {
  return dynamic_cast<TestEnemy*>(role.lookupObject(static_cast<uint32_t>(id)));
}

}  // namespace

TEST(SuperMine, TheUnlockedMineIsLaidOnEveryMachineGoesOffAfterASecondAndPlaysBackAsAMine) {
  Session s(21, LossyLink::Faults{0.05, 0.02, 0.01, 0.01});
  ProfileManager::running->getCurrent().unlockEnabled[5] = 1;
  Client& c = s.addClient();
  ASSERT_TRUE(s.runUntilInPlay(c));
  int32_t enemyId = 0;
  {
    OnRole on(*s.server);
    // Two in stock, so that the count of 1 checked at the end shows that exactly one was spent.
    playerOf(*s.server, c.hostUID)->setSuperWeaponCount(2);
    enemyId = TestEnemy::spawn(*s.server, 200.0f, 200.0f, 20.0f)->UID;
    // An enemy shot for the blast to clear away; the layer is checked for emptiness on every role
    // afterwards.
    auto* shot = new Bullet();
    s.server->registerObject(shot, 0);
    layerOf(*s.server, GameController::ENEMY_SHOT_LAYER)->add(shot);
  }
  // The client must hold both the enemy and the shot before the mine is laid, or its empty shot
  // layer at the end would prove nothing.
  ASSERT_TRUE(s.runUntil(
      [&] {
        KivBase* shots = layerOf(c, GameController::ENEMY_SHOT_LAYER);
        return enemyOf(c, enemyId) != nullptr && shots != nullptr && shots->firstChild() != nullptr;
      },
      5.0));

  Launches server, client;
  const int key = SavedSettings::running->keyMissile;
  kiv->pKivInput->keyTable[key] = 0x80;
  // The key stays down for all 30 frames, yet only one launch may come of it.
  for (int i = 0; i < 30; ++i) {
    s.frame();
    server.look(*s.server);
    client.look(c);
  }
  kiv->pKivInput->keyTable[key] = 0;
  ASSERT_TRUE(s.runUntil(
      [&] {
        server.look(*s.server);
        client.look(c);
        TestEnemy* there = enemyOf(c, enemyId);
        // A hit alone is not enough: the wait goes on until the mine has also left the client's
        // layer, and both sets keep collecting meanwhile.
        return there != nullptr && there->hits > 0 &&
               layerOf(c, GameController::PLAYER_SHOT_LAYER)->firstChild() == nullptr;
      },
      5.0));
  // Has to stop the test on failure, since the next line dereferences the set's first element.
  ASSERT_EQ(server.seen.size(), 1u) << "one press, one launch";
  EXPECT_EQ(server.seen.begin()->second, &SuperMine::classRecord);
  EXPECT_EQ(client.seen, server.seen) << "the same mine under the same id";
  for (NetRole* role : s.roles()) {
    EXPECT_EQ(enemyOf(*role, enemyId)->hits, 1);
    EXPECT_EQ(enemyOf(*role, enemyId)->lastAmount, 10000);
    EXPECT_EQ(layerOf(*role, GameController::ENEMY_SHOT_LAYER)->firstChild(), nullptr);
    EXPECT_EQ(playerOf(*role, c.hostUID)->missiles, 1);
  }
  s.run(0.5);

  // The recording replays what the server decided: the profile plays no part in a playback.
  const std::string path = s.engine.folder() + "/" + Client::RECORDING_NAME;
  std::string recorded = readWhole(path);
  // The playback reads a copy under a name of its own, apart from the path that a client records
  // to.
  const std::string kept = s.engine.folder() + "/kept.net";
  plat::fs::writeFileAtomic(kept, recorded.data(), recorded.size());
  auto replay = std::make_unique<Client>(NetRole::GAME_PLAYBACK, NetSettings{});
  replay->startPlayback(kept);
  currentNetRole = nullptr;
  kiv->pKivInput->keyTable[kF11] = 0x80;  // one record per step
  Launches replayed;
  // The session is no longer ticked, only its clock is moved on, so whatever the replay shows
  // comes from the file. The bound ends a playback that never quits, and the check of quitReason
  // then fails.
  for (int i = 0; i < 100000 && replay->quitReason == 0; ++i) {
    s.fakeClock.advance(Session::FRAME);
    kiv->timer.wait();
    replay->tick(s.now(), Session::FRAME);
    replayed.look(*replay);
  }
  EXPECT_EQ(replay->quitReason, 4);
  // Ids are compared along with classes, so the playback must also give the mine the id it had on
  // the server.
  EXPECT_EQ(replayed.seen, server.seen) << "the mine, not a missile";
  TestEnemy* replayedEnemy = enemyOf(*replay, enemyId);
  ASSERT_NE(replayedEnemy, nullptr);
  EXPECT_EQ(replayedEnemy->hits, 1) << "and its blast";
  EXPECT_EQ(layerOf(*replay, GameController::ENEMY_SHOT_LAYER)->firstChild(), nullptr);
}
