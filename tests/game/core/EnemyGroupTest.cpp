/*
 * Builds enemy groups in a server world and checks what a group does as its members die, leave or
 * were never there. Formation puts the group into the enemy layer first and then adds its members,
 * and kill() shoots them down one at a time. The tests read results only after running a short
 * frame, since the group's position and its ending are checked as of its next tick.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/Kiv.h"
#include "game/core/EnemyGroup.h"
#include "game/core/GameController.h"
#include "game/core/Navigator.h"
#include "game/core/PlayerInfo.h"
#include "support/ServerWorld.h"

namespace {

// A group in the enemy layer with members that stand still.
struct Formation {
  explicit Formation(ServerWorld& world, int members) : w(world) {
    group = new EnemyGroup();
    w.server.registerObject(group, 0);
    group->construct();
    group->callNetPostReplicate();
    w.gc->getLayer(GameController::ENEMY_LAYER)->add(group);
    for (int i = 0; i < members; ++i) {
      auto* e = new Enemy();
      w.server.registerObject(e, 0);
      e->construct();
      // A single point of health lets one hit from kill() bring a member down.
      e->setHealth(1);
      group->addToGroup(e);
      member.push_back(e);
    }
  }
  void kill(int i) {
    member[i]->takeDamage(nullptr, 10, 2, member[i]->position, nullptr);
    // Each hit gets a frame of its own, so the deaths follow one another in the order of the
    // calls.
    w.run(0.01);
  }
  ServerWorld& w;
  EnemyGroup* group;
  std::vector<Enemy*> member;
};

}  // namespace

TEST(EnemyGroup, MoreThanThreeMembersShotDownInOrderPayEveryPlayerTheBonus) {
  struct Case {
    const char* what;
    int members;
    std::vector<int> order;
    bool paid;
  };
  const Case cases[] = {
      {"four in order", 4, {0, 1, 2, 3}, true},
      {"three are not enough", 3, {0, 1, 2}, false},
      {"the second first breaks the order for good", 4, {1, 0, 2, 3}, false},
  };
  for (const Case& c : cases) {
    ServerWorld w;
    PlayerInfo* ann = w.join("Ann");
    PlayerInfo* bob = w.join("Bob");
    Formation f(w, c.members);
    EXPECT_EQ(w.gc->waveStats.enemiesSpawned, c.members) << "the group itself is no enemy";
    // Taken before the first kill: the later difference must be the bonus alone, so the kills
    // themselves may add nothing.
    int32_t scores[2] = {ann->score, bob->score};
    for (int i : c.order) f.kill(i);
    EXPECT_EQ(f.group->kills, c.members) << c.what;
    w.run(0.01);
    EXPECT_EQ(w.gc->getLayer(GameController::ENEMY_LAYER)->firstChild(), nullptr)
        << c.what << ": an empty group ends";
    // Four in order pay each player 500 * 4 = 2000; a broken order pays 0, though all four kills
    // still count.
    int32_t bonus = c.paid ? 500 * c.members : 0;
    EXPECT_EQ(ann->score - scores[0], bonus) << c.what;
    EXPECT_EQ(bob->score - scores[1], bonus) << c.what;
  }
}

TEST(EnemyGroup, MembersFlyInItsFrameAndLeavingIsNoKill) {
  ServerWorld w;
  w.join("Ann");
  Formation f(w, 2);
  EXPECT_EQ(f.member[0]->getNavigator()->group.get(), f.group);
  EXPECT_FLOAT_EQ(f.group->getNavigator()->parentWeight, 1.0f) << "a group in a group moves with it";
  f.group->getNavigator()->jumpTo(plat::math::Vec3{100.0f, 50.0f, 0.0f}, 0.0f, 1.0f);
  w.run(0.01);
  EXPECT_FLOAT_EQ(f.group->position.x, 100.0f) << "it stands where its navigator says";
  f.group->setDormant(true);
  EXPECT_TRUE(f.member[1]->bDormant) << "its members sleep with it";
  f.group->setDormant(false);
  // A member that leaves at the end of its flight neither counts nor breaks the order.
  f.member[0]->getNavigator()->setKillWhenDone(true);
  f.member[0]->tick(kiv->getTime(), 0.01);
  w.run(0.01);
  // One of the two members remains, so the group lives on and can still be inspected.
  EXPECT_EQ(f.group->getCount(), 1);
  EXPECT_EQ(f.group->kills, 0);
  EXPECT_TRUE(f.group->bInOrder);
}

TEST(EnemyGroup, OneCreatedEmptyEndsAtItsFirstServerTick) {
  ServerWorld w;
  w.join("Ann");
  Formation f(w, 0);
  w.run(0.01);
  EXPECT_EQ(w.gc->getLayer(GameController::ENEMY_LAYER)->firstChild(), nullptr);
}
