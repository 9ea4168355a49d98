/*
 * Plays a server and its clients in one thread, sharing one engine clock. Each frame advances the
 * clock, ticks the server and then the clients, and pumps the link after every tick with the total
 * of datagrams sent so far. The run functions repeat that frame until a time or a condition is
 * reached, and worldDifference() compares two machines' objects by id. The current role is a
 * global that all machines share, so code working on one of them has to set it first.
 */
#include "support/Session.h"

#include <typeinfo>

#include "engine/core/Kiv.h"
#include "engine/graphics/Renderable.h"
#include "engine/net/Node.h"
#include "game/core/PlayerObject.h"
#include "game/enemies/TargetArea.h"
#include "game/weapons/SpaceshipAddon.h"
#include "support/GameData.h"
#include "support/GameWorld.h"

namespace {

// The time spent in the object's state left out: each machine counts it on its own clock from the
// moment it heard of the state.
std::vector<uint8_t> stateOf(NetRole& role, KivBase* object) {
  // The object is serialised with its own role current and its state time at zero; both are put
  // back afterwards, so comparing leaves the world as it was.
  NetRole* saved = currentNetRole;
  currentNetRole = &role;
  double time = object->timeInState;
  object->timeInState = 0.0;
  Packet p(NetRole::MESSAGE_CAPACITY);
  object->serialize(p);
  object->timeInState = time;
  currentNetRole = saved;
  return std::vector<uint8_t>(p.getBuffer(), p.getBuffer() + p.getLength());
}

// A ship and its add-ons count the time in their states and glide on each machine's own clock,
// which hears of every change a little later than the server, and their hit spheres follow them:
// only their ids and classes agree.
bool animatedAlone(const KivBase* object) {
  // A target area follows its parent, however deeply nested: one on a ship is left out of the
  // comparison, one on an enemy is not.
  const RuntimeClass* c = object->getRuntimeClass();
  if (c->isKindOf(&TargetArea::classRecord)) {
    const GameObject* parent = static_cast<const TargetArea*>(object)->getParent();
    return parent != nullptr && animatedAlone(parent);
  }
  return c->isKindOf(&PlayerObject::classRecord) || c->isKindOf(&SpaceshipAddon::classRecord);
}

}  // namespace

std::string worldDifference(NetRole& a, NetRole& b) {
  // With equal counts, walking one map is enough: if each id of a is found in b, b has no room for
  // an extra one.
  if (a.getObjectCount() != b.getObjectCount())
    return "object counts " + std::to_string(a.getObjectCount()) + " and " +
           std::to_string(b.getObjectCount());
  for (const auto& [id, object] : a.getObjectMap()) {
    KivBase* other = b.lookupObject(static_cast<uint32_t>(id));
    std::string where = "object " + std::to_string(id) + " ";
    if (other == nullptr) return where + "missing";
    if (other->getRuntimeClass() != object->getRuntimeClass()) return where + "of another class";
    if (animatedAlone(object)) continue;
    if (stateOf(a, object) != stateOf(b, other))
      return where + "(" + typeid(*object).name() + ") in another state";
    // The classes were found equal above, so when this object is a Renderable the other is one
    // too, and the static_cast below holds.
    auto* drawn = dynamic_cast<Renderable*>(object);
    if (drawn != nullptr && !(static_cast<Renderable*>(other)->position == drawn->position))
      return where + "(" + typeid(*object).name() + ") elsewhere";
  }
  return "";
}

// The condition is tested before the clock, so one that already holds takes no frame, and one that
// comes true in the last frame still counts.
bool runFramesUntil(const std::function<bool()>& done, double maxSeconds,
                    const std::function<void()>& frame) {
  double end = kiv->getTime() + maxSeconds;
  while (!done()) {
    if (kiv->getTime() >= end) return false;
    frame();
  }
  return true;
}

NetConnection* loopbackConnection() {
  return new NetConnection(NetAddress(0x0100007Fu, 0));
}

// The newest history entry is added to the totals: 120 in the totals and 5 in that entry give 125.
// With no history the totals stand alone.
int64_t datagramsSent(const NetConnection& c) {
  const auto& history = c.getStatsHistory();
  return int64_t{c.totalStats.packetsOut} + (history.empty() ? 0 : history.back()->packetsOut);
}

NetSettings Session::playerNamed(const std::string& name) {
  NetSettings s;
  s.playerName = name;
  return s;
}

std::vector<Client*> Session::addClients(std::initializer_list<const char*> names) {
  std::vector<Client*> added;
  for (const char* name : names) added.push_back(&addClient(playerNamed(name)));
  return added;
}

std::vector<NetRole*> Session::roles() const {
  std::vector<NetRole*> out;
  if (server != nullptr) out.push_back(server.get());
  for (const auto& c : clients) out.push_back(c.get());
  return out;
}

// The members are initialised in the order of their declaration, clock before engine, and both
// exist before the references are bound to them.
Session::Session(uint32_t seed, const LossyLink::Faults& faults, int maxClients, bool gameRuns, int32_t type)
    : ownClock(std::make_unique<FakeClock>()),
      ownEngine(std::make_unique<TestEngine>()),
      fakeClock(*ownClock),
      engine(*ownEngine),
      gameType(type) {
  start(seed, faults, maxClients, gameRuns);
}

Session::Session(FakeClock& clock, TestEngine& runningEngine, uint32_t seed, const LossyLink::Faults& faults,
                 int maxClients, bool gameRuns, int32_t type)
    : fakeClock(clock), engine(runningEngine), gameType(type) {
  start(seed, faults, maxClients, gameRuns);
}

// The order matters: the data is loaded before the server is made, the server has its connection
// before it starts, and the link needs the address that connection is bound to.
void Session::start(uint32_t seed, const LossyLink::Faults& faults, int maxClients, bool gameRuns) {
  loadGameData();
  kiv->timer.period = FRAME;
  server = std::make_unique<Server>(gameType, maxClients, NetSettings{});
  server->setConnection(loopbackConnection(), true);
  server->start();
  if (!gameRuns) {
    OnRole on(*server);
    holdGame(rootOf(*server));
  }
  currentNetRole = nullptr;
  link = std::make_unique<LossyLink>(seed, faults, server->connection->bindAddress);
}

// Clients go first, then the server, while the link and the engine still exist. Left to the
// members' own order, the link would be destroyed before the server.
Session::~Session() {
  clients.clear();
  server.reset();
}

Client& Session::addClient(const NetSettings& settings) {
  auto client = std::make_unique<Client>(gameType, settings);
  currentNetRole = nullptr;
  client->setConnection(loopbackConnection(), true);
  // The client is given an address of the link instead of the server's, which is what puts its
  // traffic through the faults.
  client->start(link->addWay());
  clients.push_back(std::move(client));
  return *clients.back();
}

void Session::removeClient(Client& client) {
  for (auto it = clients.begin(); it != clients.end(); ++it) {
    if (it->get() != &client) continue;
    // Its DISCONNECTs go out as it is deleted.
    retiredSent += datagramsSent(*client.connection) + static_cast<int64_t>(client.getNodes().size());
    it->reset();
    clients.erase(it);
    return;
  }
}

void Session::removeServer() {
  retiredSent += datagramsSent(*server->connection) + static_cast<int64_t>(server->getNodes().size());
  server.reset();
}

// The link is given a running total since the session began. What removed hosts sent stays in it
// through retiredSent, so the total does not fall when one leaves.
void Session::pump() {
  int64_t sent = retiredSent + (server != nullptr ? datagramsSent(*server->connection) : 0);
  for (const auto& c : clients) sent += datagramsSent(*c->connection);
  link->pump(sent);
}

// As the link is pumped after each tick, what the server sends can reach a client within the same
// frame, while a client's answer waits for the server's next tick.
void Session::frame() {
  ++kiv->frames;
  fakeClock.advance(frameLength);
  kiv->timer.wait();
  double t = kiv->getTime();
  if (server != nullptr) {
    server->tick(t, kiv->getFrameTime());
    pump();
  }
  for (const auto& c : clients) {
    if (beforeClientTick) beforeClientTick(*c);
    c->tick(t, kiv->getFrameTime());
    pump();
  }
}

void Session::run(double seconds) {
  double end = now() + seconds;
  while (now() < end) frame();
}

bool Session::runUntil(const std::function<bool()>& done, double maxSeconds) {
  return runFramesUntil(done, maxSeconds, [this] { frame(); });
}

bool Session::runUntilInPlay(Client& client, double maxSeconds) {
  return runUntil(
      [&] {
        // Until everyone is connected the ship is not looked up at all, so one client still
        // joining holds up the wait for any other.
        PlayerObject* ship = allConnected() ? shipOf(*server, client.hostUID) : nullptr;
        return ship != nullptr && ship->state == PlayerObject::IN_PLAY;
      },
      maxSeconds);
}

// Both sides must agree: the server has as many nodes as there are clients, and each client has
// exactly one node and already has its root.
bool Session::allConnected() const {
  if (server == nullptr || server->getNodeCount() != static_cast<int>(clients.size())) return false;
  for (const auto& c : clients) {
    if (c->getNodeCount() != 1 || c->root == nullptr) return false;
  }
  return true;
}

// The clock's step and the timer's period have to change together, as frame() advances the one and
// then waits on the other.
void Session::setFrameLength(double seconds) {
  frameLength = seconds;
  kiv->timer.period = seconds;
}

double Session::now() const {
  return kiv->getTime();
}

bool Session::allInState(int32_t state) const {
  for (NetRole* role : roles()) {
    GameController* gc = controllerOf(*role);
    if (gc == nullptr || gc->state != state) return false;
  }
  return true;
}

bool Session::anyInLayer(GameController::Layer layer) const {
  for (NetRole* role : roles())
    if (controllerOf(*role)->getLayer(layer)->firstChild() != nullptr) return true;
  return false;
}
