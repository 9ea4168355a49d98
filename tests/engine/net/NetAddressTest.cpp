/*
 * Checks how NetAddress turns text into an IPv4 address and port, compares addresses and stores
 * them in sixteen bytes. The constructor is lenient and falls back to port 0 or the cleared
 * address, while isValidText accepts only a complete numeric address with a usable port.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/ByteRecord.h"
#include "engine/net/NetAddress.h"
#include "support/TestEngine.h"

namespace {

TEST(NetAddress, HostAndPortTexts) {
  TestEngine engine;
  struct Case {
    const char* text;
    const char* expected;
  };
  // A port out of range becomes 0. Cut to 16 bits, 99999 would instead turn into 34463, a
  // different valid port.
  for (const Case& c : std::vector<Case>{
           {"1.2.3.4:23006", "1.2.3.4:23006"},
           {"1.2.3.4:", "1.2.3.4:0"},
           {"1.2.3.4", "1.2.3.4:0"},
           {"10.0.0.1:80.9", "10.0.0.1:80"},        // the fraction is dropped
           {"10.0.0.1:1234\r\n", "10.0.0.1:1234"},  // as a reply line ends
           {"localhost:5", "127.0.0.1:5"},
           {"1.2.3.4:99999", "1.2.3.4:0"},  // no port wraps into another
           {"1.2.3.4:junk", "1.2.3.4:0"},
       })
    EXPECT_EQ(NetAddress(std::string(c.text)).toString(), c.expected) << c.text;

  EXPECT_EQ(NetAddress(static_cast<uint32_t>(-1), 23006).toString(), "255.255.255.255:23006");
  EXPECT_EQ(NetAddress(0u, 7).toString(), "0.0.0.0:7");
  NetAddress a("127.0.0.1", 80);
  a.setPort(443);
  EXPECT_EQ(a.getPort(), 443);
  EXPECT_EQ(a.getIP(), 0x0100007Fu);  // the bytes in network order
}

TEST(NetAddress, AFailedLookupIsAFailureAndTheClearedAddress) {
  TestEngine engine;
  // A label longer than a name may have: the resolver refuses it without asking any server.
  const std::string impossible = std::string(100, 'a') + ".example";
  // Starts from a usable address, so the comparison below shows that a failed lookup clears the
  // old value instead of keeping it.
  NetAddress a("127.0.0.1", 80);
  EXPECT_FALSE(a.setBoth(impossible, 80));
  EXPECT_EQ(a, NetAddress());
  EXPECT_EQ(NetAddress(impossible + ":80"), NetAddress());
  EXPECT_NE(
      engine.readFile("VQ4Yorn.log").find("NetAddress::setBoth(): Could not resolve host '" + impossible),
      std::string::npos);
  EXPECT_TRUE(a.setBoth("127.0.0.1", 81));
  EXPECT_EQ(a.toString(), "127.0.0.1:81");
}

TEST(NetAddress, OnlyADottedQuadWithAPortIsValidText) {
  // One line feed at the end is tolerated, and 65535 is the highest port accepted.
  for (const char* good : {"1.2.3.4:80", "10.0.0.1:1234\n", "255.255.255.255:65535"})
    EXPECT_TRUE(NetAddress::isValidText(good)) << good;
  for (const char* bad : {"1.2.3.4", "1.2.3.4:", "1.2.3.4:0", "1.2.3.4:65536", "256.1.1.1:80", "1.2.3:80",
                          "1.2.3.4:80x", "1.2.3.4:80:81", " 1.2.3.4:80", "host:80", "", "1.2.3.4:-80"})
    EXPECT_FALSE(NetAddress::isValidText(bad)) << bad;
}

TEST(NetAddress, EqualityAndTheAddressAlone) {
  // a and b differ only in the port, a and c only in the address.
  NetAddress a(0x04030201u, 80), b(0x04030201u, 81), c(0x05030201u, 80);
  EXPECT_FALSE(a == b);
  EXPECT_TRUE(a.sameIP(b));
  EXPECT_FALSE(a.sameIP(c));
  EXPECT_TRUE(a == NetAddress(0x04030201u, 80));
}

TEST(NetAddress, TheStoredSixteenBytes) {
  // The port is stored high byte first, 59 DE for 23006, the reverse of its order in the master
  // server's datagrams.
  const std::vector<uint8_t> stored = {2, 0, 0x59, 0xDE, 10, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0};
  NetAddress a(std::string("10.0.0.1:23006"));
  // The 0xEE filling exposes any byte that the transfer fails to write, including the zeros at the
  // end.
  std::vector<uint8_t> image(16, 0xEE);
  ByteRecord out(image.data(), image.size(), true);
  a.transfer(out);
  EXPECT_EQ(image, stored);

  // Whatever a file holds in the family and the zero bytes, the address read is an IPv4 address.
  std::vector<uint8_t> edited = stored;
  edited[0] = 0x17;
  edited[15] = 0xFF;
  NetAddress b;
  ByteRecord in(edited.data(), edited.size(), false);
  b.transfer(in);
  EXPECT_EQ(b, a);
  std::vector<uint8_t> again(16);
  ByteRecord rewritten(again.data(), again.size(), true);
  b.transfer(rewritten);
  // The edited bytes aren't carried along: writing the address again restores the regular family
  // and zeros.
  EXPECT_EQ(again, stored);
}

}  // namespace
