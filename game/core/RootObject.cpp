/*
 * Runs the top object of a session: it holds the players node, the game controller and the current
 * overlay, ticks and draws them, and carries the session-wide remote calls. Actions such as
 * addOverlay only issue a call, and the local_ method of the same name does the work wherever that
 * call executes. While an overlay is up, the root ticks the players node and, on a client, the
 * overlay, but not its other children. Work for one side runs under a ClearedFlag on the role's
 * flag for the other side. The server_ methods need the players node that start creates.
 */
#include "game/core/RootObject.h"

#include "engine/audio/Sound.h"
#include "engine/core/Console.h"
#include "engine/core/DisplayField.h"
#include "engine/core/ErrorManager.h"
#include "engine/core/Kiv.h"
#include "engine/core/ResourceManager.h"
#include "engine/core/RpcCall.h"
#include "engine/graphics/TransitionWipe.h"
#include "engine/input/KivInput.h"
#include "engine/net/ClearedFlag.h"
#include "engine/net/Client.h"
#include "engine/net/NetRole.h"
#include "engine/net/Node.h"
#include "engine/screen/ContextManager.h"
#include "engine/screen/MessageViewer.h"
#include "game/core/GameController.h"
#include "game/core/GameObject.h"
#include "game/core/PlayerInfo.h"
#include "game/core/ProfileManager.h"
#include "game/core/SavedSettings.h"
#include "game/frontend/ContextChat.h"
#include "game/frontend/ContextHUD.h"
#include "game/frontend/OverlayPauseMenu.h"
#include "platform/Sys.h"

KIV_REGISTER_CLASS(RootObject, KivBase, Hashed, &RuntimeClass::make<RootObject>);

// Each class ties a call to its local_ method and lists the argument types, which must match that
// method's parameters.
KIV_RPC_CLASS(RPC_RootObject_randomSeed, 3, RootObject, &RootObject::local_randomSeed, Raw32);
KIV_RPC_CLASS(RPC_RootObject_addOverlay, 3, RootObject, &RootObject::local_addOverlay, ContextOverlay*);
KIV_RPC_CLASS(RPC_RootObject_removeOverlay, 3, RootObject, &RootObject::local_removeOverlay);
KIV_RPC_CLASS(RPC_RootObject_removeOverlayRequest, 5, RootObject, &RootObject::local_removeOverlayRequest,
              int32_t);
KIV_RPC_CLASS(RPC_RootObject_addSystemMessage, 2, RootObject, &RootObject::local_addSystemMessage,
              Text<MessageViewer::LINE_LENGTH>, bool);
// The checked form goes with the isAcceptable defined below, which judges the object named by the
// call.
KIV_RPC_CLASS_CHECKED(RPC_RootObject_destroyObject, 3, RootObject, &RootObject::local_destroyObject,
                      KivBase*);
KIV_REGISTER_RPC(RPC_RootObject_randomSeed);
KIV_REGISTER_RPC(RPC_RootObject_addOverlay);
KIV_REGISTER_RPC(RPC_RootObject_removeOverlay);
KIV_REGISTER_RPC(RPC_RootObject_removeOverlayRequest);
KIV_REGISTER_RPC(RPC_RootObject_addSystemMessage);
KIV_REGISTER_RPC(RPC_RootObject_destroyObject);

// A second root would be an internal error: the root, and objects without an id, are never
// destroyed on the wire's word.
bool RPC_RootObject_destroyObject::isAcceptable(uint32_t) const {
  KivBase* object = std::get<0>(args);
  return object != nullptr && object != target && object->isValidUID();
}

namespace {

NetRole* role() {
  return currentNetRole;
}

}  // namespace

// Null without a session, and also when the session's root is of another type.
RootObject* RootObject::current() {
  NetRole* r = role();
  return r != nullptr ? dynamic_cast<RootObject*>(r->root) : nullptr;
}

// An object with an id is destroyed through the session's role; one without an id, or outside a
// session, is deleted directly. The caller must not use the pointer afterwards.
void RootObject::deleteObject(KivBase* object) {
  NetRole* r = role();
  if (r != nullptr && object->isValidUID())
    r->destroyObject(object);
  else
    delete object;
}

void RootObject::deleteHeld(KivBase& holder, ObjectReference& held) {
  KivBase* object = held.get();
  // The reference is emptied before anything is destroyed, so code reached during the destruction
  // finds the holder without the object.
  held.set(nullptr);
  if (object == nullptr) return;
  holder.leaveIfBelow(object);
  deleteObject(object);
}

RootObject::RootObject() = default;

// These are released in the body, while the root's other members still exist.
RootObject::~RootObject() {
  chatEntry.reset();
  savegames[0].reset();
  savegames[1].reset();
}

// The cast is unchecked and relies on the reference being set only from ContextOverlay pointers,
// as serialize and local_addOverlay do.
ContextOverlay* RootObject::getOverlay() const {
  return static_cast<ContextOverlay*>(overlay.get());
}

GameController* RootObject::getGameController() const {
  return static_cast<GameController*>(gameController.get());
}

// Null until the game controller exists.
Context* RootObject::getHeadsUpDisplay() const {
  GameController* controller = getGameController();
  return controller != nullptr ? controller->getHud() : nullptr;
}

void RootObject::serialize(Packet& packet) {
  KivBase::serialize(packet);
  NetRole* r = role();
  KIV_ASSERT_AS(r != nullptr, "global->netRole");
  // Everything passes through local copies: a writer sends them, while a reader assigns them only
  // after all have been checked, so a refused packet leaves these fields and the session's id
  // counter unchanged. The order of the calls below is the wire format for both directions.
  GameController* controller = getGameController();
  KivBase* node = players.get();
  ContextOverlay* shown = getOverlay();
  auto counter = static_cast<uint32_t>(r->idCounter);
  int32_t width = fovWidth, height = fovHeight;
  packet.doPointer2(controller);
  packet.doPointer2(node);
  packet.doPointer2(shown);
  packet.doUInt(counter);
  packet.doInt(width);
  packet.doInt(height);
  if (packet.isWriting) return;
  // Ids 0 and 1 are never the counter's; beyond 31 bits it would run negative. The root is not its
  // own players node: under an overlay it would tick itself without end. The field bounds every
  // ship's rectangle.
  if (counter < 2 || counter > INT32_MAX || node == this || width < 1 || height < 1) packet.markFailed();
  if (packet.hasFailed()) return;
  gameController.set(controller);
  players.set(node);
  overlay.set(shown);
  r->idCounter = static_cast<int32_t>(counter);
  fovWidth = width;
  fovHeight = height;
}

// Visits the PlayerInfo children in order and skips other kinds. The next sibling is read after
// the callback returns, so the callback must not delete or unlink the player it is given. Without
// a players node nothing is called.
template <class F>
void RootObject::forEachPlayer(F&& f) const {
  KivBase* p = getPlayers();
  if (p == nullptr) return;
  for (KivBase* c = p->firstChild(); c != nullptr; c = c->nextSibling()) {
    if (c->getRuntimeClass()->isKindOf(&PlayerInfo::classRecord)) f(static_cast<PlayerInfo*>(c));
  }
}

bool RootObject::chatKeyReleased() const {
  const KivInput* input = kiv->pKivInput;
  SavedSettings* settings = SavedSettings::running;
  if (input == nullptr || settings == nullptr) return false;
  int code = settings->keyChat;
  // The code comes from the settings and indexes the key table, so one outside the table counts as
  // no key.
  if (code < 0 || code >= KivInput::kKeyCodes) return false;
  // True only in the frame of the release: the high bit says the key was down in the previous
  // table, and it must be up now. A key that is held gives false.
  return (input->previousKeyTable[code] & 0x80) != 0 && !input->isKeyDown(code);
}

void RootObject::tick(double time, double dt) {
  NetRole* r = role();
  if (r != nullptr && r->isClient()) {
    ClearedFlag local(r->bExecutesOnServer);
    // Opening and closing are exclusive branches, so a finished entry is dropped in one tick and a
    // new one can open in a later tick at the earliest.
    if (chatEntry == nullptr && chatKeyReleased()) {
      chatEntry = std::make_unique<ContextChat>();
    } else if (chatEntry != nullptr && chatEntry->bFinished) {
      chatEntry.reset();
    }
  }
  if (chatEntry != nullptr) chatEntry->tickFrame(time, dt);
  if (ContextOverlay* shown = getOverlay()) {
    // The players keep ticking under an overlay although the rest of the tree does not.
    if (KivBase* p = getPlayers()) p->tick(time, dt);
    if (r != nullptr && r->isClient()) {
      ClearedFlag local(r->bExecutesOnServer);
      shown->tickFrame(time, dt);
    }
  } else {
    KivBase::tick(time, dt);
  }
  // The overlay is looked up again, because the ticks above may have set or removed one. With one
  // already up no pause menu is added.
  if (r != nullptr && r->isServer && getOverlay() == nullptr) {
    ClearedFlag serverOnly(r->bExecutesOnClient);
    bool pause = false;
    // One player pressing either key is enough to pause the session for everybody.
    forEachPlayer(
        [&pause](PlayerInfo* pi) { pause = pause || pi->key == KEY_ESCAPE || pi->key == KEY_PAUSE; });
    if (pause) {
      auto* menu = new OverlayPauseMenu();
      // The menu needs its id before addOverlay sends a call that refers to it.
      r->registerObject(menu, 0);
      addOverlay(menu);
    }
  }
}

// An overlay is drawn in place of the root's own rendering, and the chat entry comes last so that
// it lies on top of either.
void RootObject::render() {
  if (ContextOverlay* shown = getOverlay())
    shown->renderFrame();
  else
    KivBase::render();
  if (chatEntry != nullptr) chatEntry->renderFrame();
}

void RootObject::start() {
  NetRole* r = role();
  DisplayField field = displayField();
  fovWidth = static_cast<int32_t>(field.fovWidth);
  fovHeight = static_cast<int32_t>(field.fovHeight);
  auto* node = new KivBase();
  // The players node is registered and stored first, since joining players are added to it.
  r->registerObject(node, 0);
  players.set(node);
  add(node);
  if (r->gameType == NetRole::GAME_LOCAL && ProfileManager::running != nullptr) {
    // Type 0 is tried before type 1 and the first that loads ends the search, so at most one
    // savegame is held. A damaged or absent type 0 falls through to type 1. This happens before
    // the controller is constructed, so a savegame is already in place by then.
    for (int type = 0; type < 2; ++type) {
      savegames[type] = ProfileManager::running->getCurrent().loadSavegamePacket(type);
      if (savegames[type] != nullptr) {
        KIV_PRINT("Found savegame type %d. ", type);
        break;
      }
    }
  }
  auto* controller = new GameController();
  // The controller is registered and stored before construct runs, so getGameController already
  // finds it there. It joins the tree last, when it is complete.
  r->registerObject(controller, 0);
  gameController.set(controller);
  controller->construct();
  controller->callNetPostReplicate();
  add(controller);
}

void RootObject::server_playerJoined(Node* connection) {
  NetRole* r = role();
  auto* pi = new PlayerInfo();
  r->registerObject(pi, 0);
  // The player number is chosen while the newcomer is still outside the players node, so its own
  // unset number is not counted as taken.
  pi->construct(connection->nodeUID, getAvailablePlayerID(), connection->name);
  pi->callNetPostReplicate();
  getPlayers()->add(pi);
  addSystemMessage(Kiv::format("Player '%s' joined.", pi->name.c_str()), false);
  // Each join sends a fresh seed, so the newcomer and those already playing continue their shared
  // random sequence from the same point. The seed is gathered one bit per call, like a profile's
  // id.
  uint32_t seed = 0;
  for (int i = 0; i < 32; ++i) seed = seed * 2 + static_cast<uint32_t>(plat::sys::crtRand() % 2);
  randomSeed(seed);
}

// The connection must have a player. The message is sent before the deletion because it reads the
// player's name.
void RootObject::server_playerDisconnected(Node* connection) {
  PlayerInfo* pi = findPlayerInfo(connection->nodeUID);
  KIV_ASSERT_AS(pi != nullptr, "pi!=NULL");
  addSystemMessage(Kiv::format("Player '%s' has left the game.", pi->name.c_str()), false);
  deleteObject(pi);
}

void RootObject::destroyObject(KivBase* object) {
  RPC_RootObject_destroyObject(this, object).issue();
}

void RootObject::randomSeed(uint32_t seed) {
  RPC_RootObject_randomSeed(this, Raw32{seed}).issue();
}

void RootObject::addOverlay(ContextOverlay* newOverlay) {
  RPC_RootObject_addOverlay(this, newOverlay).issue();
}

void RootObject::removeOverlay() {
  RPC_RootObject_removeOverlay(this).issue();
}

// Names the overlay by id instead of asking for whichever is shown when the request arrives;
// local_removeOverlayRequest compares it.
void RootObject::removeOverlayRequest(int32_t overlayId) {
  RPC_RootObject_removeOverlayRequest(this, overlayId).issue();
}

void RootObject::addSystemMessage(const std::string& text, bool beep) {
  RPC_RootObject_addSystemMessage(this, Text<MessageViewer::LINE_LENGTH>{text}, beep).issue();
}

// Starts the session's shared generator, not the C runtime one that the seed was drawn from.
void RootObject::local_randomSeed(uint32_t seed) {
  role()->netRandom.seed(seed);
}

void RootObject::local_addOverlay(ContextOverlay* newOverlay) {
  NetRole* r = role();
  if (r->isClient()) {
    ClearedFlag local(r->bExecutesOnServer);
    resetWipe();
  }
  overlay.set(newOverlay);
}

// Does nothing where no context manager is running.
void RootObject::resetWipe() {
  if (ContextManager* stack = ContextManager::running) stack->pTransition->target = 0.0f;
}

void RootObject::local_removeOverlay() {
  NetRole* r = role();
  ContextOverlay* shown = getOverlay();
  if (r->isClient()) {
    ClearedFlag local(r->bExecutesOnServer);
    resetWipe();
    // The overlay is told of its exit while it is still set and alive; it is detached and deleted
    // below.
    if (shown != nullptr) shown->onExit(true);
  }
  if (shown != nullptr) {
    // Detached first, so getOverlay no longer returns the object while it is being destroyed.
    overlay.set(nullptr);
    deleteObject(shown);
  }
  if (r->isServer) {
    ClearedFlag serverOnly(r->bExecutesOnClient);
    // The players went on ticking under the overlay, so their input is marked for a reset now that
    // the game resumes.
    forEachPlayer([](PlayerInfo* pi) { pi->resetInput = true; });
  }
}

void RootObject::local_removeOverlayRequest(int32_t overlayId) {
  ContextOverlay* shown = getOverlay();
  // A late request is ignored: if two players close overlay 12 at nearly the same time, the second
  // finds no overlay or one with another id.
  if (shown != nullptr && shown->UID == overlayId) removeOverlay();
}

void RootObject::local_addSystemMessage(const std::string& text, bool beep) {
  NetRole* r = role();
  KIV_ASSERT_AS(r->isClient(), "global->netRole->isClient()");
  // The text arrived by a remote call and passes through printable before it is shown. A role that
  // is not a Client object shows no line, though the beep still sounds.
  if (auto* client = dynamic_cast<Client*>(r)) client->addMessage(NetHost::printable(text));
  if (beep) playSoundLocal(kiv->pResourceManager->get<Sound>("messageBeep"));
}

void RootObject::local_destroyObject(KivBase* object) {
  // Unregistered before the delete, so the role does not keep an id for a freed object.
  role()->unregisterObject(object);
  delete object;
}

// Returns the first player owned by that host, or null if there is none; the walk has no early
// exit, so later matches are passed over.
PlayerInfo* RootObject::findPlayerInfo(uint32_t ownerHost) const {
  PlayerInfo* found = nullptr;
  forEachPlayer([&](PlayerInfo* pi) {
    if (found == nullptr && static_cast<uint32_t>(pi->ownerHost) == ownerHost) found = pi;
  });
  return found;
}

PlayerInfo* RootObject::findLocalPlayerInfo() const {
  NetRole* r = role();
  KIV_ASSERT_AS(r != nullptr && r->isClient(), "global->netRole->isClient()");
  return findPlayerInfo(r->hostUID);
}

// Only for a local game with exactly one player; both conditions are asserted.
PlayerInfo* RootObject::findSoloPlayerInfo() const {
  NetRole* r = role();
  KIV_ASSERT_AS(r != nullptr && r->gameType == NetRole::GAME_LOCAL,
                "global->netRole->gameType==NetRole::GAME_LOCAL");
  KIV_ASSERT_AS(countPlayers() == 1, "countPlayers()==1");
  PlayerInfo* solo = nullptr;
  forEachPlayer([&solo](PlayerInfo* pi) { solo = pi; });
  return solo;
}

PlayerInfo* RootObject::findRandomPlayerInfo_local() const {
  NetRole* r = role();
  // The pick uses the C runtime's generator, whose state is not shared, so two sides running this
  // together could choose different players. It is therefore barred from code that executes on
  // both.
  KIV_ASSERT_AS(r == nullptr || !(r->bExecutesOnServer && r->bExecutesOnClient),
                "!(global->netRole->bExecutesOnServer && global->netRole->bExecutesOnClient)");
  int n = countPlayers();
  if (n == 0) return nullptr;
  int pick = plat::sys::crtRand() % n;
  PlayerInfo* chosen = nullptr;
  forEachPlayer([&](PlayerInfo* pi) {
    // Counts down to the chosen one: with three players and a pick of 1 the first sees 1, the
    // second sees 0 and is taken, and the third sees -1.
    if (pick-- == 0) chosen = pi;
  });
  return chosen;
}

int RootObject::countPlayers() const {
  int n = 0;
  forEachPlayer([&n](PlayerInfo*) { ++n; });
  return n;
}

// Gives the lowest free number, so with 0 and 2 taken it returns 1, and a number freed by a
// leaving player is used again. Numbers outside the range are skipped to keep the index within the
// array.
int RootObject::getAvailablePlayerID() const {
  bool used[MAX_PLAYER_IDS] = {};
  forEachPlayer([&used](PlayerInfo* pi) {
    if (pi->playerNumber >= 0 && pi->playerNumber < MAX_PLAYER_IDS) used[pi->playerNumber] = true;
  });
  for (int id = 0; id < MAX_PLAYER_IDS; ++id) {
    if (!used[id]) return id;
  }
  KIV_ERROR("No available player IDs!");
}
