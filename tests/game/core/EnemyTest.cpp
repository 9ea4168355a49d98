/*
 * Runs enemies in server and client worlds and checks damage, kill statistics, scores, drops,
 * attack timing and the tie between an enemy and its navigator. The server tests build their
 * enemies with spawn(), which gives each one target sphere and enters it in the enemy layer. Hits
 * go in through that sphere, and results are read from the enemy, the player and the controller's
 * wave statistics. The drop tests seed the random generator first, so the order of draws matters
 * as much as their number. The last two tests leave spawn() aside and link or create enemies by
 * hand.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/Kiv.h"
#include "engine/core/RuntimeClassManager.h"
#include "game/core/Enemy.h"
#include "game/core/GameController.h"
#include "game/core/NavCommand.h"
#include "game/core/Navigator.h"
#include "game/core/ProfileManager.h"
#include "game/enemies/TargetArea.h"
#include "game/weapons/CollectibleCoin.h"
#include "game/weapons/CollectibleFood.h"
#include "game/weapons/CollectiblePowerup.h"
#include "platform/Sys.h"
#include "support/ClientWorld.h"
#include "support/GameData.h"
#include "support/ServerWorld.h"
#include "support/TestEngine.h"

namespace {

using Vec3 = plat::math::Vec3;

// An enemy that notes what reaches its event slots.
struct Noted : Enemy {
  // Neither override calls its base, so a hit or an attack leaves only its note here. One entry is
  // one call, which lets the tests check the number of calls as well as their content.
  void local_onDamageTaken(const Vec3&, bool fatal) override { damaged.push_back(fatal); }
  void local_attack(const Vec3&, int32_t) override { attacks.push_back(kiv->getTime()); }
  std::vector<bool> damaged;
  std::vector<double> attacks;
};

// On the server, constructed, with one sphere, in the enemy layer.
Noted* spawn(ServerWorld& w, int32_t health) {
  auto* e = new Noted();
  w.server.registerObject(e, 0);
  e->construct();
  auto* area = new TargetArea();
  w.server.registerObject(area, 0);
  // The link runs both ways: the sphere is constructed with its enemy, and the enemy holds it in
  // targetAreas, where sphereOf() looks for it.
  area->construct(e, Vec3{0.0f, 0.0f, 0.0f}, 20.0f);
  e->targetAreas.addLast(area);
  // Health is set before the enemy is announced and added to the layer, so that it enters with its
  // final value; the fatal-hit test expects 5 + 1 + 1 = 7 as the health spawned.
  e->setHealth(health);
  e->callNetPostReplicate();
  w.gc->getLayer(GameController::ENEMY_LAYER)->add(e);
  return e;
}

// The cast is unchecked and takes the first child, so it holds only for enemies whose first target
// area is a TargetArea, as spawn() makes them.
TargetArea* sphereOf(Enemy* e) {
  return static_cast<TargetArea*>(e->targetAreas.firstChild());
}

// An enemy and a navigation command that count their draws; the enemy stops at a few, where its
// draw would otherwise never end.
struct DrawnEnemy : Enemy {
  int draws = 0;
  void render() override {
    // The count rises before the limit is tested, so an endless draw stops at 4 and the test fails
    // on the count instead of exhausting the stack.
    if (++draws <= 3) Enemy::render();
  }
};

struct DrawnCommand : NavCommand {
  int draws = 0;
  void render() override {
    ++draws;
    NavCommand::render();
  }
};

}  // namespace

TEST(Enemy, TheDamageRuleScalesByMasksDifficultyPlayersAndSphereAndTruncates) {
  struct Case {
    const char* what;
    int amount;
    uint32_t kinds, immune, resistant, weak;
    int difficulty, players;
    float scale;
    int damage;
  };
  // Each extra player adds 0.75 to the divisor: four give 1 + 3 * 0.75 = 3.25, and 100 / 3.25 =
  // 30.77 becomes 30. Difficulty 1 halves first, so two players there give 100 / 2 / 1.75 = 28.57,
  // hence 28. Resistance (0.85) and weakness (1.25) multiply to 106.25, hence 106, while immunity
  // beats both. Masks count only if they share a bit with the hit's kinds, which is why kind 8
  // passes the masks of 4 untouched.
  const Case cases[] = {
      {"plain", 100, 2, 0, 0, 0, 0, 1, 1.0f, 100},
      {"1 at difficulty 2 truncates to nothing", 1, 2, 0, 0, 0, 2, 1, 1.0f, 0},
      {"four players share: 100 / 3.25", 100, 2, 0, 0, 0, 0, 4, 1.0f, 30},
      {"two players at difficulty 1: 100 / 2 / 1.75", 100, 2, 0, 0, 0, 1, 2, 1.0f, 28},
      {"immune whatever else", 100, 4, 4, 4, 4, 0, 1, 1.0f, 0},
      {"resistant", 100, 4, 0, 4, 0, 0, 1, 1.0f, 85},
      {"weak", 100, 4, 0, 0, 4, 0, 1, 1.0f, 125},
      {"resistant and weak both apply", 100, 4, 0, 4, 4, 0, 1, 1.0f, 106},
      {"another kind is untouched", 100, 8, 4, 4, 4, 0, 1, 1.0f, 100},
      {"the sphere's scale", 100, 2, 0, 0, 0, 0, 1, 0.5f, 50},
  };
  for (const Case& c : cases) {
    // A new world for each case keeps players and statistics from adding up; the number of joined
    // players is itself an input of the rule.
    ServerWorld w;
    for (int i = 0; i < c.players; ++i) w.join("P" + std::to_string(i));
    w.gc->difficulty = c.difficulty;
    Noted* e = spawn(w, 1000);
    e->immuneKinds = c.immune;
    e->resistantKinds = c.resistant;
    e->weakKinds = c.weak;
    sphereOf(e)->damageScale = c.scale;
    int before = w.gc->waveStats.damageDealt;
    // With 1000 health no case is fatal (the largest damage is 125), so the returned damage, the
    // health lost and the damage counted must be the same number.
    EXPECT_EQ(sphereOf(e)->hit(nullptr, c.amount, static_cast<int>(c.kinds), e->position), c.damage)
        << c.what;
    EXPECT_EQ(e->health, 1000 - c.damage) << c.what;
    EXPECT_EQ(w.gc->waveStats.damageDealt - before, c.damage) << c.what;
    EXPECT_EQ(e->damaged.size(), c.damage > 0 ? 1u : 0u) << c.what << ": no damage, no call";
  }
}

TEST(Enemy, AFatalHitCountsTheHealthItTookAndTheKillerScoresOnlyThroughItsPlayer) {
  ServerWorld w;
  PlayerInfo* ann = w.join("Ann");
  // The killer handed to hit() is the ship, not the player; the score has to find its way from the
  // ship to Ann.
  auto* ship = static_cast<GameObject*>(ann->ship.get());
  Noted* owned = spawn(w, 5);
  owned->basePoints = 40;
  int32_t killed = w.gc->waveStats.enemiesKilled;
  int32_t score = ann->score;
  // Three numbers differ here: hit() returns the full 20, health falls to 5 - 20 = -15, and the
  // statistics count only the 5 that were there to take.
  EXPECT_EQ(sphereOf(owned)->hit(ship, 20, 2, owned->position), 20);
  EXPECT_EQ(owned->health, -15);
  EXPECT_EQ(w.gc->waveStats.damageDealt, 5) << "only the health it had";
  EXPECT_EQ(owned->damaged, std::vector<bool>{true});
  EXPECT_TRUE(owned->bDead) << "the server marks it";
  EXPECT_EQ(ann->score - score, 40);
  EXPECT_EQ(w.gc->waveStats.enemiesKilled, killed + 1);
  EXPECT_EQ(sphereOf(owned)->hit(ship, 20, 2, owned->position), 0) << "the dead take no second blow";

  // Killers without a player: none at all, an object without an owner, one whose owner is gone.
  auto* orphan = new GameObject();
  w.server.registerObject(orphan, 0);
  w.root->addLast(orphan);
  for (GameObject* killer : {static_cast<GameObject*>(nullptr), orphan}) {
    Noted* e = spawn(w, 1);
    e->basePoints = 40;
    // The score is read again for each killer, so that a point given in one round cannot hide in
    // the next.
    score = ann->score;
    sphereOf(e)->hit(killer, 5, 2, e->position);
    EXPECT_TRUE(e->bDead);
    EXPECT_EQ(ann->score, score) << "nobody scores";
  }
  // Kills count whoever made them: one by Ann's ship and two by killers without a player.
  EXPECT_EQ(w.gc->waveStats.enemiesKilled, killed + 3);
  EXPECT_EQ(w.gc->waveStats.enemiesSpawned, 3);
  EXPECT_EQ(w.gc->waveStats.enemyHealthSpawned, 7);
}

TEST(Enemy, DropsRollFromTheTableOrReleaseWhatItCarries) {
  struct Drop {
    int kind;
    float probability;
    int count;
  };
  struct Case {
    const char* what;
    std::vector<Drop> table;
    int spawnedBefore;
    int powerups, coins, food;
  };
  // The probabilities are only 0 and 1, so these results do not depend on the seed. In the second
  // case one power-up has been spawned already, which uses up the limit: the roll succeeds,
  // nothing is made, and the food of kind 2 is still excluded.
  const Case cases[] = {
      {"a power-up excludes the large food", {{0, 1.0f, 1}, {2, 1.0f, 1}}, 0, 1, 0, 0},
      {"the power-up's roll counts even when its limit makes nothing",
       {{0, 1.0f, 1}, {2, 1.0f, 1}},
       1,
       0,
       0,
       0},
      {"coins roll on their own", {{0, 1.0f, 1}, {4, 1.0f, 3}}, 0, 1, 3, 0},
      {"a probability of 0 never drops", {{4, 0.0f, 3}, {10, 1.0f, 2}}, 0, 0, 0, 2},
  };
  for (const Case& c : cases) {
    ServerWorld w;
    w.join("Ann");
    w.gc->waveStats.powerupsSpawned = c.spawnedBefore;
    Noted* e = spawn(w, 1);
    for (const Drop& d : c.table) e->setDrop(d.kind, d.probability, d.count);
    plat::sys::crtSrand(7);
    e->dropCarried();
    int powerups = 0, coins = 0, food = 0;
    KivBase* pickups = w.gc->getLayer(GameController::PICKUP_LAYER);
    for (KivBase* p = pickups->firstChild(); p != nullptr; p = p->nextSibling()) {
      const RuntimeClass* k = p->getRuntimeClass();
      // Asking by kind rather than by exact class also counts classes derived from these three.
      powerups += k->isKindOf(&CollectiblePowerup::classRecord) ? 1 : 0;
      coins += k->isKindOf(&CollectibleCoin::classRecord) ? 1 : 0;
      food += k->isKindOf(&CollectibleFood::classRecord) ? 1 : 0;
    }
    EXPECT_EQ(powerups, c.powerups) << c.what;
    EXPECT_EQ(coins, c.coins) << c.what;
    EXPECT_EQ(food, c.food) << c.what;
    EXPECT_EQ(e->getCarried()->firstChild(), nullptr) << c.what << ": all of it went to the pickups";
  }

  // Kind 5 draws two numbers per coin, the second (gold below 1/16) winning over the first
  // (silver below 1/4), then the coin draws its animation's phase; the same seed gives the same
  // coins.
  ServerWorld w;
  w.join("Ann");
  Noted* e = spawn(w, 1);
  e->setDrop(5, 1.0f, 40);
  // The expected coins are worked out by drawing the same sequence by hand. A draw added, dropped
  // or moved in dropCarried() shifts all that follow, so this part has to change along with it.
  plat::sys::crtSrand(3);
  plat::sys::crtRand();  // the table's roll
  std::vector<int32_t> expected;
  for (int i = 0; i < 40; ++i) {
    // The two draws happen from left to right, as the declarators of one declaration are evaluated
    // in order. Dividing by 32768 brings each into the range from 0 to below 1.
    double first = plat::sys::crtRand() / 32768.0, second = plat::sys::crtRand() / 32768.0;
    // A first of 0.1 with a second of 0.05 gives 2, the same first with a second of 0.5 gives 1,
    // and 0.5 for both gives 0.
    expected.push_back(second < 0.0625 ? 2 : first < 0.25 ? 1 : 0);
    plat::sys::crtRand();  // the phase
  }
  plat::sys::crtSrand(3);
  e->dropCarried();
  std::vector<int32_t> kinds;
  // The cast to a coin holds because this world is new and its only drop so far came from a table
  // with nothing but coins.
  for (KivBase* p = w.gc->getLayer(GameController::PICKUP_LAYER)->firstChild(); p != nullptr;
       p = p->nextSibling())
    kinds.push_back(static_cast<CollectibleCoin*>(p)->coinType);
  EXPECT_EQ(kinds, expected);

  // What it carries goes instead of the table.
  Noted* carrier = spawn(w, 1);
  // The table would surely give five coins, so a growth of exactly one shows that it was not
  // rolled.
  carrier->setDrop(4, 1.0f, 5);
  auto* food = new CollectibleFood();
  w.server.registerObject(food, 0);
  food->construct(3, carrier->position);
  carrier->addCarried(food);
  KivBase* pickups = w.gc->getLayer(GameController::PICKUP_LAYER);
  int before = pickups->getCount();
  carrier->dropCarried();
  EXPECT_EQ(pickups->getCount(), before + 1);
  // The very object carried must arrive at the end of the layer, not a copy of it.
  EXPECT_EQ(pickups->pLast, food);
}

TEST(Enemy, AttacksComeInBurstsThenPause) {
  ServerWorld w;
  w.join("Ann");
  Noted* e = spawn(w, 100);
  e->burstLength = 3;
  e->burstGap = 0.2;
  e->attackMinPause = 2.0;
  e->attackMaxPause = 4.0;
  e->firstAttackDelay = 1.0;
  double start = kiv->getTime();
  w.run(12.0);
  // Even with the longest pauses six attacks fit: 1.0, 1.2 and 1.4 s, then at the latest 5.4, 5.6
  // and 5.8 s, well within the 12 s run.
  ASSERT_GE(e->attacks.size(), 6u);
  EXPECT_NEAR(e->attacks[0] - start, 1.0, 0.011) << "the first after its own delay";
  for (size_t i = 0; i + 1 < e->attacks.size(); ++i) {
    double gap = e->attacks[i + 1] - e->attacks[i];
    // Gap i lies between attacks i and i + 1. With bursts of three, gaps 0 and 1 are inside a
    // burst and gap 2 is the pause, as (2 + 1) % 3 is 0.
    if ((i + 1) % 3 != 0)
      EXPECT_NEAR(gap, 0.2, 0.011) << "within a burst, attack " << i;
    else
      EXPECT_TRUE(gap >= 2.0 - 1e-9 && gap <= 4.0 + 0.011) << "between bursts: " << gap;
  }
  EXPECT_EQ(Enemy::levelScaled(100, 25), 100) << "the prologue";
  w.gc->chapter = 1;
  EXPECT_EQ(Enemy::levelScaled(100, 25), 100);
  // Growth starts after chapter 1: chapter 4 is three steps on, 100 + 3 * 25 = 175.
  w.gc->chapter = 4;
  EXPECT_EQ(Enemy::levelScaled(100, 25), 175);
}

TEST(Enemy, ItsNavigatorEndsItOnTheServerWhenKillWhenDoneRunsOut) {
  ServerWorld w;
  w.join("Ann");
  Noted* e = spawn(w, 100);
  // The ids are taken beforehand because both objects are gone after the run; from then on the
  // pointers must not be used.
  int32_t id = e->UID;
  int32_t navId = e->getNavigator()->UID;
  e->getNavigator()->setKillWhenDone(true);
  w.run(0.02);
  EXPECT_EQ(w.server.lookupObject(static_cast<uint32_t>(id)), nullptr);
  EXPECT_EQ(w.server.lookupObject(static_cast<uint32_t>(navId)), nullptr) << "its navigator goes with it";
  EXPECT_EQ(w.gc->waveStats.enemiesKilled, 0) << "leaving is no death";
}

// At debug level 0x100 an enemy draws its navigator, that is its command's path. The wire may link
// the enemy below its navigator's command: the command then draws the enemy through the tree, and
// the enemy does not draw its navigator again, which would never end. Either way each is drawn once.
TEST(Enemy, ItsDebugDrawTakesItsNavigatorOnlyWhereTheNavigatorDoesNotHoldIt) {
  TestEngine engine;
  loadGameData();
  kiv->debugLevel = 0x100;
  for (bool below : {false, true}) {
    SCOPED_TRACE(below ? "below its navigator's command" : "where the server puts it");
    auto* enemy = new DrawnEnemy();
    auto* nav = new Navigator();
    auto* command = new DrawnCommand();
    nav->addLast(command);
    // This sets a reference only; it does not make the navigator a child of the enemy, so
    // ownership depends on the tree built below.
    enemy->navigator.set(nav);
    auto* top = new KivBase();
    if (below) {
      top->addLast(nav);
      ASSERT_TRUE(command->canAdopt(enemy));
      command->addLast(enemy);
    } else {
      top->addLast(enemy);
    }
    // One call enters either chain: top, navigator, command, enemy when it hangs below, or top,
    // enemy, navigator, command when it does not.
    top->render();
    EXPECT_EQ(enemy->draws, 1);
    EXPECT_EQ(command->draws, 1);
    enemy->navigator.set(nullptr);
    delete top;
    // In the first layout the navigator is only referenced and outlives the tree, so it is deleted
    // here; in the other it was top's child and has gone with it.
    if (!below) delete nav;
  }
}

// A peer may make any kind of enemy without its construct call, or delete its navigator: no honest
// server does either. Every kind then stands on a navigator of its own, through its ticks, its
// drawing and its calls.
TEST(Enemy, EveryKindMadeWithoutItsNavigatorStandsOnOneOfItsOwn) {
  ClientWorld w;
  std::vector<Enemy*> made;
  {
    OnRole on(w.client);
    for (const RuntimeClass* c : RuntimeClassManager::getInstance()->classArray) {
      // Classes without a factory cannot be created and are passed over, as is whatever is no
      // enemy.
      if (c->factory == nullptr || !c->isKindOf(&Enemy::classRecord)) continue;
      auto* enemy = dynamic_cast<Enemy*>(c->createInstance());
      ASSERT_NE(enemy, nullptr) << c->name;
      w.client.registerObject(enemy, 0);
      w.clientLayer(GameController::ENEMY_LAYER)->addLast(enemy);
      made.push_back(enemy);
    }
  }
  // Guards against a filter that finds next to nothing, with which the loops below would pass
  // without testing much.
  ASSERT_GT(made.size(), 20u);
  // Ticks and drawing come before the test itself asks for a navigator, so they meet the enemies
  // as they were made.
  w.run(0.5);
  w.drawClientLayer(GameController::ENEMY_LAYER);
  OnRole on(w.client);
  // As inside a call that the server sent.
  w.client.bExecutesOnServer = w.client.bExecutesOnClient = true;
  for (Enemy* enemy : made) {
    SCOPED_TRACE(enemy->getRuntimeClass()->name);
    Navigator* nav = enemy->getNavigator();
    ASSERT_NE(nav, nullptr);
    EXPECT_FALSE(nav->isValidUID()) << "a stand-in that nothing else knows";
    // A second request must return the same navigator, not make another.
    EXPECT_EQ(enemy->getNavigator(), nav);
    enemy->attack(Vec3{0.0f, -200.0f, 0.0f}, 0);
  }
  w.client.bExecutesOnServer = w.client.bExecutesOnClient = false;
  w.run(0.5);
}
