/*
 * Keeps a list of players known by UDP address and pairs them. serve hands each datagram to
 * handle, which first brings clock, match history and held places up to date through advance, then
 * enrols, matches or drops the sender. A Player lives in players and is linked into the silence
 * queue, the chain of its IP address and, while it may be met, the finder; crowding ranks
 * addresses by player count. enrol, hear and offer build those links in that order and forget
 * undoes them, so a player must leave through it.
 */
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

// The waits and limits quoted here are plain text: changing a constant such as CLEAN_WAIT or
// JOIN_GRACE does not change them.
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
    "players at any range. A location that names no direction counts as never chosen.\n"
    "A waiting player joins the first running game that has room. Without one, it is matched with\n"
    "the first waiting player, and the one of the two that allows more players hosts (the one that\n"
    "waited longer when both allow as many). Both sides of a match hear of it. First: of the\n"
    "players whose places both sides know, the nearest; of the others, the one that waited longest;\n"
    "and of those two, the one that waited longer, so that a place alone never wins.\n"
    "The players of one IP address take part in at most --matches-per-address matches a minute:\n"
    "past them they stay listed and are offered to nobody until a heartbeat finds the address's\n"
    "matches come back, so that players of one address who register again the moment they are\n"
    "matched take no more than a household needs. A waiting player is not matched again, for five\n"
    "minutes, with the IP address it met, so that a game whose partner never answered meets\n"
    "another when it comes back to wait; a running game takes one address's players one after\n"
    "another. A newcomer that shows its token when the list is full takes the place of the oldest\n"
    "waiting player of the IP address that holds the most players.\n"
    "No-shows: games from 3.22 on are told in the registered reply that they may report a matched\n"
    "partner that never answered, which they do in their next heartbeat. A report counts only for\n"
    "the last match of that very player with that very partner, once, within a minute, and no\n"
    "sooner than 2.5 s after it: a game that says so sooner never waited for its partner, and the\n"
    "no-show is its own. Then the two IP addresses are not matched with each other for five\n"
    "minutes, whatever ports their games have, and where the partner was waiting the reporter's\n"
    "address gets its match back and the partner's address is charged with a no-show. Where the\n"
    "partner has reported the reporter for the same match too, the match was none for either: both\n"
    "addresses get it back and neither is charged. A no-show counts only once the partner's player\n"
    "is heard waiting again without having reported the reporter: from its socket since the match,\n"
    "or from a new socket of its address before the report came, so a player that played its game\n"
    "or left is never charged. An IP address with a no-show from another that counts is met after\n"
    "every other partner: a player of an address without one meets it only once it has waited 3 s\n"
    "without such a partner. Of the others, one whose IP address was matched less than 4 s ago with a\n"
    "waiting player, and no report has said how that went, is met only when no other is there, so\n"
    "that two players searching at once do not both meet an address that may never answer. An IP\n"
    "address charged with no-shows by three other IP addresses within ten minutes is offered to\n"
    "nobody while they stand.\n"
    "A player, waiting or running a game, is listed only once its heartbeat carries the token of\n"
    "its address, which the registered reply gives and the game sends back at once. A heartbeat\n"
    "without it is answered with that reply and changes nothing else, so a sender that cannot read\n"
    "what comes back to its address (a forged one) is never listed, and nobody is matched with it.\n"
    "An unregistration counts only when it carries the same token: another is ignored, so nobody\n"
    "can take a player off the list by forging its address.\n"
    "Games before version 3.21 carry no token: they are told to update. Such a refusal, and that of\n"
    "an address that is full, goes to a sender that has not shown its token at most once a second\n"
    "for its address (IP), so that a forged source draws little.\n"
    "The log has a line for each player registered, unregistered, forgotten or matched and for each\n"
    "no-show that counts, at most one of each kind for an address every 10 s, and once a minute a\n"
    "count of the lines left out.\n"
    "\n";

// Values that no game sends: the datagram is ignored like a malformed one.
bool plausible(const Protocol::Heartbeat& h) {
  return h.searchRange >= 0 && h.searchRange <= 2 && h.maxPlayers >= 2 && h.maxPlayers <= 4 &&
         h.playerCount >= 0 && h.playerCount <= h.maxPlayers;
}

}  // namespace

size_t MasterServer::AddressHash::operator()(const NetAddress& a) const {
  // The address fills the bits above the 16 of the port, so no two endpoints share a key. The
  // multiplier is odd, which keeps distinct keys distinct while it spreads neighbouring ports.
  uint64_t key = (static_cast<uint64_t>(a.getIP()) << 16) | static_cast<uint64_t>(a.getPort());
  return std::hash<uint64_t>()(key * 0x9E3779B97F4A7C15ull);
}

const char* MasterServer::usage() {
  // Built once and kept, so the returned pointer stays valid until the program ends.
  static const std::string text = kUsage + ServiceOptions::usageOf(describeOptions);
  return text.c_str();
}

// Serves both the usage text and the parser, so the two cannot drift apart. Default values in the
// texts are read from `o` at this point, before any argument has changed it.
void MasterServer::describeOptions(ServiceOptions& line, Options* o) {
  line.integer("--port", 0, 65535, &o->port)
      .says("N", "UDP port to listen on", "; 0: one the system chooses");
  line.address("--bind", &o->bindAddress).says("ADDRESS", "IPv4 address to listen on", ": every interface");
  line.seconds("--interval", 86400.0, &o->interval)
      .says("S", "heartbeat interval told to players, in seconds");
  // Unless it is given, the expiry is three heartbeats at least.
  line.seconds("--expire", 864000.0, &o->expiry)
      .says("S", "silence after which a player is forgotten, in seconds", "; at least the interval",
            "max(" + ServiceOptions::numberText(o->expiry) + ", 3 x interval)");
  line.decimal("--min-version", 0.0, 1000.0, &o->minVersion)
      .says("V", "games older than version V are refused with an error",
            "; those before " + ServiceOptions::numberText(Protocol::TOKEN_VERSION) +
                " are refused whatever V is");
  line.integer("--capacity", 1, 10000000, &o->maxPlayersListed)
      .says("N",
            "players listed at once; a newcomer that shows its token when the list is full takes the place "
            "of the "
            "oldest waiting player of the IP address that holds the most");
  line.integer("--per-address", 1, 10000000, &o->maxPlayersPerAddress)
      .says("N", "players listed at once from one IP address; more are refused with an error");
  line.integer("--matches-per-address", 1, 10000000, &o->matchesPerAddress)
      .says("N",
            "matches a minute for the players of one IP address; past them its players stay listed and are "
            "not offered to anyone");
  line.flag("--scan", &o->scan)
      .says("", "find partners by looking at every player, as the first versions did (slow: for comparison)");
}

bool MasterServer::parseOptions(const std::vector<std::string>& args, Options* options, std::string* error,
                                bool* help) {
  ServiceOptions line;
  describeOptions(line, options);
  ServiceOptions::Outcome outcome = line.read(args, error);
  *help = outcome == ServiceOptions::Outcome::HELP;
  if (outcome == ServiceOptions::Outcome::REFUSED) return false;
  // Waits until all arguments are read, since the interval may come last. If the default expiry is
  // 900 s, an interval of 400 s raises it to 1200 s; an expiry that was given is left alone and
  // only checked.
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
      history(options.matchesPerAddress),
      finder(options.scan ? std::unique_ptr<PlayerFinder>(new PlayerScan())
                          : std::unique_ptr<PlayerFinder>(new PlayerIndex())) {
  // Goes to the member, not to the parameter of the same name. A lower --min-version is raised
  // here, because a game without a token could never be listed.
  this->options.minVersion = std::max(options.minVersion, Protocol::TOKEN_VERSION);
  KIV_ASSERT_AS(tokens.usable(), "tokens.usable()");
  // One limiter for each kind of event, in the order of Event, which mayLog uses as the index.
  for (int i = 0; i < EVENT_KINDS; ++i) lines.emplace_back(LINE_PERIOD, LINE_ADDRESSES);
}

MasterServer::~MasterServer() {
  if (counting) logCounts(latest);  // the last minute's, short as it may be
}

// One round: a bounded number of datagrams, all handled at the same `now`, then the silent
// players.
void MasterServer::serve(MasterSocket& socket, double now) {
  for (int i = 0; i < kDatagramsPerRound; ++i) {
    Packet* datagram = socket.receive();
    if (datagram == nullptr) break;
    handle(*datagram, now);
  }
  forgetSilent(now);
}

// Time never runs backwards here: after 10.0 a call with 9.5 still yields 10.0. The silence queue
// and the queue of holds both rely on that to stay sorted. Callers must go on with the returned
// time, not with their own.
double MasterServer::advance(double now) {
  latest = std::max(latest, now);
  history.forgetOld(latest);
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

// The token is computed from IP address and port each time and never stored, so answering an
// unknown sender takes no memory. Two games behind one IP address have different tokens.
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

// The order of the checks sets what a sender can bring about. An unreachable or implausible one
// gets no answer, an old version gets a refusal, and one without its token gets a reply but
// changes no list. Only after that is a player enrolled, its heartbeat stored and a partner
// sought.
void MasterServer::onHeartbeat(const NetAddress& from, Protocol::Heartbeat& heartbeat, double now) {
  if (!Protocol::isReachable(from) || !plausible(heartbeat)) return;
  const bool shown = heartbeat.token == tokenFor(from);
  const bool reports = heartbeat.gameVersion + kVersionSlack >= Protocol::REPORT_VERSION;
  if (heartbeat.gameVersion + kVersionSlack < options.minVersion) {
    refuse(
        from, shown,
        Kiv::format("Please update the game: this server needs version %.2lf or later.", options.minVersion));
    return;
  }
  Player* player = lookUp(from);
  // A listed player already has its place, so room is asked about only for a newcomer. When there
  // is none, hasRoomFor has dealt with the refusal and nothing more is sent.
  if (!shown) {
    // Whoever sent it cannot be told apart from a forger yet: it costs one reply and no memory.
    if (player != nullptr || hasRoomFor(from, false)) sendRegistered(from, reports);
    return;
  }
  if (player == nullptr) {
    player = enrol(from, now);
    if (player == nullptr) return;
  }
  // Taken out of the stored heartbeat, so that a report is acted on once and does not stay with
  // the player.
  const NetAddress noShow = heartbeat.noShow;
  player->heartbeat = heartbeat;
  player->heartbeat.noShow = NetAddress();
  hear(*player, now);
  if (player->waiting()) history.heardWaiting(*player);
  // Before it looks for a partner: the match it got back and the address it keeps away from count.
  if (reports && !(noShow == NetAddress())) onNoShow(*player, noShow, now);
  if (heartbeat.replyRequested) sendRegistered(from, reports);
  // This must stay last: match may forget the player, after which the pointer is dead.
  if (offer(*player, now)) match(*player, now);
}

// The history decides whether the report counts and keeps its effects; here it only leads to a log
// line, limited by the partner's address and not by the reporter's.
void MasterServer::onNoShow(Player& reporter, const NetAddress& partner, double now) {
  if (history.report(reporter, partner, now) != MatchHistory::Report::COUNTED) return;
  if (mayLog(NO_SHOW, partner, now))
    KIV_LOG("%s says %s never answered.", reporter.address.toString().c_str(), partner.toString().c_str());
}

// Has a side effect: when the address is full it also refuses the sender. An address without an
// entry has no players listed.
bool MasterServer::hasRoomFor(const NetAddress& from, bool shown) {
  auto fromThere = addresses.find(from.getIP());
  if (fromThere != addresses.end() && fromThere->second.players >= options.maxPlayersPerAddress) {
    refuse(from, shown, "Too many players from your address. Please try again later.");
    return false;
  }
  return true;
}

// Creates the player and links it into its address's chain. It is not yet in the silence queue or
// the finder; the caller does that with hear and offer.
Player* MasterServer::enrol(const NetAddress& from, double now) {
  // Asked before makeRoom, so that a newcomer whose own address is full pushes nobody out.
  if (!hasRoomFor(from, true)) return nullptr;
  if (static_cast<int>(players.size()) >= options.maxPlayersListed) makeRoom(now);
  auto made = std::make_unique<Player>();
  Player* player = made.get();
  player->address = from;
  player->firstSeen = now;
  // Tells this player from a later one at the same address, which expireHolds depends on.
  player->arrival = ++arrivals;
  players.emplace(from, std::move(made));
  // Taken only after makeRoom, which may erase this very entry when it forgets the address's last
  // player.
  Address& here = addresses[from.getIP()];
  // The count is part of the key, so the entry is taken out under the old count and put in under
  // the new one: {2, ip} becomes {3, ip}. Changing the count alone would leave an entry that
  // forget can no longer find.
  if (here.players > 0) crowding.erase({here.players, from.getIP()});
  crowding.insert({++here.players, from.getIP()});
  player->earlierHere = here.last;
  if (here.last != nullptr) here.last->laterHere = player;
  here.last = player;
  if (here.first == nullptr) here.first = player;
  if (mayLog(REGISTERED, from, now)) KIV_LOG("Registered %s.", from.toString().c_str());
  return player;
}

void MasterServer::makeRoom(double now) {
  // The last entry of crowding has the highest count. The list must not be empty.
  const Address& most = addresses.at(crowding.rbegin()->second);
  // Stands when the address has only running games: then its oldest game leaves. Otherwise the
  // chain, which runs from oldest to newest, yields the first waiting player.
  Player* leaving = most.first;
  for (Player* p = most.first; p != nullptr; p = p->laterHere)
    if (p->waiting()) {
      leaving = p;
      break;
    }
  if (mayLog(FORGOTTEN, leaving->address, now))
    KIV_LOG("Forgot %s to make room.", leaving->address.toString().c_str());
  forget(*leaving);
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
  // The queue is sorted by lastSeen, so the first player still within the expiry ends the search.
  // A silence of exactly the expiry is still allowed. forget moves `oldest` on, which is what lets
  // the loop finish.
  while (oldest != nullptr && now - oldest->lastSeen > options.expiry) {
    if (mayLog(FORGOTTEN, oldest->address, now))
      KIV_LOG("Forgot %s after %.0lf s of silence.", oldest->address.toString().c_str(),
              now - oldest->lastSeen);
    forget(*oldest);
  }
}

// A point in time on the same clock as `now`, not a duration; infinity when nobody is listed.
double MasterServer::nextSilence() const {
  return oldest != nullptr ? oldest->lastSeen + options.expiry : std::numeric_limits<double>::infinity();
}

// Counts the event even when its line is held back, so call it once for each event. The first
// event after a summary starts the next counting period.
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
  // Without lines left out the log already tells everything, so nothing is printed, but the counts
  // start over all the same. The next period begins with the next event, not now.
  if (leftOut > 0)
    KIV_LOG(
        "In the last %.0lf s: %d registered, %d unregistered, %d forgotten, %d matched, %d no-shows; %d "
        "of these lines left out.",
        now - countSince, events[REGISTERED], events[UNREGISTERED], events[FORGOTTEN], events[MATCHED],
        events[NO_SHOW], leftOut);
  std::fill(std::begin(events), std::end(events), 0);
  leftOut = 0;
  counting = false;
}

// Puts the player before others or withdraws it, depending on what its IP address has left. A
// withdrawn player stays registered and returns through a later call, so this runs again on each
// heartbeat and whenever held places change.
bool MasterServer::offer(Player& player, double now) {
  const bool allowed = history.allows(player.address.getIP(), now);
  if (allowed)
    finder->update(player);
  else
    finder->remove(player);
  return allowed;
}

// The finder knows nothing of the match history, so each unsuitable candidate is taken out of it
// and the search repeated until one fits. Those passed over go back in before the return. Returns
// null when nobody may be met; the caller sends and records the match.
Player* MasterServer::partnerFor(const Player& self, bool hosts, double now) {
  // Those that the player may not meet are passed over for it alone: every player of an address
  // that it keeps away from at once. A player meets one address a partner wait at most, so a
  // search passes far fewer than this; the bound is for the search's cost alone.
  constexpr size_t kMostPassed = 16384;
  std::vector<Player*> passed;
  auto passAddress = [&](uint32_t ip) {
    for (Player* p = addresses.at(ip).first; p != nullptr; p = p->laterHere) {
      // Skips players already taken out. Listing them again would put back one that was withdrawn
      // for its address's limit.
      if (!finder->lists(*p)) continue;
      finder->remove(*p);
      passed.push_back(p);
    }
  };
  // A player whose address has no standing no-show meets such players first: one of an address
  // with a standing no-show only once it has waited CLEAN_WAIT without them, the first of those met.
  // And of those, one of another address whose last match is unsettled only when there is no
  // other: two players searching at once do not both meet the one address that may never answer.
  const uint32_t own = self.address.getIP();
  const bool selfClean = !history.hasNoShow(own, now);
  // Measured from registration, not from the last heartbeat. With a CLEAN_WAIT of 3 s, a player
  // first seen at 100 does not qualify at 102 but does at 103.
  auto waitedForClean = [now](const Player& p) { return now >= p.firstSeen + CLEAN_WAIT; };
  Player* found = nullptr;
  Player* secondChoice = nullptr;
  Player* lastResort = nullptr;
  while ((found = finder->nearest(self, hosts)) != nullptr) {
    const uint32_t ip = found->address.getIP();
    if (!history.allows(ip, now)) {
      // Not added to `passed`: the address has used up its matches, so this player stays out until
      // offer lists it again.
      finder->remove(*found);
    } else if (history.avoids(self, ip, now)) {
      passAddress(ip);
    } else if (history.avoids(*found, self.address.getIP(), now)) {
      // The ban is asked of this one player, so others at its address are still looked at, unlike
      // when self avoids the whole address.
      finder->remove(*found);
      passed.push_back(found);
    } else if (selfClean && history.hasNoShow(ip, now)) {
      // Only the first one met is kept, as the finder returns the best candidates first. Its
      // address is passed over even while self has not waited long enough.
      if (lastResort == nullptr && waitedForClean(self)) lastResort = found;
      passAddress(ip);
    } else if (!selfClean && !history.hasNoShow(ip, now) && !waitedForClean(*found)) {
      // The reverse case: a player with a clean address is left alone until it has waited itself.
      // That depends on its own firstSeen, so only this player is passed over.
      finder->remove(*found);
      passed.push_back(found);
    } else if (ip != own && history.unsettled(ip, now)) {
      // Kept in reserve while the search goes on for a settled address. Players at self's own
      // address are exempt.
      if (secondChoice == nullptr) secondChoice = found;
      passAddress(ip);
    } else {
      break;
    }
    if (passed.size() >= kMostPassed) {
      // Ends the search but not the chance of a match: a second choice or last resort found
      // earlier is still returned.
      found = nullptr;
      break;
    }
  }
  // Has to happen before any return. The pointers are still good because nothing in the search
  // forgets a player.
  for (Player* p : passed) finder->update(*p);
  if (found == nullptr) found = secondChoice;
  return found != nullptr ? found : lastResort;
}

// Three cases: a running game collects joiners, a waiting player enters a running game, or two
// waiting players meet. Waiting players that are matched are forgotten, `player` among them, so
// callers must not touch it afterwards.
void MasterServer::match(Player& player, double now) {
  if (player.heartbeat.hostingInGame) {
    // A running game takes waiting players while it has room.
    while (player.openPlaces() > 0 && history.allows(player.address.getIP(), now)) {
      Player* joiner = partnerFor(player, false, now);
      if (joiner == nullptr) return;
      sendMatch(*joiner, player.address, player.heartbeat.location, false);
      sendMatch(player, joiner->address, joiner->heartbeat.location, true);
      // Recorded before hold, whose call to offer then counts this match against the address, and
      // before forget, which destroys the joiner. The loop's conditions thus see the new state on
      // each turn.
      history.record(player, *joiner, now);
      hold(player, now);
      if (mayLog(MATCHED, player.address, now))
        KIV_LOG("Sent %s to the game of %s.", joiner->address.toString().c_str(),
                player.address.toString().c_str());
      forget(*joiner);
    }
    return;
  }
  // Running games are tried first, so two waiting players are paired only when no game will do.
  if (Player* game = partnerFor(player, true, now)) {
    sendMatch(player, game->address, game->heartbeat.location, false);
    sendMatch(*game, player.address, player.heartbeat.location, true);
    history.record(player, *game, now);
    hold(*game, now);
    if (mayLog(MATCHED, player.address, now))
      KIV_LOG("Sent %s to the game of %s.", player.address.toString().c_str(),
              game->address.toString().c_str());
    forget(player);
    return;
  }
  Player* other = partnerFor(player, false, now);
  if (other == nullptr) return;
  const Protocol::Heartbeat& a = player.heartbeat;
  const Protocol::Heartbeat& b = other->heartbeat;
  // With limits of 4 and 2 the player allowing 4 hosts. With equal limits the one first seen at 10
  // hosts before the one first seen at 20; on a tie in both, the other player hosts.
  bool selfHosts =
      a.maxPlayers != b.maxPlayers ? a.maxPlayers > b.maxPlayers : player.firstSeen < other->firstSeen;
  Player& host = selfHosts ? player : *other;
  Player& joiner = selfHosts ? *other : player;
  sendMatch(host, joiner.address, joiner.heartbeat.location, true);
  sendMatch(joiner, host.address, host.heartbeat.location, false);
  history.record(host, joiner, now);
  if (mayLog(MATCHED, player.address, now))
    KIV_LOG("Matched %s (host) with %s.", host.address.toString().c_str(), joiner.address.toString().c_str());
  // The host registers again with its running game; the joiner is on its way.
  forget(joiner);
  forget(host);
}

// Reserves a place for a joiner on its way. The hold keeps address and arrival instead of a
// pointer, because the game may be forgotten before the time is up.
void MasterServer::hold(Player& game, double now) {
  ++game.heldPlaces;
  holds.push_back({now + JOIN_GRACE, game.address, game.arrival});
  offer(game, now);
}

void MasterServer::expireHolds(double now) {
  // Each hold lasts equally long and time never falls, so the front one ends first and the loop
  // can stop at the first that is still running.
  while (!holds.empty() && holds.front().until <= now) {
    Hold h = holds.front();
    holds.pop_front();
    Player* game = lookUp(h.game);
    // The game may have gone, and another player come from its address since.
    if (game == nullptr || game->arrival != h.arrival) continue;
    --game->heldPlaces;
    // The place is free again, so the game's entry in the finder has to follow.
    offer(*game, now);
  }
}

// Keeps the silence queue sorted by moving the player to its end: hearing B in A, B, C leaves A,
// C, B. A new player has no neighbours yet, so unlinking it changes nothing.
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

// Removes the player from each structure that points to it, then destroys it; the reference is
// dead on return. Holds are left behind on purpose, and expireHolds skips them by arrival number.
void MasterServer::forget(Player& player) {
  finder->remove(player);
  if (player.older != nullptr) player.older->newer = player.newer;
  if (player.newer != nullptr) player.newer->older = player.older;
  if (oldest == &player) oldest = player.newer;
  if (newest == &player) newest = player.older;
  const uint32_t ip = player.address.getIP();
  Address& here = addresses.at(ip);
  if (player.earlierHere != nullptr) player.earlierHere->laterHere = player.laterHere;
  if (player.laterHere != nullptr) player.laterHere->earlierHere = player.earlierHere;
  if (here.first == &player) here.first = player.laterHere;
  if (here.last == &player) here.last = player.earlierHere;
  crowding.erase({here.players, ip});
  // After the last player leaves, the address entry goes too, and `here` with it. Code that finds
  // an entry in addresses can therefore count on at least one player.
  if (--here.players == 0)
    addresses.erase(ip);
  else
    crowding.insert({here.players, ip});
  // Erased last and by iterator, since the key passed would otherwise live inside the object being
  // destroyed.
  players.erase(players.find(player.address));
}

// The map owns players through pointers, so the result stays valid while others come and go, until
// this player is forgotten.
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
  // Seen from the receiver: a match takes two calls with opposite values, one for each side.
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

// Works for senders that are not listed too: this reply is how a newcomer gets the token that its
// next heartbeat must carry.
void MasterServer::sendRegistered(const NetAddress& to, bool reports) {
  Packet out(kReplyCapacity);
  Protocol::writeRegistered(out, options.interval, tokenFor(to), reports);
  send(out, to);
}

// Judged at the time of the last advance, not at the caller's clock, so the answer may lag until
// the next datagram or round.
double MasterServer::matchesLeft(uint32_t ip) const {
  return history.matchesLeft(ip, latest);
}

bool MasterServer::withheld(uint32_t ip) const {
  return history.withheld(ip, latest);
}

bool MasterServer::hasNoShow(uint32_t ip) const {
  return history.hasNoShow(ip, latest);
}
