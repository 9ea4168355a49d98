// The director of one game, a child of the root object on every machine: the play field's layers
// into which every other part puts its objects, the two lists of hit spheres that bullets and
// ships are tested against, the statistics of the wave, the star system and the game, and the
// game itself as a machine of 18 states: the story before a star system, the approach, every wave
// from its announcement to its end, the checkpoint after it, the warp, game over and the end. The
// server times the states; each state's actions run on every machine alike. It also speaks to the
// players: message lines, private messages, tips, speech bubbles, music, the camera shake and the
// zone warnings, and the debug figures of the statistics.
//
// Chapter 0 is the prologue (one wave), 1 to 12 the star systems of ten waves each, 13 a
// completed game; the last wave of a chapter is its boss wave.
//
// States: 1 new game, 2 story, 3 approach, 4 star system start, 5 wave start, 6 greeting, 7 wave
// running, 8 wave end, 9 checkpoint, 10 star system cleared, 11 warp, 12 arrival, 13 game over,
// 14 game-over screen, 15 game completed, 16 ending story, 17 game-over fade, 18 end.
//
// Other names of these fields elsewhere: starSystem (chapter), waveProgress (gameProgress),
// dropLayer (the pickup layer), enemyBulletLayer (the enemy-shot layer), beamLayer (the
// weapon-effect layer), enemyAreas (enemyAreaList), playerAreas (playerAreaList).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/ObjectReference.h"
#include "engine/screen/Context.h"
#include "game/core/GameStatistics.h"
#include "platform/Math.h"

class AnimatedText;
class ContextBackground;
class ContextBlender;
class ContextHUD;
class GameObject;
class GroupDelay;
class PlayerInfo;
class SoundStream;

class GameController : public Context {
  KIV_DECLARE_CLASS()

 public:
  using Vec3 = plat::math::Vec3;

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
  enum State {
    NEW_GAME = 1,
    STORY,
    APPROACH,
    SYSTEM_START,
    WAVE_START,
    WAVE_GREETING,
    WAVE_RUNNING,
    WAVE_END,
    CHECKPOINT,
    SYSTEM_CLEARED,
    WARP,
    ARRIVAL,
    GAME_OVER,
    GAME_OVER_SCREEN,
    GAME_COMPLETED,
    ENDING_STORY,
    GAME_OVER_FADE,
    END
  };
  static constexpr int CHAPTERS = 13;
  static constexpr int COMPLETED = 13;  // the chapter after the last
  static constexpr int LAST_WAVE_NUMBER = 120;
  static constexpr int MUSIC_IDS = 8;
  static constexpr int SAVEGAME_CAPACITY = 65536;

  // The controller of the running role's root, or null.
  static GameController* current();

  GameController();
  ~GameController() override;

  // Upkeep of the game on the server (wave end, game over, cheat keys), the children, then the
  // lists lose the entries of spheres that are gone.
  void tickContents(double time, double dt) override;
  // The contents, then with debug bit 0x100 the hit spheres of both lists.
  void renderContents() override;
  void netPostReplicate() override;
  void serialize(Packet& packet) override;
  // The new state goes to every machine, where its actions run.
  void onStateChange() override;

  // The controller's part of a savegame, both ways by the packet's direction: the wave and
  // chapter counters, the difficulty, the progress and, for the wave checkpoint (type 0), the star
  // system's and the game's statistics. A value outside its range fails the read.
  virtual void serializeProgress(int type, Packet& packet);
  // The actions of the state just entered, on every machine.
  virtual void local_onStateChange();

  bool isLastWave() const;
  bool isSecondToLastWave() const;
  // The stream of a music id; null for 0, fatal outside the table.
  static SoundStream* musicEnum2SoundStream(int32_t id);
  bool showInGameHelp() const;
  bool showHealthBar() const;
  void showTip(int32_t id1, const std::string& text1, int32_t id2, const std::string& text2, double duration);
  void showSoloSpeechBubble(int32_t id, const std::string& text, double duration);
  // The debug figures of the three statistics records: text and logical position.
  struct Figure {
    std::string text;
    float x, y;
  };
  std::vector<Figure> debugFigures() const;

  // Server, local games only.
  void server_recordGameEnd(bool completed);
  void server_awardCareerMedals(bool chapterFinished, bool gameCompleted);
  void showUnlockablesMessage();

  // The wave kinds: each fills the wave group.
  void selectWave(GroupDelay* group);
  void createBonusWave(GroupDelay* group);
  void createCometWave(GroupDelay* group);
  void createMeteorWave(GroupDelay* group);
  void createSnowWave(GroupDelay* group);
  void createBossEncounter(GroupDelay* group);
  void createStandardWave(GroupDelay* group);
  void createHandMadeWave(GroupDelay* group);
  void createPresentField(GroupDelay* group, int count, float direction, float minSpeed, float maxSpeed,
                          double duration);
  void createCometField(GroupDelay* group, int count, float direction, float speed, float minScale,
                        float maxScale, double duration);
  void createAsteroidField(GroupDelay* group, bool lava, int count, float direction, float minSpeed,
                           float maxSpeed, double duration);

  void construct();
  void broadcastStateChange();
  void damageAllEnemies(GameObject* attacker, int32_t amount, int32_t damageKinds, const Vec3& position);
  void playMusic(int32_t id);
  void fadeMusic(double time);
  void setMessage(int32_t line, int32_t languageId, const std::string& text, double duration);
  void setMessagePrivate(uint32_t node, int32_t line, int32_t languageId, const std::string& text,
                         double duration);
  void shake(double amplitude, double duration);
  void createZone(const Vec3& position, double size, bool safe);

  void local_construct();
  void local_damageAllEnemies(GameObject* attacker, int32_t amount, int32_t damageKinds,
                              const Vec3& position);
  void local_playMusic(int32_t id);
  void local_fadeMusic(double time);
  void local_setMessage(int32_t line, int32_t languageId, const std::string& text, double duration);
  void local_setMessagePrivate(uint32_t node, int32_t line, int32_t languageId, const std::string& text,
                               double duration);
  void local_shake(double amplitude, double duration);
  void local_createZone(const Vec3& position, double size, bool safe);

  KivBase* getLayer(Layer layer) const { return layers[layer].get(); }
  ContextBlender* getWorld() const;
  ContextBackground* getBackground() const;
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
  void serverUpkeep(double dt);
  void cheatKeys();
  bool everyPlayerOut() const;
  void showStory(int32_t type);
  void startWave();
  void endWave();
  void checkpoint();
  void saveCheckpoint(int type, const char* message, int32_t figure);
  void chapterStartMessages();
  void gameOverTip();
  void giveFreePowerups();
  Vec3 aboveTheField(float fx, float fy) const;
  template <class F>
  void forEachPlayer(F&& f) const;
};
