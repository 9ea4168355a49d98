// How much each sender may do in an hour: a bucket of `perHour` for each sender, which fills again
// at `perHour` an hour, so a burst of a whole hour's worth is taken at once and then a steady pace.
// The senders it remembers are bounded; past that bound the one least recently seen is forgotten
// (a forgotten bucket is a full one), so a crowd of newcomers never spends an honest sender's
// quota. An IPv6 sender is its prefix (a /64 or a /48): a single line or site holds all of those
// and may rotate through them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <list>
#include <string>
#include <unordered_map>

class AddressQuota {
 public:
  static constexpr size_t MAX_ADDRESSES = 100000;

  explicit AddressQuota(int perHour, int ipv6PrefixBits = 64);

  // What a sender's address is counted under: an IPv6 address's prefix of that many bits (an IPv4
  // one written in IPv6 is that IPv4 address), any other text as it stands.
  static std::string keyOf(const std::string& address, int ipv6PrefixBits = 64);

  // True, and taken, when the address has `count` left at the time (seconds since 1970).
  bool take(const std::string& address, int64_t now, int count = 1);
  // What was taken for a request that was then refused, back (never past a full bucket).
  void giveBack(const std::string& address, int64_t now, int count = 1);
  // What the address has left at the time, in whole units.
  int left(const std::string& address, int64_t now);
  size_t remembered() const { return buckets.size(); }

 private:
  // In units of a 3600th, so that a second's refill is whole.
  struct Bucket {
    int64_t level = 0;
    int64_t at = 0;
    std::list<std::string>::iterator used;  // its place in `order`
  };
  Bucket& bucketOf(const std::string& address, int64_t now);

  int64_t perHour;
  int ipv6PrefixBits;
  std::unordered_map<std::string, Bucket> buckets;
  std::list<std::string> order;  // the senders' keys, least recently seen first
};
