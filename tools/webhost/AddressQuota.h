// How much each sender may do in an hour: a bucket of `perHour` for each address, which fills again
// at `perHour` an hour, so a burst of a whole hour's worth is taken at once and then a steady pace.
// The addresses it remembers are bounded; past that bound the newcomers share one bucket. An IPv6
// sender is one /64: a single line or host holds all of those and may rotate through them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>

class AddressQuota {
 public:
  static constexpr size_t MAX_ADDRESSES = 100000;

  explicit AddressQuota(int perHour);

  // What a sender's address is counted under: an IPv6 address's /64 (an IPv4 one written in IPv6 is
  // that IPv4 address), any other text as it stands.
  static std::string keyOf(const std::string& address);

  // True, and taken, when the address has `count` left at the time (seconds since 1970).
  bool take(const std::string& address, int64_t now, int count = 1);
  // What the address has left at the time, in whole units.
  int left(const std::string& address, int64_t now);
  size_t remembered() const { return buckets.size(); }

 private:
  // In units of a 3600th, so that a second's refill is whole.
  struct Bucket {
    int64_t level = 0;
    int64_t at = 0;
  };
  Bucket& bucketOf(const std::string& address, int64_t now);
  int64_t levelOf(const Bucket& b, int64_t now) const;

  int64_t perHour;
  std::unordered_map<std::string, Bucket> buckets;
  int64_t nextForgetting = INT64_MIN;
};
