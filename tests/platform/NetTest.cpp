/*
 * Covers error names, address parsing and UDP sockets, the latter by sending real datagrams
 * between two sockets over loopback. In the socket tests a server bound to the wildcard address
 * receives from a player bound to one loopback address, and the addresses seen at each end are
 * compared. Ports are chosen by the system, so they are read back before anything is sent.
 */
#include <gtest/gtest.h>
#include <net/if.h>
#include <netdb.h>

#include <cerrno>
#include <memory>

#include "platform/Net.h"

namespace {

TEST(Net, ErrorCodesAreNamedAndUnknownOnesFallBackToTheirNumber) {
  EXPECT_EQ(plat::net::errorName(EADDRINUSE), "EADDRINUSE");
  EXPECT_EQ(plat::net::errorName(EWOULDBLOCK), "EAGAIN");  // one code on this system
  EXPECT_EQ(plat::net::errorName(ECONNREFUSED), "ECONNREFUSED");
  // The resolver's EAI codes are negative on this system and errno values positive, so one
  // function can name both without a clash.
  EXPECT_EQ(plat::net::errorName(EAI_NONAME), "EAI_NONAME");
  EXPECT_EQ(plat::net::errorName(EAI_AGAIN), "EAI_AGAIN");
  EXPECT_EQ(plat::net::errorName(99999), "error 99999");
  EXPECT_EQ(plat::net::errorName(-999), "error -999");
}

TEST(Net, DottedQuadsAreReadStrictly) {
  uint32_t ip = 0;
  ASSERT_TRUE(plat::net::parseDottedQuad("192.168.1.20", &ip));
  // The first part sits in the lowest byte: 192 is C0, 168 is A8, 1 is 01 and 20 is 14.
  EXPECT_EQ(ip, 0x1401A8C0u);
  for (const char* bad : {"192.168.1", "192.168.1.256", "192.168.1.20 ", "0x7f.0.0.1", "", "a.b.c.d"})
    EXPECT_FALSE(plat::net::parseDottedQuad(bad, &ip)) << bad;
}

// Port 0 asks the system for a free port, so tests do not collide with each other or with running
// programs. The socket does not block, so callers wait for readability before they receive.
std::unique_ptr<plat::net::UdpSocket> boundSocket(uint32_t ip) {
  int error = 0;
  auto s = plat::net::UdpSocket::open(&error);
  EXPECT_EQ(error, 0);
  EXPECT_EQ(s->setNonBlocking(true), 0);
  EXPECT_EQ(s->bind({ip, 0}), 0);
  return s;
}

// On the wildcard address only the datagram itself says which of the machine's addresses it was
// sent to; loopback answers on every 127.x.y.z.
TEST(Net, ASocketOnEveryAddressTellsWhichOneEachDatagramWasSentTo) {
  auto server = boundSocket(0);
  // Turned on before anything is sent, so that every datagram received carries its destination.
  ASSERT_EQ(server->setReceiveDestination(true), 0);
  plat::net::Endpoint at;
  ASSERT_EQ(server->localEndpoint(&at), 0);
  auto player = boundSocket(0x0100007F);
  plat::net::Endpoint playerAt;
  ASSERT_EQ(player->localEndpoint(&playerAt), 0);
  EXPECT_FALSE(server->waitReadable(0)) << "nothing was sent yet";

  for (uint32_t to : {0x0100007Fu, 0x0300007Fu}) {  // 127.0.0.1, 127.0.0.3
    const char byte = 'x';
    // Only the port is taken from the server's endpoint, since its address there is the wildcard.
    ASSERT_EQ(player->sendTo(&byte, 1, {to, at.port}), 0);
    ASSERT_TRUE(server->waitReadable(20000));
    char buffer[16];
    plat::net::Endpoint from;
    uint32_t toIp = 0;
    int size = 0, error = 0;
    ASSERT_EQ(server->receiveFrom(buffer, sizeof buffer, &from, &toIp, &size, &error),
              plat::net::UdpSocket::Received::Datagram);
    EXPECT_EQ(size, 1);
    EXPECT_EQ(toIp, to);
    EXPECT_EQ(from.ip, 0x0100007Fu);
    EXPECT_EQ(from.port, playerAt.port);
  }
  // Both datagrams have been read, and neither was delivered twice.
  EXPECT_FALSE(server->waitReadable(0));
}

// An answer by the routing table's choice leaves from the address the table picks; an answer through
// the arrival leaves by the interface the datagram came in on, from the address it was sent to.
TEST(Net, AnAnswerThroughItsArrivalLeavesFromTheAddressTheDatagramCameTo) {
  auto server = boundSocket(0);
  ASSERT_EQ(server->setReceiveDestination(true), 0);
  plat::net::Endpoint at;
  ASSERT_EQ(server->localEndpoint(&at), 0);
  auto player = boundSocket(0x0200007F);  // 127.0.0.2
  plat::net::Endpoint playerAt;
  ASSERT_EQ(player->localEndpoint(&playerAt), 0);
  const char byte = 'x';
  // Server, player and default loopback address all differ here, so the source of an answer shows
  // which rule chose it.
  ASSERT_EQ(player->sendTo(&byte, 1, {0x0300007Fu, at.port}), 0);  // to 127.0.0.3
  ASSERT_TRUE(server->waitReadable(20000));
  char buffer[16];
  plat::net::Endpoint from;
  plat::net::Arrival arrival;
  int size = 0, error = 0;
  ASSERT_EQ(server->receiveFrom(buffer, sizeof buffer, &from, &arrival, &size, &error),
            plat::net::UdpSocket::Received::Datagram);
  EXPECT_EQ(arrival.interfaceIndex, static_cast<int>(if_nametoindex("lo")));
  EXPECT_EQ(arrival.localIp, 0x0300007Fu);
  ASSERT_TRUE(arrival.known());

  struct Case {
    plat::net::Arrival via;
    uint32_t answeredFrom;
  };
  for (const Case& c : {Case{{}, 0x0100007Fu}, Case{arrival, 0x0300007Fu}}) {
    ASSERT_EQ(server->sendTo(&byte, 1, from, c.via), 0);
    ASSERT_TRUE(player->waitReadable(20000));
    plat::net::Endpoint answer;
    // Receives into a separate endpoint, because "from" is still needed as the destination of the
    // second answer.
    ASSERT_EQ(player->receiveFrom(buffer, sizeof buffer, &answer, &size, &error),
              plat::net::UdpSocket::Received::Datagram);
    EXPECT_EQ(answer.ip, c.answeredFrom) << c.via.known();
    EXPECT_EQ(answer.port, at.port);
  }
}

}  // namespace
