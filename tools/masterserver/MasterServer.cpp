#include "tools/masterserver/MasterServer.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>

#include "engine/core/ErrorManager.h"
#include "engine/core/Kiv.h"
#include "engine/core/Logger.h"
#include "engine/net/NetConnection.h"
#include "engine/net/Packet.h"
#include "tools/masterserver/PlayerIndex.h"
#include "tools/masterserver/PlayerScan.h"

namespace {

using Protocol = MasterServerProtocol;

// Datagrams taken per poll, so that a flood cannot keep the silent players from being forgotten.
constexpr int kMaxDatagramsPerPoll = 4096;
// Every reply fits: the longest, an error, holds a text of less than Packet::BUFFERSIZE bytes.
constexpr int kReplyCapacity = 2 * Packet::BUFFERSIZE;
// A game that has not answered is asked again at most this often, however fast it sends.
constexpr double kProofRepeat = 1.0;

const char kUsage[] =
    "Usage: masterserver [options]\n"
    "\n"
    "The master server of VQ4Yorn Internet games. Players register with a heartbeat, stay registered\n"
    "by sending one at least once per interval, and are forgotten when they unregister or stay\n"
    "silent for the expiry time. Run it in a folder of its own: it keeps its log (masterserver.log)\n"
    "and its settings file (VQ4Yorn.cfg) there. It ends on SIGINT or SIGTERM.\n"
    "\n"
    "Matching: players of the same game name and version meet. Friends who play by keyword meet\n"
    "only players with the same keyword (letter case ignored); everyone else meets players within\n"
    "the smaller of both search ranges (0 short: 1500 km, 1 medium: 5000 km, 2 long: anywhere).\n"
    "A player who never chose a location sends (0, 0, -1) and is taken to be anywhere: it meets\n"
    "players at any range, and in the nearest-first choices below it comes after every player whose\n"
    "place is known. A location that names no direction counts as never chosen.\n"
    "A waiting player joins the nearest running game that has room. Without one, it is matched with\n"
    "the nearest waiting player, and the one of the two that allows more players hosts (the one\n"
    "that waited longer when both allow as many). Both sides of a match hear of it.\n"
    "A running game takes joiners once it has shown that it is there: the master server sends it a\n"
    "match with the master server itself, and the game's probe, which a host sends every player it\n"
    "is matched with, must come back from its address.\n"
    "\n"
    "Options:\n"
    "  --port N         UDP port to listen on (default 23005; 0: one the system chooses)\n"
    "  --bind ADDRESS   IPv4 address to listen on (default 0.0.0.0: every interface)\n"
    "  --address ADDRESS  the IPv4 address players reach this server at, where running games send\n"
    "                   their probe (default: the one each heartbeat was sent to; give it when a\n"
    "                   port is forwarded to this machine from another address)\n"
    "  --interval S     heartbeat interval told to players, in seconds (default 30)\n"
    "  --expire S       silence after which a player is forgotten, in seconds (default 90;\n"
    "                   at least the interval)\n"
    "  --min-version V  games older than version V are refused with an error (default 0: none)\n"
    "  --capacity N     players listed at once; more are refused with an error (default 4096)\n"
    "  --per-address N  players listed at once from one IP address; more are refused with an\n"
    "                   error (default 8)\n"
    "  --scan           find partners by looking at every player, as the first versions did\n"
    "                   (slow: for comparison)\n"
    "  --help           this text\n";

bool readNumber(const std::string& text, double* value) {
  if (text.empty()) return false;
  errno = 0;
  char* end = nullptr;
  double v = std::strtod(text.c_str(), &end);
  if (errno != 0 || end != text.c_str() + text.size() || !std::isfinite(v)) return false;
  *value = v;
  return true;
}

bool readWholeNumber(const std::string& text, double low, double high, int* value) {
  double v;
  if (!readNumber(text, &v) || v != std::floor(v) || v < low || v > high) return false;
  *value = static_cast<int>(v);
  return true;
}

// Values that no game sends: the datagram is ignored like a malformed one.
bool plausible(const Protocol::Heartbeat& h) {
  return h.searchRange >= 0 && h.searchRange <= 2 && h.maxPlayers >= 2 && h.maxPlayers <= 4 &&
         h.playerCount >= 0 && h.playerCount <= h.maxPlayers;
}

const plat::math::Vec3 kNowhere{0.0f, 0.0f, -1.0f};

}  // namespace

size_t MasterServer::AddressHash::operator()(const NetAddress& a) const {
  uint64_t key = (static_cast<uint64_t>(a.getIP()) << 16) | static_cast<uint64_t>(a.getPort());
  return std::hash<uint64_t>()(key * 0x9E3779B97F4A7C15ull);
}

const char* MasterServer::usage() {
  return kUsage;
}

bool MasterServer::parseOptions(const std::vector<std::string>& args, Options* options, std::string* error,
                                bool* help) {
  *help = false;
  bool expirySet = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& name = args[i];
    if (name == "--help" || name == "-h") {
      *help = true;
      continue;
    }
    if (name == "--scan") {
      options->scan = true;
      continue;
    }
    if (i + 1 >= args.size()) {
      *error = name.rfind("--", 0) == 0 ? name + " needs a value" : "unknown argument " + name;
      return false;
    }
    const std::string& value = args[++i];
    double v = 0.0;
    bool ok = true;
    uint32_t ip = 0;
    if (name == "--port") {
      ok = readWholeNumber(value, 0, 65535, &options->port);
    } else if (name == "--bind") {
      ok = plat::net::parseDottedQuad(value, &ip);
      if (ok) options->bindAddress = value;
    } else if (name == "--address") {
      ok = plat::net::parseDottedQuad(value, &ip) && Protocol::isReachable(NetAddress(ip, 1));
      if (ok) options->publicAddress = value;
    } else if (name == "--interval") {
      ok = readNumber(value, &v) && v > 0.0 && v <= 86400.0;
      if (ok) options->interval = v;
    } else if (name == "--expire") {
      ok = readNumber(value, &v) && v > 0.0 && v <= 864000.0;
      if (ok) options->expiry = v;
      expirySet = true;
    } else if (name == "--min-version") {
      ok = readNumber(value, &v) && v >= 0.0;
      if (ok) options->minVersion = v;
    } else if (name == "--capacity") {
      ok = readWholeNumber(value, 1, 10000000, &options->maxPlayersListed);
    } else if (name == "--per-address") {
      ok = readWholeNumber(value, 1, 10000000, &options->maxPlayersPerAddress);
    } else {
      *error = "unknown argument " + name;
      return false;
    }
    if (!ok) {
      *error = "bad value for " + name + ": " + value;
      return false;
    }
  }
  if (!expirySet) options->expiry = std::max(options->expiry, 3.0 * options->interval);
  if (options->expiry < options->interval) {
    *error = "--expire must be at least the heartbeat interval";
    return false;
  }
  return true;
}

MasterServer::MasterServer(const Options& options, Send send)
    : options(options),
      send(std::move(send)),
      finder(options.scan ? std::unique_ptr<PlayerFinder>(new PlayerScan())
                          : std::unique_ptr<PlayerFinder>(new PlayerIndex())) {
  if (!plat::net::parseDottedQuad(options.publicAddress, &publicIP)) publicIP = 0;
}

MasterServer::~MasterServer() = default;

void MasterServer::poll(NetConnection& connection, double now) {
  for (int i = 0; i < kMaxDatagramsPerPoll; ++i) {
    Packet* datagram = connection.receive();
    if (datagram == nullptr) break;
    handle(*datagram, now);
    connection.releasePacket(datagram);
  }
  forgetSilent(now);
}

double MasterServer::advance(double now) {
  latest = std::max(latest, now);
  expireHolds(latest);
  return latest;
}

void MasterServer::handle(Packet& datagram, const NetAddress& arrivedAt, double now) {
  now = advance(now);
  if (Protocol::isProbe(datagram)) {
    onProbe(datagram.sourceAddress, now);
    return;
  }
  Protocol::Request request;
  if (!Protocol::readRequest(datagram, &request)) return;
  if (request.type == Protocol::TYPE_UNREGISTER)
    onUnregister(datagram.sourceAddress);
  else
    onHeartbeat(datagram.sourceAddress, request.heartbeat, arrivedAt, now);
}

void MasterServer::onHeartbeat(const NetAddress& from, Protocol::Heartbeat& heartbeat,
                               const NetAddress& arrivedAt, double now) {
  if (!Protocol::isReachable(from) || !plausible(heartbeat)) return;
  if (heartbeat.gameVersion < options.minVersion) {
    sendError(from, Kiv::format("Please update the game: this server needs version %.2lf or later.",
                                options.minVersion));
    return;
  }
  NetAddress proofAt = proofAddress(arrivedAt);
  Player* player = lookUp(from);
  if (player == nullptr) {
    player = enrol(from, proofAt, now);
    if (player == nullptr) return;
  }
  player->heartbeat = heartbeat;
  hear(*player, now);
  finder->update(*player);
  if (heartbeat.replyRequested) sendRegistered(from);
  if (heartbeat.hostingInGame && !player->proven) {
    askForProof(*player, proofAt, now);
    return;
  }
  match(*player, now);
}

Player* MasterServer::enrol(const NetAddress& from, const NetAddress& proofAt, double now) {
  int& fromThere = perAddress[from.getIP()];
  if (fromThere >= options.maxPlayersPerAddress) {
    sendError(from, "Too many players are registered from your address. Please try again later.");
    return nullptr;
  }
  if (static_cast<int>(players.size()) >= options.maxPlayersListed) {
    sendError(from, "The master server is full. Please try again later.");
    if (fromThere == 0) perAddress.erase(from.getIP());
    return nullptr;
  }
  ++fromThere;
  auto made = std::make_unique<Player>();
  Player* player = made.get();
  player->address = from;
  player->firstSeen = now;
  player->arrival = ++arrivals;
  // Nowhere to send a probe to, no proof to ask for.
  player->proven = proofAt == NetAddress();
  players.emplace(from, std::move(made));
  KIV_LOG("Registered %s.", from.toString().c_str());
  return player;
}

NetAddress MasterServer::proofAddress(const NetAddress& arrivedAt) const {
  NetAddress at = arrivedAt;
  if (publicIP != 0) at.setIP(publicIP);
  if (at.getPort() == 0) at.setPort(options.port);
  return Protocol::isReachable(at) ? at : NetAddress();
}

void MasterServer::askForProof(Player& game, const NetAddress& proofAt, double now) {
  if (now - game.proofAskedAt < kProofRepeat) return;
  game.proofAskedAt = now;
  if (!game.proofAsked) KIV_LOG("Asked %s to show that its game runs.", game.address.toString().c_str());
  game.proofAsked = true;
  sendMatch(game, proofAt, kNowhere, true);
}

void MasterServer::onProbe(const NetAddress& from, double now) {
  Player* game = lookUp(from);
  if (game == nullptr || game->proven || !game->proofAsked) return;
  game->proven = true;
  KIV_LOG("%s has shown that its game runs.", from.toString().c_str());
  finder->update(*game);
  if (game->heartbeat.hostingInGame) match(*game, now);
}

void MasterServer::onUnregister(const NetAddress& from) {
  Player* player = lookUp(from);
  if (player == nullptr) return;
  KIV_LOG("Unregistered %s.", from.toString().c_str());
  forget(*player);
}

void MasterServer::forgetSilent(double now) {
  now = advance(now);
  while (oldest != nullptr && now - oldest->lastSeen > options.expiry) {
    KIV_LOG("Forgot %s after %.0lf s of silence.", oldest->address.toString().c_str(),
            now - oldest->lastSeen);
    forget(*oldest);
  }
}

double MasterServer::nextSilence() const {
  return oldest != nullptr ? oldest->lastSeen + options.expiry : std::numeric_limits<double>::infinity();
}

void MasterServer::match(Player& player, double now) {
  if (player.heartbeat.hostingInGame) {
    // A running game takes waiting players while it has room.
    while (player.openPlaces() > 0) {
      Player* joiner = finder->nearest(player, false);
      if (joiner == nullptr) return;
      sendMatch(*joiner, player.address, player.heartbeat.location, false);
      sendMatch(player, joiner->address, joiner->heartbeat.location, true);
      hold(player, now);
      KIV_LOG("Sent %s to the game of %s.", joiner->address.toString().c_str(),
              player.address.toString().c_str());
      forget(*joiner);
    }
    return;
  }
  if (Player* game = finder->nearest(player, true)) {
    sendMatch(player, game->address, game->heartbeat.location, false);
    sendMatch(*game, player.address, player.heartbeat.location, true);
    hold(*game, now);
    KIV_LOG("Sent %s to the game of %s.", player.address.toString().c_str(),
            game->address.toString().c_str());
    forget(player);
    return;
  }
  Player* other = finder->nearest(player, false);
  if (other == nullptr) return;
  const Protocol::Heartbeat& a = player.heartbeat;
  const Protocol::Heartbeat& b = other->heartbeat;
  bool selfHosts =
      a.maxPlayers != b.maxPlayers ? a.maxPlayers > b.maxPlayers : player.firstSeen < other->firstSeen;
  Player& host = selfHosts ? player : *other;
  Player& joiner = selfHosts ? *other : player;
  sendMatch(host, joiner.address, joiner.heartbeat.location, true);
  sendMatch(joiner, host.address, host.heartbeat.location, false);
  KIV_LOG("Matched %s (host) with %s.", host.address.toString().c_str(), joiner.address.toString().c_str());
  // The host registers again with its running game; the joiner is on its way.
  forget(joiner);
  forget(host);
}

void MasterServer::hold(Player& game, double now) {
  ++game.heldPlaces;
  holds.push_back({now + JOIN_GRACE, game.address, game.arrival});
  finder->update(game);
}

void MasterServer::expireHolds(double now) {
  while (!holds.empty() && holds.front().until <= now) {
    Hold h = holds.front();
    holds.pop_front();
    Player* game = lookUp(h.game);
    // The game may have gone, and another player come from its address since.
    if (game == nullptr || game->arrival != h.arrival) continue;
    --game->heldPlaces;
    finder->update(*game);
  }
}

void MasterServer::hear(Player& player, double now) {
  player.lastSeen = now;
  if (newest == &player) return;
  // Out of the queue, if it is in it, and in again as the newest.
  if (player.older != nullptr) player.older->newer = player.newer;
  if (player.newer != nullptr) player.newer->older = player.older;
  if (oldest == &player) oldest = player.newer;
  player.older = newest;
  player.newer = nullptr;
  if (newest != nullptr) newest->newer = &player;
  newest = &player;
  if (oldest == nullptr) oldest = &player;
}

void MasterServer::forget(Player& player) {
  finder->remove(player);
  if (player.older != nullptr) player.older->newer = player.newer;
  if (player.newer != nullptr) player.newer->older = player.older;
  if (oldest == &player) oldest = player.newer;
  if (newest == &player) newest = player.older;
  auto count = perAddress.find(player.address.getIP());
  if (count != perAddress.end() && --count->second == 0) perAddress.erase(count);
  players.erase(players.find(player.address));
}

Player* MasterServer::lookUp(const NetAddress& address) {
  auto found = players.find(address);
  return found == players.end() ? nullptr : found->second.get();
}

const Player* MasterServer::find(const NetAddress& address) const {
  auto found = players.find(address);
  return found == players.end() ? nullptr : found->second.get();
}

void MasterServer::sendMatch(const Player& to, const NetAddress& peer, const plat::math::Vec3& peerLocation,
                             bool youHost) {
  Packet out(kReplyCapacity);
  Protocol::Match m;
  m.youHost = youHost;
  m.peer = peer;
  m.peerLocation = peerLocation;
  Protocol::writeMatch(out, m);
  send(out, to.address);
}

void MasterServer::sendError(const NetAddress& to, const std::string& reason) {
  Packet out(kReplyCapacity);
  Protocol::writeError(out, reason);
  send(out, to);
}

void MasterServer::sendRegistered(const NetAddress& to) {
  Packet out(kReplyCapacity);
  Protocol::writeRegistered(out, options.interval);
  send(out, to);
}
