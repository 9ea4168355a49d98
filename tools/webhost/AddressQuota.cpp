/*
 * Meters senders by buckets in a map, with a list ordering their keys by last use. take, giveBack
 * and left all go through bucketOf, which finds or makes the bucket, moves it to the list's end
 * and refills it. Even a refused take or a call to left thus counts as use and may evict another
 * sender.
 */
#include "tools/webhost/AddressQuota.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cstring>

namespace {

constexpr int64_t kHour = 3600;

}  // namespace

AddressQuota::AddressQuota(int perHour, int ipv6PrefixBits)
    : perHour(perHour), ipv6PrefixBits(ipv6PrefixBits) {}

std::string AddressQuota::keyOf(const std::string& address, int ipv6PrefixBits) {
  in6_addr ip{};
  if (inet_pton(AF_INET6, address.c_str(), &ip) != 1) return address;
  char text[INET6_ADDRSTRLEN] = "";
  if (IN6_IS_ADDR_V4MAPPED(&ip)) {
    inet_ntop(AF_INET, &ip.s6_addr[12], text, sizeof text);
    return text;
  }
  const int bits = std::clamp(ipv6PrefixBits, 0, 128);
  for (int i = 0; i < 16; ++i) {
    // For 60 bits, byte 7 keeps 4: 0xff00 >> 4 ends in 0xf0; byte 8 keeps none.
    const int kept = std::clamp(bits - i * 8, 0, 8);
    ip.s6_addr[i] &= static_cast<uint8_t>(0xff00u >> kept);
  }
  inet_ntop(AF_INET6, &ip, text, sizeof text);
  return text;
}

AddressQuota::Bucket& AddressQuota::bucketOf(const std::string& address, int64_t now) {
  const std::string sender = keyOf(address, ipv6PrefixBits);
  auto found = buckets.find(sender);
  if (found == buckets.end()) {
    if (buckets.size() >= MAX_ADDRESSES) {
      // Erased before the pop, as the key is read from the list's front.
      buckets.erase(order.front());
      order.pop_front();
    }
    order.push_back(sender);
    found = buckets.try_emplace(sender, Bucket{perHour * kHour, now, std::prev(order.end())}).first;
  } else {
    order.splice(order.end(), order, found->second.used);
  }
  Bucket& b = found->second;
  // At 10 an hour, 360 seconds add 3600, one unit; a clock set back adds none.
  const int64_t elapsed = std::clamp<int64_t>(now - b.at, 0, kHour);
  b.level = std::min(perHour * kHour, b.level + elapsed * perHour);
  // Never moves back, so no second is refilled twice.
  b.at = std::max(b.at, now);
  return b;
}

bool AddressQuota::take(const std::string& address, int64_t now, int count) {
  Bucket& b = bucketOf(address, now);
  if (b.level < count * kHour) return false;
  b.level -= count * kHour;
  return true;
}

void AddressQuota::giveBack(const std::string& address, int64_t now, int count) {
  Bucket& b = bucketOf(address, now);
  b.level = std::min(perHour * kHour, b.level + count * kHour);
}

int AddressQuota::left(const std::string& address, int64_t now) {
  return static_cast<int>(bucketOf(address, now).level / kHour);
}
