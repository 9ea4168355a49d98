#include "engine/net/Server.h"

#include <algorithm>

#include "engine/core/ErrorManager.h"
#include "engine/core/Kiv.h"
#include "engine/core/Logger.h"
#include "engine/core/RuntimeClassManager.h"
#include "engine/input/KivInput.h"
#include "engine/net/NetRoot.h"
#include "engine/net/Node.h"
#include "engine/net/SessionManager.h"

Server* hostingServer = nullptr;

Server::Server(int32_t gameType, int32_t maxClients, const NetSettings& settings)
    : NetRole(gameType, true, settings) {
  maxNodeCount = std::clamp(maxClients, 1, MAX_PLAYERS);
  hostUID = drawNodeId();
  statsOrigin = {-390.0f, 280.0f, 0.0f};
}

Server::~Server() {
  KIV_LOG("SERVER stop");
}

void Server::start() {
  const RuntimeClass* record =
      RuntimeClassManager::getInstance()->byName(RuntimeClass::hashName("RootObject"));
  KIV_ASSERT_AS(record != nullptr, "RootObject");
  auto* made = dynamic_cast<NetRoot*>(record->createInstance());
  KIV_ASSERT_AS(made != nullptr, "root!=NULL");
  root = made;
  addLast(root);
  registerObject(root, 1);
  root->start();
}

void Server::tick(double time, double dt) {
  NetRole::tick(time, dt);
  renderEnabled = !kiv->bNotDebug && kiv->pKivInput != nullptr && kiv->pKivInput->isKeyDown(KEY_F3);
}

void Server::render() {
  NetRole::render();
  if (root == nullptr) return;
  // The statistics are drawn in the heads-up display's view. The context is given back after, so
  // that nothing later in the frame is left holding the server's display.
  Context* previous = kiv->pCurrentContext;
  if (Context* hud = root->getHeadsUpDisplay()) kiv->pCurrentContext = hud;
  renderStats();
  kiv->pCurrentContext = previous;
}

bool Server::canAdmit(std::string* reason) {
  if (snapshotFits()) return true;
  *reason = BUSY_TEXT;
  return false;
}

void Server::onConnect(Node* node) {
  Packet snapshot(MESSAGE_CAPACITY);
  if (!writeSnapshot(snapshot)) {
    // The world grew past one message since the CONNECT: the node goes without ever having joined.
    KIV_LOG("Initial client state does not fit a message: refusing %s", node->address.toString().c_str());
    sendRefuse(node->address, BUSY_TEXT, node->via);
    node->bActive = false;
    node->bBroken = true;
    return;
  }
  sendMessage(snapshot, node);
  KIV_LOG("Sending initial client state: %d bytes", snapshot.getLength());
}

// A search that probed this server and joined another never gets so far: then its players
// neither saw it come nor go.
void Server::onJoin(Node* node) {
  if (root != nullptr) root->server_playerJoined(node);
  if (currentSessionManager != nullptr) currentSessionManager->requestHeartbeat();
}

void Server::onDisconnect(Node* node) {
  if (root != nullptr) root->server_playerDisconnected(node);
  if (gameType == GAME_INTERNET && currentSessionManager != nullptr) {
    currentSessionManager->requestHeartbeat();
    if (root != nullptr) root->addSystemMessage("Inviting more players...", false);
  }
}
