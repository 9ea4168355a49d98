#include <gtest/gtest.h>
#include <netdb.h>

#include <cerrno>

#include "platform/Net.h"

namespace {

TEST(Net, ErrorCodesAreNamedAndUnknownOnesFallBackToTheirNumber) {
  EXPECT_EQ(plat::net::errorName(EADDRINUSE), "EADDRINUSE");
  EXPECT_EQ(plat::net::errorName(EWOULDBLOCK), "EAGAIN");  // one code on this system
  EXPECT_EQ(plat::net::errorName(ECONNREFUSED), "ECONNREFUSED");
  EXPECT_EQ(plat::net::errorName(EAI_NONAME), "EAI_NONAME");
  EXPECT_EQ(plat::net::errorName(EAI_AGAIN), "EAI_AGAIN");
  EXPECT_EQ(plat::net::errorName(99999), "error 99999");
  EXPECT_EQ(plat::net::errorName(-999), "error -999");
}

TEST(Net, DottedQuadsAreReadStrictly) {
  uint32_t ip = 0;
  ASSERT_TRUE(plat::net::parseDottedQuad("192.168.1.20", &ip));
  EXPECT_EQ(ip, 0x1401A8C0u);
  for (const char* bad : {"192.168.1", "192.168.1.256", "192.168.1.20 ", "0x7f.0.0.1", "", "a.b.c.d"})
    EXPECT_FALSE(plat::net::parseDottedQuad(bad, &ip)) << bad;
}

}  // namespace
