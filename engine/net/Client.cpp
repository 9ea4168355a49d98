#include "engine/net/Client.h"

#include "engine/core/Console.h"
#include "engine/core/DataPath.h"
#include "engine/core/DisplayField.h"
#include "engine/core/Kiv.h"
#include "engine/core/Logger.h"
#include "engine/core/ResourceManager.h"
#include "engine/graphics/FontQuad.h"
#include "engine/input/KivInput.h"
#include "engine/net/Node.h"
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

void Client::tick(double time, double dt) {
  const KivInput* input = kiv->pKivInput;
  auto down = [input](int code) { return input != nullptr && input->isKeyDown(code); };
  renderEnabled = kiv->bNotDebug || !down(KEY_F2);
  bPlaybackFast = down(KEY_F11);
  NetRole::tick(time, dt);
  // A client that has lost its server is over: connecting again would start a second recording
  // into a world that is already there.
  if (time > nextConnectTime && nodes.empty() && gameType != GAME_PLAYBACK && quitReason == 0) {
    connect(serverAddress, searchAlso ? searchAlso() : std::vector<NetAddress>{});
    nextConnectTime = time + 1.0;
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
  addMessage(Kiv::format("Disconnected from %s", node->address.toString().c_str()));
  quitReason = 2;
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
