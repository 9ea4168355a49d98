#include "engine/net/NetHost.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/core/Console.h"
#include "engine/core/ErrorManager.h"
#include "engine/core/Kiv.h"
#include "engine/core/Logger.h"
#include "engine/core/RpcCall.h"
#include "engine/net/NetConnection.h"
#include "engine/net/Node.h"
#include "engine/net/Packet.h"
#include "engine/net/SessionManager.h"
#include "platform/Sys.h"

namespace {

void doRaw32(Packet& p, uint32_t& value) {
  Raw32 raw{value};
  rpcwire::wire(p, raw);
  value = raw.value;
}

// The little-endian word at the offset of a datagram at least that long and four more.
uint32_t wordAt(const Packet& p, int at) {
  const uint8_t* b = p.getBuffer() + at;
  return static_cast<uint32_t>(b[0] | (b[1] << 8) | (b[2] << 16)) | (static_cast<uint32_t>(b[3]) << 24);
}

// The peer's address and port as the keyed hash takes them: six bytes.
void addressBytes(const NetAddress& peer, uint8_t* out) {
  const uint32_t ip = peer.getIP();
  const auto port = static_cast<uint16_t>(peer.getPort());
  for (int i = 0; i < 4; ++i) out[i] = static_cast<uint8_t>(ip >> (8 * i));
  out[4] = static_cast<uint8_t>(port);
  out[5] = static_cast<uint8_t>(port >> 8);
}

// A server's key is drawn at its start; a client gives no ids.
plat::crypto::KeyedHash::Key idKey(bool isServer) {
  return isServer ? plat::crypto::KeyedHash::randomKey() : plat::crypto::KeyedHash::Key{};
}

}  // namespace

NetHost::NetHost(int32_t gameType, bool isServer, const NetSettings& settings)
    : gameType(gameType),
      isServer(isServer),
      settings(settings),
      gameVersion(std::strtod(settings.gameVersion.c_str(), nullptr)),
      oldestPeerVersion(std::strtod(settings.oldestPeerVersion.c_str(), nullptr)),
      datagram(std::make_unique<Packet>(DATAGRAM_CAPACITY)),
      idHash(idKey(isServer)) {
  KIV_LOG("Creating %s host...", side());
  KIV_ASSERT_AS(!isServer || idHash.usable(), "idHash.usable()");
}

NetHost::~NetHost() {
  removeAllNodes();
  setConnection(nullptr, false);
}

void NetHost::setConnection(NetConnection* newConnection, bool owned) {
  if (ownsConnection) delete connection;
  connection = newConnection;
  ownsConnection = owned;
}

uint32_t NetHost::drawNodeId() {
  uint32_t id;
  do {
    id = plat::sys::secureRandom32();
  } while (id == CONTROL_ID || id == 0);
  return id;
}

std::string NetHost::printable(std::string text) {
  for (char& c : text) {
    auto u = static_cast<unsigned char>(c);
    if (u < 32 || u == 127) c = ' ';
  }
  return text;
}

void NetHost::onFailure(const std::string& text) {
  std::string line = Kiv::format("%s failure: %s", side(), text.c_str());
  KIV_LOG("%s", line.c_str());
  if (currentSessionManager != nullptr) currentSessionManager->addMessage(line);
}

void NetHost::startControl(uint32_t type) {
  Packet& p = *datagram;
  p.isWriting = true;
  p.reset();
  uint32_t id = CONTROL_ID;
  doRaw32(p, id);
  doRaw32(p, type);
}

void NetHost::connect(const NetAddress& address, const std::vector<NetAddress>& alsoTo) {
  if (connection == nullptr) return;
  connectAddress = address;
  refusalsLeft = REFUSALS_PER_ROUND;
  sendConnectTo(address);
  for (const NetAddress& to : alsoTo) sendConnectTo(to);
}

void NetHost::sendConnectTo(const NetAddress& to) {
  startControl(CONNECT);
  Packet& p = *datagram;
  std::string name = settings.gameName, player = settings.playerName;
  double version = gameVersion;
  p.doCString(name, 32);
  p.doDoubleAsFloat(version);
  p.doCString(player, 16);
  const int error = connection->trySend(p, to);
  // Without a route for one address (no default route, no limited broadcast) a CONNECT goes there
  // every second: the log hears of it once.
  if (error == 0 || std::find(unreachable.begin(), unreachable.end(), to) != unreachable.end()) return;
  unreachable.push_back(to);
  KIV_LOG("WARNING: sendto() failed with error %s.", NetConnection::getWSAErrorString(error).c_str());
  KIV_LOG("No CONNECT reaches %s; later failures there go unlogged.", to.toString().c_str());
}

void NetHost::sendAccept(const NetAddress& to, uint32_t givenId, const plat::net::Arrival& via) {
  if (connection == nullptr) return;
  startControl(ACCEPT);
  Packet& p = *datagram;
  std::string name = settings.gameName;
  double version = gameVersion;
  uint32_t own = serverIdFor(to), given = givenId;
  p.doCString(name, 32);
  p.doDoubleAsFloat(version);
  doRaw32(p, own);
  doRaw32(p, given);
  sendToPeer(p, to, via);
}

void NetHost::sendRefuse(const NetAddress& address, const std::string& reason,
                         const plat::net::Arrival& via) {
  if (connection == nullptr) return;
  startControl(REFUSE);
  std::string text = reason;
  datagram->doCString(text, -1);
  sendToPeer(*datagram, address, via);
}

void NetHost::sendDisconnect(Node* node) {
  sendDisconnectTo(node->address, node->ownId, node->via);
}

void NetHost::sendDisconnectTo(const NetAddress& to, uint32_t ownId, const plat::net::Arrival& via) {
  if (connection == nullptr) return;
  startControl(DISCONNECT);
  uint32_t own = ownId;
  doRaw32(*datagram, own);
  sendToPeer(*datagram, to, via);
}

void NetHost::sendToNode(Packet& p, const Node* node) {
  sendToPeer(p, node->address, node->via);
}

void NetHost::sendToPeer(Packet& p, const NetAddress& to, const plat::net::Arrival& via) {
  const int error = connection->trySend(p, to, routeTo(via));
  if (error != 0 && sendFailures.allow(static_cast<uint64_t>(error), kiv->getTime()))
    KIV_LOG("WARNING: sendto() failed with error %s.", NetConnection::getWSAErrorString(error).c_str());
}

plat::net::Arrival NetHost::routeTo(const plat::net::Arrival& heard) const {
  return gameType == GAME_LAN ? heard : plat::net::Arrival{};
}

void NetHost::sendMessage(Packet& message, Node* node) {
  if (connection == nullptr) return;
  int n = message.getLength();
  int size = n / (n / Node::MAX_FRAGMENT + 1) + 1;
  int offset = 0;
  do {
    sendFragment(message, node, offset, size);
    offset += size;
  } while (offset < n);
}

void NetHost::sendToAll(Packet& message) {
  for (auto& node : nodes) {
    if (node->bActive) sendMessage(message, node.get());
  }
}

void NetHost::sendFragment(Packet& message, Node* node, int offset, int size) {
  int n = message.getLength();
  bool more = offset + size < n;
  int length = more ? size : n - offset;
  Packet& p = *datagram;
  p.isWriting = true;
  p.reset();
  uint32_t own = node->ownId;
  doRaw32(p, own);
  p.sequence = ++node->sequenceOut;
  p.moreFragments = more;
  p.doHeader();
  uint32_t ack = static_cast<uint32_t>(node->sequenceIn);
  p.doUInt(ack);
  if (offset == 0) {
    int32_t request = node->getResendRequest();
    if (request > 0) {
      uint8_t command = 0;
      p.doBit(command, 0);
      uint32_t asked = static_cast<uint32_t>(request);
      p.doUInt(asked);
    }
  }
  uint8_t command = 1;
  p.doBit(command, 0);
  uint32_t len = static_cast<uint32_t>(length);
  p.doUInt(len);
  uint32_t crc = message.crc(offset, length);
  doRaw32(p, crc);
  std::unique_ptr<Packet> sent = p.appendPart(message, offset, length);
  sendToNode(*sent, node);
  node->addSent(std::move(sent));
}

void NetHost::pollSocket() {
  if (connection == nullptr) return;
  for (int32_t n = 0; n < maxDatagramsPerPoll; ++n) {
    Packet* p = connection->receive();
    if (p == nullptr) break;
    takeDatagram(*p);
    connection->releasePacket(p);
    dropBrokenNodes();
  }
}

void NetHost::takeDatagram(Packet& p) {
  // Strangers' sequenced datagrams go unread and uncopied; the rest waits for the step, a peer's as
  // much as it may send and the control datagrams up to a bound of their own, each source's up to
  // its share.
  Node* node = nullptr;
  const bool master = fromMasterServer(p);
  if (master || isControl(p)) {
    if ((!master && !controlMatters(p)) || !takeControlPlace(p.sourceAddress)) return;
  } else {
    if (p.getLength() < 4) return;
    const uint32_t id = wordAt(p, 0);
    node = findNode(id, &p.sourceAddress);
    if (node == nullptr) {
      // A newcomer's first datagrams wait with the control datagrams.
      if (!isServer || !isGivenId(id, p.sourceAddress) || !takeControlPlace(p.sourceAddress)) return;
      joiningShown(p.sourceAddress);
    } else {
      if (node->waiting >= MAX_WAITING_PER_NODE) return;
      ++node->waiting;
    }
  }
  std::unique_ptr<Packet> copy = p.extract(p.getLength());
  copy->sourceNode = node;
  inQwaiting.push_back(std::move(copy));
}

bool NetHost::controlMatters(const Packet& p) const {
  if (p.getLength() < 8) return false;
  const NetAddress& from = p.sourceAddress;
  switch (wordAt(p, 4)) {
    case CONNECT:
      // One that may not be answered now, or from a peer that has its node, comes to nothing.
      return isServer && findNodeByAddress(from) == nullptr && mayAnswer(from, kiv->getTime() + ANSWER_SLACK);
    case ACCEPT:
      return !isServer && !isFull() && answersSearch(from);
    case REFUSE:
      return !isServer && (answersSearch(from) || findNodeByAddress(from) != nullptr);
    case DISCONNECT: {
      if (p.getLength() < 12) return false;
      const uint32_t id = wordAt(p, 8);
      // A newcomer may leave before the first datagram that makes its node has been handled.
      return findNode(id, &from) != nullptr || (isServer && isGivenId(id, from));
    }
    default:
      return false;
  }
}

bool NetHost::takeControlPlace(const NetAddress& from) {
  auto [entry, added] = controlFrom.try_emplace(from.getIP(), 0);
  int32_t& held = entry->second;
  if (held >= CONTROL_SHARE || waitingControl >= MAX_WAITING_CONTROL ||
      (held > 0 && waitingBeyondFirst >= MAX_WAITING_CONTROL / 2)) {
    if (added) controlFrom.erase(entry);
    return false;
  }
  if (held > 0) ++waitingBeyondFirst;
  ++held;
  ++waitingControl;
  return true;
}

void NetHost::releaseControlPlace(const NetAddress& from) {
  auto entry = controlFrom.find(from.getIP());
  if (entry == controlFrom.end()) return;
  --waitingControl;
  if (--entry->second > 0)
    --waitingBeyondFirst;
  else
    controlFrom.erase(entry);
}

void NetHost::service() {
  pollSocket();
  // In the order they came, as if read now.
  while (!inQwaiting.empty()) {
    std::unique_ptr<Packet> d = std::move(inQwaiting.front());
    inQwaiting.pop_front();
    if (d->sourceNode != nullptr)
      --d->sourceNode->waiting;
    else
      releaseControlPlace(d->sourceAddress);
    d->sourceNode = nullptr;
    serviceInPacket(*d);
    dropBrokenNodes();
  }
  while (!inQready.empty()) {
    std::unique_ptr<Packet> message = std::move(inQready.front());
    inQready.pop_front();
    // A peer found broken says nothing more.
    if (message->sourceNode == nullptr || !message->sourceNode->bBroken) onReceive(*message);
  }
  dropBrokenNodes();
  double now = kiv->getTime();
  for (size_t i = 0; i < nodes.size();) {
    Node* node = nodes[i].get();
    if (node->lastReceiveTime + (node->bQuiet ? QUIET_TIMEOUT : nodeTimeout) >= now) {
      ++i;
      continue;
    }
    if (node->bQuiet) quietLapsed(node);
    removeNode(node, false);
  }
  while (!joining.empty() && joining.front().since + 2 * ID_SLOT < now) joining.pop_front();
  while (!gone.empty() && gone.front().second + 2 * ID_SLOT < now) gone.pop_front();
}

void NetHost::dropBrokenNodes() {
  for (size_t i = 0; i < nodes.size();) {
    if (nodes[i]->bBroken)
      removeNode(nodes[i].get(), true);
    else
      ++i;
  }
}

// The cleared address is no master server: nothing comes from it, and nothing is handed on.
bool NetHost::fromMasterServer(const Packet& p) const {
  return p.sourceAddress == settings.masterServer && !(settings.masterServer == NetAddress());
}

bool NetHost::isControl(const Packet& p) {
  const uint8_t* b = p.getBuffer();
  return p.getLength() >= 4 && b[0] == 0xFB && b[1] == 0xFC && b[2] == 0xFD && b[3] == 0xFE;
}

void NetHost::serviceInPacket(Packet& p) {
  if (fromMasterServer(p)) {
    if (currentSessionManager != nullptr) currentSessionManager->onInGameMasterServerPacket(p);
    return;
  }
  if (p.getLength() < 4) return;
  if (isControl(p))
    serviceInPacketSpecial(p);
  else
    serviceInPacketNormal(p);
}

void NetHost::serviceInPacketNormal(Packet& p) {
  uint32_t id = 0;
  doRaw32(p, id);
  Node* node = findNode(id, &p.sourceAddress);
  // A stranger's datagram makes a node only when it brings the id its ACCEPT gave.
  if (node == nullptr && !(isServer && isGivenId(id, p.sourceAddress))) return;
  p.doHeader();
  if (p.hasFailed()) return;
  // Old duplicates go without a word, and so does anything too far ahead to be held. A newcomer's
  // sequences start at 0, or for a search's probe at the one before its first.
  const int32_t in = node != nullptr ? node->sequenceIn : p.sequence > Node::WINDOW ? p.sequence - 1 : 0;
  if (p.sequence <= in || static_cast<int64_t>(p.sequence) > int64_t{in} + Node::WINDOW) return;
  uint32_t ack = 0;
  p.doUInt(ack);
  if (p.hasFailed()) return;
  if (node == nullptr) {
    node = admit(p, id, in);
    if (node == nullptr || !node->bActive) return;
  } else if (!isServer && !node->bActive) {
    // Only a server that received the probe knows where its sequences started. Until the client
    // joins it, nothing of that server is read.
    if (ack < static_cast<uint32_t>(node->sequenceStart) || ack > static_cast<uint32_t>(node->sequenceOut))
      return;
    onReply(node, bringsMessage(p));
    if (!node->bActive) return;
  } else if (node->bQuiet) {
    // Quiet nodes hold no place: the last one may have gone to another meanwhile.
    if (isFull()) {
      if (refusals.allow(p.sourceAddress.getIP(), kiv->getTime())) {
        KIV_LOG("Refusing %s: %s", p.sourceAddress.toString().c_str(), FULL_TEXT);
        sendRefuse(p.sourceAddress, FULL_TEXT, p.arrival);
      }
      node->bBroken = true;
      return;
    }
    node->bQuiet = false;
    onJoin(node);
  }
  p.sourceNode = node;
  node->via = p.arrival;
  node->ackFromPeer = static_cast<int32_t>(ack);
  node->processAck();
  readCommands(p, node);
}

int64_t NetHost::readCommands(Packet& p, Node* node) {
  int64_t taken = 0;
  while (!p.hasFailed() && p.getPosition() < p.getLength()) {
    uint8_t command = 0;
    p.doBit(command, 0);
    if (p.hasFailed()) break;
    if (command == 0) {
      if (node != nullptr) NetStats::count(connection->getStats()->resendRequests, 1);
      uint32_t asked = 0;
      p.doUInt(asked);
      if (p.hasFailed()) break;
      if (node == nullptr) continue;
      Packet* sent = node->findSent(static_cast<int32_t>(asked));
      if (sent != nullptr && kiv->getTime() - sent->timestamp > 1.1 * node->ping) {
        sendToNode(*sent, node);
        NetStats::count(connection->getStats()->resends, 1);
      }
      continue;
    }
    uint32_t length = 0, crc = 0;
    p.doUInt(length);
    doRaw32(p, crc);
    if (p.hasFailed()) break;
    if (length > static_cast<uint32_t>(Node::MAX_FRAGMENT) ||
        p.getPosition() + int64_t{length} > p.getLength())
      break;
    std::unique_ptr<Packet> fragment = p.extract(static_cast<int>(length));
    if (fragment->crc(0, -1) == crc) {
      taken += length;
      if (node != nullptr) node->newIncoming(std::move(fragment));
    } else if (node != nullptr && warnings.allow(p.sourceAddress.getIP(), kiv->getTime())) {
      KIV_PRINT("WARNING: received corrupt packet contents (from=%s, sequence=%d)",
                p.sourceAddress.toString().c_str(), p.sequence);
    }
  }
  return taken;
}

bool NetHost::bringsMessage(const Packet& datagram) {
  // A look at a copy: the datagram itself is read only once the client has chosen its server.
  std::unique_ptr<Packet> look = Packet::forReading(datagram.getBuffer(), datagram.getLength());
  uint32_t id = 0, ack = 0;
  doRaw32(*look, id);
  look->doHeader();
  look->doUInt(ack);
  return !look->hasFailed() && readCommands(*look, nullptr) > 0;
}

void NetHost::activateNode(Node* node) {
  flush();
  node->bActive = true;
  onConnect(node);
}

Node* NetHost::admit(const Packet& p, uint32_t id, int32_t sequenceStart) {
  const NetAddress& from = p.sourceAddress;
  // More ACCEPTs go out than there are places, so a newcomer may find the last one taken.
  if (isFull()) {
    refuseNewcomer(from, FULL_TEXT, p.arrival);
    return nullptr;
  }
  std::string reason;
  // Two peers whose ids meet would share a player. A search's probe (its sequences start high) may
  // be one of several: its client joins only the server it sends again.
  const bool probe = sequenceStart > 0;
  if (findNodeById(id) != nullptr || !canAdmit(&reason) || (probe && !makeQuietRoom(from))) {
    refuseNewcomer(from, reason.empty() ? BUSY_TEXT : reason, p.arrival);
    return nullptr;
  }
  KIV_LOG("Accepting connection...");
  Node* node = createNode(from, p.arrival, takeJoining(from));
  node->nodeUID = id;
  node->sequenceIn = sequenceStart;
  KIV_LOG("Done.");
  node->bQuiet = probe;
  activateNode(node);
  if (node->bActive && !node->bQuiet) onJoin(node);
  return node;
}

bool NetHost::makeQuietRoom(const NetAddress& from) {
  Node* oldestLapsed = nullptr;
  int quiet = 0;
  for (const auto& n : nodes) {
    if (!n->bQuiet) continue;
    if (n->address.getIP() == from.getIP()) return false;
    ++quiet;
    if (hasLapsed(n->address) &&
        (oldestLapsed == nullptr || n->lastReceiveTime < oldestLapsed->lastReceiveTime))
      oldestLapsed = n.get();
  }
  if (quiet < MAX_QUIET) return true;
  if (oldestLapsed == nullptr || hasLapsed(from)) return false;
  quietLapsed(oldestLapsed);
  removeNode(oldestLapsed, true);
  return true;
}

void NetHost::quietLapsed(const Node* node) {
  const double now = kiv->getTime();
  lapsed.allow(node->address.getIP(), now);
  if (quietNotes.allow(node->address.getIP(), now))
    KIV_LOG("%s probed this server and went without joining", node->address.toString().c_str());
}

bool NetHost::hasLapsed(const NetAddress& address) const {
  return !lapsed.wouldAllow(address.getIP(), kiv->getTime());
}

void NetHost::serviceInPacketSpecial(Packet& p) {
  uint32_t magic = 0, type = 0;
  doRaw32(p, magic);
  doRaw32(p, type);
  if (p.hasFailed() || type > DISCONNECT) return;
  const NetAddress from = p.sourceAddress;
  const std::string fromText = from.toString();
  switch (type) {
    case CONNECT: {
      if (!isServer) return;
      // Whoever sends it, a CONNECT costs a log line an address now and then, never a console line.
      const bool noted = notes.allow(from.getIP(), kiv->getTime());
      if (noted) KIV_LOG("New Connect attempt from %s", fromText.c_str());
      if (findNodeByAddress(from) != nullptr) {
        if (noted) KIV_LOG("%s already exists", fromText.c_str());
        return;
      }
      if (isFull()) {
        if (noted) KIV_LOG("Sending FULL to %s", fromText.c_str());
        answerRefuse(from, FULL_TEXT, p.arrival);
        return;
      }
      double version = 0.0;
      if (!readPeerGame(p, from, &version)) return;
      if (version + 0.001 < oldestPeerVersion) {
        answerRefuse(from,
                     Kiv::format("You need at least version %s of the game (you have %.2lf).",
                                 settings.oldestPeerVersion.c_str(), version),
                     p.arrival);
        return;
      }
      std::string player;
      p.doCString(player, 16);
      if (p.hasFailed()) return;
      std::string reason;
      if (!canAdmit(&reason)) {
        if (noted) KIV_LOG("Refusing %s: %s", fromText.c_str(), reason.c_str());
        answerRefuse(from, reason, p.arrival);
        return;
      }
      // The answer is all that a CONNECT costs: a forged address never brings the id back. A peer
      // whose ACCEPT was lost asks again a second later and hears it again.
      if (!takeAnswer(from)) return;
      rememberJoining(from, printable(player));
      sendAccept(from, acceptIdFor(from), p.arrival);
      return;
    }
    case ACCEPT: {
      // A client with a server, joined or joining, has it: later ACCEPTs, repeated or forged, go
      // without a word (a search that reached one server on several addresses hears it more than
      // once).
      if (isServer || isFull() || !answersSearch(from)) return;
      double version = 0.0;
      if (!readPeerGame(p, from, &version)) return;
      if (version + 0.001 < oldestPeerVersion) {
        if (takesRefusalFrom(from))
          onFailure(Kiv::format("Server must be at least version %s of the game (it's %.2lf).",
                                settings.oldestPeerVersion.c_str(), version));
        return;
      }
      Answer answer{from, p.arrival};
      doRaw32(p, answer.serverId);
      doRaw32(p, answer.givenId);
      if (p.hasFailed()) return;
      onAnswer(answer);
      return;
    }
    case REFUSE: {
      // A client refuses only an ACCEPT, which makes no node here, so a server has no peer whose
      // REFUSE it could take; one that names a held node's address carries no id and is a
      // stranger's, dropped without a word as forged DISCONNECTs are.
      if (isServer) return;
      if (!takesRefusalFrom(from)) return;
      std::string reason;
      p.doCString(reason, MAX_REASON);
      if (p.hasFailed()) return;
      onFailure(printable(reason));
      return;
    }
    case DISCONNECT: {
      // Forged ones, with any id, are dropped without a word.
      if (p.getLength() - p.getPosition() < 4) return;
      uint32_t id = 0;
      doRaw32(p, id);
      Node* node = findNode(id, &from);
      if (node == nullptr) {
        // A newcomer that left before its first datagram made its node: that datagram, still on its
        // way, makes none.
        if (isServer && isGivenId(id, from)) rememberGone(id);
        return;
      }
      KIV_LOG("%s: New DISCONNECT notify from %s", side(), fromText.c_str());
      removeNode(node, false);
      return;
    }
  }
}

bool NetHost::readPeerGame(Packet& p, const NetAddress& from, double* version) {
  std::string name;
  p.doCString(name, 32);
  if (p.hasFailed()) return false;
  if (name != settings.gameName) {
    answerRefuse(from, "Incompatible game.", p.arrival);
    return false;
  }
  p.doDoubleAsFloat(*version);
  return !p.hasFailed();
}

int64_t NetHost::idSlot() const {
  return static_cast<int64_t>(std::floor(kiv->getTime() / ID_SLOT));
}

uint32_t NetHost::idOf(uint64_t hash) {
  // 0 is the hash's failure: ids made of it would be every peer's, which anyone could send.
  if (hash == 0) KIV_ERROR("The keyed hash failed: the host cannot give ids.");
  const auto id = static_cast<uint32_t>(hash ^ (hash >> 32));
  // Never the control bytes' value, and never 0, which stands for "no id".
  return id == CONTROL_ID || id == 0 ? 1u : id;
}

uint32_t NetHost::givenId(const NetAddress& peer, int64_t slot) const {
  uint8_t input[14];
  addressBytes(peer, input);
  for (int i = 0; i < 8; ++i) input[6 + i] = static_cast<uint8_t>(static_cast<uint64_t>(slot) >> (8 * i));
  return idOf(idHash(input, sizeof input));
}

uint32_t NetHost::acceptIdFor(const NetAddress& peer) const {
  return givenId(peer, idSlot());
}

uint32_t NetHost::serverIdFor(const NetAddress& peer) const {
  // Seven bytes where a given id's input has fourteen: the hash's inputs of the two never meet.
  uint8_t input[7];
  input[0] = 'S';
  addressBytes(peer, input + 1);
  return idOf(idHash(input, sizeof input));
}

bool NetHost::isGivenId(uint32_t id, const NetAddress& peer) const {
  const int64_t slot = idSlot();
  if (id != givenId(peer, slot) && id != givenId(peer, slot - 1)) return false;
  return std::none_of(gone.begin(), gone.end(), [id](const auto& g) { return g.first == id; });
}

void NetHost::rememberJoining(const NetAddress& peer, const std::string& name) {
  auto known =
      std::find_if(joining.begin(), joining.end(), [&](const Joining& j) { return j.address == peer; });
  if (known != joining.end()) joining.erase(known);
  if (joining.size() >= MAX_JOINING) {
    auto waiting = std::find_if(joining.begin(), joining.end(), [](const Joining& j) { return !j.shown; });
    joining.erase(waiting != joining.end() ? waiting : joining.begin());
  }
  joining.push_back({peer, kiv->getTime(), name});
}

void NetHost::joiningShown(const NetAddress& peer) {
  auto known =
      std::find_if(joining.begin(), joining.end(), [&](const Joining& j) { return j.address == peer; });
  if (known != joining.end()) known->shown = true;
}

std::string NetHost::takeJoining(const NetAddress& peer) {
  auto known =
      std::find_if(joining.begin(), joining.end(), [&](const Joining& j) { return j.address == peer; });
  if (known == joining.end()) return "";
  std::string name = known->name;
  joining.erase(known);
  return name;
}

void NetHost::refuseNewcomer(const NetAddress& to, const std::string& reason, const plat::net::Arrival& via) {
  if (!refusals.allow(to.getIP(), kiv->getTime())) return;
  KIV_LOG("Refusing %s: %s", to.toString().c_str(), reason.c_str());
  sendRefuse(to, reason, via);
  sendDisconnectTo(to, serverIdFor(to), via);
}

uint64_t NetHost::answerKey(const NetAddress& peer) {
  return (static_cast<uint64_t>(peer.getIP()) << 16) | static_cast<uint16_t>(peer.getPort());
}

bool NetHost::mayAnswer(const NetAddress& to, double at) const {
  return answers.wouldAllow(answerKey(to), at) && answeredIps.wouldAllow(to.getIP(), at);
}

bool NetHost::takeAnswer(const NetAddress& to) {
  const double now = kiv->getTime();
  if (!mayAnswer(to, now)) return false;
  answers.allow(answerKey(to), now);
  answeredIps.allow(to.getIP(), now);
  return true;
}

void NetHost::answerRefuse(const NetAddress& to, const std::string& reason, const plat::net::Arrival& via) {
  if (takeAnswer(to)) sendRefuse(to, reason, via);
}

bool NetHost::answersSearch(const NetAddress& from) const {
  if (from == connectAddress) return true;
  // A LAN game's CONNECT goes to that port of every machine on the networks it reaches (a
  // broadcast): only a machine there can have heard it.
  if (gameType != GAME_LAN || from.getPort() != connectAddress.getPort()) return false;
  return searchedNetworks.empty() ||
         std::any_of(searchedNetworks.begin(), searchedNetworks.end(),
                     [&from](const plat::net::Subnet& net) { return net.contains(from.getIP()); });
}

bool NetHost::takesRefusalFrom(const NetAddress& from) {
  // A server whose last place went to another meanwhile refuses the client that took its ACCEPT
  // (joined or probed), before it sends its first datagram; a server that sends never refuses, but
  // for a probed one whose last place went to another as the client joined it: until it has
  // acknowledged what the client sent after its probe.
  const Node* server = findNodeByAddress(from);
  const bool fromOurs =
      server == nullptr ? getNodeCount() == 0 && answersSearch(from)
                        : server->sequenceIn == 0 ||
                              (server->sequenceStart > 0 && server->ackFromPeer <= server->sequenceStart + 1);
  if (!fromOurs || refusalsLeft <= 0) return false;
  --refusalsLeft;
  return true;
}

Node* NetHost::createNode(Packet& p, const std::string& name) {
  return createNode(p.sourceAddress, p.arrival, name);
}

Node* NetHost::createNode(const NetAddress& address, const plat::net::Arrival& via, const std::string& name) {
  auto node = std::make_unique<Node>(this, drawNodeId());
  node->address = address;
  node->ownId = isServer ? serverIdFor(address) : hostUID;
  node->via = via;
  std::string base = name.empty() ? "Anonymous" : name;
  std::string tried = base;
  for (int i = 0; i < 16; ++i) {
    tried = i == 0 ? base : base + "-" + std::to_string(i);
    if (!isNodeNameUsed(tried)) break;
  }
  node->name = tried;
  nodes.push_back(std::move(node));
  return nodes.back().get();
}

void NetHost::onAnswer(const Answer& answer) {
  KIV_LOG("%s: Connection acccepted by %s", side(), answer.from.toString().c_str());
  join(answer);
}

Node* NetHost::serverNode(const Answer& answer) {
  Node* node = createNode(answer.from, answer.via, "ServerPlayer");
  node->nodeUID = answer.serverId;
  node->ownId = answer.givenId;
  return node;
}

Node* NetHost::join(const Answer& answer) {
  Node* node = serverNode(answer);
  joinProbed(node);
  return node;
}

Node* NetHost::probe(const Answer& answer) {
  Node* node = serverNode(answer);
  node->sequenceStart = node->sequenceOut =
      static_cast<int32_t>(PROBE_START_LOW + plat::sys::secureRandom32() %
                                                 static_cast<uint32_t>(PROBE_START_HIGH - PROBE_START_LOW));
  Packet empty(0);
  sendMessage(empty, node);
  return node;
}

void NetHost::joinProbed(Node* node) {
  hostUID = node->ownId;
  activateNode(node);
}

void NetHost::removeNode(Node* node, bool notify) {
  if (notify) sendDisconnect(node);
  if (isServer) rememberGone(node->nodeUID);
  if (node->bActive && !node->bQuiet) onDisconnect(node);
  if (!isServer && !node->bActive) onProbeGone(node);
  for (auto* queue : {&inQwaiting, &inQready})
    queue->erase(std::remove_if(queue->begin(), queue->end(),
                                [node](const std::unique_ptr<Packet>& m) { return m->sourceNode == node; }),
                 queue->end());
  auto it = std::find_if(nodes.begin(), nodes.end(),
                         [node](const std::unique_ptr<Node>& n) { return n.get() == node; });
  if (it != nodes.end()) nodes.erase(it);
}

void NetHost::rememberGone(uint32_t id) {
  if (gone.size() >= MAX_JOINING) gone.pop_front();
  gone.emplace_back(id, kiv->getTime());
}

void NetHost::removeAllNodes() {
  for (auto& node : nodes) sendDisconnect(node.get());
  inQwaiting.clear();
  waitingControl = waitingBeyondFirst = 0;
  controlFrom.clear();
  inQready.clear();
  nodes.clear();
}

Node* NetHost::findNode(uint32_t id, const NetAddress* address) const {
  for (const auto& node : nodes) {
    if (node->nodeUID == id && (address == nullptr || node->address == *address)) return node.get();
  }
  return nullptr;
}

Node* NetHost::findNodeByAddress(const NetAddress& address) const {
  for (const auto& node : nodes) {
    if (node->address == address) return node.get();
  }
  return nullptr;
}

Node* NetHost::findNodeById(uint32_t id) const {
  return findNode(id, nullptr);
}

int NetHost::getNodeCount() const {
  if (gameType == GAME_PLAYBACK) return 1;
  return static_cast<int>(
      std::count_if(nodes.begin(), nodes.end(), [](const auto& n) { return n->bActive && !n->bQuiet; }));
}

int NetHost::getQuietCount() const {
  return static_cast<int>(std::count_if(nodes.begin(), nodes.end(), [](const auto& n) { return n->bQuiet; }));
}

bool NetHost::isFull() const {
  return getNodeCount() >= maxNodeCount;
}

bool NetHost::isNodeNameUsed(const std::string& name) const {
  return std::any_of(nodes.begin(), nodes.end(), [&name](const auto& n) { return n->name == name; });
}

void NetHost::queueReady(std::unique_ptr<Packet> message) {
  inQready.push_back(std::move(message));
}
