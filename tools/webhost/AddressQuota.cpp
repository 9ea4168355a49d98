#include "tools/webhost/AddressQuota.h"

#include <algorithm>

namespace {

constexpr int64_t kHour = 3600;
// The bucket of the addresses that came after the table was full.
const char kOthers[] = "";

}  // namespace

AddressQuota::AddressQuota(int perHour) : perHour(perHour) {}

int64_t AddressQuota::levelOf(const Bucket& b, int64_t now) const {
  const int64_t elapsed = std::clamp<int64_t>(now - b.at, 0, kHour);
  return std::min(perHour * kHour, b.level + elapsed * perHour);
}

AddressQuota::Bucket& AddressQuota::bucketOf(const std::string& address, int64_t now) {
  auto found = buckets.find(address);
  if (found == buckets.end()) {
    // A full bucket is as good as none: those are forgotten, at most once a minute.
    if (buckets.size() >= MAX_ADDRESSES && now >= nextForgetting) {
      nextForgetting = now + 60;
      std::erase_if(buckets,
                    [&](const auto& entry) { return levelOf(entry.second, now) >= perHour * kHour; });
    }
    const std::string key = buckets.size() >= MAX_ADDRESSES ? std::string(kOthers) : address;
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
