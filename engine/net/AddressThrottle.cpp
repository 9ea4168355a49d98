#include "engine/net/AddressThrottle.h"

bool AddressThrottle::allow(uint32_t ip, double now) {
  while (!starts.empty() && starts.front().first + period <= now) {
    auto it = since.find(starts.front().second);
    if (it != since.end() && it->second == starts.front().first) since.erase(it);
    starts.pop_front();
  }
  if (since.count(ip) != 0 || since.size() >= capacity) return false;
  since.emplace(ip, now);
  starts.emplace_back(now, ip);
  return true;
}
