#include <gtest/gtest.h>

#include <string>

#include "tools/webhost/AddressQuota.h"

namespace {

TEST(AddressQuota, EachAddressHasItsHourFilledAgainAtItsPace) {
  // 4 an hour: one more every 900 s. An IPv6 sender is its /64; an IPv4 address written in IPv6 is
  // that address.
  const struct {
    const char* address;
    int64_t at;
    int count;
    bool taken;
  } steps[] = {
      {"10.0.0.1", 0, 1, true},
      {"10.0.0.1", 0, 3, true},
      {"10.0.0.1", 1, 1, false},
      {"10.0.0.2", 1, 4, true},
      {"10.0.0.1", 899, 1, false},
      {"10.0.0.1", 900, 1, true},
      {"10.0.0.1", 901, 1, false},
      {"10.0.0.1", 4500, 4, true},
      {"10.0.0.1", 4501, 1, false},
      {"10.0.0.1", 100000, 5, false},
      {"10.0.0.1", 100000, 4, true},
      {"10.0.0.2", 2701, 3, true},
      {"10.0.0.2", 2701, 1, false},
      {"::ffff:10.0.0.2", 2701, 1, false},
      {"2001:db8::1", 0, 4, true},
      {"2001:db8::ffff:0:1", 1, 1, false},
      {"2001:db8:0:0:ffff:ffff:ffff:ffff", 1, 1, false},
      {"2001:db8:0:1::1", 1, 1, true},
  };
  AddressQuota quota(4);
  for (const auto& s : steps) {
    SCOPED_TRACE(std::string(s.address) + " at " + std::to_string(s.at));
    EXPECT_EQ(quota.take(s.address, s.at, s.count), s.taken);
  }
  EXPECT_EQ(quota.left("10.0.0.3", 0), 4);
}

TEST(AddressQuota, RemembersABoundedNumberOfAddresses) {
  AddressQuota quota(1);
  for (size_t i = 0; i < AddressQuota::MAX_ADDRESSES + 10; ++i) quota.take("a" + std::to_string(i), 0);
  EXPECT_LE(quota.remembered(), AddressQuota::MAX_ADDRESSES + 1);
  // The newcomers share one bucket, which is spent.
  EXPECT_FALSE(quota.take("newcomer", 0));
  // An hour later every bucket is full again and forgotten to make room.
  EXPECT_TRUE(quota.take("newcomer", 3600));
  EXPECT_LT(quota.remembered(), 10u);
}

}  // namespace
