#include "tools/masterserver/MasterServer.h"

#include <strings.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "engine/core/ErrorManager.h"
#include "engine/core/Kiv.h"
#include "engine/core/Logger.h"
#include "engine/net/NetConnection.h"
#include "engine/net/Packet.h"

namespace {

using Protocol = MasterServerProtocol;

// Datagrams taken per poll, so that a flood cannot keep the silent players from being forgotten.
constexpr int kMaxDatagramsPerPoll = 4096;
// Every reply fits: the longest, an error, holds a text of less than Packet::BUFFERSIZE bytes.
constexpr int kReplyCapacity = 2 * Packet::BUFFERSIZE;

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
    "place is known. So is a player whose location names no direction.\n"
    "A waiting player joins the nearest running game that has room. Without one, it is matched with\n"
    "the nearest waiting player, and the one of the two that allows more players hosts (the one\n"
    "that waited longer when both allow as many). Both sides of a match hear of it.\n"
    "\n"
    "Options:\n"
    "  --port N         UDP port to listen on (default 23005; 0: one the system chooses)\n"
    "  --bind ADDRESS   IPv4 address to listen on (default 0.0.0.0: every interface)\n"
    "  --interval S     heartbeat interval told to players, in seconds (default 30)\n"
    "  --expire S       silence after which a player is forgotten, in seconds (default 90;\n"
    "                   at least the interval)\n"
    "  --min-version V  games older than version V are refused with an error (default 0: none)\n"
    "  --capacity N     players listed at once; more are refused with an error (default 4096)\n"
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

double rangeKm(int32_t searchRange) {
  if (searchRange <= 0) return MasterServer::SHORT_RANGE_KM;
  if (searchRange == 1) return MasterServer::MEDIUM_RANGE_KM;
  return std::numeric_limits<double>::infinity();
}

// The location a game sends when its player never chose one, or one that names no direction: no
// place on the globe.
bool unsetLocation(const plat::math::Vec3& l) {
  if (l.x == 0.0f && l.y == 0.0f && l.z == -1.0f) return true;
  double length = std::sqrt(static_cast<double>(l.x) * l.x + static_cast<double>(l.y) * l.y +
                            static_cast<double>(l.z) * l.z);
  return !(length > 0.5) || !std::isfinite(length);
}

// How far apart two players are for the nearest-first choices: a player without a location is
// taken after every one whose place is known.
double matchDistance(const plat::math::Vec3& a, const plat::math::Vec3& b) {
  if (unsetLocation(a) || unsetLocation(b)) return std::numeric_limits<double>::infinity();
  return MasterServer::distanceKm(a, b);
}

// Values that no game sends: the datagram is ignored like a malformed one.
bool plausible(const Protocol::Heartbeat& h) {
  return h.searchRange >= 0 && h.searchRange <= 2 && h.maxPlayers >= 2 && h.maxPlayers <= 4 &&
         h.playerCount >= 0 && h.playerCount <= h.maxPlayers;
}

}  // namespace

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
    if (i + 1 >= args.size()) {
      *error = name.rfind("--", 0) == 0 ? name + " needs a value" : "unknown argument " + name;
      return false;
    }
    const std::string& value = args[++i];
    double v = 0.0;
    bool ok = true;
    if (name == "--port") {
      ok = readWholeNumber(value, 0, 65535, &options->port);
    } else if (name == "--bind") {
      uint32_t ip;
      ok = plat::net::parseDottedQuad(value, &ip);
      if (ok) options->bindAddress = value;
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
      ok = readWholeNumber(value, 1, 1000000, &options->maxPlayersListed);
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

MasterServer::MasterServer(const Options& options, Send send) : options(options), send(std::move(send)) {}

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

void MasterServer::handle(Packet& datagram, double now) {
  Protocol::Request request;
  if (!Protocol::readRequest(datagram, &request)) return;
  if (request.type == Protocol::TYPE_UNREGISTER)
    onUnregister(datagram.sourceAddress);
  else
    onHeartbeat(datagram.sourceAddress, request.heartbeat, now);
}

void MasterServer::onHeartbeat(const NetAddress& from, Protocol::Heartbeat& heartbeat, double now) {
  if (!Protocol::isReachable(from) || !plausible(heartbeat)) return;
  if (heartbeat.gameVersion < options.minVersion) {
    sendError(from, Kiv::format("Please update the game: this server needs version %.2lf or later.",
                                options.minVersion));
    return;
  }
  size_t index = 0;
  while (index < entries.size() && !(entries[index].address == from)) ++index;
  if (index == entries.size()) {
    if (static_cast<int>(entries.size()) >= options.maxPlayersListed) {
      sendError(from, "The master server is full. Please try again later.");
      return;
    }
    Entry entry;
    entry.address = from;
    entry.firstSeen = now;
    entries.push_back(entry);
    KIV_LOG("Registered %s.", from.toString().c_str());
  }
  Entry& entry = entries[index];
  entry.heartbeat = heartbeat;
  entry.lastSeen = now;
  if (heartbeat.replyRequested) sendRegistered(from);
  match(index, now);
}

void MasterServer::onUnregister(const NetAddress& from) {
  for (size_t i = 0; i < entries.size(); ++i) {
    if (entries[i].address == from) {
      KIV_LOG("Unregistered %s.", from.toString().c_str());
      remove(i);
      return;
    }
  }
}

void MasterServer::forgetSilent(double now) {
  for (size_t i = entries.size(); i-- > 0;) {
    Entry& e = entries[i];
    if (now - e.lastSeen > options.expiry) {
      KIV_LOG("Forgot %s after %.0lf s of silence.", e.address.toString().c_str(), now - e.lastSeen);
      remove(i);
      continue;
    }
    std::erase_if(e.joinsUntil, [now](double until) { return until <= now; });
  }
}

void MasterServer::match(size_t index, double now) {
  if (entries[index].heartbeat.hostingInGame) {
    // A running game takes waiting players while it has room.
    while (openPlaces(entries[index], now) > 0) {
      int joiner = bestPartner(index, false, now);
      if (joiner < 0) return;
      sendMatch(entries[static_cast<size_t>(joiner)], entries[index], false);
      sendMatch(entries[index], entries[static_cast<size_t>(joiner)], true);
      entries[index].joinsUntil.push_back(now + JOIN_GRACE);
      KIV_LOG("Sent %s to the game of %s.", entries[static_cast<size_t>(joiner)].address.toString().c_str(),
              entries[index].address.toString().c_str());
      remove(static_cast<size_t>(joiner));
      if (static_cast<size_t>(joiner) < index) --index;
    }
    return;
  }
  int host = bestPartner(index, true, now);
  if (host >= 0) {
    Entry& game = entries[static_cast<size_t>(host)];
    sendMatch(entries[index], game, false);
    sendMatch(game, entries[index], true);
    game.joinsUntil.push_back(now + JOIN_GRACE);
    KIV_LOG("Sent %s to the game of %s.", entries[index].address.toString().c_str(),
            game.address.toString().c_str());
    remove(index);
    return;
  }
  int other = bestPartner(index, false, now);
  if (other < 0) return;
  size_t a = index, b = static_cast<size_t>(other);
  const Protocol::Heartbeat& ha = entries[a].heartbeat;
  const Protocol::Heartbeat& hb = entries[b].heartbeat;
  bool aHosts = ha.maxPlayers != hb.maxPlayers ? ha.maxPlayers > hb.maxPlayers
                                               : entries[a].firstSeen < entries[b].firstSeen;
  size_t hostIndex = aHosts ? a : b, joinerIndex = aHosts ? b : a;
  sendMatch(entries[hostIndex], entries[joinerIndex], true);
  sendMatch(entries[joinerIndex], entries[hostIndex], false);
  KIV_LOG("Matched %s (host) with %s.", entries[hostIndex].address.toString().c_str(),
          entries[joinerIndex].address.toString().c_str());
  // The host registers again with its running game; the joiner is on its way.
  remove(std::max(a, b));
  remove(std::min(a, b));
}

int MasterServer::bestPartner(size_t index, bool hosts, double now) const {
  const Entry& self = entries[index];
  int best = -1;
  double bestDistance = 0.0;
  for (size_t i = 0; i < entries.size(); ++i) {
    const Entry& other = entries[i];
    if (i == index || other.heartbeat.hostingInGame != hosts || !compatible(self, other)) continue;
    if (hosts && openPlaces(other, now) <= 0) continue;
    double d = matchDistance(self.heartbeat.location, other.heartbeat.location);
    // Nearest first; of equals, the one listed longer (entries keep their order of arrival).
    if (best < 0 || d < bestDistance) {
      best = static_cast<int>(i);
      bestDistance = d;
    }
  }
  return best;
}

bool MasterServer::compatible(const Entry& a, const Entry& b) const {
  const Protocol::Heartbeat& x = a.heartbeat;
  const Protocol::Heartbeat& y = b.heartbeat;
  if (a.address == b.address || x.gameName != y.gameName || x.gameVersion != y.gameVersion ||
      x.keywordMatch != y.keywordMatch)
    return false;
  if (x.keywordMatch) return strcasecmp(x.keyword.c_str(), y.keyword.c_str()) == 0;
  if (unsetLocation(x.location) || unsetLocation(y.location)) return true;
  return distanceKm(x.location, y.location) <= std::min(rangeKm(x.searchRange), rangeKm(y.searchRange));
}

int MasterServer::openPlaces(const Entry& host, double now) const {
  int held = static_cast<int>(std::count_if(host.joinsUntil.begin(), host.joinsUntil.end(),
                                            [now](double until) { return until > now; }));
  return host.heartbeat.maxPlayers - host.heartbeat.playerCount - held;
}

double MasterServer::distanceKm(const plat::math::Vec3& a, const plat::math::Vec3& b) {
  double la = std::sqrt(static_cast<double>(a.x) * a.x + static_cast<double>(a.y) * a.y +
                        static_cast<double>(a.z) * a.z);
  double lb = std::sqrt(static_cast<double>(b.x) * b.x + static_cast<double>(b.y) * b.y +
                        static_cast<double>(b.z) * b.z);
  if (!(la > 0.5) || !(lb > 0.5) || !std::isfinite(la) || !std::isfinite(lb)) return 0.0;
  double cosine =
      (static_cast<double>(a.x) * b.x + static_cast<double>(a.y) * b.y + static_cast<double>(a.z) * b.z) /
      (la * lb);
  return std::acos(std::clamp(cosine, -1.0, 1.0)) * EARTH_RADIUS_KM;
}

const MasterServer::Entry* MasterServer::find(const NetAddress& address) const {
  for (const Entry& e : entries)
    if (e.address == address) return &e;
  return nullptr;
}

void MasterServer::sendMatch(const Entry& to, const Entry& peer, bool youHost) {
  Packet out(kReplyCapacity);
  Protocol::Match m;
  m.youHost = youHost;
  m.peer = peer.address;
  m.peerLocation = peer.heartbeat.location;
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

void MasterServer::remove(size_t index) {
  entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(index));
}
