/*
 * Remembers recent matches to decide which addresses may be matched and with whom. A match enters
 * through record, which charges both addresses and notes the meeting; heardWaiting and report then
 * add what the two players say afterwards, and the queries read the outcome. The maps hold the
 * current state, and queues in order of time tell what to drop, both in forgetOld and when MEMORY
 * is reached. A match is known by a running number, which no-shows and the latest match of each
 * player refer to, so dropping a match must also drop those references.
 */
#include "tools/masterserver/MatchHistory.h"

#include <algorithm>
#include <functional>

#include "engine/net/NetAddress.h"
#include "tools/masterserver/Player.h"

// Multiplying by an odd constant is one-to-one in 64 bits, so two players never collapse into one
// before the met address is mixed in.
size_t MatchHistory::PairHash::operator()(const Pair& p) const {
  return std::hash<uint64_t>()((p.player * 0x9E3779B97F4A7C15ull) ^ p.met);
}

MatchHistory::MatchHistory(int perMinute) : perMinute(perMinute) {}

// Refills steadily by perMinute in each PERIOD, up to perMinute. With 4 a period, a full bucket
// charged once holds 3, and a quarter of a period later 3 + 1 = 4 again. Nothing is written back,
// so queries leave the bucket as it is.
double MatchHistory::levelOf(const Bucket& b, double now) const {
  return std::min(perMinute, b.level + (now - b.at) * perMinute / PERIOD);
}

bool MatchHistory::allows(uint32_t ip, double now) const {
  return matchesLeft(ip, now) >= 1.0 && !withheld(ip, now);
}

double MatchHistory::matchesLeft(uint32_t ip, double now) const {
  auto found = buckets.find(ip);
  return found == buckets.end() ? perMinute : levelOf(found->second, now);
}

bool MatchHistory::withheld(uint32_t ip, double now) const {
  return reportersAgainst(ip, now) >= static_cast<size_t>(WITHHOLD_REPORTERS);
}

bool MatchHistory::hasNoShow(uint32_t ip, double now) const {
  return reportersAgainst(ip, now) > 0;
}

// True while a match with a waiting player is neither reported nor older than UNSETTLED.
bool MatchHistory::unsettled(uint32_t ip, double now) const {
  auto found = unsettledMatches.find(ip);
  return found != unsettledMatches.end() && now < found->second.at + UNSETTLED;
}

// A newer match of the same address has put its own number in the entry, and that mark must stay.
void MatchHistory::settle(uint64_t id, const Meeting& m) {
  for (uint64_t side : m.side) {
    auto found = unsettledMatches.find(ipOf(side));
    if (found != unsettledMatches.end() && found->second.meeting == id) unsettledMatches.erase(found);
  }
}

// Counts different reporting addresses, not reports, so one address repeating itself weighs as
// one. The array cannot overflow, since keepNoShow holds each list to NO_SHOWS_KEPT.
size_t MatchHistory::reportersAgainst(uint32_t ip, double now) const {
  auto found = noShows.find(ip);
  if (found == noShows.end()) return 0;
  uint32_t reporters[NO_SHOWS_KEPT];
  size_t distinct = 0;
  for (const NoShow& n : found->second) {
    if (!counts(n, now)) continue;
    const uint32_t by = ipOf(meeting(n.meeting)->side[1 - n.side]);
    // The players of one household say nothing of their own address.
    if (by != ip && std::find(reporters, reporters + distinct, by) == reporters + distinct)
      reporters[distinct++] = by;
  }
  return distinct;
}

// A no-show names the side that is accused; the other side is the reporter. It is judged anew at
// each query: it begins to count once the accused is heard waiting again, and stops if the accused
// reports the same match too.
bool MatchHistory::counts(const NoShow& n, double now) const {
  const Meeting* m = meeting(n.meeting);
  return m != nullptr && now < m->at + NO_SHOW_PERIOD && m->reported[1 - n.side] && !m->reported[n.side] &&
         m->back[n.side];
}

// A player's own meetings matter only while it waits, but a pause noted for a whole address by
// report holds for all its players, and in both directions.
bool MatchHistory::avoids(const Player& player, uint32_t ip, double now) const {
  const uint32_t own = player.address.getIP();
  return (player.waiting() && metLately(keyOf(player), ip, now)) || metLately(addressKey(own), ip, now) ||
         metLately(addressKey(ip), own, now);
}

bool MatchHistory::mayMeet(const Player& a, const Player& b, double now) const {
  return !avoids(a, b.address.getIP(), now) && !avoids(b, a.address.getIP(), now);
}

bool MatchHistory::metLately(uint64_t player, uint32_t met, double now) const {
  auto found = pairs.find({player, met});
  return found != pairs.end() && now < found->second + PAIR_PAUSE;
}

// The players' waiting state is copied here, so this must run before the match changes it. Two
// players of one address charge it twice.
void MatchHistory::record(const Player& a, const Player& b, double now) {
  charge(a.address.getIP(), now);
  charge(b.address.getIP(), now);
  remember(keyOf(a), b.address.getIP(), now);
  remember(keyOf(b), a.address.getIP(), now);
  while (!matches.empty() && matches.size() >= MEMORY) dropOldestMeeting();
  Meeting m;
  m.at = now;
  m.side[0] = keyOf(a);
  m.side[1] = keyOf(b);
  m.waited[0] = a.waiting();
  m.waited[1] = b.waiting();
  matches.push_back(m);
  // Numbers follow the position: with firstMatch 10 and three matches kept, the newest is 12.
  const uint64_t id = firstMatch + matches.size() - 1;
  latestMatch[m.side[0]] = id;
  latestMatch[m.side[1]] = id;
  // Between two running games there is nobody waiting whose answer could be outstanding.
  if (!m.waited[0] && !m.waited[1]) return;
  for (uint64_t side : m.side) {
    while (unsettledOrder.size() >= MEMORY) {
      // The queue may hold older entries of an address matched again since; the map entry goes
      // only if its time is the queue's.
      auto oldest = unsettledMatches.find(unsettledOrder.front().second);
      if (oldest != unsettledMatches.end() && oldest->second.at == unsettledOrder.front().first)
        unsettledMatches.erase(oldest);
      unsettledOrder.pop_front();
    }
    unsettledMatches[ipOf(side)] = {id, now};
    unsettledOrder.emplace_back(now, ipOf(side));
  }
}

void MatchHistory::heardWaiting(const Player& player) {
  const uint32_t ip = player.address.getIP();
  // Keeps the latest first-seen time among the address's waiting players; a repeated heartbeat of
  // the same player changes nothing and adds nothing to the queue.
  auto [at, made] = registrations.try_emplace(ip, player.firstSeen);
  if (made || at->second < player.firstSeen) {
    at->second = player.firstSeen;
    while (registrationOrder.size() >= MEMORY) {
      auto oldest = registrations.find(registrationOrder.front().second);
      if (oldest != registrations.end() && oldest->second == registrationOrder.front().first)
        registrations.erase(oldest);
      registrationOrder.pop_front();
    }
    registrationOrder.emplace_back(player.firstSeen, ip);
  }
  auto found = latestMatch.find(keyOf(player));
  if (found == latestMatch.end()) return;
  // Never null: dropOldestMeeting erases the entries that point at the match it drops.
  Meeting* m = meeting(found->second);
  m->back[m->side[0] == keyOf(player) ? 0 : 1] = true;
}

bool MatchHistory::registeredSince(uint32_t ip, double at) const {
  auto found = registrations.find(ip);
  return found != registrations.end() && found->second > at;
}

// Accepts one report from each side, only on the reporter's latest match, only against the partner
// it had there, and only between REPORT_DELAY and REPORT_WINDOW after it. A report that comes too
// early also uses up the side's chance, so a later one on that match is ignored.
MatchHistory::Report MatchHistory::report(const Player& reporter, const NetAddress& partner, double now) {
  auto found = latestMatch.find(keyOf(reporter));
  if (found == latestMatch.end()) return Report::IGNORED;
  const uint64_t id = found->second;
  Meeting& m = *meeting(id);
  const int self = m.side[0] == keyOf(reporter) ? 0 : 1, other = 1 - self;
  if (m.side[other] != keyOf(partner) || now >= m.at + REPORT_WINDOW || m.reported[self] || m.tooSoon[self])
    return Report::IGNORED;
  if (now < m.at + REPORT_DELAY) {
    // Its game left the match before its partner could answer: its own no-show, whatever it says.
    m.tooSoon[self] = true;
    return Report::TOO_SOON;
  }
  m.reported[self] = true;
  settle(id, m);
  const uint32_t own = reporter.address.getIP(), theirs = partner.getIP();
  // Noted for the whole address, so that no other player behind it is sent to the same partner
  // address during the pause.
  remember(addressKey(own), theirs, now);
  // A partner that was running a game gets no no-show, and the reporter no refund.
  if (!m.waited[other]) return Report::PAIR_ONLY;
  // The partner's address waits again from another socket while its partner still waited for it.
  if (registeredSince(theirs, m.at)) m.back[other] = true;
  refund(own, now);
  m.refunded[self] = true;
  // One of the two says what is not so, or neither could reach the other: the match was none.
  if (m.reported[other]) return Report::CONTESTED;
  // Kept even if the partner has not come back yet: heardWaiting may set that later, and the
  // no-show counts from then on.
  keepNoShow(theirs, {id, other}, now);
  return Report::COUNTED;
}

// When all those kept count, the oldest goes.
void MatchHistory::keepNoShow(uint32_t ip, const NoShow& n, double now) {
  std::vector<NoShow>& kept = noShows[ip];
  if (kept.size() >= NO_SHOWS_KEPT) {
    // Those that do not count make way first, so that reports that never count cannot push out
    // those that do.
    auto leaving = std::find_if(kept.begin(), kept.end(), [&](const NoShow& k) { return !counts(k, now); });
    kept.erase(leaving != kept.end() ? leaving : kept.begin());
  }
  kept.push_back(n);
}

// An address without a bucket has its full allowance, so making room by erasing the longest-queued
// one gives that address its matches back early.
void MatchHistory::charge(uint32_t ip, double now) {
  auto found = buckets.find(ip);
  if (found == buckets.end()) {
    while (buckets.size() >= MEMORY && !charges.empty()) {
      buckets.erase(charges.front().second);
      charges.pop_front();
    }
    found = buckets.emplace(ip, Bucket{perMinute, now}).first;
  }
  // A match of two players of the address takes two: it may owe one, which the next waits for.
  Bucket& b = found->second;
  b.level = levelOf(b, now) - 1.0;
  b.at = now;
  charges.emplace_back(now, ip);
}

// Capped, so a refund never lifts an address above perMinute.
void MatchHistory::refund(uint32_t ip, double now) {
  auto found = buckets.find(ip);
  if (found == buckets.end()) return;  // full
  Bucket& b = found->second;
  b.level = std::min(perMinute, levelOf(b, now) + 1.0);
  b.at = now;
}

// A pair that meets again renews its time in the map but adds another queue entry, hence the
// separate bound of twice MEMORY on the queue.
void MatchHistory::remember(uint64_t player, uint32_t met, double now) {
  const Pair pair{player, met};
  while (!meetings.empty() &&
         ((pairs.size() >= MEMORY && pairs.count(pair) == 0) || meetings.size() >= 2 * MEMORY))
    dropOldestPair();
  pairs[pair] = now;
  meetings.emplace_back(now, pair);
}

// Each queue is read from the front until an entry is still young, which relies on time not going
// back. A bucket put back in the queue carries the present time, so the loop ends.
void MatchHistory::forgetOld(double now) {
  // A full bucket is as good as none; one that is not full yet is looked at again a period later.
  while (!charges.empty() && charges.front().first + PERIOD <= now) {
    const uint32_t ip = charges.front().second;
    charges.pop_front();
    auto found = buckets.find(ip);
    if (found == buckets.end()) continue;
    if (levelOf(found->second, now) >= perMinute)
      buckets.erase(found);
    else
      charges.emplace_back(now, ip);
  }
  while (!meetings.empty() && meetings.front().first + PAIR_PAUSE <= now) dropOldestPair();
  while (!unsettledOrder.empty() && unsettledOrder.front().first + UNSETTLED <= now) {
    // If an address was matched at 10 and again at 40, the entry of 10 finds 40 in the map and
    // only the queue entry goes.
    auto found = unsettledMatches.find(unsettledOrder.front().second);
    if (found != unsettledMatches.end() && found->second.at == unsettledOrder.front().first)
      unsettledMatches.erase(found);
    unsettledOrder.pop_front();
  }
  // A report comes within its window of its match: a registration before that tells nothing.
  while (!registrationOrder.empty() && registrationOrder.front().first + REPORT_WINDOW <= now) {
    auto found = registrations.find(registrationOrder.front().second);
    if (found != registrations.end() && found->second == registrationOrder.front().first)
      registrations.erase(found);
    registrationOrder.pop_front();
  }
  while (!matches.empty() && matches.front().at + NO_SHOW_PERIOD <= now) dropOldestMeeting();
}

// The queue must not be empty; both callers check.
void MatchHistory::dropOldestPair() {
  auto found = pairs.find(meetings.front().second);
  // A later meeting of the same two keeps it.
  if (found != pairs.end() && found->second == meetings.front().first) pairs.erase(found);
  meetings.pop_front();
}

MatchHistory::Meeting* MatchHistory::meeting(uint64_t id) {
  // The first comparison guards the subtraction, which is unsigned and would wrap for a match
  // already dropped.
  return id >= firstMatch && id - firstMatch < matches.size() ? &matches[id - firstMatch] : nullptr;
}

const MatchHistory::Meeting* MatchHistory::meeting(uint64_t id) const {
  return id >= firstMatch && id - firstMatch < matches.size() ? &matches[id - firstMatch] : nullptr;
}

// Removes whatever refers to the match before the match itself. The number moves on together with
// the pop, or the remaining ones would point at the wrong matches.
void MatchHistory::dropOldestMeeting() {
  const Meeting& m = matches.front();
  const uint64_t id = firstMatch;
  for (int s = 0; s < 2; ++s) {
    auto latest = latestMatch.find(m.side[s]);
    if (latest != latestMatch.end() && latest->second == id) latestMatch.erase(latest);
    auto kept = noShows.find(ipOf(m.side[s]));
    if (kept == noShows.end()) continue;
    std::erase_if(kept->second, [id](const NoShow& n) { return n.meeting == id; });
    if (kept->second.empty()) noShows.erase(kept);
  }
  matches.pop_front();
  ++firstMatch;
}

uint64_t MatchHistory::keyOf(const Player& player) {
  return keyOf(player.address);
}

// The port fills the low 16 bits and the IP address those above, so two sockets of one address
// differ: 0x0A000001 with port 23005 (0x59DD) gives 0x0A00000159DD.
uint64_t MatchHistory::keyOf(const NetAddress& address) {
  return (static_cast<uint64_t>(address.getIP()) << 16) | static_cast<uint64_t>(address.getPort());
}
