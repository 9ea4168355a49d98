#include "tools/masterserver/MatchHistory.h"

#include <algorithm>
#include <functional>

#include "tools/masterserver/Player.h"

size_t MatchHistory::PairHash::operator()(const Pair& p) const {
  return std::hash<uint64_t>()((p.player * 0x9E3779B97F4A7C15ull) ^ p.met);
}

MatchHistory::MatchHistory(int perMinute) : perMinute(perMinute) {}

double MatchHistory::levelOf(const Bucket& b, double now) const {
  return std::min(perMinute, b.level + (now - b.at) * perMinute / PERIOD);
}

bool MatchHistory::allows(uint32_t ip, double now) const {
  auto found = buckets.find(ip);
  return found == buckets.end() || levelOf(found->second, now) >= 1.0;
}

bool MatchHistory::mayMeet(const Player& a, const Player& b, double now) const {
  auto metLately = [&](const Player& one, const Player& other) {
    if (!one.waiting()) return false;
    auto found = pairs.find({keyOf(one), other.address.getIP()});
    return found != pairs.end() && now < found->second + PAIR_PAUSE;
  };
  return !metLately(a, b) && !metLately(b, a);
}

void MatchHistory::record(const Player& a, const Player& b, double now) {
  charge(a.address.getIP(), now);
  charge(b.address.getIP(), now);
  remember(a, b.address.getIP(), now);
  remember(b, a.address.getIP(), now);
}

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

void MatchHistory::remember(const Player& player, uint32_t met, double now) {
  const Pair pair{keyOf(player), met};
  while (!meetings.empty() &&
         ((pairs.size() >= MEMORY && pairs.count(pair) == 0) || meetings.size() >= 2 * MEMORY))
    dropOldestMeeting();
  pairs[pair] = now;
  meetings.emplace_back(now, pair);
}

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
  while (!meetings.empty() && meetings.front().first + PAIR_PAUSE <= now) dropOldestMeeting();
}

void MatchHistory::dropOldestMeeting() {
  auto found = pairs.find(meetings.front().second);
  // A later meeting of the same two keeps it.
  if (found != pairs.end() && found->second == meetings.front().first) pairs.erase(found);
  meetings.pop_front();
}

uint64_t MatchHistory::keyOf(const Player& player) {
  return (static_cast<uint64_t>(player.address.getIP()) << 16) |
         static_cast<uint64_t>(player.address.getPort());
}
