#include "engine/net/AddressThrottle.h"

bool AddressThrottle::allow(uint64_t address, double now) {
  // Each entry of `starts` names a live period of `since` until that period ends.
  auto forgetFront = [this] {
    since.erase(starts.front().second);
    starts.pop_front();
  };
  while (!starts.empty() && starts.front().first + period <= now) forgetFront();
  auto known = since.find(address);
  if (known != since.end()) {
    if (known->second.used >= perPeriod) return false;
    ++known->second.used;
    return true;
  }
  if (since.size() >= capacity) {
    if (whenFull == WhenFull::Wait || starts.empty()) return false;
    forgetFront();
  }
  since.emplace(address, Period{now, 1});
  starts.emplace_back(now, address);
  return true;
}

bool AddressThrottle::wouldAllow(uint64_t address, double at) const {
  auto known = since.find(address);
  if (known != since.end() && known->second.start + period > at) return known->second.used < perPeriod;
  if (known != since.end() || since.size() < capacity || whenFull == WhenFull::ForgetOldest) return true;
  // Full of addresses: room only where the oldest period is over.
  return !starts.empty() && starts.front().first + period <= at;
}
