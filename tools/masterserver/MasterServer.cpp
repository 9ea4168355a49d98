#include "tools/masterserver/MasterServer.h"

#include <algorithm>
#include <cstring>

#include "engine/core/ErrorManager.h"
#include "engine/core/Kiv.h"
#include "engine/core/Logger.h"
#include "engine/net/Packet.h"
#include "platform/Sys.h"
#include "tools/common/ServiceOptions.h"
#include "tools/masterserver/MasterSocket.h"
#include "tools/masterserver/PlayerIndex.h"
#include "tools/masterserver/PlayerScan.h"

namespace {

using Protocol = MasterServerProtocol;

// Datagrams taken per round, so that a flood cannot keep the silent players from being forgotten.
constexpr int kDatagramsPerRound = 4096;
// Every reply fits: the longest, an error, holds a text of less than Packet::BUFFERSIZE bytes.
constexpr int kReplyCapacity = 2 * Packet::BUFFERSIZE;
// Versions travel as 4-byte floats: 3.3 arrives as 3.2999999.
constexpr double kVersionSlack = 0.001;

const char kUsage[] =
    "Usage: masterserver [options]\n"
    "\n"
    "The master server of VQ4Yorn Internet games. Players register with a heartbeat, stay registered\n"
    "by sending one at least once per interval, and are forgotten when they unregister or stay\n"
    "silent for the expiry time. Run it in a folder of its own: it appends to its log\n"
    "(masterserver.log) there. It ends on SIGINT or SIGTERM.\n"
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
    "A player, waiting or running a game, is listed only once its heartbeat carries the token of\n"
    "its address, which the registered reply gives and the game sends back at once. A heartbeat\n"
    "without it is answered with that reply and changes nothing else, so a sender that cannot read\n"
    "what comes back to its address (a forged one) is never listed, and nobody is matched with it.\n"
    "An unregistration counts only when it carries the same token: another is ignored, so nobody\n"
    "can take a player off the list by forging its address.\n"
    "Games before version 3.21 carry no token: they are told to update. Such a refusal, and that of\n"
    "a server or an address that is full, goes to a sender that has not shown its token at most\n"
    "once a second for its address (IP), so that a forged source draws little.\n"
    "The log has a line for each player registered, unregistered, forgotten or matched, at most one\n"
    "of each kind for an address every 10 s, and once a minute a count of the lines left out.\n"
    "\n"
    "Options:\n"
    "  --port N         UDP port to listen on (default 23005; 0: one the system chooses)\n"
    "  --bind ADDRESS   IPv4 address to listen on (default 0.0.0.0: every interface)\n"
    "  --interval S     heartbeat interval told to players, in seconds (default 30)\n"
    "  --expire S       silence after which a player is forgotten, in seconds (default 90;\n"
    "                   at least the interval)\n"
    "  --min-version V  games older than version V are refused with an error (default 3.21; those\n"
    "                   before 3.21 are refused whatever V is)\n"
    "  --capacity N     players listed at once; more are refused with an error (default 4096)\n"
    "  --per-address N  players listed at once from one IP address; more are refused with an\n"
    "                   error (default 8)\n"
    "  --scan           find partners by looking at every player, as the first versions did\n"
    "                   (slow: for comparison)\n"
    "  --help           this text\n";

// Values that no game sends: the datagram is ignored like a malformed one.
bool plausible(const Protocol::Heartbeat& h) {
  return h.searchRange >= 0 && h.searchRange <= 2 && h.maxPlayers >= 2 && h.maxPlayers <= 4 &&
         h.playerCount >= 0 && h.playerCount <= h.maxPlayers;
}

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
  ServiceOptions line;
  line.integer("--port", 0, 65535, &options->port);
  line.address("--bind", &options->bindAddress);
  line.seconds("--interval", 86400.0, &options->interval);
  line.seconds("--expire", 864000.0, &options->expiry);
  line.decimal("--min-version", 0.0, 1000.0, &options->minVersion);
  line.integer("--capacity", 1, 10000000, &options->maxPlayersListed);
  line.integer("--per-address", 1, 10000000, &options->maxPlayersPerAddress);
  line.flag("--scan", &options->scan);
  ServiceOptions::Outcome outcome = line.read(args, error);
  *help = outcome == ServiceOptions::Outcome::HELP;
  if (outcome == ServiceOptions::Outcome::REFUSED) return false;
  if (!line.given("--expire")) options->expiry = std::max(options->expiry, 3.0 * options->interval);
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
  this->options.minVersion = std::max(options.minVersion, Protocol::TOKEN_VERSION);
  KIV_ASSERT_AS(tokens.usable(), "tokens.usable()");
  for (int i = 0; i < EVENT_KINDS; ++i) lines.emplace_back(LINE_PERIOD, LINE_ADDRESSES);
}

MasterServer::~MasterServer() {
  if (counting) logCounts(latest);  // the last minute's, short as it may be
}

void MasterServer::serve(MasterSocket& socket, double now) {
  for (int i = 0; i < kDatagramsPerRound; ++i) {
    Packet* datagram = socket.receive();
    if (datagram == nullptr) break;
    handle(*datagram, now);
  }
  forgetSilent(now);
}

double MasterServer::advance(double now) {
  latest = std::max(latest, now);
  expireHolds(latest);
  if (counting && latest >= countSince + COUNT_PERIOD) logCounts(latest);
  return latest;
}

void MasterServer::handle(Packet& datagram, double now) {
  now = advance(now);
  Protocol::Request request;
  if (!Protocol::readRequest(datagram, &request)) return;
  if (request.type == Protocol::TYPE_UNREGISTER)
    onUnregister(datagram.sourceAddress, request.token, now);
  else
    onHeartbeat(datagram.sourceAddress, request.heartbeat, now);
}

uint64_t MasterServer::tokenFor(const NetAddress& address) const {
  uint8_t where[6];
  std::memcpy(where, address.bytes(), 4);
  where[4] = static_cast<uint8_t>(address.getPort());
  where[5] = static_cast<uint8_t>(address.getPort() >> 8);
  const uint64_t token = tokens(where, sizeof where);
  // 0 is the hash's failure (a true 0 is as likely as a guessed token): made into a constant, it
  // would be every address's token, which anyone could send.
  if (token == 0) KIV_ERROR("The keyed hash failed: the master server cannot make its tokens.");
  return token;
}

void MasterServer::onHeartbeat(const NetAddress& from, Protocol::Heartbeat& heartbeat, double now) {
  if (!Protocol::isReachable(from) || !plausible(heartbeat)) return;
  const bool shown = heartbeat.token == tokenFor(from);
  if (heartbeat.gameVersion + kVersionSlack < options.minVersion) {
    refuse(
        from, shown,
        Kiv::format("Please update the game: this server needs version %.2lf or later.", options.minVersion));
    return;
  }
  Player* player = lookUp(from);
  if (!shown) {
    // Whoever sent it cannot be told apart from a forger yet: it costs one reply and no memory.
    if (player != nullptr || hasRoomFor(from, false)) sendRegistered(from);
    return;
  }
  if (player == nullptr) {
    player = enrol(from, now);
    if (player == nullptr) return;
  }
  player->heartbeat = heartbeat;
  hear(*player, now);
  finder->update(*player);
  if (heartbeat.replyRequested) sendRegistered(from);
  match(*player, now);
}

bool MasterServer::hasRoomFor(const NetAddress& from, bool shown) {
  auto fromThere = perAddress.find(from.getIP());
  if (fromThere != perAddress.end() && fromThere->second >= options.maxPlayersPerAddress) {
    refuse(from, shown, "Too many players from your address. Please try again later.");
    return false;
  }
  if (static_cast<int>(players.size()) >= options.maxPlayersListed) {
    refuse(from, shown, "The master server is full. Please try again later.");
    return false;
  }
  return true;
}

Player* MasterServer::enrol(const NetAddress& from, double now) {
  if (!hasRoomFor(from, true)) return nullptr;
  ++perAddress[from.getIP()];
  auto made = std::make_unique<Player>();
  Player* player = made.get();
  player->address = from;
  player->firstSeen = now;
  player->arrival = ++arrivals;
  players.emplace(from, std::move(made));
  if (mayLog(REGISTERED, from, now)) KIV_LOG("Registered %s.", from.toString().c_str());
  return player;
}

void MasterServer::onUnregister(const NetAddress& from, uint64_t token, double now) {
  Player* player = lookUp(from);
  // Only the player itself knows its token; the unregistrations of 3.21, without it, go unheard,
  // and their players are forgotten as silent ones are.
  if (player == nullptr || token != tokenFor(from)) return;
  if (mayLog(UNREGISTERED, from, now)) KIV_LOG("Unregistered %s.", from.toString().c_str());
  forget(*player);
}

void MasterServer::forgetSilent(double now) {
  now = advance(now);
  while (oldest != nullptr && now - oldest->lastSeen > options.expiry) {
    if (mayLog(FORGOTTEN, oldest->address, now))
      KIV_LOG("Forgot %s after %.0lf s of silence.", oldest->address.toString().c_str(),
              now - oldest->lastSeen);
    forget(*oldest);
  }
}

double MasterServer::nextSilence() const {
  return oldest != nullptr ? oldest->lastSeen + options.expiry : std::numeric_limits<double>::infinity();
}

bool MasterServer::mayLog(Event event, const NetAddress& about, double now) {
  ++events[event];
  if (!counting) {
    counting = true;
    countSince = now;
  }
  if (lines[event].allow(about.getIP(), now)) return true;
  ++leftOut;
  return false;
}

void MasterServer::logCounts(double now) {
  if (leftOut > 0)
    KIV_LOG(
        "In the last %.0lf s: %d registered, %d unregistered, %d forgotten, %d matched; %d of these "
        "lines left out.",
        now - countSince, events[REGISTERED], events[UNREGISTERED], events[FORGOTTEN], events[MATCHED],
        leftOut);
  std::fill(std::begin(events), std::end(events), 0);
  leftOut = 0;
  counting = false;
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
      if (mayLog(MATCHED, player.address, now))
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
    if (mayLog(MATCHED, player.address, now))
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
  if (mayLog(MATCHED, player.address, now))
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

void MasterServer::refuse(const NetAddress& to, bool shown, const std::string& reason) {
  // A refusal is longer than what asked for it: to a source that may be forged, seldom.
  if (!shown && !refusals.allow(to.getIP(), latest)) return;
  Packet out(kReplyCapacity);
  Protocol::writeError(out, reason);
  send(out, to);
}

void MasterServer::sendRegistered(const NetAddress& to) {
  Packet out(kReplyCapacity);
  Protocol::writeRegistered(out, options.interval, tokenFor(to));
  send(out, to);
}
