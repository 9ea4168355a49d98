/*
 * Runs a session as a chain of states: local_onStateChange does the work of entering a state and
 * names the next one with a delay. startWave fills the enemy layer from chapter and waveIndex,
 * serverUpkeep notices when that layer is empty, endWave moves the counters on, and checkpoint
 * adds up the statistics and saves. What players see and hear is issued as an RPC, whose local_
 * counterpart does the work where it arrives. The counters index fixed tables, so both the
 * savegame and the replicated state are checked before they are taken over.
 */
#include "game/core/GameController.h"

#include <cinttypes>
#include <cmath>
#include <cstring>

#include "engine/audio/KivAudio.h"
#include "engine/audio/Sound.h"
#include "engine/audio/SoundStream.h"
#include "engine/core/Console.h"
#include "engine/core/ErrorManager.h"
#include "engine/core/Kiv.h"
#include "engine/core/MathHelpers.h"
#include "engine/core/ResourceManager.h"
#include "engine/core/RpcCall.h"
#include "engine/graphics/CameraSequence.h"
#include "engine/graphics/FontQuad.h"
#include "engine/graphics/TransitionWipe.h"
#include "engine/input/KivInput.h"
#include "engine/net/ClearedFlag.h"
#include "engine/net/NetRole.h"
#include "engine/screen/ContextManager.h"
#include "game/core/BossWaves.h"
#include "game/core/GroupDelay.h"
#include "game/core/HazardWaves.h"
#include "game/core/PlayerInfo.h"
#include "game/core/PlayerObject.h"
#include "game/core/ProfileManager.h"
#include "game/core/RootObject.h"
#include "game/core/SavedSettings.h"
#include "game/core/TargetAreaLink.h"
#include "game/core/WaveSchedule.h"
#include "game/enemies/TargetArea.h"
#include "game/frontend/AnimatedText.h"
#include "game/frontend/ContextBackground.h"
#include "game/frontend/ContextBlender.h"
#include "game/frontend/ContextHUD.h"
#include "game/frontend/Language.h"
#include "game/frontend/OverlayStack.h"
#include "game/weapons/CollectibleGift.h"
#include "game/weapons/CollectiblePowerup.h"
#include "game/weapons/EffectWarningStrip.h"
#include "game/weapons/Weapon.h"
#include "platform/Sys.h"

KIV_REGISTER_CLASS(GameController, Context, Hashed, &RuntimeClass::make<GameController>);

KIV_RPC_CLASS(RPC_GameController_construct, 3, GameController, &GameController::local_construct);
KIV_RPC_CLASS(RPC_GameController_onStateChange, 3, GameController, &GameController::local_onStateChange);
KIV_RPC_CLASS(RPC_GameController_damageAllEnemies, 3, GameController, &GameController::local_damageAllEnemies,
              GameObject*, int32_t, int32_t, AsVector2);
// The CHECKED classes have an isAcceptable below, which judges the arguments before the local_
// method may use them as a table index or a display line.
KIV_RPC_CLASS_CHECKED(RPC_GameController_playMusic, 3, GameController, &GameController::local_playMusic,
                      int32_t);
KIV_RPC_CLASS(RPC_GameController_fadeMusic, 3, GameController, &GameController::local_fadeMusic, AsHalf);
KIV_RPC_CLASS_CHECKED(RPC_GameController_setMessage, 2, GameController, &GameController::local_setMessage,
                      int32_t, int32_t, Text<256>, AsHalf);
KIV_RPC_CLASS_CHECKED(RPC_GameController_setMessagePrivate, 2, GameController,
                      &GameController::local_setMessagePrivate, Raw32, int32_t, int32_t, Text<256>, AsHalf);
KIV_RPC_CLASS(RPC_GameController_shake, 2, GameController, &GameController::local_shake, AsHalf, AsHalf);
KIV_RPC_CLASS(RPC_GameController_createZone, 2, GameController, &GameController::local_createZone, AsVector2,
              AsHalf, bool);
KIV_REGISTER_RPC(RPC_GameController_construct);
KIV_REGISTER_RPC(RPC_GameController_onStateChange);
KIV_REGISTER_RPC(RPC_GameController_damageAllEnemies);
KIV_REGISTER_RPC(RPC_GameController_playMusic);
KIV_REGISTER_RPC(RPC_GameController_fadeMusic);
KIV_REGISTER_RPC(RPC_GameController_setMessage);
KIV_REGISTER_RPC(RPC_GameController_setMessagePrivate);
KIV_REGISTER_RPC(RPC_GameController_shake);
KIV_REGISTER_RPC(RPC_GameController_createZone);

namespace {

// A string id the table does not hold is refused; 0 and below stand for the text sent along. So is
// a line the display does not have.
bool knownTextId(int32_t id) {
  // Only the upper bound is tested, because local_setMessage looks up ids above 0 alone; a
  // negative id falls back to the text and never reaches the table.
  return id < Language::STRING_COUNT;
}

bool knownLine(int32_t line) {
  return line == 1 || line == 2 || line == 3 || line == 8 || line == 9;
}

}  // namespace

// Keeps the id inside the stream table of musicEnum2SoundStream. 0 is a valid id there and stands
// for no stream.
bool RPC_GameController_playMusic::isAcceptable(uint32_t) const {
  int32_t id = std::get<0>(args);
  return id >= 0 && id < GameController::MUSIC_IDS;
}

bool RPC_GameController_setMessage::isAcceptable(uint32_t) const {
  return knownLine(std::get<0>(args)) && knownTextId(std::get<1>(args));
}

// The node comes first in this call, so the line and the text id sit one place further along than
// in setMessage.
bool RPC_GameController_setMessagePrivate::isAcceptable(uint32_t) const {
  return knownLine(std::get<1>(args)) && knownTextId(std::get<2>(args));
}

namespace {

using plat::math::Vec3;

// Bottom first: pickups, enemy shots, low effects, enemies, player shots, weapon effects, ships,
// effects.
constexpr GameController::Layer kDrawOrder[GameController::LAYER_COUNT] = {
    GameController::PICKUP_LAYER, GameController::ENEMY_SHOT_LAYER,  GameController::LOW_EFFECT_LAYER,
    GameController::ENEMY_LAYER,  GameController::PLAYER_SHOT_LAYER, GameController::WEAPON_EFFECT_LAYER,
    GameController::SHIP_LAYER,   GameController::EFFECT_LAYER};

// The first of a run of string ids, one for each chapter: chapter 3 shows 184 + 3 = 187. The
// strings must stay consecutive in the table.
constexpr int kPrologueName = 184;
constexpr int kGameOverText = 204;
constexpr double kLine = 3.0;
constexpr double kTip = 5.0;
constexpr int kKeyF1 = 0x3B, kKeyF5 = 0x3F, kKeyF6 = 0x40, kKeyF7 = 0x41, kKeyF8 = 0x42;

// A float that must arrive exactly travels as four raw bytes.
void doRawFloat(Packet& packet, float& value) {
  // One buffer serves both directions: when writing it carries value out, when reading doBytes
  // replaces its content. Copying with memcpy keeps the exact bits and respects the aliasing
  // rules.
  uint8_t raw[4];
  std::memcpy(raw, &value, 4);
  packet.doBytes(raw, 4);
  if (packet.isWriting) return;
  float read;
  std::memcpy(&read, raw, 4);
  // NaN and infinity would spread through later arithmetic, so they fail the packet. value is left
  // as it was if this or an earlier field has failed.
  if (!std::isfinite(read)) packet.markFailed();
  if (!packet.hasFailed()) value = read;
}

// Null while no profile manager is running, so the callers test the result before they use it.
ProfileData* profile() {
  return ProfileManager::running != nullptr ? &ProfileManager::running->getCurrent() : nullptr;
}

bool localGame() {
  NetRole* role = currentNetRole;
  return role != nullptr && role->gameType == NetRole::GAME_LOCAL;
}

// Runs f where the role is a client, as that client's own doing.
template <class F>
void onClients(F&& f) {
  NetRole* role = currentNetRole;
  if (role == nullptr || !role->isClient()) return;
  // The guard has to be a named variable: it then lives until the function ends, with f running
  // inside its scope. An unnamed temporary would be gone before f was called.
  ClearedFlag clientOnly(role->bExecutesOnServer);
  f();
}

// Runs f on the server, so that what it issues is sent.
template <class F>
void onServer(F&& f) {
  NetRole* role = currentNetRole;
  if (role == nullptr || !role->isServer) return;
  ClearedFlag serverOnly(role->bExecutesOnClient);
  f();
}

void playClientSound(const char* name) {
  playSoundLocal(kiv->pResourceManager->get<Sound>(name));
}

// The wipe covers each player's screen.
void coverScreen() {
  onClients([] {
    if (ContextManager* stack = ContextManager::running) stack->pTransition->target = 1.0f;
  });
}

std::string keyName(int32_t code) {
  KivInput* input = kiv->pKivInput;
  // The code comes from the settings and indexes keyNames, so one outside the table yields an
  // empty name.
  if (input == nullptr || code < 0 || code >= KivInput::kKeyCodes) return "";
  return input->keyNames[code];
}

// Converts before dividing, since 9 / 10 in integers would be 0. The medal tests check that whole
// is at least 10 before they call this, which also rules out a division by zero.
double ratio(int32_t part, int32_t whole) {
  return static_cast<double>(part) / static_cast<double>(whole);
}

}  // namespace

// Null when there is no root object; otherwise whatever controller the root holds.
GameController* GameController::current() {
  RootObject* root = RootObject::current();
  return root != nullptr ? root->getGameController() : nullptr;
}

GameController::GameController() = default;

GameController::~GameController() {
  // The game's sounds end with it: nothing of a session may play on over the menus.
  if (kiv != nullptr && kiv->pKivAudio != nullptr) kiv->pKivAudio->restart();
}

// The link holds a plain KivBase, so this cast relies on the two places that set it:
// local_construct stores a part of the right class, and serialize checks the class of one from the
// wire. The result can be null; the two getters below work alike.
ContextHUD* GameController::getHud() const {
  return static_cast<ContextHUD*>(hud.get());
}

ContextBlender* GameController::getWorld() const {
  return static_cast<ContextBlender*>(world.get());
}

ContextBackground* GameController::getBackground() const {
  return static_cast<ContextBackground*>(background.get());
}

template <class F>
void GameController::forEachPlayer(F&& f) const {
  RootObject* root = RootObject::current();
  KivBase* players = root != nullptr ? root->getPlayers() : nullptr;
  if (players == nullptr) return;
  // The next sibling is read after f has run, so f must not delete the player it is given.
  // Children of other classes are passed over.
  for (KivBase* c = players->firstChild(); c != nullptr; c = c->nextSibling()) {
    if (c->getRuntimeClass()->isKindOf(&PlayerInfo::classRecord)) f(static_cast<PlayerInfo*>(c));
  }
}

// ---- Construction and state -------------------------------------------------------------------

void GameController::construct() {
  RPC_GameController_construct(this).issue();
}

void GameController::broadcastStateChange() {
  RPC_GameController_onStateChange(this).issue();
}

void GameController::onStateChange() {
  setStateRaw(state);
  broadcastStateChange();
}

// Builds the parts the rest of the class reaches through background, world, hud and layers. It
// needs a current role, as each part is registered with it before it is linked in.
void GameController::local_construct() {
  NetRole* role = currentNetRole;
  // The server's profile sets the difficulty of the whole session; the clients take it with the
  // controller's state, as points and damage must come out alike on every machine.
  if (ProfileData* p = profile(); p != nullptr && role->isServer) difficulty = p->difficulty;
  auto* back = new ContextBackground();
  role->registerObject(back, 0);
  add(back);
  background.set(back);
  auto* field = new ContextBlender();
  role->registerObject(field, 0);
  add(field);
  world.set(field);
  auto* display = new ContextHUD();
  role->registerObject(display, 0);
  add(display);
  hud.set(display);
  // The order in which the nodes are added is the order they are drawn in, while layers is indexed
  // by the layer's own value. The drawing order can therefore change without touching any getLayer
  // call.
  for (Layer l : kDrawOrder) {
    auto* node = new KivBase();
    role->registerObject(node, 0);
    field->add(node);
    layers[l].set(node);
  }
  // The return statements in here leave the lambda, not local_construct. Anything added after this
  // block would run for a restored game too.
  onServer([this] {
    // A savegame that does not read whole is dropped: the game starts from the beginning, and the
    // players do not read from its middle.
    RootObject* root = RootObject::current();
    // Type 0 is the progress within a chapter and type 1 the checkpoint at its start. The first
    // one present is used, so wave progress wins over a planet checkpoint.
    for (int type = 0; type < 2 && root != nullptr; ++type) {
      Packet* savegame = root->getSavegame(type);
      if (savegame == nullptr) continue;
      KIV_PRINT("%s", type == 0 ? "Restored wave progress..." : "Starting from planet checkpoint...");
      serializeProgress(type, *savegame);
      if (!savegame->hasFailed()) {
        // A restored game goes straight to SYSTEM_START. It skips the story, the approach and the
        // weapon that STORY would install.
        setState(SYSTEM_START, 3.0);
        return;
      }
      root->savegames[type].reset();
      // The other type is not tried after a failed read; leaving the loop leads to NEW_GAME.
      break;
    }
    setState(NEW_GAME, 0.0);
  });
}

// With 10 waves in a chapter this holds at waveIndex 9. The range test matters because chapter
// becomes COMPLETED after the last system, which has no entry in the table. After endWave has
// moved the counters, the answer concerns the wave to come.
bool GameController::isLastWave() const {
  return chapter >= 0 && chapter < CHAPTERS && wavesPerChapter[chapter] == waveIndex + 1;
}

// With 10 waves this holds at waveIndex 8, the one before the boss.
bool GameController::isSecondToLastWave() const {
  return chapter >= 0 && chapter < CHAPTERS && wavesPerChapter[chapter] == waveIndex + 2;
}

// The overlay is registered and constructed before it is handed to the root, so the root receives
// a finished stack.
void GameController::showStory(int32_t type) {
  auto* stack = new OverlayStack();
  currentNetRole->registerObject(stack, 0);
  stack->construct(type);
  stack->callNetPostReplicate();
  if (RootObject* root = RootObject::current()) root->addOverlay(stack);
}

// Entering a state does its work here and then names the next state and the delay before it. A
// chapter runs STORY, APPROACH, SYSTEM_START, then WAVE_START to WAVE_END and CHECKPOINT for each
// wave, and finally SYSTEM_CLEARED, CHECKPOINT, WARP and ARRIVAL, which leads back to STORY.
void GameController::local_onStateChange() {
  ContextBackground* back = getBackground();
  auto scroll = [back](float vy, bool fade) {
    if (back != nullptr) back->setVelocity(Vec3{0.0f, vy, 0.0f}, fade);
  };
  switch (state) {
    case NEW_GAME:
      showStory(1);
      setState(STORY, 1.0);
      break;
    case STORY:
      // Story 1 opens the game, chapters 1 to 12 show stories 2 to 13, and 14 is the ending.
      // Chapter 0 has none of its own, since NEW_GAME has just shown the opening.
      if (chapter >= 1 && chapter <= 12) showStory(chapter + 1);
      // Chapter 0 is flown with weapon type 4 at level 10, and chapter 1 puts the ship back to
      // type 0 at level 0. Later chapters leave the weapon alone, so players keep what they have
      // collected.
      if (chapter == 0 || chapter == 1) {
        int32_t type = chapter == 0 ? 4 : 0;
        int32_t level = chapter == 0 ? 10 : 0;
        forEachPlayer([&](PlayerInfo* pi) {
          if (auto* ship = static_cast<PlayerObject*>(pi->ship.get())) ship->installWeapon(type, level);
        });
      }
      setState(APPROACH, 1.0);
      break;
    case APPROACH: {
      scroll(25.0f, false);
      SavedSettings* settings = SavedSettings::running;
      if (chapter == 0 && settings != nullptr) {
        int32_t type = currentNetRole->gameType;
        if (type == NetRole::GAME_LAN || type == NetRole::GAME_INTERNET)
          setMessage(9, 0,
                     Kiv::format("Press %s to chat with other players", keyName(settings->keyChat).c_str()),
                     4.0);
        if (showInGameHelp())
          showSoloSpeechBubble(
              0,
              Kiv::format("Use your mouse or keyboard (%s, %s, %s, %s) to fly around!",
                          keyName(settings->keyUp).c_str(), keyName(settings->keyDown).c_str(),
                          keyName(settings->keyLeft).c_str(), keyName(settings->keyRight).c_str()),
              4.0);
      }
      // Ends the engine sound that WARP starts. The warp into chapter 1 starts none, hence the
      // limit of 2.
      if (chapter >= 2) playClientSound("hyperspaceEngineStop");
      setState(SYSTEM_START, 3.0);
      break;
    }
    case SYSTEM_START:
      planetStats.clear();
      chapterStartMessages();
      setState(WAVE_START, 4.0);
      break;
    case WAVE_START:
      startWave();
      setState(WAVE_GREETING, 3.0);
      break;
    case WAVE_GREETING:
      if (waveNumber == 0) showSoloSpeechBubble(0, "Fire at will!", 0.0);
      if (waveNumber == 1) showSoloSpeechBubble(0, "Vorplets!", 0.0);
      if (waveNumber == 16) showSoloSpeechBubble(0, "What?!... I want my money back!", 0.0);
      setState(WAVE_RUNNING, 0.1);
      break;
    // Nothing is scheduled from here: the state lasts until serverUpkeep finds the enemy layer
    // empty or every player out.
    case WAVE_RUNNING:
      break;
    case WAVE_END:
      endWave();
      break;
    case CHECKPOINT:
      checkpoint();
      break;
    case SYSTEM_CLEARED:
      playClientSound("soundMinorWin");
      // endWave has already advanced the chapter, so 1 here means that chapter 0 has just been
      // finished. WARP reads the chapter in the same way.
      if (chapter == 1) {
        setMessage(2, 0, "Outstanding!", kLine);
        showSoloSpeechBubble(0, "...and STAY out!", 4.0);
      } else {
        setMessage(2, 0, "System Clear!", kLine);
        setMessage(3, 0, "Prepare for warp!", kLine);
      }
      setState(CHECKPOINT, 3.0);
      break;
    case WARP: {
      // The move into chapter 1 shows a tip and leaves early, without the fast scrolling and the
      // engine sound of the later warps.
      if (chapter == 1) {
        showTip(0, "Tip: Tap the fire button for single shots,", 0, "or hold it down for continuous fire.",
                kTip);
        setState(ARRIVAL, 5.0);
        break;
      }
      SavedSettings* settings = SavedSettings::running;
      std::string missileKey = settings != nullptr ? keyName(settings->keyMissile) : "";
      if (chapter == 2)
        showTip(0, "Tip: Collect food items to earn missiles.", 0,
                Kiv::format("Launch missiles by right-clicking or pressing %s.", missileKey.c_str()), kTip);
      if (chapter == 3)
        showTip(0, "Tip: Automatic fire overheats faster", 0, "than firing each shot manually.", kTip);
      if (chapter == 4)
        showTip(0, "Tip: Bosses have strengths or weaknesses", 0, "against particular weapons. Experiment!",
                kTip);
      if (chapter == 5)
        showTip(0, "Tip: Automatic fire is slow with certain weapons.", 0,
                "Firing manually can be much faster.", kTip);
      scroll(3000.0f, true);
      playClientSound("hyperspaceEngine");
      setState(ARRIVAL, 7.0);
      break;
    }
    case ARRIVAL:
      coverScreen();
      setState(STORY, 2.0);
      break;
    case GAME_OVER:
      // Recorded on entering GAME_OVER, before the screens that follow, so the result is stored
      // even if the players do not wait for them.
      server_recordGameEnd(false);
      fadeMusic(2.0);
      setState(GAME_OVER_SCREEN, 3.0);
      break;
    case GAME_OVER_SCREEN:
      // An id above 0 selects the string from the language table, so the empty text is not used.
      setMessage(2, kGameOverText, "", 7.0);
      playClientSound("soundGameOver");
      gameOverTip();
      setState(GAME_OVER_FADE, 10.0);
      break;
    case GAME_COMPLETED:
      playClientSound("soundMinorWin");
      setMessage(2, 0, "Excellent!", 6.0);
      setState(ENDING_STORY, 10.0);
      break;
    case ENDING_STORY:
      showStory(14);
      setState(END, 0.001);
      break;
    case GAME_OVER_FADE:
      coverScreen();
      setState(END, 2.0);
      break;
    case END:
      currentNetRole->quitReason = 3;
      break;
    default:
      break;
  }
}

void GameController::chapterStartMessages() {
  // Indexed by chapter, with values that index kStreams. Chapters 5 and 10 share track 6, and
  // chapter 12 has track 7 to itself. The entry for chapter 0 is a placeholder, because music is
  // started from chapter 1 on.
  static constexpr int32_t kMusic[CHAPTERS] = {0, 1, 2, 3, 1, 6, 2, 3, 1, 2, 6, 3, 7};
  // The server's own flow never gets here after the last chapter; a client only does on the
  // wire's word, and then shows nothing.
  if (chapter < 0 || chapter >= CHAPTERS) {
    if (currentNetRole->isServer) KIV_ERROR("Should not be here");
    return;
  }
  if (chapter > 0)
    setMessage(1, 0, chapter == 5 || chapter == 10 ? "Deep space encounter" : "En route to", kLine);
  setMessage(2, kPrologueName + chapter, "", kLine);
  if (chapter > 0) playMusic(kMusic[chapter]);
}

// Chooses the tip by the wave the game was lost on; a wave without a branch here gets no tip.
void GameController::gameOverTip() {
  NetRandom& random = currentNetRole->netRandom;
  if (waveNumber == 10) {
    showTip(0, "Tip: The U.V.O. always fires in a specific pattern.", 0,
            "Study it and wait for your opportunity!", kTip);
  } else if (waveNumber == 20) {
    showTip(0, "Tip: The Mother-Hen ship's fire is periodic.", 0, "Move away when it's about to fire!", kTip);
  } else if (chapter == 5 && isLastWave()) {
    // Has to stand before the general chapter 5 branch, which would otherwise give the comet tips
    // for the boss as well.
    showTip(0, "Tip: The mysterious ship may spin,", 0, "but it always fires straight down.", kTip);
  } else if (chapter == 5) {
    int pick = random.getI(3);
    if (pick == 0)
      showTip(0, "Tip: Moving to the top of the screen", 0,
              "will give you more time to avoid incoming comets.", kTip);
    else if (pick == 1)
      showTip(0, "Tip: Comet tails are harmless.", 0, "", kTip);
    else
      showTip(0, "Tip: When you run into a dead end,", 0, "use missiles to clear your path.", kTip);
  } else if (waveNumber == LAST_WAVE_NUMBER) {
    if (random.getI(2) == 0)
      showTip(0, "Tip: The energy beam guns can't be damaged.", 0, "Concentrate your fire on the main shell.",
              kTip);
    else
      showTip(0, "Tip: Use your missiles to clear the waves", 0,
              "of supporting vorplets as soon as they appear.", kTip);
  }
}

// ---- Waves --------------------------------------------------------------------------------------

Vec3 GameController::aboveTheField(float fx, float fy) const {
  // Turns two fractions from 0 to 1 into a point just above the top edge, with the origin in the
  // middle of the field. For 800 by 600, x runs from -360 to 360 and y from 315 to 390, where the
  // edge is at 300. These sizes also serve when there is no root.
  RootObject* root = RootObject::current();
  float w = root != nullptr ? static_cast<float>(root->fovWidth) : 800.0f;
  float h = root != nullptr ? static_cast<float>(root->fovHeight) : 600.0f;
  return Vec3{(fx * 1.8f - 0.9f) * w * 0.5f, (fy * 0.25f + 1.05f) * h * 0.5f, 0.0f};
}

void GameController::giveFreePowerups() {
  NetRole* role = currentNetRole;
  // The power level a player should have at this point, rounded down by the integer division. In
  // chapter 4 it is 1 for an ordinary wave and 4 for the boss, so a weapon at level 1 gets three
  // powerups before the boss. In chapter 0 an ordinary wave gives -1, which asks for none.
  int n = isLastWave() ? chapter / 2 + 2 : chapter / 2 - 1;
  KivBase* pickups = getLayer(PICKUP_LAYER);
  forEachPlayer([&](PlayerInfo* pi) {
    auto* ship = static_cast<PlayerObject*>(pi->ship.get());
    Weapon* weapon = ship != nullptr ? ship->getWeapon() : nullptr;
    if (weapon == nullptr || weapon->powerLevel >= n) return;
    for (int i = weapon->powerLevel; i < n; ++i) {
      // The two numbers are drawn in separate statements because C++ leaves the order of
      // evaluating arguments open; drawn inside the call, they could change places from one build
      // to another.
      float fy = role->netRandom.getF(1.0f);
      float fx = role->netRandom.getF(1.0f);
      auto* gift = new CollectiblePowerup();
      role->registerObject(gift, 0);
      gift->construct(aboveTheField(fx, fy));
      gift->callNetPostReplicate();
      // The powerups all go into the shared pickup layer, so each is marked with the player whose
      // weapon was behind.
      gift->setMeantFor(pi);
      if (pickups != nullptr) pickups->add(gift);
    }
    // One bonus for the player, however many powerups were dropped; a player who needed none has
    // already returned above.
    pi->giveBonus(8, 0);
  });
}

// Builds one wave into a new delay group and puts that into the enemy layer. The order of the
// tests decides the kind: the boss comes before everything, and chapters 5 and 10 come before the
// bonus test, so they get comets or meteors where other chapters have a bonus wave.
void GameController::startWave() {
  NetRole* role = currentNetRole;
  giveFreePowerups();
  waveStats.clear();
  setMessage(2, 0, Kiv::format("Wave %d", waveNumber), kLine);
  auto* group = new GroupDelay();
  role->registerObject(group, 0);
  group->construct(3.0, 0.001, 0.001);
  group->callNetPostReplicate();
  ContextBackground* back = getBackground();
  auto scroll = [back](float vy) {
    if (back != nullptr) back->setVelocity(Vec3{0.0f, vy, 0.0f}, false);
  };
  // The background moves faster with each wave of a chapter: 25 at waveIndex 0 and 100 at
  // waveIndex 3.
  float cruise = 25.0f * static_cast<float>(waveIndex + 1);
  if (isLastWave()) {
    // This replaces the chapter's music for the boss: track 5 in the last chapter, track 4
    // elsewhere. endWave has already asked for the old music to fade.
    playMusic(chapter == 12 ? 5 : 4);
    scroll(0.0f);
    createBossEncounter(group);
  } else if (chapter == 5) {
    scroll(350.0f);
    setMessage(2, 0, Kiv::format("Warp 9.%d", waveIndex + 1), kLine);
    if (waveIndex == 0) {
      RootObject* root = RootObject::current();
      int w = root != nullptr ? root->fovWidth / 2 : 400;
      int h = root != nullptr ? root->fovHeight / 2 : 300;
      // Marks the bottom of the field as a danger zone ahead of the first comet wave, as the
      // comets come from there. For 800 by 600 its centre is (0, -270) and its radius 0.8 * 400 =
      // 320.
      createZone(Vec3{0.0f, -0.9f * static_cast<float>(h), 0.0f}, 0.8 * w, false);
    }
    if (waveIndex == 8) setMessage(3, 0, "She can't take much more of this, captain!", kLine);
    createCometWave(group);
  } else if (chapter == 10) {
    scroll(cruise);
    setMessage(1, 0, Kiv::format("Wave %d", waveNumber), kLine);
    setMessage(2, 0, "Incoming!", kLine);
    if (waveIndex == 4)
      setMessage(3, 0, "Hang in there!", kLine);
    else if (isSecondToLastWave())
      setMessage(3, 0, "Last one!", kLine);
    createMeteorWave(group);
  } else if (isSecondToLastWave()) {
    scroll(cruise);
    if (chapter == 12) {
      setMessage(1, 0, "Now passing through", kLine);
      setMessage(2, 0, "Mercury", kLine);
    } else {
      setMessage(1, 0, Kiv::format("Wave %d", waveNumber), kLine);
      setMessage(2, 0, "Bonus Challenge!", kLine);
    }
    createBonusWave(group);
  } else {
    // One entry for each wave of chapter 12 that comes through selectWave, starting at waveIndex
    // 0. The second to last wave is handled above and brings its own name.
    static const char* const kPlanets[10] = {"Pluto", "Neptune", "Uranus", "Saturn", "Jupiter",
                                             "Mars",  "Earth",   "Venus",  "",       ""};
    scroll(cruise);
    selectWave(group);
    // The range test keeps waveIndex within the ten names above.
    if (chapter == 12 && waveIndex >= 0 && waveIndex < 10) {
      setMessage(1, 0, "Now passing through", kLine);
      setMessage(2, 0, kPlanets[waveIndex], kLine);
      setMessage(3, 0, waveIndex == 6 ? "Woo-hoo!" : "", kLine);
    }
  }
  // The group goes in once it is filled. From WAVE_RUNNING on, an enemy layer without children
  // means that the wave is over, so the group has to be there before that state begins.
  if (KivBase* enemies = getLayer(ENEMY_LAYER)) enemies->add(group);
}

// Picks by position in the chapter: waves 0, 3 and 6 are standard ones, wave 5 is the snowstorm
// and the rest are made by hand. Boss, bonus, comet and meteor waves have been sorted out by
// startWave and do not come here.
void GameController::selectWave(GroupDelay* group) {
  switch (waveIndex) {
    case 0:
    case 3:
    case 6:
      createStandardWave(group);
      break;
    case 5:
      // The group stays empty for this wave, as the branch leaves before anything is added to it.
      if (waveNumber == 16) {
        setMessage(1, 0, "This wave is currently", kLine);
        setMessage(2, 0, "CLOSED FOR RENOVATION", kLine);
        setMessage(3, 0, "Please visit again soon!", kLine);
        break;
      }
      setMessage(2, 0, "Snowstorm!", kLine);
      if (chapter == 1)
        setMessage(3, 0, "Ah, it's the obligatory asteroid wave!", kLine);
      else
        setMessage(1, 0, Kiv::format("Wave %d", waveNumber), kLine);
      createSnowWave(group);
      break;
    default:
      createHandMadeWave(group);
      break;
  }
}

// The direction lies between 247.5 and 292.5 degrees, so the presents fall within 22.5 degrees of
// straight down. The speed range grows with the chapter: chapter 3 gives about 233 to 300, chapter
// 9 gives 400 to 600.
void GameController::createBonusWave(GroupDelay* group) {
  float direction = currentNetRole->netRandom.getF(kPi / 4.0f) + 11.0f * kPi / 8.0f;
  auto c = static_cast<float>(chapter);
  createPresentField(group, 60, direction, (250.0f / 9.0f) * c + 150.0f, 50.0f * c + 150.0f, 15.0);
}

// The comets rise, at 90 degrees, and become more numerous, faster and smaller from wave to wave.
// waveIndex 0 gives 20 at speed 150 with scales 0.4 to 1; waveIndex 8 gives 37 (37.8 cut off) at
// about 328 with scales of about 0.16 to 0.33.
void GameController::createCometWave(GroupDelay* group) {
  auto i = static_cast<float>(waveIndex);
  createCometField(group, static_cast<int>((20.0f / 9.0f) * i + 20.0f), kPi / 2.0f,
                   (200.0f / 9.0f) * i + 150.0f, 0.4f - (11.0f / 360.0f) * i, 1.0f - (1.0f / 12.0f) * i,
                   12.0);
}

// Meteors may come from any side, as the direction covers the full circle. The speeds rise with
// the wave: 50 to 150 at waveIndex 0, and 150 to about 333 at waveIndex 3.
void GameController::createMeteorWave(GroupDelay* group) {
  float direction = currentNetRole->netRandom.getF(2.0f * kPi);
  auto i = static_cast<float>(waveIndex);
  createAsteroidField(group, true, 60, direction, (100.0f / 3.0f) * i + 50.0f, (550.0f / 9.0f) * i + 150.0f,
                      15.0);
}

// The direction lies between 202.5 and 337.5 degrees, so the snow has a downward part however
// slanted it is. The speeds follow the chapter rather than the wave: chapter 6 gives 200 to 425.
void GameController::createSnowWave(GroupDelay* group) {
  float direction = currentNetRole->netRandom.getF(3.0f * kPi / 4.0f) + 9.0f * kPi / 8.0f;
  auto c = static_cast<float>(chapter);
  createAsteroidField(group, false, 60, direction, 25.0f * c + 50.0f, (275.0f / 6.0f) * c + 150.0f, 15.0);
}

// The builder is a temporary that works on this controller and ends with the statement; what it
// makes stays behind in group. The wave methods below use their builders in the same way.
void GameController::createBossEncounter(GroupDelay* group) {
  BossWaves(*this).createBossEncounter(group);
}

void GameController::createStandardWave(GroupDelay* group) {
  WaveSchedule(*this).createStandardWave(group);
}

void GameController::createHandMadeWave(GroupDelay* group) {
  WaveSchedule(*this).createHandMadeWave(group);
}

void GameController::createPresentField(GroupDelay* group, int count, float direction, float minSpeed, float maxSpeed,
                                        double duration) {
  group->addToDelayGroup(HazardWaves(*this).createPresentField(count, direction, minSpeed, maxSpeed, duration));
}

void GameController::createCometField(GroupDelay* group, int count, float direction, float speed, float minScale,
                                      float maxScale, double duration) {
  group->addToDelayGroup(HazardWaves(*this).createCometField(count, direction, speed, minScale, maxScale, duration));
}

void GameController::createAsteroidField(GroupDelay* group, bool lava, int count, float direction, float minSpeed,
                                         float maxSpeed, double duration) {
  group->addToDelayGroup(
      HazardWaves(*this).createAsteroidField(lava, count, direction, minSpeed, maxSpeed, duration));
}

// The counters move first, so everything after them speaks of the wave to come. With 10 waves in
// chapter 3, finishing waveIndex 9 leads to chapter 4 and waveIndex 0, while waveNumber counts on
// across chapters.
void GameController::endWave() {
  ++waveNumber;
  ++waveIndex;
  gameProgress =
      inverseLerpClamped(0.0f, static_cast<float>(LAST_WAVE_NUMBER), static_cast<float>(waveNumber));
  if (chapter >= 0 && chapter < CHAPTERS && waveIndex >= wavesPerChapter[chapter]) {
    ++chapter;
    waveIndex = 0;
    // Chapter 1 gives 0 and chapter 12 gives 1, with chapter 4 at 3 / 11, about 0.27. Clamping
    // keeps the result at 1 once the chapter has passed 12.
    chapterProgress = inverseLerpClamped(1.0f, 12.0f, static_cast<float>(chapter));
  }
  // Only the server saw the whole wave (a player who joined during it did not count its
  // spawns), so it alone decides the clean sweep and sends the bonus.
  onServer([this] {
    // A clean sweep needs at least 10 enemies and not one escaped: 10 of 10 earns the bonus, 9 of
    // 9 and 19 of 20 do not.
    if (waveStats.enemiesSpawned < 10 || waveStats.enemiesKilled != waveStats.enemiesSpawned) return;
    int32_t killed = waveStats.enemiesKilled;
    forEachPlayer([killed](PlayerInfo* pi) { pi->giveBonus(10, killed); });
  });
  // Tested before waveIndex == 0, which is true here as well and would show the warp to another
  // system. Remaining stock turns into score: 3 lives and 4 missiles are worth 75000 + 40000 =
  // 115000.
  if (chapter == COMPLETED) {
    forEachPlayer([](PlayerInfo* pi) { pi->addScore(25000 * pi->lives + 10000 * pi->missiles); });
    fadeMusic(2.0);
    setState(CHECKPOINT, 3.0);
  } else if (waveIndex == 0) {
    fadeMusic(2.0);
    setState(SYSTEM_CLEARED, 3.0);
  } else if (isLastWave()) {
    fadeMusic(2.0);
    setState(CHECKPOINT, 3.0);
  } else {
    setState(CHECKPOINT, 1.5);
  }
}

void GameController::checkpoint() {
  // endWave sets waveIndex to 0 when a chapter is over, and chapter then already names the next
  // one.
  bool finished = waveIndex == 0;
  bool completed = chapter == COMPLETED;
  // The wave must be in both totals before the medals are judged, because the medals for a system
  // or a whole game are read from those totals.
  planetStats.add(waveStats);
  gameStats.add(waveStats);
  server_awardCareerMedals(finished, completed);
  if (completed) {
    // server_recordGameEnd adds waveStats to the totals once more to bring in its game counters.
    // Without this clear the last wave would count twice.
    waveStats.clear();
    if (cheatsUsed == 0) showUnlockablesMessage();
    server_recordGameEnd(true);
    setState(GAME_COMPLETED, 0.001);
    return;
  }
  // The end of chapter 0 goes on to the warp without writing a savegame.
  if (finished && chapter == 1) {
    setState(WARP, 0.001);
    return;
  }
  // What is saved is the position after endWave, so a restored game begins with the next wave and
  // not the one just played.
  saveCheckpoint(0, "Saving progress: WAVE (%d)", waveNumber);
  if (finished) {
    saveCheckpoint(1, "Saving progress: PLANET (%d)", chapter);
    setState(WARP, 0.001);
  } else {
    setState(WAVE_START, 0.001);
  }
}

// message is a printf format that must take exactly one int, the figure. Only the server of a
// local game with a profile writes anything.
void GameController::saveCheckpoint(int type, const char* message, int32_t figure) {
  onServer([&] {
    RootObject* root = RootObject::current();
    ProfileData* p = profile();
    if (!localGame() || root == nullptr || p == nullptr) return;
    KIV_PRINT(message, figure);
    // The fresh packet replaces the previous savegame of this type. Its fixed capacity has to hold
    // the controller's part and the solo player's part together.
    root->savegames[type] = std::make_unique<Packet>(SAVEGAME_CAPACITY);
    Packet& packet = *root->savegames[type];
    serializeProgress(type, packet);
    // The player's part follows the controller's in the same packet, so reading must keep this
    // order. It is written for a single player only.
    if (root->countPlayers() == 1) root->findSoloPlayerInfo()->serializeProgress(type, packet);
    p->saveSavegamePacket(type, packet);
  });
}

// ---- Server upkeep ------------------------------------------------------------------------------

bool GameController::everyPlayerOut() const {
  int players = 0;
  bool allOut = true;
  forEachPlayer([&](PlayerInfo* pi) {
    ++players;
    allOut = allOut && pi->outOfGame;
  });
  // An empty session does not count as everybody being out; without the player count, allOut would
  // still be true and end the game.
  return players > 0 && allOut;
}

// Needs the setting that allows cheats and a local or LAN game. Any key used sets cheatsUsed,
// which travels with the savegame, withholds the unlockables and is passed on with the high score.
void GameController::cheatKeys() {
  SavedSettings* settings = SavedSettings::running;
  KivInput* input = kiv->pKivInput;
  int32_t type = currentNetRole->gameType;
  if (settings == nullptr || input == nullptr || !settings->bAllowCheats) return;
  if (type != NetRole::GAME_LOCAL && type != NetRole::GAME_LAN) return;
  NetRole* role = currentNetRole;
  KivBase* pickups = getLayer(PICKUP_LAYER);
  // Takes its numbers from crtRand, so that a cheat does not use up numbers of the session's
  // netRandom. Dividing by 32768 keeps a value of up to 32767 below 1.
  auto crtPlace = [this] {
    float fy = static_cast<float>(plat::sys::crtRand() / 32768.0);
    float fx = static_cast<float>(plat::sys::crtRand() / 32768.0);
    return aboveTheField(fx, fy);
  };
  if (input->isKeyNewlyPressed(kKeyF5)) {
    forEachPlayer([](PlayerInfo* pi) { pi->setLives(pi->lives + 1); });
    cheatsUsed = 1;
  }
  if (input->isKeyNewlyPressed(kKeyF6)) {
    forEachPlayer([](PlayerInfo* pi) { pi->setSuperWeaponCount(pi->missiles + 1); });
    cheatsUsed = 1;
  }
  if (input->isKeyNewlyPressed(kKeyF7)) {
    auto* powerup = new CollectiblePowerup();
    role->registerObject(powerup, 0);
    powerup->construct(crtPlace());
    powerup->callNetPostReplicate();
    if (pickups != nullptr) pickups->add(powerup);
    // With bNotDebug off, the key also raises the weapons by one level, up to TOP_LEVEL, and drops
    // a gift with a random weapon type.
    if (!kiv->bNotDebug) {
      forEachPlayer([](PlayerInfo* pi) {
        auto* ship = static_cast<PlayerObject*>(pi->ship.get());
        Weapon* weapon = ship != nullptr ? ship->getWeapon() : nullptr;
        if (weapon != nullptr)
          weapon->setPowerLevel(std::min(CollectiblePowerup::TOP_LEVEL, weapon->powerLevel + 1));
      });
      auto* gift = new CollectibleGift();
      role->registerObject(gift, 0);
      int32_t weaponType = plat::sys::crtRand() % Weapon::TYPE_COUNT;
      gift->construct(weaponType, crtPlace());
      gift->callNetPostReplicate();
      if (pickups != nullptr) pickups->add(gift);
    }
    cheatsUsed = 1;
  }
  if (input->isKeyNewlyPressed(kKeyF8)) {
    // Clearing the layer finishes a running wave by the normal route: serverUpkeep looks at the
    // layer before it calls this method, so its next call sees it empty.
    if (KivBase* enemies = getLayer(ENEMY_LAYER)) enemies->clear();
    cheatsUsed = 1;
  }
}

void GameController::serverUpkeep(double dt) {
  KivBase* enemies = getLayer(ENEMY_LAYER);
  // The state is part of the test because the layer is also empty between waves, when nothing must
  // end.
  if (state == WAVE_RUNNING && enemies != nullptr && enemies->firstChild() == nullptr)
    setState(WAVE_END, 0.0);
  cheatKeys();
  // A completed game stays won: losing the last life in its last wave-end state is no game over.
  bool endable = state == WAVE_RUNNING || state == WAVE_END || state == SYSTEM_CLEARED;
  if (endable && chapter != COMPLETED && everyPlayerOut()) setState(GAME_OVER, 0.0);
  // The clock also runs between waves, but what it adds after checkpoint has taken the totals is
  // dropped when startWave clears waveStats.
  waveStats.time += dt;
}

void GameController::tickContents(double t, double dt) {
  if (!kiv->bNotDebug && kiv->pKivInput != nullptr) {
    float wide = static_cast<float>(RootObject::current() != nullptr ? RootObject::current()->fovWidth : 800);
    KivInput* input = kiv->pKivInput;
    bool pressed = input->isKeyNewlyPressed(kKeyF1);
    bool released = !input->isKeyDown(kKeyF1) && (input->previousKeyTable[kKeyF1] & 0x80) != 0;
    if ((pressed || released) && pCamera != nullptr) {
      // While the key is held the camera stands twice as far back: for a width of 800, at -800
      // instead of -400. The world has a camera of its own, which must follow so that both show
      // the same view.
      pCamera->position.z = pressed ? -wide : -wide / 2.0f;
      if (ContextBlender* field = getWorld()) field->pCamera->position.z = pCamera->position.z;
    }
  }
  NetRole* role = currentNetRole;
  if (role != nullptr && role->isServer) {
    ClearedFlag serverOnly(role->bExecutesOnClient);
    RootObject* root = RootObject::current();
    // Without players the whole tick stops here on the server, contents included, so the game
    // stands still until someone is there.
    if (root == nullptr || root->countPlayers() == 0) return;
    serverUpkeep(dt);
  }
  Context::tickContents(t, dt);
  // Done after the contents have ticked, so links whose areas went away during the tick are
  // collected in the same one.
  dropEmptyLinks(enemyAreaList);
  dropEmptyLinks(playerAreaList);
}

void GameController::dropEmptyLinks(KivBase& list) {
  for (KivBase* c = list.firstChild(); c != nullptr;) {
    // Taken before the delete, since c can no longer be read afterwards.
    KivBase* next = c->nextSibling();
    if (c->bDead || static_cast<TargetAreaLink*>(c)->getArea() == nullptr) delete c;
    c = next;
  }
}

// ---- The end of a game, medals and unlockables --------------------------------------------------

void GameController::server_recordGameEnd(bool completed) {
  onServer([&] {
    ProfileData* p = profile();
    if (!localGame() || p == nullptr) return;
    // Counted in waveStats so that the figure flows through planetStats and gameStats into the
    // profile along with the rest. After a lost game waveStats also holds the unfinished wave,
    // which checkpoint has not added.
    waveStats.gamesPlayed += 1;
    if (completed) waveStats.gamesCompleted += 1;
    planetStats.add(waveStats);
    gameStats.add(waveStats);
    p->statistics.add(gameStats);
    // The score has 64 bits and the table takes 32; going through uint32_t cuts off the upper half
    // explicitly.
    ProfileManager::running->addHighScore(static_cast<int32_t>(static_cast<uint32_t>(gameStats.score)),
                                          waveNumber, difficulty, cheatsUsed == 0);
    p->clearSavegameFlag();
    // Type 1 is the planet checkpoint. This line drops it for a completed game and leaves it alone
    // after a lost one.
    if (completed) p->bSavegame[1] = false;
  });
}

// Medals 0 to 3 are judged on the wave, 4 to 7 on the star system and those from 8 on the whole
// game. Each ratio needs a minimum of 10, so that a lucky handful does not count: 9 of 10 is just
// enough for the 0.9.
void GameController::server_awardCareerMedals(bool chapterFinished, bool gameCompleted) {
  onServer([&] {
    ProfileData* p = profile();
    if (!localGame() || p == nullptr) return;
    bool won[ProfileData::MEDALS] = {};
    const GameStatistics& w = waveStats;
    won[0] = w.largestMultikill >= 30;
    won[1] = w.coinsSpawned >= 10 && ratio(w.coinsCollected, w.coinsSpawned) >= 0.9;
    won[2] = w.shotsFired >= 10 && ratio(w.shotsImpacted, w.shotsFired) >= 0.9;
    won[3] = w.foodSpawned >= 10 && ratio(w.foodCollected, w.foodSpawned) >= 0.9;
    // The chapter has already moved on, so 1 stands for the end of chapter 0, which earns none of
    // these.
    if (chapterFinished && chapter != 1) {
      const GameStatistics& s = planetStats;
      won[4] = s.enemiesSpawned >= 10 && ratio(s.enemiesKilled, s.enemiesSpawned) >= 0.9;
      won[5] = s.livesLost == 0;
      won[6] = s.missilesUsed == 0;
      // Passing up powerups counts only if at least one was on offer.
      won[7] = s.powerupsSpawned >= 1 && s.powerupsCollected == 0;
    }
    if (gameCompleted) {
      won[8] = gameStats.missilesUsed == 0;
      won[9] = gameStats.livesLost == 0;
      // Difficulties 0, 1 and 2 stand for medals 10, 11 and 12.
      won[10 + difficulty] = difficulty >= 0 && difficulty <= 2;
    }
    int count = 0;
    for (int i = 0; i < ProfileData::MEDALS; ++i) {
      if (!won[i]) continue;
      p->medals[i] += 1;
      ++count;
    }
    RootObject* root = RootObject::current();
    // Medals are counted in the profile either way; the bonus goes to a solo player, and
    // findSoloPlayerInfo is used after the count has shown there is exactly one.
    if (count > 0 && root != nullptr && root->countPlayers() == 1)
      root->findSoloPlayerInfo()->giveBonus(12, count);
  });
}

void GameController::showUnlockablesMessage() {
  onServer([&] {
    ProfileData* p = profile();
    if (!localGame() || p == nullptr) return;
    // Earns the first entry of the list that is still missing and returns 1, or 0 if the profile
    // has them all. With 4 already earned, {4, 5, 1} gives 5.
    auto earnFirst = [p](std::initializer_list<int> order) {
      for (int i : order) {
        if (p->unlockEarned[i]) continue;
        p->unlockEarned[i] = true;
        return 1;
      }
      return 0;
    };
    int earned = earnFirst({4, 5, 1});
    // Difficulty 1 or 2 draws on a second list as well, so one completed game can bring two
    // unlockables.
    if (difficulty > 0) earned += earnFirst({0, 3, 6});
    if (earned > 0) setMessage(9, 0, "New unlockables are now available!", kTip);
  });
}

// ---- Everybody's enemies ------------------------------------------------------------------------

void GameController::damageAllEnemies(GameObject* attacker, int32_t amount, int32_t damageKinds,
                                      const Vec3& at) {
  RPC_GameController_damageAllEnemies(this, attacker, amount, damageKinds, AsVector2{at}).issue();
}

// Each enemy once, through the first sphere of a run of its spheres; a sphere passed over does not
// break the run.
void GameController::local_damageAllEnemies(GameObject* attacker, int32_t amount, int32_t damageKinds,
                                            const Vec3& at) {
  // Example: for spheres A1 (inactive), A2, A3, B1 in the list, A1 is passed over, A2 takes the
  // hit for A, A3 is skipped as the same owner, and B1 takes the hit for B. This relies on the
  // spheres of one enemy lying next to each other.
  GameObject* lastHit = nullptr;
  for (KivBase* c = enemyAreaList.firstChild(); c != nullptr; c = c->nextSibling()) {
    TargetArea* area = static_cast<TargetAreaLink*>(c)->getArea();
    // A link can outlast its area until dropEmptyLinks runs at the end of the tick, so a null area
    // is normal here.
    if (area == nullptr || !area->bActive) continue;
    GameObject* owner = area->getParent();
    if (owner == nullptr || owner->bDormant) continue;
    if (owner == lastHit) continue;
    area->hit(attacker, amount, damageKinds, at);
    lastHit = owner;
  }
}

// ---- Savegames and the wire ---------------------------------------------------------------------

void GameController::serializeProgress(int type, Packet& packet) {
  // Writing and reading share this code, and the order of the fields is the savegame's format.
  // Reading goes into local copies that are taken over at the very end, so a packet that fails
  // leaves the controller as it was.
  int32_t numbers[4] = {waveNumber, chapter, waveIndex, difficulty};
  for (int32_t& n : numbers) packet.doInt(n);
  float progress[2] = {gameProgress, chapterProgress};
  for (float& f : progress) doRawFloat(packet, f);
  int32_t cheats = cheatsUsed;
  packet.doInt(cheats);
  GameStatistics planet = planetStats, game = gameStats;
  // A planet checkpoint carries no statistics. When one is read, the copies still hold the present
  // values, and taking them over changes nothing.
  if (type == 0) {
    planet.serialize(packet);
    game.serialize(packet);
  }
  if (packet.isWriting) return;
  // A checkpoint is never written after the last star system, and the counters index the tables.
  bool inRange = numbers[0] >= 0 && numbers[0] <= LAST_WAVE_NUMBER && numbers[1] >= 0 &&
                 numbers[1] < COMPLETED && numbers[3] >= 0 && numbers[3] <= 2;
  // inRange comes first because the test of the wave index looks up wavesPerChapter with the
  // chapter just read.
  if (!inRange || numbers[2] < 0 || numbers[2] >= wavesPerChapter[numbers[1]]) packet.markFailed();
  if (packet.hasFailed()) return;
  waveNumber = numbers[0];
  chapter = numbers[1];
  waveIndex = numbers[2];
  difficulty = numbers[3];
  gameProgress = progress[0];
  chapterProgress = progress[1];
  cheatsUsed = cheats;
  planetStats = planet;
  gameStats = game;
}

// Hands the running state to another machine. The reading side must take the fields in the order
// they are written, and most of them go through local copies so that they can be checked first.
void GameController::serialize(Packet& packet) {
  KivBase::serialize(packet);
  ObjectState::serialize(packet);
  KivBase* b = background.get();
  KivBase* w = world.get();
  KivBase* h = hud.get();
  packet.doPointer2(b);
  packet.doPointer2(w);
  packet.doPointer2(h);
  KivBase* l[LAYER_COUNT];
  for (int i = 0; i < LAYER_COUNT; ++i) {
    l[i] = layers[i].get();
    packet.doPointer2(l[i]);
  }
  int32_t numbers[4] = {waveNumber, chapter, waveIndex, difficulty};
  for (int32_t& n : numbers) packet.doInt(n);
  doRawFloat(packet, gameProgress);
  doRawFloat(packet, chapterProgress);
  int32_t music = musicId;
  packet.doInt(music);
  packet.doInt(cheatsUsed);
  // Of the statistics only these two travel. showHealthBar needs enemyHealthSpawned on the clients
  // as well.
  packet.doInt(waveStats.enemyHealthSpawned);
  packet.doInt(waveStats.damageDealt);
  if (packet.isWriting) return;
  // A null part is accepted, as the users of the getters test for it; a part of another class
  // would make their casts invalid.
  auto isA = [](KivBase* object, const RuntimeClass* kind) {
    return object == nullptr || object->getRuntimeClass()->isKindOf(kind);
  };
  // The chapter, the difficulty and the music index tables on every machine; the parts are taken
  // as what they are named.
  if (numbers[1] < 0 || numbers[1] > COMPLETED || numbers[3] < 0 || numbers[3] > 2 || music < 0 ||
      music >= MUSIC_IDS || !isA(b, &ContextBackground::classRecord) ||
      !isA(w, &ContextBlender::classRecord) || !isA(h, &ContextHUD::classRecord))
    packet.markFailed();
  // Up to here the links and counters still have their old values, so a failed packet does not
  // replace the parts in use.
  if (packet.hasFailed()) return;
  background.set(b);
  world.set(w);
  hud.set(h);
  for (int i = 0; i < LAYER_COUNT; ++i) layers[i].set(l[i]);
  waveNumber = numbers[0];
  chapter = numbers[1];
  waveIndex = numbers[2];
  difficulty = numbers[3];
  // Just the id is taken over here; netPostReplicate starts the music.
  musicId = music;
}

// ---- What the players see and hear --------------------------------------------------------------

SoundStream* GameController::musicEnum2SoundStream(int32_t id) {
  static const char* const kStreams[MUSIC_IDS] = {nullptr,          "musicGame1", "musicGame2", "musicGame3",
                                                  "musicBossFight", "musicZelm",  "musicWin",   "musicTheme"};
  // The id has to be tested before the lookup. Within the table, 0 has no stream and yields null.
  if (id < 0 || id >= MUSIC_IDS) KIV_ERROR("Should not be here.");
  if (kStreams[id] == nullptr) return nullptr;
  return static_cast<SoundStream*>(kiv->pResourceManager->find(kStreams[id], true));
}

// Sending an id instead of a text lets each machine look the string up in its own current
// language. With an id of 0 the text is shown as it was sent.
void GameController::setMessage(int32_t line, int32_t languageId, const std::string& text, double duration) {
  RPC_GameController_setMessage(this, line, languageId, Text<256>{text}, AsHalf{duration}).issue();
}

void GameController::setMessagePrivate(uint32_t node, int32_t line, int32_t languageId,
                                       const std::string& text, double duration) {
  RPC_GameController_setMessagePrivate(this, Raw32{node}, line, languageId, Text<256>{text}, AsHalf{duration})
      .issue();
}

void GameController::playMusic(int32_t id) {
  RPC_GameController_playMusic(this, id).issue();
}

void GameController::fadeMusic(double time) {
  RPC_GameController_fadeMusic(this, AsHalf{time}).issue();
}

void GameController::shake(double amplitude, double duration) {
  RPC_GameController_shake(this, AsHalf{amplitude}, AsHalf{duration}).issue();
}

void GameController::createZone(const Vec3& position, double size, bool safe) {
  RPC_GameController_createZone(this, AsVector2{position}, AsHalf{size}, safe).issue();
}

void GameController::local_setMessage(int32_t line, int32_t languageId, const std::string& text,
                                      double duration) {
  ContextHUD* display = getHud();
  AnimatedText* shown = display != nullptr ? display->getLine(line) : nullptr;
  if (shown == nullptr) KIV_ERROR("Unknown messenger.");
  shown->setText(languageId > 0 ? Language::current().get(languageId) : text, duration);
}

void GameController::local_setMessagePrivate(uint32_t node, int32_t line, int32_t languageId,
                                             const std::string& text, double duration) {
  NetRole* role = currentNetRole;
  // The message is sorted out on arrival: a client whose hostUID is not the node given ignores it,
  // and so does a machine that is no client.
  if (role != nullptr && role->isClient() && role->hostUID == node)
    local_setMessage(line, languageId, text, duration);
}

void GameController::local_playMusic(int32_t id) {
  // Remembered outside onClients, so that the server has the id too and serialize can pass it to a
  // player who joins later. It is also kept when the player's settings turn the music off.
  musicId = id;
  onClients([id] {
    SavedSettings* settings = SavedSettings::running;
    if (settings != nullptr && settings->bInGameMusic && kiv->pKivAudio != nullptr)
      kiv->pKivAudio->playMusic(musicEnum2SoundStream(id));
  });
}

void GameController::local_fadeMusic(double time) {
  onClients([time] {
    if (kiv->pKivAudio != nullptr) kiv->pKivAudio->fadeMusic(time);
  });
  // Cleared on the server as well, so that a player who joins after the fade does not start the
  // old track.
  musicId = 0;
}

// Starts the music that was playing when this client received the controller. It calls the local_
// method directly, so nothing is issued to the others.
void GameController::netPostReplicate() {
  NetRole* role = currentNetRole;
  if (role != nullptr && role->isClient()) local_playMusic(musicId);
}

// Background and world have separate cameras; shaking one alone would move the two pictures
// against each other.
void GameController::local_shake(double amplitude, double duration) {
  if (ContextBackground* back = getBackground()) back->getCamera()->shake(amplitude, duration);
  if (ContextBlender* field = getWorld()) field->getCamera()->shake(amplitude, duration);
}

// The zone is created on the spot by each machine the call reaches and is not registered with the
// role. The centre is cut to whole units towards zero: -270.5 becomes -270.
void GameController::local_createZone(const Vec3& position, double size, bool safe) {
  KivBase* low = getLayer(LOW_EFFECT_LAYER);
  if (low == nullptr) return;
  auto x = std::trunc(position.x), y = std::trunc(position.y);
  auto radius = static_cast<float>(size);
  if (safe)
    low->addLast(new EffectSafeZone(x, y, 0.0f, radius));
  else
    low->addLast(new EffectDangerZone(x, y, 0.0f, radius));
}

bool GameController::showInGameHelp() const {
  SavedSettings* settings = SavedSettings::running;
  return localGame() && settings != nullptr && settings->bInGameHelp;
}

void GameController::showTip(int32_t id1, const std::string& text1, int32_t id2, const std::string& text2,
                             double duration) {
  if (!showInGameHelp()) return;
  setMessage(8, id1, text1, duration);
  if (id2 != 0 || !text2.empty()) setMessage(9, id2, text2, duration);
}

void GameController::showSoloSpeechBubble(int32_t id, const std::string& text, double duration) {
  RootObject* root = RootObject::current();
  // The count must be exactly 1 before findSoloPlayerInfo is used below, as its result is followed
  // without a test.
  if (!localGame() || root == nullptr || root->countPlayers() != 1) return;
  auto* ship = static_cast<PlayerObject*>(root->findSoloPlayerInfo()->ship.get());
  if (ship != nullptr) ship->setSpeechBubbleText(id, text, duration);
}

// Needs a running wave with some enemy health to measure against. Boss waves show the bar to
// everyone; for other waves the profile must have unlockable 3.
bool GameController::showHealthBar() const {
  if (state != WAVE_RUNNING || waveStats.enemyHealthSpawned <= 0) return false;
  ProfileData* p = profile();
  return isLastWave() || (p != nullptr && p->isUnlocked(3));
}

// Returns the texts with their positions and leaves the printing to renderContents. Each column
// starts with the score at y = -100 and goes down by 10, so its thirteen counters run from -110 to
// -230.
std::vector<GameController::Figure> GameController::debugFigures() const {
  std::vector<Figure> figures;
  figures.push_back({Kiv::format("wave time: %.3lf", waveStats.time), 0.0f, 0.0f});
  figures.push_back({Kiv::format("planet time: %.3lf", planetStats.time), 0.0f, -20.0f});
  figures.push_back({Kiv::format("game time: %.3lf", gameStats.time), 0.0f, -40.0f});
  struct Column {
    const GameStatistics* stats;
    float x;
  };
  for (Column column :
       {Column{&waveStats, 0.0f}, Column{&planetStats, -100.0f}, Column{&gameStats, -150.0f}}) {
    const GameStatistics& s = *column.stats;
    const std::pair<const char*, int32_t> counters[] = {{"shotsFired", s.shotsFired},
                                                        {"shotsImpacted", s.shotsImpacted},
                                                        {"missilesUsed", s.missilesUsed},
                                                        {"livesLost", s.livesLost},
                                                        {"powerupsSpawned", s.powerupsSpawned},
                                                        {"powerupsCollected", s.powerupsCollected},
                                                        {"foodSpawned", s.foodSpawned},
                                                        {"foodCollected", s.foodCollected},
                                                        {"coinsSpawned", s.coinsSpawned},
                                                        {"coinsCollected", s.coinsCollected},
                                                        {"enemiesSpawned", s.enemiesSpawned},
                                                        {"enemiesKilled", s.enemiesKilled},
                                                        {"largestMultikill", s.largestMultikill}};
    float y = -100.0f;
    // The score has 64 bits, and PRId64 supplies the matching format on each platform.
    figures.push_back({Kiv::format("score: %" PRId64, s.score), column.x, y});
    for (const auto& [name, value] : counters) {
      y -= 10.0f;
      figures.push_back({Kiv::format("%s: %d", name, value), column.x, y});
    }
  }
  return figures;
}

void GameController::renderContents() {
  Context::renderContents();
  // The debug drawing comes after the contents so that it lies on top of them.
  if ((kiv->debugLevel & 0x100) == 0) return;
  for (KivBase* list : {&enemyAreaList, &playerAreaList}) {
    for (KivBase* c = list->firstChild(); c != nullptr; c = c->nextSibling()) {
      if (TargetArea* area = static_cast<TargetAreaLink*>(c)->getArea()) area->debugDraw();
    }
  }
  // The figures are printed on the server, which holds the full statistics; serialize gives the
  // clients no more than two of them.
  onServer([this] {
    auto* font = kiv->pResourceManager->get<FontQuad>("fontTiny");
    for (const Figure& f : debugFigures()) font->printAt(f.x, f.y, 0.0f, 0xFFFFFFFF, 0, f.text);
  });
}
