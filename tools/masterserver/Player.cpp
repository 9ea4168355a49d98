/*
 * Decides from two heartbeats whether their players may meet, how far apart they are, and which of
 * two candidates goes first. Locations serve as directions from the globe's centre, so a distance
 * comes from the angle between them. mayMeet compares game, version and keyword mode first, and
 * only without keywords do locations and search ranges count.
 */
#include "tools/masterserver/Player.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

double length(const plat::math::Vec3& v) {
  return std::sqrt(static_cast<double>(v.x) * v.x + static_cast<double>(v.y) * v.y +
                   static_cast<double>(v.z) * v.z);
}

bool hasDirection(double vectorLength) {
  return vectorLength > 0.5 && std::isfinite(vectorLength);
}

char folded(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

}  // namespace

bool Player::located() const {
  const plat::math::Vec3& l = heartbeat.location;
  // This value has length 1 and would pass hasDirection, so it is told apart by exact comparison.
  if (l.x == 0.0f && l.y == 0.0f && l.z == -1.0f) return false;
  return hasDirection(length(l));
}

bool Player::mayMeet(const Player& other) const {
  const MasterServerProtocol::Heartbeat& x = heartbeat;
  const MasterServerProtocol::Heartbeat& y = other.heartbeat;
  if (address == other.address || x.gameName != y.gameName || x.gameVersion != y.gameVersion ||
      x.keywordMatch != y.keywordMatch)
    return false;
  if (x.keywordMatch) return sameKeyword(x.keyword, y.keyword);
  if (!located() || !other.located()) return true;
  // The shorter range rules, so the answer is the same from either side: ranges 0 and 1 meet up to
  // 1500 km.
  return distanceKm(x.location, y.location) <= std::min(rangeKm(x.searchRange), rangeKm(y.searchRange));
}

double Player::distanceTo(const Player& other) const {
  if (!located() || !other.located()) return std::numeric_limits<double>::infinity();
  return distanceKm(heartbeat.location, other.heartbeat.location);
}

Player* Player::firstChoice(Player* nearestLocated, Player* earliestElse) {
  if (nearestLocated == nullptr) return earliestElse;
  if (earliestElse == nullptr) return nearestLocated;
  return nearestLocated->arrival < earliestElse->arrival ? nearestLocated : earliestElse;
}

double Player::rangeKm(int32_t searchRange) {
  if (searchRange <= 0) return SHORT_RANGE_KM;
  if (searchRange == 1) return MEDIUM_RANGE_KM;
  return std::numeric_limits<double>::infinity();
}

double Player::distanceKm(const plat::math::Vec3& a, const plat::math::Vec3& b) {
  double la = length(a), lb = length(b);
  if (!hasDirection(la) || !hasDirection(lb)) return 0.0;
  double cosine =
      (static_cast<double>(a.x) * b.x + static_cast<double>(a.y) * b.y + static_cast<double>(a.z) * b.z) /
      (la * lb);
  // Rounding can carry the cosine of nearly equal directions just past 1, where acos gives NaN. A
  // right angle gives about 10007 km.
  return std::acos(std::clamp(cosine, -1.0, 1.0)) * EARTH_RADIUS_KM;
}

bool Player::sameKeyword(const std::string& a, const std::string& b) {
  // Sizes come first, as std::equal would otherwise read past the end of a shorter b.
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char p, char q) { return folded(p) == folded(q); });
}
