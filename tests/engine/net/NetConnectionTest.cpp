/*
 * Exercises a UDP connection class over real loopback sockets: binding, sending, receiving,
 * statistics, simulated loss and delay, and the statistics graph. The clock is the engine's timer,
 * set by hand, so delays and one-second records are exact, while real time passes only in polling
 * for delivery. Random draws come from a seeded generator that the tests run once to predict an
 * outcome and then reseed to replay it. Most tests send numbered datagrams to a connection's bound
 * address and compare the numbers that come out.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "engine/core/Kiv.h"
#include "engine/core/ResourceManager.h"
#include "engine/graphics/FontQuad.h"
#include "engine/graphics/FontQuadCacheEntry.h"
#include "engine/net/NetConnection.h"
#include "engine/net/Packet.h"
#include "engine/screen/Context.h"
#include "platform/Sys.h"
#include "support/FatalError.h"
#include "support/GraphicsFixture.h"
#include "support/TestEngine.h"
#include "support/TestFont.h"

namespace {

const uint32_t kLoopback = 0x0100007F;  // 127.0.0.1 as its bytes lie in memory

// Writes the global engine timer directly, so it moves time for every connection at once, and can
// also move it backwards. An engine must exist first, because kiv is dereferenced.
void setEngineTime(double t) {
  kiv->timer.lastTime = t;
}

// Loopback delivery is quick but not instant: poll until the condition holds (a bound, not a timing).
bool pollUntil(const std::function<bool()>& done) {
  // At least 5000 sleeps of 1 ms, so a condition that never holds fails after some five seconds
  // instead of hanging the run.
  for (int i = 0; i < 5000; ++i) {
    if (done()) return true;
    usleep(1000);
  }
  return false;
}

// The payload is the 4 raw bytes of the number plus one byte for each unit of padding: padding 6
// gives 10 bytes.
void sendNumbered(NetConnection& from, const NetAddress& to, uint32_t number, int padding = 0) {
  Packet p(64);
  p.doBytes(&number, 4);
  for (int i = 0; i < padding; ++i) {
    uint8_t b = static_cast<uint8_t>(i);
    p.doBytes(&b, 1);
  }
  from.sendRaw(p, to);
}

// Starting from 0 matters: a datagram without payload leaves n as it was and so reads as 0.
uint32_t numberOf(Packet* p) {
  uint32_t n = 0;
  p->doBytes(&n, 4);
  return n;
}

// Receives until `count` datagrams have come off the socket, collecting those that pass.
std::vector<uint32_t> receiveAll(NetConnection& c, int count) {
  std::vector<uint32_t> got;
  // packetsIn also counts datagrams that the simulation dropped or holds back, so the wait ends
  // even when none of them pass. Draining comes before the count is checked, so datagrams released
  // by a later clock change are still collected when the count was reached earlier. The count
  // belongs to the current one-second record; moving the clock into another second before the call
  // would start it afresh.
  pollUntil([&] {
    while (true) {
      Packet* p = c.receive();
      if (p == nullptr) break;
      got.push_back(numberOf(p));
      c.releasePacket(p);
    }
    return c.getStats()->packetsIn >= count;
  });
  return got;
}

class NetConnectionTest : public ::testing::Test {
 protected:
  // Runs after the engine member is constructed, so the timer already exists.
  void SetUp() override { setEngineTime(100.0); }
  TestEngine engine;
};

TEST_F(NetConnectionTest, BindingToPortZeroReportsThePortTheSystemChose) {
  NetConnection c(NetAddress(kLoopback, 0));
  EXPECT_TRUE(c.bindAddress.sameIP(NetAddress(kLoopback, 0)));
  EXPECT_GT(c.bindAddress.getPort(), 0);
  std::string log = engine.readFile("VQ4Yorn.log");
  std::string bound =
      "NetConnection::NetConnection(): Bound to address: " + c.bindAddress.toString() + ".\r\n";
  // The later search starts at this position, which proves the order of the log lines and not just
  // their presence.
  size_t binding = log.find("NetConnection::NetConnection(): Binding to address: 127.0.0.1:0.\r\n");
  ASSERT_NE(binding, std::string::npos) << log;
  EXPECT_NE(log.find(bound + "NetConnection::NetConnection(): Done.\r\n", binding), std::string::npos) << log;
}

TEST_F(NetConnectionTest, DatagramsTravelBothWaysWithTheirSenderAndAreCountedWithTheirHeaders) {
  NetConnection a(NetAddress(kLoopback, 0)), b(NetAddress(kLoopback, 0));
  EXPECT_EQ(b.receive(), nullptr);  // an idle socket answers at once

  sendNumbered(a, b.bindAddress, 41, 6);  // 10 bytes
  Packet* in = nullptr;
  ASSERT_TRUE(pollUntil([&] { return (in = b.receive()) != nullptr; }));
  EXPECT_EQ(in->getLength(), 10);
  EXPECT_FALSE(in->isWriting);
  EXPECT_EQ(in->sourceAddress, a.bindAddress);
  EXPECT_EQ(in->timestamp, 100.0);
  EXPECT_EQ(numberOf(in), 41u);
  // Copied out before the packet is released, since the reply below still needs the address.
  NetAddress back = in->sourceAddress;
  b.releasePacket(in);

  Packet empty(8);
  b.sendRaw(empty, back);
  sendNumbered(b, back, 42);
  EXPECT_EQ(receiveAll(a, 2), (std::vector<uint32_t>{0, 42}));  // an empty datagram reads as 0

  const NetStats& sent = *a.getStats();
  // The 28 bytes are an IPv4 header of 20 and a UDP header of 8, added once per datagram. For the
  // two replies, payloads of 0 and 4 give 4 + 2 x 28 = 60 bytes.
  EXPECT_EQ(sent.packetsOut, 1);
  EXPECT_EQ(sent.payloadOut, 10);
  EXPECT_EQ(sent.bytesOut, 10 + 28);
  EXPECT_EQ(sent.packetsIn, 2);
  EXPECT_EQ(sent.payloadIn, 4);
  EXPECT_EQ(sent.bytesIn, 4 + 2 * 28);
  const NetStats& other = *b.getStats();
  EXPECT_EQ(other.packetsIn, 1);
  EXPECT_EQ(other.bytesIn, 38);
  EXPECT_EQ(other.bytesOut, 4 + 2 * 28);
}

TEST_F(NetConnectionTest, AFailedSendIsAWarningByNameAndStillCounted) {
  NetConnection a(NetAddress(kLoopback, 0));
  sendNumbered(a, NetAddress(kLoopback, 0), 7);  // port 0 cannot be sent to
  EXPECT_NE(engine.readFile("VQ4Yorn.log")
                .find("NetConnection::sendRaw(): WARNING: sendto() failed with error EINVAL."),
            std::string::npos);
  EXPECT_EQ(a.getStats()->packetsOut, 1);
  EXPECT_EQ(a.getStats()->bytesOut, 4 + 28);
}

TEST_F(NetConnectionTest, ATakenPortIsFatalWithTheCallAndTheErrorName) {
  NetConnection a(NetAddress(kLoopback, 0));
  std::string message = fatalMessage([&] { NetConnection b(a.bindAddress); });
  EXPECT_EQ(
      message.rfind("Error: EADDRINUSE\n Statement: bind(wsaSocket,address.getSockAddr(),sizeofSockAddr)\n "
                    "Function: NetConnection::NetConnection()\n File: game\\NetConnection\n",
                    0),
      0u)
      << message;
}

TEST_F(NetConnectionTest, TheLossSimulationDropsTheDatagramsItsDrawsPick) {
  NetConnection a(NetAddress(kLoopback, 0)), b(NetAddress(kLoopback, 0));
  b.setSimulation(0.0, 0.0, 0.5);
  // This first pass only predicts: one draw per datagram, kept when the draw scaled to [0, 1) is
  // at least the loss rate of 0.5.
  plat::sys::crtSrand(2024);
  std::vector<uint32_t> expected;
  for (uint32_t i = 0; i < 24; ++i)
    if (plat::sys::crtRand() / 32768.0 >= 0.5) expected.push_back(i);
  // With the check below, makes sure the seed yields both kept and dropped datagrams; otherwise
  // the comparison would prove little.
  ASSERT_GT(expected.size(), 0u);
  ASSERT_LT(expected.size(), 24u);

  // Reseeding must come before the first receive, because the draws are made as datagrams are
  // received, in the order they were sent.
  plat::sys::crtSrand(2024);
  for (uint32_t i = 0; i < 24; ++i) sendNumbered(a, b.bindAddress, i);
  EXPECT_EQ(receiveAll(b, 24), expected);
  EXPECT_EQ(b.getStats()->packetsLost, static_cast<int>(24 - expected.size()));
}

TEST_F(NetConnectionTest, LatencyHoldsDatagramsBackAndJitterReordersThem) {
  NetConnection a(NetAddress(kLoopback, 0)), b(NetAddress(kLoopback, 0));
  b.setSimulation(0.5, 0.0, 0.0);
  for (uint32_t i = 0; i < 2; ++i) sendNumbered(a, b.bindAddress, i);
  EXPECT_EQ(receiveAll(b, 2), std::vector<uint32_t>{});  // both held
  // Received at 100.0 with 0.5 s of latency, both are due at 100.5: still held at 100.49, released
  // at exactly 100.5.
  setEngineTime(100.49);
  EXPECT_EQ(b.receive(), nullptr);
  setEngineTime(100.5);
  EXPECT_EQ(receiveAll(b, 2), (std::vector<uint32_t>{0, 1}));

  // With jitter each datagram is due at its own time; what arrives later can be due earlier.
  setEngineTime(100.0);
  NetConnection c(NetAddress(kLoopback, 0));
  c.setSimulation(0.0, 1.0, 0.0);
  plat::sys::crtSrand(99);
  std::vector<std::pair<double, uint32_t>> due;
  // With jitter on, a datagram uses two draws, loss first and delay second. Skipping the loss draw
  // here would shift every predicted time.
  for (uint32_t i = 0; i < 8; ++i) {
    plat::sys::crtRand();  // the loss draw
    due.push_back({100.0 + 0.0 + plat::sys::crtRand() / 32768.0 * 1.0, i});
  }
  std::stable_sort(due.begin(), due.end());
  // Guards the seed: unless some later datagram is due before number 0, the test might see no
  // reordering.
  ASSERT_NE(due[0].second, 0u);

  plat::sys::crtSrand(99);
  for (uint32_t i = 0; i < 8; ++i) sendNumbered(a, c.bindAddress, i);
  EXPECT_EQ(receiveAll(c, 8), std::vector<uint32_t>{});
  // The clock stops at each predicted time in turn, so a datagram released late or out of order
  // fails at its own step. The prediction has to match the connection's arithmetic to the last
  // bit, since the clock is set to exactly that value.
  for (const auto& [time, number] : due) {
    setEngineTime(time);
    Packet* p = c.receive();
    ASSERT_NE(p, nullptr) << number;
    EXPECT_EQ(numberOf(p), number);
    c.releasePacket(p);
  }
  EXPECT_EQ(c.receive(), nullptr);
}

TEST_F(NetConnectionTest, StatisticsRecordsTileTimeAndKeepTenSeconds) {
  NetConnection a(NetAddress(kLoopback, 0));
  setEngineTime(0.0);
  sendNumbered(a, NetAddress(kLoopback, 0), 1);  // counted in the record of [0, 1]
  setEngineTime(0.75);
  sendNumbered(a, NetAddress(kLoopback, 0), 2);
  EXPECT_EQ(a.getStatsHistory().size(), 1u);
  // The total takes in closed records only, and the record holding both sends is still open.
  EXPECT_EQ(a.totalStats.packetsOut, 0);

  setEngineTime(15.5);  // after an idle gap the records catch up one per call
  std::vector<double> starts;
  NetStats* s = nullptr;
  // The first call closes [0, 1] and opens [1, 2]; the fifteenth opens [15, 16], whose end is the
  // first not below 15.5.
  do {
    s = a.getStats();
    starts.push_back(s->start);
  } while (s->end < 15.5);
  EXPECT_EQ(starts.front(), 1.0);
  EXPECT_EQ(starts.size(), 15u);
  EXPECT_EQ(s->start, 15.0);
  EXPECT_EQ(a.totalStats.packetsOut, 2);  // the first record is closed into the total
  EXPECT_EQ(a.totalStats.bytesOut, 2 * (4 + 28));
  const auto& history = a.getStatsHistory();
  EXPECT_EQ(history.size(), 10u);
  // Ten records ending with the one that starts at 15 leave 6 as the oldest start.
  EXPECT_EQ(history.front()->start, 6.0);
  EXPECT_EQ(history.back().get(), s);
  EXPECT_EQ(a.getStats(), s);  // the current second is still open
}

TEST(NetConnectionGraph, ACounterIsPlottedOverTheRecordsAndLabelledInTheTinyFont) {
  // Uses its own engine with a windowed configuration, as this test draws and reads back pixels.
  TestEngine engine(kWindowedConfig);
  TestFont glyphs;
  kiv->pResourceManager->addResource("fontTiny", glyphs.font.get(), false);
  NetConnection c(NetAddress(kLoopback, 0));
  Context scene;
  auto draw = [&] {
    return drawWith(scene, 0xFF000000,
                    [&] { c.drawStatGraph(-100, 100, 100, -100, "resends", &NetStats::resends); });
  };

  setEngineTime(0.0);
  c.getStats()->resends = 100;
  Picture one = draw();  // a single record: no graph
  EXPECT_EQ(std::count(one.pixels.begin(), one.pixels.end(), 0xFF000000u),
            static_cast<long>(one.pixels.size()));

  setEngineTime(1.5);
  // The clock has passed 1.0, so this call opens a second record; the 100 stays in the closed one
  // and the graph has two points to join.
  c.getStats()->resends = 50;
  // From (-100, -100 + 100 / 125 x 200) to (100, -100 + 50 / 125 x 200): through (0, 20).
  Picture p = draw();
  bool yellow = false;
  // The line's ends lie at heights 60 and -20, so its middle is at 20. One pixel of tolerance each
  // way allows for how the line is rasterized.
  for (int dx = -1; dx <= 1; ++dx)
    for (int dy = -1; dy <= 1; ++dy) yellow |= sameColour(p.at(column(0) + dx, row(20) + dy), 0xFFFFFF00);
  EXPECT_TRUE(yellow);
  EXPECT_PIXEL(p, column(100), row(-20), 0xFFFFFFFFu);         // "100", the last closed second, at the end
  EXPECT_PIXEL(p, column(-100), row(100), 0xFFFFFFFFu);        // "100", the largest, top left
  EXPECT_PIXEL(p, column(-100), row(-100 + 15), 0xFFFFFFFFu);  // the label stands on the bottom
  // Background just left of the label shows that its first glyph starts exactly at the graph's
  // left edge.
  EXPECT_PIXEL(p, column(-100) - 1, row(-100 + 15), 0xFF000000u);
  std::vector<std::string> texts;
  for (KivBase* e = glyphs.font->cacheEntries.firstChild(); e != nullptr; e = e->nextSibling())
    texts.push_back(static_cast<FontQuadCacheEntry*>(e)->text);
  EXPECT_EQ(texts.front(), "resends");
}

}  // namespace
