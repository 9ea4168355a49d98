#include "game/core/GameController.h"

#include <cmath>
#include <cstring>

#include "engine/core/Console.h"
#include "engine/core/RpcCall.h"
#include "engine/net/ClearedFlag.h"
#include "engine/net/NetRole.h"
#include "game/core/ProfileManager.h"
#include "game/core/RootObject.h"
#include "game/core/TargetAreaLink.h"
#include "game/frontend/ContextHUD.h"

KIV_REGISTER_CLASS(GameController, Context, Hashed, &RuntimeClass::make<GameController>);

KIV_RPC_CLASS(RPC_GameController_construct, 3, GameController, &GameController::local_construct);
KIV_REGISTER_RPC(RPC_GameController_construct);

namespace {

// Bottom first: pickups, enemy shots, low effects, enemies, player shots, weapon effects, ships,
// effects.
constexpr GameController::Layer kDrawOrder[GameController::LAYER_COUNT] = {
    GameController::PICKUP_LAYER, GameController::ENEMY_SHOT_LAYER,  GameController::LOW_EFFECT_LAYER,
    GameController::ENEMY_LAYER,  GameController::PLAYER_SHOT_LAYER, GameController::WEAPON_EFFECT_LAYER,
    GameController::SHIP_LAYER,   GameController::EFFECT_LAYER};

// A float that must arrive exactly travels as four raw bytes.
void doRawFloat(Packet& packet, float& value) {
  uint8_t raw[4];
  std::memcpy(raw, &value, 4);
  packet.doBytes(raw, 4);
  if (packet.isWriting) return;
  float read;
  std::memcpy(&read, raw, 4);
  if (!std::isfinite(read)) packet.markFailed();
  if (!packet.hasFailed()) value = read;
}

}  // namespace

GameController* GameController::current() {
  RootObject* root = RootObject::current();
  return root != nullptr ? root->getGameController() : nullptr;
}

GameController::GameController() = default;

GameController::~GameController() = default;

ContextHUD* GameController::getHud() const {
  return static_cast<ContextHUD*>(hud.get());
}

void GameController::construct() {
  RPC_GameController_construct(this).issue();
}

void GameController::local_construct() {
  NetRole* role = currentNetRole;
  if (ProfileManager* profiles = ProfileManager::running) difficulty = profiles->getCurrent().difficulty;
  // The scrolling background comes with the backgrounds; the play field is a plain context until
  // the blending camera lands.
  auto* field = new Context();
  role->registerObject(field, 0);
  add(field);
  world.set(field);
  auto* display = new ContextHUD();
  role->registerObject(display, 0);
  add(display);
  hud.set(display);
  for (Layer l : kDrawOrder) {
    auto* node = new KivBase();
    role->registerObject(node, 0);
    field->add(node);
    layers[l].set(node);
  }
  if (!role->isServer) return;
  ClearedFlag serverOnly(role->bExecutesOnClient);
  // A savegame that does not read whole is dropped: the game starts from the beginning, and the
  // players do not read from its middle.
  RootObject* root = RootObject::current();
  for (int type = 0; type < 2 && root != nullptr; ++type) {
    Packet* savegame = root->getSavegame(type);
    if (savegame == nullptr) continue;
    KIV_PRINT("%s", type == 0 ? "Restored wave progress..." : "Starting from planet checkpoint...");
    serializeProgress(type, *savegame);
    if (savegame->hasFailed()) root->savegames[type].reset();
    break;
  }
  // The start of the game's states comes with the controller's own issue.
}

void GameController::serializeProgress(int type, Packet& packet) {
  int32_t numbers[4] = {waveNumber, chapter, waveIndex, difficulty};
  for (int32_t& n : numbers) packet.doInt(n);
  float progress[2] = {gameProgress, chapterProgress};
  for (float& f : progress) doRawFloat(packet, f);
  int32_t cheats = cheatsUsed;
  packet.doInt(cheats);
  GameStatistics planet = planetStats, game = gameStats;
  if (type == 0) {
    planet.serialize(packet);
    game.serialize(packet);
  }
  if (packet.isWriting) return;
  if (numbers[1] < 0 || numbers[1] > COMPLETED || numbers[3] < 0 || numbers[3] > 2) packet.markFailed();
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

void GameController::tickContents(double time, double dt) {
  Context::tickContents(time, dt);
  dropEmptyLinks(enemyAreaList);
  dropEmptyLinks(playerAreaList);
}

void GameController::dropEmptyLinks(KivBase& list) {
  for (KivBase* c = list.firstChild(); c != nullptr;) {
    KivBase* next = c->nextSibling();
    if (c->bDead || static_cast<TargetAreaLink*>(c)->getArea() == nullptr) delete c;
    c = next;
  }
}

void GameController::serialize(Packet& packet) {
  KivBase::serialize(packet);
  ObjectState::serialize(packet);
  KivBase* b = background.get();
  Context* w = static_cast<Context*>(world.get());
  ContextHUD* h = getHud();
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
  packet.doInt(musicId);
  packet.doInt(cheatsUsed);
  packet.doInt(waveStats.enemyHealthSpawned);
  packet.doInt(waveStats.damageDealt);
  if (packet.isWriting) return;
  // The chapter and the difficulty index tables on every machine.
  if (numbers[1] < 0 || numbers[1] > COMPLETED || numbers[3] < 0 || numbers[3] > 2) packet.markFailed();
  if (packet.hasFailed()) return;
  background.set(b);
  world.set(w);
  hud.set(h);
  for (int i = 0; i < LAYER_COUNT; ++i) layers[i].set(l[i]);
  waveNumber = numbers[0];
  chapter = numbers[1];
  waveIndex = numbers[2];
  difficulty = numbers[3];
}
