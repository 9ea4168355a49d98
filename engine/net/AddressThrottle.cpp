#include "engine/net/AddressThrottle.h"

bool AddressThrottle::allow(uint64_t address, double now) {
  // Each entry of `starts` names a live period of `since` until that period ends.
  auto forgetFront = [this] {
    since.erase(starts.front().second);
    starts.pop_front();
  };
  while (!starts.empty() && starts.front().first + period <= now) forgetFront();
  if (since.count(address) != 0) return false;
  if (since.size() >= capacity) {
    if (whenFull == WhenFull::Wait || starts.empty()) return false;
    forgetFront();
  }
  since.emplace(address, now);
  starts.emplace_back(now, address);
  return true;
}
