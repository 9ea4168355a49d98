#include "tools/webhost/AddressQuota.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cstring>

namespace {

constexpr int64_t kHour = 3600;
// The bucket of the addresses that came after the table was full.
const char kOthers[] = "";

}  // namespace

AddressQuota::AddressQuota(int perHour) : perHour(perHour) {}

std::string AddressQuota::keyOf(const std::string& address) {
  in6_addr ip{};
  if (inet_pton(AF_INET6, address.c_str(), &ip) != 1) return address;
  char text[INET6_ADDRSTRLEN] = "";
  if (IN6_IS_ADDR_V4MAPPED(&ip)) {
    inet_ntop(AF_INET, &ip.s6_addr[12], text, sizeof text);
    return text;
  }
  std::memset(&ip.s6_addr[8], 0, 8);
  inet_ntop(AF_INET6, &ip, text, sizeof text);
  return text;
}

int64_t AddressQuota::levelOf(const Bucket& b, int64_t now) const {
  const int64_t elapsed = std::clamp<int64_t>(now - b.at, 0, kHour);
  return std::min(perHour * kHour, b.level + elapsed * perHour);
}

AddressQuota::Bucket& AddressQuota::bucketOf(const std::string& address, int64_t now) {
  const std::string sender = keyOf(address);
  auto found = buckets.find(sender);
  if (found == buckets.end()) {
    // A full bucket is as good as none: those are forgotten, at most once a minute.
    if (buckets.size() >= MAX_ADDRESSES && now >= nextForgetting) {
      nextForgetting = now + 60;
      std::erase_if(buckets,
                    [&](const auto& entry) { return levelOf(entry.second, now) >= perHour * kHour; });
    }
    const std::string key = buckets.size() >= MAX_ADDRESSES ? std::string(kOthers) : sender;
    found = buckets.try_emplace(key, Bucket{perHour * kHour, now}).first;
  }
  Bucket& b = found->second;
  b.level = levelOf(b, now);
  b.at = std::max(b.at, now);
  return b;
}

bool AddressQuota::take(const std::string& address, int64_t now, int count) {
  Bucket& b = bucketOf(address, now);
  if (b.level < count * kHour) return false;
  b.level -= count * kHour;
  return true;
}

int AddressQuota::left(const std::string& address, int64_t now) {
  return static_cast<int>(bucketOf(address, now).level / kHour);
}
