// The director of one game, a child of the root object on every machine: the play field's layers
// into which every other part puts its objects, the two lists of hit spheres that bullets and
// ships are tested against, the statistics of the wave, the star system and the game, and the
// counters of the game's progress. The states of the game, its waves, messages, music and
// checkpoints come with the controller's own issue; until then it stays in its first state.
//
// Other names of these fields elsewhere: starSystem (chapter), waveProgress (gameProgress),
// dropLayer (the pickup layer), enemyBulletLayer (the enemy-shot layer), beamLayer (the
// weapon-effect layer), enemyAreas (enemyAreaList), playerAreas (playerAreaList).
#pragma once

#include <cstdint>

#include "engine/core/ObjectReference.h"
#include "engine/screen/Context.h"
#include "game/core/GameStatistics.h"

class ContextHUD;

class GameController : public Context {
  KIV_DECLARE_CLASS()

 public:
  // In field order; they are drawn in the order of kDrawOrder.
  enum Layer {
    ENEMY_SHOT_LAYER,
    PICKUP_LAYER,
    LOW_EFFECT_LAYER,
    ENEMY_LAYER,
    PLAYER_SHOT_LAYER,
    WEAPON_EFFECT_LAYER,
    SHIP_LAYER,
    EFFECT_LAYER,
    LAYER_COUNT
  };
  static constexpr int CHAPTERS = 13;
  static constexpr int COMPLETED = 13;  // the chapter after the last

  // The controller of the running role's root, or null.
  static GameController* current();

  GameController();
  ~GameController() override;

  // The children, then the lists lose the entries of spheres that are gone.
  void tickContents(double time, double dt) override;
  void serialize(Packet& packet) override;

  // The controller's part of a savegame, both ways by the packet's direction: the wave and
  // chapter counters, the difficulty, the progress and, for the wave checkpoint (type 0), the star
  // system's and the game's statistics. A value outside its range fails the read.
  virtual void serializeProgress(int type, Packet& packet);

  void construct();
  void local_construct();

  KivBase* getLayer(Layer layer) const { return layers[layer].get(); }
  KivBase* getWorld() const { return world.get(); }
  ContextHUD* getHud() const;

  ObjectReference background;
  ObjectReference world;
  ObjectReference hud;
  ObjectReference layers[LAYER_COUNT];
  // Local on every machine; their children are TargetAreaLinks.
  KivBase enemyAreaList;
  KivBase playerAreaList;
  GameStatistics waveStats;
  GameStatistics planetStats;
  GameStatistics gameStats;
  int32_t waveNumber = 0;
  int32_t chapter = 0;
  int32_t waveIndex = 0;
  int32_t difficulty = 0;
  float gameProgress = 0.0f;
  float chapterProgress = 0.0f;
  int32_t musicId = 0;
  int32_t cheatsUsed = 0;
  int32_t wavesPerChapter[CHAPTERS] = {1, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10};

 private:
  void dropEmptyLinks(KivBase& list);
};
