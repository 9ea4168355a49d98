#include "engine/net/Client.h"

#include <algorithm>

#include "engine/core/Console.h"
#include "engine/core/DataPath.h"
#include "engine/core/DisplayField.h"
#include "engine/core/Kiv.h"
#include "engine/core/Logger.h"
#include "engine/core/ResourceManager.h"
#include "engine/graphics/FontQuad.h"
#include "engine/input/KivInput.h"
#include "engine/net/NetRecording.h"
#include "engine/net/Node.h"
#include "engine/net/SessionManager.h"
#include "engine/screen/Context.h"
#include "engine/screen/MessageViewer.h"

// Without the game's fonts (a bare engine) the lines are kept and logged, not drawn.
Client::Client(int32_t gameType, const NetSettings& settings)
    : NetRole(gameType, false, settings), messageViewer(new MessageViewer()), messageContext(new Context()) {
  maxNodeCount = 1;
  statsOrigin = {0.0f, 280.0f, 0.0f};
  const DisplayField field = displayField();
  messageViewer->setFont(static_cast<FontQuad*>(kiv->pResourceManager->find("fontSmall", false)));
  messageViewer->position = {field.fovWidth / 2, -field.fovHeight / 2, 0.0f};
  messageViewer->flags = FontQuad::RIGHT_ALIGNED | FontQuad::BOTTOM;
  messageViewer->maxLines = MESSAGE_LINES;
  messageViewer->holdTime = MESSAGE_HOLD;
  messageViewer->bBottomAligned = true;
  messageViewer->bDimOlder = true;
  messageContext->addLast(messageViewer);
}

Client::~Client() {
  delete messageContext;
  messageContext = nullptr;
  KIV_LOG("CLIENT stop");
}

void Client::start(const NetAddress& address) {
  serverAddress = address;
  KIV_PRINT("Connecting to %s", address.toString().c_str());
}

void Client::startSearch(const NetAddress& address, std::function<std::vector<NetAddress>()> alsoTo) {
  start(address);
  searchAlso = std::move(alsoTo);
  searching = true;
}

void Client::tick(double time, double dt) {
  const KivInput* input = kiv->pKivInput;
  auto down = [input](int code) { return input != nullptr && input->isKeyDown(code); };
  renderEnabled = kiv->bNotDebug || !down(KEY_F2);
  bPlaybackFast = down(KEY_F11);
  NetRole::tick(time, dt);
  if (searching && quitReason == 0) {
    if (getNodeCount() == 0) {
      forgetSilentHosts();
    } else if (!worldStarted() && kiv->getTime() > joinedAt + WORLD_WAIT) {
      KIV_LOG("No world from %s: leaving it", nodes.front()->address.toString().c_str());
      removeNode(nodes.front().get(), true);
    }
  }
  // A client that has lost its server is over: connecting again would start a second recording
  // into a world that is already there. A search asks on while the hosts it probed say nothing.
  if (time > nextConnectTime && getNodeCount() == 0 && gameType != GAME_PLAYBACK && quitReason == 0) {
    connect(serverAddress, searchAlso ? searchAlso() : std::vector<NetAddress>{});
    nextConnectTime = time + 1.0;
    probesLeft = PROBES_PER_ROUND;
  }
  if ((down(KEY_LCONTROL) || down(KEY_RCONTROL)) && input != nullptr && input->isKeyNewlyPressed(KEY_X))
    quitReason = 5;
  messageContext->tick(time, dt);
}

void Client::render() {
  NetRole::render();
  messageContext->render();
  if (root != nullptr) renderStats();
}

// The node's address is the server's, also where the CONNECT went out as a LAN broadcast.
void Client::onConnect(Node* node) {
  addMessage(Kiv::format("Connected to %s.", node->address.toString().c_str()));
  startRecording(getDataPath() + RECORDING_NAME);
}

void Client::onDisconnect(Node* node) {
  if (searching && !worldStarted()) {
    // A host left before its world came: the search goes on without it, from a clean corner and
    // a recording of its own for the next host.
    if (hostsLeft.size() >= MAX_HOSTS_LEFT) hostsLeft.erase(hostsLeft.begin());
    hostsLeft.push_back(node->address);
    messageViewer->clear();
    netRecording.reset();
    nextConnectTime = 0.0;
    return;
  }
  addMessage(Kiv::format("Disconnected from %s", node->address.toString().c_str()));
  quitReason = 2;
}

void Client::onAnswer(const Answer& answer) {
  if (!searching) {
    NetRole::onAnswer(answer);
    return;
  }
  if (std::find(hostsLeft.begin(), hostsLeft.end(), answer.from) != hostsLeft.end()) return;
  // A server answers each round, and from each of its addresses that the search reached, with the
  // id it gives itself towards this client: probed once. A forged answer from its address cannot
  // know that id, so it hides no real one.
  auto sameServer = [&answer](const std::unique_ptr<Node>& n) {
    return n->nodeUID == answer.serverId && (n->address == answer.from || n->ownId == answer.givenId);
  };
  if (std::any_of(nodes.begin(), nodes.end(), sameServer) || probesLeft <= 0) return;
  --probesLeft;
  probe(answer);
}

void Client::onReply(Node* node, bool bringsWorld) {
  if (bringsWorld)
    joinHost(node);
  else
    node->bAnswered = true;
}

void Client::joinHost(Node* node) {
  for (size_t i = 0; i < nodes.size();) {
    if (nodes[i].get() == node)
      ++i;
    else
      removeNode(nodes[i].get(), true);
  }
  KIV_LOG("%s: Connection acccepted by %s", side(), node->address.toString().c_str());
  if (currentSessionManager != nullptr)
    currentSessionManager->addMessage(Kiv::format("Joining %s...", node->address.toString().c_str()));
  joinedAt = kiv->getTime();
  joinProbed(node);
}

void Client::forgetSilentHosts() {
  const double now = kiv->getTime();
  for (size_t i = 0; i < nodes.size();) {
    Node* node = nodes[i].get();
    if (node->lastReceiveTime + REPLY_WAIT >= now) {
      ++i;
    } else if (node->bAnswered) {
      joinHost(node);
      return;
    } else {
      removeNode(node, true);
    }
  }
}

size_t Client::probedCount() const {
  return static_cast<size_t>(
      std::count_if(nodes.begin(), nodes.end(), [](const std::unique_ptr<Node>& n) { return !n->bActive; }));
}

bool Client::isJoining() const {
  return searching && getNodeCount() > 0 && !worldStarted();
}

void Client::onFailure(const std::string& text) {
  NetRole::onFailure(text);
  addMessage(text);
}

void Client::addMessage(const std::string& text) {
  messageViewer->addMessage(text);
}

const std::deque<std::string>& Client::getMessages() const {
  return messageViewer->getLines();
}
