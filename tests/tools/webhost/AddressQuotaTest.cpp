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

TEST(AddressQuota, AnIPv6SenderIsItsPrefix) {
  const struct {
    const char* address;
    int bits;
    const char* key;
  } cases[] = {
      {"2001:db8:1:2:3:4:5:6", 64, "2001:db8:1:2::"},
      {"2001:db8:1:2:3:4:5:6", 48, "2001:db8:1::"},
      {"2001:db8:1:ffff::1", 48, "2001:db8:1::"},
      {"2001:db8:1:2:3:4:5:6", 52, "2001:db8:1::"},
      {"2001:db8:1:f000::", 52, "2001:db8:1:f000::"},
      {"2001:db8:1:0fff::", 52, "2001:db8:1::"},
      {"::ffff:10.0.0.2", 48, "10.0.0.2"},
      {"10.0.0.2", 48, "10.0.0.2"},
      {"nonsense", 64, "nonsense"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.address) + "/" + std::to_string(c.bits));
    EXPECT_EQ(AddressQuota::keyOf(c.address, c.bits), c.key);
  }
  AddressQuota site(1, 48);
  EXPECT_TRUE(site.take("2001:db8:1:2::1", 0));
  EXPECT_FALSE(site.take("2001:db8:1:ffff::1", 0));
  EXPECT_TRUE(site.take("2001:db8:2::1", 0));
}

TEST(AddressQuota, WhatARefusedRequestTookComesBackUpToAFullBucket) {
  AddressQuota quota(2);
  EXPECT_TRUE(quota.take("10.0.0.1", 0));
  EXPECT_TRUE(quota.take("10.0.0.1", 0));
  EXPECT_FALSE(quota.take("10.0.0.1", 0));
  quota.giveBack("10.0.0.1", 0);
  EXPECT_TRUE(quota.take("10.0.0.1", 0));
  EXPECT_FALSE(quota.take("10.0.0.1", 0));
  quota.giveBack("10.0.0.1", 0, 5);
  EXPECT_EQ(quota.left("10.0.0.1", 0), 2);
}

// Past its bound the table forgets the sender it saw least recently: a newcomer has a bucket of its
// own, and a sender seen since keeps what it spent.
TEST(AddressQuota, AFullTableForgetsTheSenderLeastRecentlySeen) {
  AddressQuota quota(1);
  for (size_t i = 0; i < AddressQuota::MAX_ADDRESSES; ++i)
    ASSERT_TRUE(quota.take("a" + std::to_string(i), 0));
  EXPECT_FALSE(quota.take("a0", 1));
  EXPECT_TRUE(quota.take("newcomer", 1));
  EXPECT_EQ(quota.remembered(), AddressQuota::MAX_ADDRESSES);
  EXPECT_TRUE(quota.take("another", 1));
  EXPECT_FALSE(quota.take("newcomer", 1));
  EXPECT_FALSE(quota.take("a0", 1));
  // a1 and a2 were seen least recently, and went for the newcomers: as if never seen.
  EXPECT_TRUE(quota.take("a1", 1));
  EXPECT_FALSE(quota.take("a1", 1));
  EXPECT_EQ(quota.remembered(), AddressQuota::MAX_ADDRESSES);
}

}  // namespace
