/*
 * Runs a multiplayer or local session from connecting to the end as a state machine. Starting
 * picks the first state from the mode; from there, replies of the master server, timeouts, buttons
 * and the progress of client and server move it on, and onStateChange sets up each state. One
 * socket is shared: it first talks to the master server or the LAN and is then lent to the server
 * or client role, so the roles must be deleted before it.
 */
#include "game/session/ContextNetManager.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "engine/audio/KivAudio.h"
#include "engine/audio/SoundStream.h"
#include "engine/core/DataPath.h"
#include "engine/core/DisplayField.h"
#include "engine/core/ErrorManager.h"
#include "engine/core/Kiv.h"
#include "engine/core/Logger.h"
#include "engine/core/ResourceManager.h"
#include "engine/graphics/HudBar.h"
#include "engine/graphics/Texture.h"
#include "engine/graphics/TransitionWipe.h"
#include "engine/net/Client.h"
#include "engine/net/NetConnection.h"
#include "engine/net/Node.h"
#include "engine/net/Packet.h"
#include "engine/net/Server.h"
#include "engine/screen/ContextManager.h"
#include "engine/screen/MessageViewer.h"
#include "game/core/ProfileManager.h"
#include "game/core/SavedSettings.h"
#include "game/frontend/ContextStarfield.h"
#include "game/frontend/Language.h"
#include "game/frontend/MenuButton.h"
#include "game/frontend/MenuScreens.h"
#include "game/frontend/MenuWorldMap.h"
#include "platform/NetInterfaces.h"

KIV_REGISTER_CLASS(ContextNetManager, Context, Hashed, nullptr);

using Protocol = MasterServerProtocol;

// The port serves twice: searches are sent to it, and a LAN host binds it.
NetAddress ContextNetManager::lanAddress(0xFFFFFFFFu, LAN_PORT);

SearchRound ContextNetManager::lanSearchRound() {
  SearchRound round;
  std::vector<plat::net::Interface> interfaces;
  // Where the list cannot be read, the search's own address goes alone and its networks are not
  // known.
  if (plat::net::listInterfaces(&interfaces) != 0) return round;
  std::vector<uint32_t> destinations{lanAddress.getIP()};
  // The broadcasts of the single networks are added just for the general broadcast address; a
  // search aimed at another address goes to that one alone.
  if (lanAddress.getIP() == 0xFFFFFFFFu)
    for (uint32_t broadcast : plat::net::broadcastAddresses(interfaces)) {
      // The general address already stands first in the destinations; without this it would be
      // sent to twice.
      if (broadcast == lanAddress.getIP()) continue;
      round.alsoTo.emplace_back(broadcast, lanAddress.getPort());
      destinations.push_back(broadcast);
    }
  round.networks = plat::net::networksReached(interfaces, destinations);
  return round;
}

namespace {

constexpr int CANCEL_TEXT = 11;
constexpr int32_t kGameOverReason = 3;  // the end of a game, lost or won

std::string textOf(const char* chars, size_t size) {
  // strnlen stops at the array's end, so a field that is filled completely and has no terminator
  // is still read within bounds.
  return std::string(chars, strnlen(chars, size));
}

SavedSettings& record() {
  KIV_ASSERT_AS(SavedSettings::running != nullptr, "global!=NULL");
  return *SavedSettings::running;
}

// A location from the wire that is no direction stands for "not set".
plat::math::Vec3 usableLocation(const plat::math::Vec3& v) {
  // Infinite or NaN parts would run through the angle calculation into the pin's position; (0, 0,
  // -1) puts the pin at the map's centre instead.
  if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z)) return {0.0f, 0.0f, -1.0f};
  return v;
}

}  // namespace

// The player name keeps its default when no valid profile is selected.
NetSettings ContextNetManager::roleSettings(const SavedSettings& s, const ProfileManager* profiles) {
  NetSettings settings;
  settings.gameName = textOf(s.productToken, sizeof s.productToken);
  settings.gameVersion = textOf(s.versionText, sizeof s.versionText);
  settings.masterServer = s.masterServerAddress;
  // Before the first profile there is no current one.
  if (profiles != nullptr && profiles->currentProfile >= 0 &&
      profiles->currentProfile < ProfileManager::SLOTS)
    settings.playerName = profiles->getName(profiles->currentProfile);
  return settings;
}

NetSettings ContextNetManager::roleSettings() {
  return roleSettings(record(), ProfileManager::running);
}

ContextNetManager::ContextNetManager(int32_t sessionMode, bool keywordMatch)
    : messages(new MessageViewer()), mode(sessionMode), bKeywordMatch(keywordMatch) {
  KIV_ASSERT_AS(mode >= MODE_LOCAL && mode <= MODE_PLAYBACK, "mode>=0 && mode<=3");
  bDeleteWhenPopped = true;
  bEscapeAllowed = false;
  DisplayField field = displayField();
  // The origin is the screen's centre: with a height of 600 the bottom row lies at -260 and the
  // messages start at 250.
  const float bottom = 40.0f - field.fovHeight / 2;
  messages->position = {0.0f, field.fovHeight / 2 - 50.0f, 0.0f};
  addLast(messages);
  timeoutBar = new HudBar(kiv->pResourceManager->get<Texture>("percentage"), 0, 1);
  timeoutBar->setPosition(0.0f, bottom, 0.0f);
  addLast(timeoutBar);
  cancelButton =
      new MenuButton(100.0f - field.fovWidth / 2, bottom, 0.0f, Language::current().get(CANCEL_TEXT), "");
  cancelButton->setWidth(128);
  addLast(cancelButton);
  tryAgainButton = new MenuButton(0.0f, bottom, 0.0f, "Try again", "");
  // Shares its place with the button below. onStateChange hides both, and each state then shows at
  // most one of them.
  addLast(tryAgainButton);
  startAnywayButton = new MenuButton(0.0f, bottom, 0.0f, "Start anyway", "");
  addLast(startAnywayButton);
  showButton(tryAgainButton, false);
  showButton(startAnywayButton, false);
  if (ProfileManager::running != nullptr) ProfileManager::running->newestHighScore = -1;
  // Must come last: entering a state uses the message list and the buttons created above.
  start();
}

ContextNetManager* ContextNetManager::createRunning(int32_t sessionMode, bool keywordMatch) {
  auto* session = new ContextNetManager(sessionMode, keywordMatch);
  // Set after the constructor, which has already started the session; code that runs during the
  // start does not find this session here yet.
  currentSessionManager = session;
  return session;
}

ContextNetManager::~ContextNetManager() {
  shutdown();
  // A newer session may have taken the place already and must keep it.
  if (currentSessionManager == this) currentSessionManager = nullptr;
}

NetConnection* ContextNetManager::anyPort() {
  // Port 0 lets the system choose a free port, which bindAddress then tells.
  return new NetConnection(NetAddress(0u, 0));
}

bool ContextNetManager::masterServerKnown() const {
  // A default-constructed address stands for "not set".
  return !(record().masterServerAddress == NetAddress());
}

void ContextNetManager::start() {
  // Try again comes through here too, so what is left of the previous attempt goes first.
  shutdown();
  messages->clear();
  switch (mode) {
    case MODE_LOCAL:
      // Server and client must exist before the state is entered, because its tick asserts that
      // there is a client.
      startLocalGame();
      enterState(WAITING_FOR_LOCAL_CLIENT);
      break;
    case MODE_LAN:
      connection = anyPort();
      peerAddress = lanAddress;
      enterState(CREATING_LOCAL_CLIENT);
      break;
    case MODE_INTERNET:
      connection = anyPort();
      // 0 means that no token has been given yet. It is reset here and not in REGISTERING, so that
      // registering again after a silent partner still carries the old token.
      masterServerToken = 0;
      masterServerTakesReports = false;
      noShowPartner = NetAddress();
      enterState(REGISTERING);
      break;
    case MODE_PLAYBACK:
      client = new Client(NetRole::GAME_PLAYBACK, roleSettings());
      client->setConnection(anyPort(), true);
      client->startPlayback(getDataPath() + Client::RECORDING_NAME);
      enterState(PLAYING);
      break;
  }
}

Server* ContextNetManager::createServer(int32_t gameType, int32_t maxClients, NetConnection* on) {
  KIV_ASSERT_AS(hostingServer == nullptr, "global->server==NULL");
  auto* server = new Server(gameType, maxClients, roleSettings());
  // The second argument tells whether the role owns the socket. The session's own one is lent,
  // because it outlives the role; one from anyPort belongs to the server.
  server->setConnection(on, on != connection);
  hostingServer = server;
  server->start();
  return server;
}

void ContextNetManager::startLocalGame() {
  Server* server = createServer(NetRole::GAME_LOCAL, 1, anyPort());
  client = new Client(NetRole::GAME_LOCAL, roleSettings());
  client->setConnection(anyPort(), true);
  // The server's port was chosen by the system, so it is read back from its socket.
  client->start(NetAddress("localhost", server->connection->bindAddress.getPort()));
}

void ContextNetManager::shutdown() {
  // The roles go while the shared socket is still open, then the farewell to the master server
  // uses it, and only then is it deleted.
  endRoles();
  if (mode == MODE_INTERNET && connection != nullptr) sendUnregister();
  delete connection;
  connection = nullptr;
}

// Leaves the session's own socket open, which lets onTimeout register again through it after a
// partner stayed silent.
void ContextNetManager::endRoles() {
  if (worldMap != nullptr) {
    BasicLink::remove(worldMap);
    delete worldMap;
    worldMap = nullptr;
  }
  // The roles say goodbye through their sockets, the own one among them, so it goes last.
  delete client;
  client = nullptr;
  delete hostingServer;
  hostingServer = nullptr;
  bHosting = false;
}

void ContextNetManager::sendHeartbeat(bool replyRequested, bool hostingInGame) {
  if (connection == nullptr) return;
  // Set before the address check below, as is the reply timeout: with no master server known,
  // registration still runs through its attempts and ends in STOPPED.
  nextHeartbeatTime = kiv->getTime() + heartbeatInterval;
  if (replyRequested) setTimeout(REPLY_TIMEOUT);
  // The cleared address would reach this very machine.
  if (!masterServerKnown()) return;
  SavedSettings& s = record();
  Protocol::Heartbeat h;
  h.hostingInGame = hostingInGame;
  h.replyRequested = replyRequested;
  // The field is unsigned; a negative language is sent as 0.
  h.language = static_cast<uint8_t>(kiv->defaultLanguage < 0 ? 0 : kiv->defaultLanguage);
  h.gameName = textOf(s.productToken, sizeof s.productToken);
  h.gameVersion = std::strtod(textOf(s.versionText, sizeof s.versionText).c_str(), nullptr);
  h.keywordMatch = bKeywordMatch;
  h.location = s.location;
  h.searchRange = s.searchRange;
  h.playerCount = hostingInGame && hostingServer != nullptr ? hostingServer->getNodeCount() : 0;
  h.maxPlayers = s.maxPlayers;
  h.keyword = textOf(s.gameKeyword, Protocol::MAX_KEYWORD);
  h.token = masterServerToken;
  // Once: should the master server no longer take it (an older one started in its place), only the
  // first attempt is lost.
  if (h.token != 0) h.noShow = std::exchange(noShowPartner, NetAddress());
  Packet p(Protocol::PACKET_CAPACITY);
  Protocol::writeHeartbeat(p, h);
  // Goes out through the socket that the game will use, so the sender address the master server
  // sees is the one for the peer to reach.
  connection->sendRaw(p, s.masterServerAddress);
}

void ContextNetManager::sendUnregister() {
  if (connection == nullptr || !masterServerKnown()) return;
  Packet p(Protocol::PACKET_CAPACITY);
  Protocol::writeUnregister(p, masterServerToken);
  connection->sendRaw(p, record().masterServerAddress);
}

void ContextNetManager::sendProbe(const NetAddress& address) {
  if (connection == nullptr) return;
  Packet p(Protocol::PACKET_CAPACITY);
  Protocol::writeProbe(p);
  // Both sides of a match send one through their game socket; a router that opens a path for
  // outgoing datagrams can then let the partner's in.
  connection->sendRaw(p, address);
}

void ContextNetManager::requestHeartbeat() {
  // Replaces the time that was due, whether it was earlier or later.
  nextHeartbeatTime = kiv->getTime() + 1.0;
}

void ContextNetManager::setTimeout(double seconds) {
  // Both start equal, so the bar begins full; 0 switches the timeout off, as tickContents tests
  // the total.
  timeoutRemaining = timeoutTotal = seconds;
}

void ContextNetManager::addMessage(const std::string& text) {
  messages->addMessage(text);
}

// Handles what the master server sends once a server role has the socket: a match now means
// another player for the running game.
void ContextNetManager::onInGameMasterServerPacket(Packet& datagram) {
  KIV_LOG("Got in-game packet (t=%.3lf).", kiv->getTime());
  Protocol::Reply reply;
  if (!Protocol::readReply(datagram, &reply)) return;
  // The master server lost this game (it restarted, or the address changed on the way): the next
  // heartbeat shows the new token.
  if (reply.type == Protocol::TYPE_REGISTERED && takeToken(reply.token)) requestHeartbeat();
  if (reply.type != Protocol::TYPE_MATCH) return;
  // A match that makes the other side the host cannot apply to a game already hosted here, so it
  // is logged and dropped.
  if (!reply.match.youHost) {
    KIV_LOG("Duplicate packet?");
    return;
  }
  sendProbe(reply.match.peer);
  KIV_LOG("Sent probe.");
  // Puts the next heartbeat off by 5 s, whatever time was set before.
  nextHeartbeatTime = kiv->getTime() + 5.0;
}

void ContextNetManager::showButton(MenuButton* button, bool shown) {
  // Both flags are needed: one hides the button, the other keeps the hidden button from being
  // clicked.
  button->bNoRender = !shown;
  button->bDisabled = !shown;
}

void ContextNetManager::onStateChange() {
  KIV_LOG("State=%d", state);
  // Timeout, attempts and buttons are cleared for every state, so nothing from the last one
  // carries over; each case below sets up just what it needs.
  setTimeout(0.0);
  attempts = 0;
  showButton(tryAgainButton, false);
  showButton(startAnywayButton, false);
  switch (state) {
    case REGISTERING:
      addMessage("Registering...");
      sendHeartbeat(true, false);
      break;
    case WAITING_FOR_MATCH:
      addMessage("Waiting for match...");
      setTimeout(10.0);
      break;
    case WAITING_FOR_REMOTE_CLIENT:
      addMessage("Waiting for remote client...");
      // Makes remoteClientCame start its watch afresh, so a node seen in an earlier wait does not
      // count.
      remoteNode = 0;
      // A LAN host waits without a limit and offers Try again, which searches from the beginning;
      // the other modes get a timeout.
      if (mode == MODE_LAN)
        showButton(tryAgainButton, true);
      else
        setTimeout(mode == MODE_INTERNET ? PARTNER_WAIT : 5.0);
      break;
    case JOINING_REMOTE_HOST:
      // Running out is no failure here: onTimeout then creates the client, after the host has had
      // this time to set up.
      setTimeout(mode == MODE_INTERNET ? JOIN_DELAY : 3.0);
      break;
    case CREATING_LOCAL_CLIENT:
      addMessage("Creating local client...");
      client = new Client(mode, roleSettings());
      // When hosting, the shared socket already serves the server, so the client opens its own and
      // joins over localhost. Otherwise the client borrows the shared one.
      if (bHosting) {
        client->setConnection(anyPort(), true);
        client->start(NetAddress("localhost", hostingServer->connection->bindAddress.getPort()));
      } else {
        client->setConnection(connection, false);
        if (mode == MODE_LAN)
          client->startSearch(peerAddress, lanSearchRound);
        else
          client->start(peerAddress);
      }
      enterState(WAITING_FOR_LOCAL_CLIENT);
      break;
    case WAITING_FOR_LOCAL_CLIENT:
      addMessage("Waiting for our local client to connect...");
      // The joining side has already spent JOIN_DELAY in the state before, so its whole wait is
      // PARTNER_WAIT, like the host's.
      setTimeout(mode == MODE_INTERNET && !bHosting ? PARTNER_WAIT - JOIN_DELAY : LOCAL_CLIENT_TIMEOUT);
      break;
    case PLAYING:
      addMessage("Play!");
      break;
    case STOPPED:
      addMessage("Stop.");
      showButton(tryAgainButton, true);
      if (auto* screens = dynamic_cast<ContextManager*>(pOwner)) screens->pTransition->target = 0.0f;
      if (mode == MODE_LOCAL) {
        // The quit reason must be read before shutdown below deletes the client.
        if (client != nullptr && client->quitReason == kGameOverReason)
          if (auto* screens = dynamic_cast<ContextManager*>(pOwner))
            screens->push(MenuScreens::newHighScores());
        // A local game has nothing to try again, so the screen closes; in other modes it stays
        // open with its messages.
        bFinished = true;
      }
      shutdown();
      break;
    default:
      break;
  }
}

void ContextNetManager::onTimeout() {
  // A matched partner that never answered, within the wait that a partner gets: the socket and its
  // token go back to the master server, which matches this game with another address.
  if (mode == MODE_INTERNET &&
      (state == WAITING_FOR_REMOTE_CLIENT || (state == WAITING_FOR_LOCAL_CLIENT && !bHosting))) {
    addMessage(
        Kiv::format("No answer from %s. Looking for another player...", peerAddress.toString().c_str()));
    // Kept until a heartbeat with a token carries it to the master server, which happens once.
    if (masterServerTakesReports) noShowPartner = peerAddress;
    // Ends the roles but not the socket; the next registration goes out through it with the token
    // kept.
    endRoles();
    enterState(REGISTERING);
    return;
  }
  switch (state) {
    case REGISTERING:
      addMessage(Kiv::format("Attempt %d: No response.", attempts + 1));
      ++attempts;
      // sendHeartbeat sets the reply timeout anew, which leads back here until the attempts are
      // used up.
      if (attempts < REGISTRATION_ATTEMPTS) {
        sendHeartbeat(true, false);
      } else {
        addMessage("Try running the network wizard again.");
        enterState(STOPPED);
      }
      break;
    case WAITING_FOR_MATCH:
      // No new timeout is set: the state stays, and heartbeats from tickContents keep looking for
      // a match while the button is offered.
      addMessage("No suitable games found.");
      addMessage("You can either wait here for another player,");
      addMessage("or start playing anyway and be joined later.");
      showButton(startAnywayButton, true);
      break;
    case JOINING_REMOTE_HOST:
      enterState(CREATING_LOCAL_CLIENT);
      break;
    case WAITING_FOR_LOCAL_CLIENT:
      // A LAN search that still has a host to join or to try waits for it; one that only hears
      // hosts it has left or found wanting serves.
      if (mode == MODE_LAN && !bHosting && client != nullptr && client->searchGoesOn()) {
        setTimeout(LOCAL_CLIENT_TIMEOUT);
      } else if (mode == MODE_LAN && !bHosting) {
        addMessage("No replies. Creating server...");
        // The client borrowed the shared socket, so it must be gone before that is replaced below.
        delete client;
        client = nullptr;
        // Another program (or another copy of the game) may hold the port: that ends the
        // session with the reason instead of the fatal path.
        std::string error;
        NetConnection* lan = NetConnection::tryOpen(NetAddress(0u, lanAddress.getPort()), &error);
        if (lan == nullptr) {
          addMessage(Kiv::format("Cannot serve on port %d: %s.", lanAddress.getPort(), error.c_str()));
          enterState(STOPPED);
          break;
        }
        delete connection;
        // The searching socket had a port chosen by the system; a host has to listen on the port
        // that searches are sent to.
        connection = lan;
        bHosting = true;
        createServer(NetRole::GAME_LAN, Server::MAX_PLAYERS, connection);
        enterState(WAITING_FOR_REMOTE_CLIENT);
      } else {
        enterState(STOPPED);
      }
      break;
    default:
      enterState(STOPPED);
      break;
  }
}

void ContextNetManager::onMatch(const Protocol::Match& match) {
  // Set first, because the states entered below and onTimeout decide by it.
  bHosting = match.youHost;
  peerAddress = match.peer;
  addMessage(Kiv::format("Matched with: %s", peerAddress.toString().c_str()));
  worldMap = new MenuWorldMap(0.0f, -150.0f, 0.0f, 0.5f, 0);
  worldMap->setLocation(usableLocation(match.peerLocation));
  addLast(worldMap);
  sendProbe(peerAddress);
  if (bHosting) {
    addMessage("Game will be hosted on this computer.");
    // The server now reads the shared socket. Leaving WAITING_FOR_MATCH also ends the receive loop
    // in tickContents, so the two do not compete for datagrams.
    createServer(NetRole::GAME_INTERNET, record().maxPlayers, connection);
    enterState(WAITING_FOR_REMOTE_CLIENT);
  } else {
    addMessage("Game is hosted remotely.");
    enterState(JOINING_REMOTE_HOST);
  }
}

bool ContextNetManager::readMasterServerReply(Packet& datagram, Protocol::Reply* reply) const {
  // A datagram from another address is dropped without being parsed.
  if (!masterServerKnown() || !(datagram.sourceAddress == record().masterServerAddress)) return false;
  return Protocol::readReply(datagram, reply);
}

void ContextNetManager::onMasterServerReply(const Protocol::Reply& reply) {
  if (state == REGISTERING) {
    if (reply.type == Protocol::TYPE_ERROR) {
      addMessage(Kiv::format("Received error: %s", reply.reason.c_str()));
      enterState(STOPPED);
    } else if (reply.type == Protocol::TYPE_REGISTERED) {
      addMessage("Sucessful registration!");
      heartbeatInterval = reply.interval;
      nextHeartbeatTime = kiv->getTime() + heartbeatInterval;
      // The result is kept for the heartbeat after the state change. A server that confirms the
      // known token causes no extra one.
      bool fresh = takeToken(reply.token);
      masterServerTakesReports = reply.takesReports;
      enterState(WAITING_FOR_MATCH);
      // Only a heartbeat that carries the token lists this game: the first goes at once.
      if (fresh) sendHeartbeat(false, false);
    }
  } else if (state == WAITING_FOR_MATCH && reply.type == Protocol::TYPE_MATCH) {
    onMatch(reply.match);
  } else if (state == WAITING_FOR_MATCH && reply.type == Protocol::TYPE_REGISTERED &&
             takeToken(reply.token)) {
    sendHeartbeat(false, false);
  }
}

bool ContextNetManager::takeToken(uint64_t token) {
  // Holding 7, another 7 returns false and 9 returns true. 0 is refused because it stands for
  // having no token.
  if (token == 0 || token == masterServerToken) return false;
  masterServerToken = token;
  return true;
}

void ContextNetManager::tickContents(double time, double dt) {
  // The running game draws its own background; around it the screen stands on the menus' stars.
  if (state != PLAYING) {
    bShowPointer = true;
    pBefore = ContextStarfield::running;
    KivBase::tick(time, dt);
  } else {
    bShowPointer = false;
    pBefore = nullptr;
    ObjectState::tick(time, dt);
  }
  // Ticked ahead of the timeout and the state checks below, so both see what the client received
  // in this frame.
  if (client != nullptr) client->tick(time, dt);

  if (timeoutTotal <= 0.0) {
    timeoutBar->bNoRender = true;
  } else {
    timeoutBar->bNoRender = false;
    timeoutRemaining -= dt;
    // Runs from 1 down to 0: with 2.5 s left of 10 the bar stands at 0.25.
    timeoutBar->setValue(static_cast<float>(timeoutRemaining / timeoutTotal));
    if (timeoutRemaining <= 0.0) {
      // Cleared before the call, because onTimeout may set a new timeout that must survive.
      timeoutRemaining = timeoutTotal = 0.0;
      onTimeout();
    }
  }

  switch (state) {
    case REGISTERING:
    case WAITING_FOR_MATCH:
      // Every waiting datagram, so that junk on the port cannot hold the answer back; a match
      // hands the socket to the new role, which reads the rest.
      while (connection != nullptr && (state == REGISTERING || state == WAITING_FOR_MATCH)) {
        Packet* datagram = connection->receive();
        if (datagram == nullptr) break;
        Protocol::Reply reply;
        bool read = readMasterServerReply(*datagram, &reply);
        // Released before the reply is acted on: an error reply leads to STOPPED, where shutdown
        // deletes the socket that the datagram came from. The loop tests the pointer again for the
        // same reason.
        connection->releasePacket(datagram);
        if (read) onMasterServerReply(reply);
      }
      // Keeps this game listed while it waits, at the interval the master server gave.
      if (state == WAITING_FOR_MATCH && kiv->getTime() > nextHeartbeatTime) sendHeartbeat(false, false);
      break;
    case WAITING_FOR_REMOTE_CLIENT:
      if (remoteClientCame()) enterState(CREATING_LOCAL_CLIENT);
      break;
    case WAITING_FOR_LOCAL_CLIENT:
      KIV_ASSERT_AS(client != nullptr, "client!=NULL");
      if (clientPlays()) enterState(PLAYING);
      break;
    case PLAYING:
      // Only a host with a free place keeps reporting to the master server; a full one falls
      // silent until somebody leaves.
      if (mode == MODE_INTERNET && hostingServer != nullptr && kiv->getTime() > nextHeartbeatTime &&
          !hostingServer->isFull())
        sendHeartbeat(false, true);
      if (client != nullptr && client->quitReason != 0) {
        addMessage(client->getQuitReasonText());
        enterState(STOPPED);
        // Leaves at once, so that a click in this frame does not act on a session that has just
        // stopped.
        return;
      }
      break;
    default:
      break;
  }
  handleButtons();
}

// Decides in three places: when PLAYING begins, whether the buttons react and which of the two
// pictures is drawn.
bool ContextNetManager::clientPlays() const {
  if (client == nullptr) return false;
  // A LAN search may join a machine that answers and sends no game, and an Internet partner may
  // accept and send nothing: only the host's world counts there.
  return mode == MODE_LAN || mode == MODE_INTERNET ? client->worldStarted() : client->getNodeCount() > 0;
}

bool ContextNetManager::remoteClientCame() {
  if (hostingServer == nullptr) return false;
  if (mode != MODE_INTERNET) return hostingServer->getNodeCount() > 0;
  // A matched client's first datagram makes its node; one that sends nothing after it never plays.
  for (const auto& node : hostingServer->getNodes()) {
    if (!node->bActive || node->bQuiet) continue;
    // The first sight of a node just notes its sequence number; a later call must see it grow.
    // Noted at 5, the node counts as come once it reads 6.
    if (node->nodeUID != remoteNode) {
      remoteNode = node->nodeUID;
      remoteFirstSequence = node->sequenceIn;
    } else if (node->sequenceIn > remoteFirstSequence) {
      return true;
    }
  }
  return false;
}

void ContextNetManager::handleButtons() {
  // Once the world is shown the buttons are not drawn, and clicks belong to the game.
  if (clientPlays()) return;
  if (cancelButton->takeClicked()) {
    bFinished = true;
  } else if (tryAgainButton->takeClicked()) {
    start();
  } else if (startAnywayButton->takeClicked()) {
    // Hosting without a partner: the server takes the shared socket, and CREATING_LOCAL_CLIENT
    // then joins it over localhost.
    bHosting = true;
    createServer(mode, record().maxPlayers, connection);
    enterState(CREATING_LOCAL_CLIENT);
  }
}

void ContextNetManager::renderContents() {
  // A session that is finished may have lost its client already; drawing the waiting screen again
  // would show it for a moment.
  if (bFinished) return;
  if (clientPlays())
    client->render();
  else
    KivBase::render();
}

void ContextNetManager::onEnter(uint8_t) {
  if (kiv->pKivAudio != nullptr) kiv->pKivAudio->fadeMusic(1.0);
}

void ContextNetManager::onExit(bool popped) {
  // Another screen laid over this one must not end the session.
  if (!popped) return;
  // The session's end silences every channel: the menu music starts after it.
  shutdown();
  if (kiv->pKivAudio == nullptr) return;
  // The constructor and onEnter leave the menu music to fade; it comes back here, when the session
  // is popped.
  kiv->pKivAudio->playMusic(static_cast<SoundStream*>(kiv->pResourceManager->find("musicMenu", true)));
}
