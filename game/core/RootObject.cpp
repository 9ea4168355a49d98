#include "game/core/RootObject.h"

#include "engine/core/Console.h"
#include "engine/core/ErrorManager.h"
#include "engine/core/Kiv.h"
#include "engine/core/RpcCall.h"
#include "engine/net/ClearedFlag.h"
#include "engine/net/Client.h"
#include "engine/net/NetRole.h"
#include "engine/net/Node.h"
#include "engine/screen/Context.h"
#include "game/core/PlayerInfo.h"
#include "platform/Sys.h"

KIV_REGISTER_CLASS(RootObject, KivBase, Hashed, &RuntimeClass::make<RootObject>);

KIV_RPC_CLASS(RPC_RootObject_randomSeed, 3, RootObject, &RootObject::local_randomSeed, Raw32);
KIV_RPC_CLASS(RPC_RootObject_addOverlay, 3, RootObject, &RootObject::local_addOverlay, Context*);
KIV_RPC_CLASS(RPC_RootObject_removeOverlay, 3, RootObject, &RootObject::local_removeOverlay);
KIV_RPC_CLASS(RPC_RootObject_removeOverlayRequest, 5, RootObject, &RootObject::local_removeOverlayRequest,
              int32_t);
KIV_RPC_CLASS(RPC_RootObject_addSystemMessage, 2, RootObject, &RootObject::local_addSystemMessage, Text<256>,
              bool);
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

// A replicated object goes through the role while one runs, like any deletion of the tree.
void deleteObject(RootObject* root, KivBase* object) {
  if (role() != nullptr && object->isValidUID())
    root->destroyObject(object);
  else
    delete object;
}

}  // namespace

RootObject::RootObject() = default;

RootObject::~RootObject() = default;

Context* RootObject::getOverlay() const {
  return static_cast<Context*>(overlay.get());
}

void RootObject::serialize(Packet& packet) {
  KivBase::serialize(packet);
  NetRole* r = role();
  KIV_ASSERT_AS(r != nullptr, "global->netRole");
  KivBase* controller = gameController.get();
  KivBase* node = players.get();
  Context* shown = getOverlay();
  auto counter = static_cast<uint32_t>(r->idCounter);
  packet.doPointer2(controller);
  packet.doPointer2(node);
  packet.doPointer2(shown);
  packet.doUInt(counter);
  if (packet.isWriting) return;
  // Ids 0 and 1 are never the counter's; beyond 31 bits it would run negative. The root is not its
  // own players node: under an overlay it would tick itself without end.
  if (counter < 2 || counter > INT32_MAX || node == this) packet.markFailed();
  if (packet.hasFailed()) return;
  gameController.set(controller);
  players.set(node);
  overlay.set(shown);
  r->idCounter = static_cast<int32_t>(counter);
}

void RootObject::tick(double time, double dt) {
  // The chat entry and the pause menu on Escape come with the front end.
  Context* shown = getOverlay();
  if (shown == nullptr) {
    KivBase::tick(time, dt);
    return;
  }
  if (KivBase* p = getPlayers()) p->tick(time, dt);
  NetRole* r = role();
  if (r != nullptr && r->isClient()) {
    ClearedFlag local(r->bExecutesOnServer);
    shown->tickFrame(time, dt);
  }
}

void RootObject::render() {
  if (Context* shown = getOverlay())
    shown->renderFrame();
  else
    KivBase::render();
}

void RootObject::start() {
  NetRole* r = role();
  auto* node = new KivBase();
  r->registerObject(node, 0);
  players.set(node);
  add(node);
  // The savegames of a local game and the game controller come with the game controller.
}

void RootObject::server_playerJoined(Node* connection) {
  NetRole* r = role();
  auto* pi = new PlayerInfo();
  r->registerObject(pi, 0);
  pi->construct(connection->nodeUID, getAvailablePlayerID(), connection->name);
  pi->callNetPostReplicate();
  getPlayers()->add(pi);
  addSystemMessage(Kiv::format("Player '%s' joined.", pi->name.c_str()), false);
  uint32_t seed = 0;
  for (int i = 0; i < 32; ++i) seed = seed * 2 + static_cast<uint32_t>(plat::sys::crtRand() % 2);
  randomSeed(seed);
}

void RootObject::server_playerDisconnected(Node* connection) {
  PlayerInfo* pi = findPlayerInfo(connection->nodeUID);
  KIV_ASSERT_AS(pi != nullptr, "pi!=NULL");
  addSystemMessage(Kiv::format("Player '%s' has left the game.", pi->name.c_str()), false);
  deleteObject(this, pi);
}

void RootObject::destroyObject(KivBase* object) {
  RPC_RootObject_destroyObject(this, object).issue();
}

void RootObject::randomSeed(uint32_t seed) {
  RPC_RootObject_randomSeed(this, Raw32{seed}).issue();
}

void RootObject::addOverlay(Context* newOverlay) {
  RPC_RootObject_addOverlay(this, newOverlay).issue();
}

void RootObject::removeOverlay() {
  RPC_RootObject_removeOverlay(this).issue();
}

void RootObject::removeOverlayRequest(int32_t overlayId) {
  RPC_RootObject_removeOverlayRequest(this, overlayId).issue();
}

void RootObject::addSystemMessage(const std::string& text, bool beep) {
  RPC_RootObject_addSystemMessage(this, Text<256>{text}, beep).issue();
}

void RootObject::local_randomSeed(uint32_t seed) {
  role()->netRandom.seed(seed);
}

void RootObject::local_addOverlay(Context* newOverlay) {
  // On a client the screen wipe towards the overlay comes with the transition layer.
  overlay.set(newOverlay);
}

void RootObject::local_removeOverlay() {
  NetRole* r = role();
  Context* shown = getOverlay();
  if (r->isClient() && shown != nullptr) {
    ClearedFlag local(r->bExecutesOnServer);
    shown->onExit(true);
  }
  if (shown != nullptr) {
    overlay.set(nullptr);
    deleteObject(this, shown);
  }
  if (r->isServer) {
    ClearedFlag serverOnly(r->bExecutesOnClient);
    if (KivBase* p = getPlayers()) {
      for (KivBase* c = p->firstChild(); c != nullptr; c = c->nextSibling()) {
        if (c->getRuntimeClass()->isKindOf(&PlayerInfo::classRecord))
          static_cast<PlayerInfo*>(c)->resetInput = true;
      }
    }
  }
}

void RootObject::local_removeOverlayRequest(int32_t overlayId) {
  Context* shown = getOverlay();
  if (shown != nullptr && shown->UID == overlayId) removeOverlay();
}

void RootObject::local_addSystemMessage(const std::string& text, bool beep) {
  NetRole* r = role();
  KIV_ASSERT_AS(r->isClient(), "global->netRole->isClient()");
  if (auto* client = dynamic_cast<Client*>(r)) client->addMessage(NetHost::printable(text));
  // The message beep comes with the audio.
  (void)beep;
}

void RootObject::local_destroyObject(KivBase* object) {
  role()->unregisterObject(object);
  delete object;
}

PlayerInfo* RootObject::findPlayerInfo(uint32_t ownerHost) const {
  KivBase* p = getPlayers();
  if (p == nullptr) return nullptr;
  for (KivBase* c = p->firstChild(); c != nullptr; c = c->nextSibling()) {
    if (!c->getRuntimeClass()->isKindOf(&PlayerInfo::classRecord)) continue;
    auto* pi = static_cast<PlayerInfo*>(c);
    if (static_cast<uint32_t>(pi->ownerHost) == ownerHost) return pi;
  }
  return nullptr;
}

PlayerInfo* RootObject::findLocalPlayerInfo() const {
  NetRole* r = role();
  KIV_ASSERT_AS(r != nullptr && r->isClient(), "global->netRole->isClient()");
  return findPlayerInfo(r->hostUID);
}

int RootObject::countPlayers() const {
  int n = 0;
  if (KivBase* p = getPlayers()) {
    for (KivBase* c = p->firstChild(); c != nullptr; c = c->nextSibling()) {
      if (c->getRuntimeClass()->isKindOf(&PlayerInfo::classRecord)) ++n;
    }
  }
  return n;
}

int RootObject::getAvailablePlayerID() const {
  bool used[MAX_PLAYER_IDS] = {};
  if (KivBase* p = getPlayers()) {
    for (KivBase* c = p->firstChild(); c != nullptr; c = c->nextSibling()) {
      if (!c->getRuntimeClass()->isKindOf(&PlayerInfo::classRecord)) continue;
      int32_t id = static_cast<PlayerInfo*>(c)->playerNumber;
      if (id >= 0 && id < MAX_PLAYER_IDS) used[id] = true;
    }
  }
  for (int id = 0; id < MAX_PLAYER_IDS; ++id) {
    if (!used[id]) return id;
  }
  KIV_ERROR("No available player IDs!");
}
