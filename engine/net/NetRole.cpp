#include "engine/net/NetRole.h"

#include <algorithm>
#include <climits>
#include <vector>

#include "engine/core/ErrorManager.h"
#include "engine/core/Kiv.h"
#include "engine/core/Logger.h"
#include "engine/core/ObjectReference.h"
#include "engine/core/RPC.h"
#include "engine/core/ResourceManager.h"
#include "engine/core/RuntimeClassManager.h"
#include "engine/graphics/FontQuad.h"
#include "engine/net/NetConnection.h"
#include "engine/net/NetPlayback.h"
#include "engine/net/NetRecording.h"
#include "engine/net/NetRoot.h"
#include "engine/net/Node.h"
#include "platform/Sys.h"

NetRole* currentNetRole = nullptr;

namespace {

// The most a SPAWNNAMED can take: a new flag byte and two five-byte integers.
constexpr int kSpawnNamedMost = 11;

// The role current for the life of the scope, as while a role handles a message.
class CurrentRole {
 public:
  explicit CurrentRole(NetRole* role) : saved(currentNetRole) { currentNetRole = role; }
  ~CurrentRole() { currentNetRole = saved; }

 private:
  NetRole* saved;
};

}  // namespace

NetRole::NetRole(int32_t gameType, bool isServer, const NetSettings& settings)
    : NetHost(gameType, isServer, settings), idCounter(plat::sys::crtRand() % 256 + 2) {
  KIV_ASSERT_AS(RuntimeClassManager::getInstance()->classArray.size() < RPCCOUNT,
                "RuntimeClassManager::getInstance()->classArray.GetCount()<RPCCOUNT");
  resetOutgoing();
  currentNetRole = this;
}

NetRole::~NetRole() {
  if (currentNetRole == this) currentNetRole = nullptr;
  deleteTree();
  netRecording.reset();
  netPlayback.reset();
}

// The tree goes with the role, and so do replicated objects that were never linked into it. Their
// ids are taken first, so that no deletion asks for a role.
void NetRole::deleteTree() {
  // An object linked under one that is not registered (a navigator under its done list made
  // before there was a role) leaves it first: only registered tops are known to be loose heap
  // objects, and an unknown top would keep it alive.
  for (const auto& entry : objectMap) {
    KivBase* object = entry.second;
    BasicLink* top = object;
    while (top->pOwner != nullptr) top = top->pOwner;
    auto* topObject = dynamic_cast<KivBase*>(top);
    const bool knownTop = top == this || (topObject != nullptr && topObject->UID > 0 &&
                                          lookupObject(static_cast<uint32_t>(topObject->UID)) == topObject);
    if (!knownTop && object->pOwner != nullptr) object->pOwner->remove(object);
  }
  std::vector<KivBase*> tops;
  for (const auto& entry : objectMap) {
    BasicLink* top = entry.second;
    while (top->pOwner != nullptr) top = top->pOwner;
    auto* object = dynamic_cast<KivBase*>(top);
    if (top != this && object != nullptr && lookupObject(static_cast<uint32_t>(object->UID)) == object)
      tops.push_back(object);
  }
  // In id order, the same on every run: an order taken from addresses would not be.
  std::sort(tops.begin(), tops.end(), [](const KivBase* a, const KivBase* b) { return a->UID < b->UID; });
  tops.erase(std::unique(tops.begin(), tops.end()), tops.end());
  // Weak references: a destructor may take another loose object with it.
  std::vector<std::unique_ptr<ObjectReference>> loose;
  for (KivBase* top : tops) loose.push_back(std::make_unique<ObjectReference>(top));
  for (const auto& entry : objectMap) entry.second->UID = -1;
  objectMap.clear();
  root = nullptr;
  while (pLast != nullptr) delete static_cast<KivBase*>(pLast);
  for (auto& r : loose) delete r->get();
}

void NetRole::tick(double, double) {
  currentNetRole = this;
  frameDt = kiv->getFrameTime();
  clock += frameDt;
  stepped = false;
  // The socket is read every frame and its messages are handled on steps: a burst of datagrams
  // between two steps must not overflow the socket's buffer and take a player's datagrams with it.
  if (netPlayback == nullptr) pollSocket();
  // A microsecond of slack: frame times summed in floating point must not push a step a frame late.
  if (clock >= nextStepTime - 1e-6) {
    ++stepCount;
    nextStepTime = clock + stepPeriod;
    stepped = true;
    for (auto& node : nodes) node->callsThisStep = 0;
    if (netPlayback != nullptr) {
      if (std::unique_ptr<Packet> message = netPlayback->getNextPacket(bPlaybackFast)) onReceive(*message);
      if (netPlayback->ended) quitReason = 4;
    } else {
      service();
    }
  }
  KivBase::tick(clock, frameDt);
  if (stepped) {
    flushOutgoing();
    std::copy(std::begin(rpcCounts), std::end(rpcCounts), std::begin(rpcCountsPrevious));
    std::fill(std::begin(rpcCounts), std::end(rpcCounts), 0);
  }
  currentNetRole = nullptr;
}

void NetRole::render() {
  if (!renderEnabled) return;
  currentNetRole = this;
  KivBase::render();
  currentNetRole = nullptr;
}

void NetRole::renderStats() {
  if (!(kiv->debugLevel & 0x200)) return;
  auto* font = static_cast<FontQuad*>(kiv->pResourceManager->find("fontTiny", true));
  const plat::math::Vec3& o = statsOrigin;
  float y = o.y;
  bool first = true;
  for (const std::string& line : statsLines()) {
    // A heading stands apart from the lines before it.
    const bool heading = line.rfind("---", 0) == 0 || line == "STATS (in/out)" || line == "OUTGOING RPCs";
    if (!first) y -= heading ? 20.0f : 10.0f;
    first = false;
    font->printAt(o.x, y, o.z, 0xFFFFFFFF, 0, line);
  }
  if (connection == nullptr) return;
  const float top = o.y - 250.0f, bottom = o.y - 298.0f;
  connection->drawStatGraph(o.x, top, o.x + 98.0f, bottom, "bytes in", &NetStats::bytesIn);
  connection->drawStatGraph(o.x + 100.0f, top, o.x + 198.0f, bottom, "bytes out", &NetStats::bytesOut);
  connection->drawStatGraph(o.x + 200.0f, top, o.x + 298.0f, bottom, "resends", &NetStats::resends);
}

void NetRole::onReceive(Packet& message) {
  CurrentRole current(this);
  if (netRecording != nullptr) netRecording->record(message);
  while (!message.hasFailed() && message.getPosition() < message.getLength()) {
    uint8_t bits = 0;
    message.doBits(bits, 2);
    if (message.hasFailed() || !processCommand(message, static_cast<Command>(bits))) break;
  }
}

const RuntimeClass* NetRole::receivedClass(uint32_t classId, bool wantCall) const {
  const auto& classes = RuntimeClassManager::getInstance()->classArray;
  if (classId >= classes.size()) return nullptr;
  const RuntimeClass* record = classes[classId];
  if (record->factory == nullptr) return nullptr;
  bool isCall = record->isKindOf(&RPC::classRecord);
  if (isCall != wantCall) return nullptr;
  if (!wantCall && !record->isKindOf(&KivBase::classRecord)) return nullptr;
  return record;
}

bool NetRole::processCommand(Packet& message, Command command) {
  // A client sends the server nothing but its requests.
  if (isServer && command != Command::RPC) return false;
  Node* sender = message.sourceNode;
  switch (command) {
    case Command::SPAWNOBJ:
    case Command::SPAWNNAMED: {
      uint32_t classId = 0, id = 0;
      message.doUInt(classId);
      if (command == Command::SPAWNNAMED) message.doUInt(id);
      if (message.hasFailed()) return false;
      if (command == Command::SPAWNNAMED && (id == 0 || id > INT32_MAX)) return false;
      const RuntimeClass* record = receivedClass(classId, false);
      if (record == nullptr) return false;
      RuntimeObject* made = record->createInstance();
      auto* object = dynamic_cast<KivBase*>(made);
      if (object == nullptr || !registerReceived(object, static_cast<int32_t>(id))) {
        delete made;
        return false;
      }
      return true;
    }
    case Command::COPYOBJ: {
      uint32_t id = 0;
      message.doUInt(id);
      if (message.hasFailed()) return false;
      KivBase* object = lookupObject(id);
      if (object == nullptr) return false;
      object->serialize(message);
      if (message.hasFailed()) {
        leaveSourceOf(message, id);
        return false;
      }
      object->netPostReplicate();
      return true;
    }
    case Command::RPC: {
      uint32_t classId = 0;
      message.doUInt(classId);
      if (message.hasFailed()) return false;
      const RuntimeClass* record = receivedClass(classId, true);
      if (record == nullptr) return false;
      RuntimeObject* made = record->createInstance();
      std::unique_ptr<RPC> call(dynamic_cast<RPC*>(made));
      if (call == nullptr) {
        delete made;
        return false;
      }
      if (isServer) {
        if (!call->executesOnServer || !call->clientMayCall) return false;
        if (sender == nullptr || ++sender->callsThisStep > MAX_CLIENT_CALLS_PER_STEP) return false;
      }
      call->serialize(message);
      if (message.hasFailed() || !call->isAcceptable(sender != nullptr ? sender->nodeUID : 0)) return false;
      call->executeLocally();
      return true;
    }
  }
  return false;
}

// Copies come only in snapshots, which an honest server writes from its own objects: a copy that
// fails to read says the server (or the recording) cannot be trusted with the rest of the world.
void NetRole::leaveSourceOf(const Packet& message, uint32_t id) {
  if (netPlayback != nullptr) {
    KIV_LOG("The recording holds a bad copy of object %u: the playback ends.", id);
    netPlayback->ended = true;
  } else if (Node* node = message.sourceNode; node != nullptr && !isServer) {
    KIV_LOG("%s sent a bad copy of object %u: leaving it.", node->address.toString().c_str(), id);
    node->bBroken = true;
  }
}

namespace {

// The next id of the counter. On a client the counter came from the server: an id that is already
// mapped is passed over rather than mapped twice (an honest server never leads there).
int32_t takeCounterId(int32_t& counter, const std::unordered_map<int32_t, KivBase*>& map) {
  for (;;) {
    int32_t id = counter;
    counter = counter >= INT32_MAX ? 2 : counter + 1;
    if (id >= 2 && map.count(id) == 0) return id;
  }
}

}  // namespace

void NetRole::registerObject(KivBase* object, int32_t id) {
  KIV_ASSERT_AS(!object->isValidUID(), "!o->isValidUID()");
  int32_t given = id >= 1 ? id : takeCounterId(idCounter, objectMap);
  object->UID = given;
  objectMap[given] = object;
  if (isServer) {
    if (!bExecutesOnClient) sendSpawnObj(object);
  } else if (given == 1) {
    KIV_ASSERT_AS(root == nullptr, "root==NULL");
    root = dynamic_cast<NetRoot*>(object);
    KIV_ASSERT_AS(root != nullptr, "root!=NULL");
    addLast(root);
  }
}

bool NetRole::registerReceived(KivBase* object, int32_t id) {
  if (objectMap.size() >= MAX_OBJECTS) return false;
  // Only id 1 is a root, and only one: a root anywhere else would be a second one.
  bool isRoot = dynamic_cast<NetRoot*>(object) != nullptr;
  if (isRoot != (id == 1)) return false;
  if (id >= 1) {
    if (objectMap.count(id) != 0 || (id == 1 && root != nullptr)) return false;
  } else {
    id = takeCounterId(idCounter, objectMap);
  }
  registerObject(object, id);
  return true;
}

void NetRole::unregisterObject(KivBase* object) {
  if (object == nullptr) return;
  KIV_ASSERT_AS(object->isValidUID(), "o->isValidUID()");
  auto it = objectMap.find(object->UID);
  if (it != objectMap.end() && it->second == object) objectMap.erase(it);
  if (object == root) root = nullptr;
  object->UID = -1;
}

KivBase* NetRole::findObject(int32_t id) const {
  auto it = objectMap.find(id);
  if (it == objectMap.end()) KIV_ERROR("Could not find object ID %d", id);
  return it->second;
}

KivBase* NetRole::lookupObject(uint32_t id) const {
  if (id == 0 || id > INT32_MAX) return nullptr;
  auto it = objectMap.find(static_cast<int32_t>(id));
  return it == objectMap.end() ? nullptr : it->second;
}

void NetRole::destroyObject(KivBase* object) {
  if (root != nullptr) {
    root->destroyObject(object);
    return;
  }
  // A client that has no game yet has no root either (a server's calls can reach it first): what
  // they delete there is dropped there alone, its registered children with it.
  KIV_ASSERT_AS(isClient(), "root!=NULL");
  unregisterObject(object);
  delete object;
}

void NetRole::writeCommand(Packet& packet, Command command) {
  auto bits = static_cast<uint8_t>(command);
  packet.doBits(bits, 2);
}

void NetRole::countCommand(Command command) {
  if (connection != nullptr && bCountCommands)
    NetStats::count(connection->getStats()->commands[0][static_cast<int>(command)], 1);
}

void NetRole::sendSpawnObj(KivBase* object, Packet* packet) {
  Packet& p = packet != nullptr ? *packet : outgoing;
  writeCommand(p, Command::SPAWNOBJ);
  auto classId = static_cast<uint32_t>(object->getRuntimeClass()->id);
  p.doUInt(classId);
  countCommand(Command::SPAWNOBJ);
}

void NetRole::sendSpawnNamed(KivBase* object, Packet* packet) {
  Packet& p = packet != nullptr ? *packet : outgoing;
  writeCommand(p, Command::SPAWNNAMED);
  auto classId = static_cast<uint32_t>(object->getRuntimeClass()->id);
  auto id = static_cast<uint32_t>(object->UID);
  p.doUInt(classId);
  p.doUInt(id);
  countCommand(Command::SPAWNNAMED);
}

void NetRole::sendCopyObj(KivBase* object, Packet* packet) {
  Packet& p = packet != nullptr ? *packet : outgoing;
  writeCommand(p, Command::COPYOBJ);
  auto id = static_cast<uint32_t>(object->UID);
  p.doUInt(id);
  object->serialize(p);
  countCommand(Command::COPYOBJ);
}

void NetRole::sendRPC(RPC& rpc, Packet* packet) {
  Packet& p = packet != nullptr ? *packet : outgoing;
  writeCommand(p, Command::RPC);
  int32_t classId = rpc.getRuntimeClass()->id;
  auto wireId = static_cast<uint32_t>(classId);
  p.doUInt(wireId);
  rpc.serialize(p);
  countCommand(Command::RPC);
  if (classId >= 0 && classId < RPCCOUNT) ++rpcCounts[classId];
}

bool NetRole::writeSnapshot(Packet& packet) {
  std::vector<int32_t> ids;
  ids.reserve(objectMap.size());
  for (const auto& entry : objectMap) ids.push_back(entry.first);
  std::sort(ids.begin(), ids.end());
  auto room = [&packet] { return packet.getCapacity() - packet.getLength(); };
  for (int32_t id : ids) {
    if (room() < kSpawnNamedMost) return false;
    sendSpawnNamed(objectMap[id], &packet);
  }
  // An object's state is tried alone first: written after other commands it takes no more bytes
  // (its bits may share a flag byte that is already open), so what fits alone fits there.
  Packet trial(MESSAGE_CAPACITY);
  for (int32_t id : ids) {
    KivBase* object = objectMap[id];
    trial.reset();
    writeCommand(trial, Command::COPYOBJ);
    auto wireId = static_cast<uint32_t>(id);
    trial.doUInt(wireId);
    object->serialize(trial);
    if (trial.getLength() > room()) return false;
    sendCopyObj(object, &packet);
  }
  return true;
}

bool NetRole::snapshotFits() {
  Packet trial(MESSAGE_CAPACITY);
  bCountCommands = false;
  bool fits = writeSnapshot(trial);
  bCountCommands = true;
  return fits;
}

void NetRole::flushOutgoing() {
  sendToAll(outgoing);
  resetOutgoing();
}

void NetRole::resetOutgoing() {
  outgoing.isWriting = true;
  outgoing.reset();
}

void NetRole::startRecording(const std::string& path) {
  KIV_ASSERT_AS(netRecording == nullptr, "netRecording==NULL");
  netRecording = std::make_unique<NetRecording>(path);
  netRecording->writeHeader(hostUID, settings.gameName, settings.gameVersion);
  CurrentRole current(this);
  Packet snapshot(MESSAGE_CAPACITY);
  writeSnapshot(snapshot);
  snapshot.timestamp = kiv->getTime();
  netRecording->record(snapshot);
}

void NetRole::startPlayback(const std::string& path) {
  KIV_ASSERT_AS(netPlayback == nullptr, "netPlayback==NULL");
  netPlayback = std::make_unique<NetPlayback>(path);
  netPlayback->playbackHeader(hostUID, settings.gameName, settings.gameVersion);
}

std::string NetRole::getQuitReasonText() const {
  switch (quitReason) {
    case 1:
      return "User requested exit.";
    case 2:
      return "Disconnected from server.";
    case 3:
      return "Game over.";
    case 4:
      return "Playback finished.";
    case 5:
      return "Emergency exit requested.";
    default:
      return "Quit for an unknown reason.";
  }
}

std::vector<std::string> NetRole::statsLines() const {
  std::vector<std::string> lines;
  auto add = [&lines](const std::string& line) { lines.push_back(line); };
  add(Kiv::format("hostUID: %08x", hostUID));
  if (connection != nullptr) {
    const NetStats& t = connection->totalStats;
    add("STATS (in/out)");
    add(Kiv::format("packets: %8d %8d", t.packetsIn, t.packetsOut));
    add(Kiv::format("bytes:   %8d %8d", t.bytesIn, t.bytesOut));
    add(Kiv::format("packetsLost: %d", t.packetsLost));
    add(Kiv::format("resendRequests: %d", t.resendRequests));
    add(Kiv::format("resends: %d", t.resends));
    add(Kiv::format("outOfOrder: %d", t.outOfOrder));
  }
  add(Kiv::format("STATE: %d", state));
  add(Kiv::format("--- %s objectMap (%d) ---", isServer ? "SERVER" : "CLIENT",
                  static_cast<int>(objectMap.size())));
  if (connection != nullptr) {
    const NetStats* s =
        connection->getStatsHistory().empty() ? nullptr : connection->getStatsHistory().back().get();
    add("--- PACKET CONTENTS ---");
    const char* names[4] = {"SPAWNOBJ", "SPAWNNAMED", "COPYOBJ", "RPC"};
    for (int i = 0; i < 4; ++i) add(Kiv::format("%s: %d ", names[i], s != nullptr ? s->commands[0][i] : 0));
    add(Kiv::format("  -- inQsimulated %d", static_cast<int>(connection->getSimulatedCount())));
  }
  add(Kiv::format("--- %d NODES ---", static_cast<int>(nodes.size())));
  for (const auto& node : nodes) {
    add(Kiv::format("nodeUID: %08x (%s) ping: %.3lf", node->nodeUID, node->name.c_str(), node->ping));
    add(Kiv::format("  -- sequenceIn %d", node->sequenceIn));
    add(Kiv::format("  -- outQunacked %d", static_cast<int>(node->outQunacked.size())));
    add(Kiv::format("  -- inQarrived %d", static_cast<int>(node->inQarrived.size())));
    add(Kiv::format("  -- inQcontiguous %d", static_cast<int>(node->inQcontiguous.size())));
  }
  add(Kiv::format("  -- inQready %d", static_cast<int>(inQready.size())));
  add("OUTGOING RPCs");
  const auto& classes = RuntimeClassManager::getInstance()->classArray;
  for (size_t i = 0; i < classes.size() && i < static_cast<size_t>(RPCCOUNT); ++i) {
    if (rpcCountsPrevious[i] > 0) add(Kiv::format("%d x %s", rpcCountsPrevious[i], classes[i]->name.c_str()));
  }
  return lines;
}
