/*
 * Pins the datagrams exchanged with the master server byte by byte, in both directions. Expected
 * bytes are put together by hand with small helpers, compared with what the Protocol writers
 * produce, and then given to the readers to check that the values come back. Requests start with
 * four control bytes and a type, while replies start with the type directly. Later additions such
 * as the token are optional tails, told apart by whether bytes remain, so leaving one out is the
 * sole way to say there is none. The malformed tables check that a reader refuses a bad datagram
 * as a whole and leaves the type at -1.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <vector>

#include "engine/net/MasterServerProtocol.h"
#include "engine/net/Packet.h"
#include "support/FatalError.h"
#include "support/TestEngine.h"

using Bytes = std::vector<uint8_t>;
using Protocol = MasterServerProtocol;

namespace {

// The wire's string: its length, then every byte combined with the mask that all sides share.
Bytes wireString(const std::string& text) {
  // For example, "ab" becomes 02 3B 38: the length stays unmasked, 0x61 ^ 0x5A is 0x3B and 0x62 ^
  // 0x5A is 0x38.
  Bytes b{static_cast<uint8_t>(text.size())};
  for (char c : text) b.push_back(static_cast<uint8_t>(c) ^ 0x5A);
  return b;
}

// The left side is taken as a copy, so joining onto shared constants such as kControl leaves them
// unchanged.
Bytes operator+(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Copies the float's four bytes in the order they have in memory, and the expected datagrams use
// that same order.
Bytes floatBytes(float f) {
  uint8_t b[4];
  std::memcpy(b, &f, 4);
  return Bytes(b, b + 4);
}

// Takes only the bytes written so far, not the packet's whole capacity, so a surplus or lacking
// byte fails the comparison.
Bytes written(const Packet& p) {
  return Bytes(p.getBuffer(), p.getBuffer() + p.getLength());
}

std::unique_ptr<Packet> reader(const Bytes& b) {
  return Packet::forReading(b.data(), static_cast<int>(b.size()));
}

const Bytes kControl = {0xFB, 0xFC, 0xFD, 0xFE};
const uint64_t kToken = 0x0807060504030201ull;
// The same number as kToken, lowest byte first. All eight bytes differ, so a swapped order can't
// go unnoticed.
const Bytes kTokenBytes = {1, 2, 3, 4, 5, 6, 7, 8};
const uint32_t kTenZeroZeroOne = 0x0100000A;  // 10.0.0.1 as its bytes lie in memory

// A heartbeat whose every field differs from its default, and its bytes as the layout has them.
Protocol::Heartbeat sampleHeartbeat() {
  // hostingInGame is left unset, because a heartbeat that asks for a reply must not have it.
  Protocol::Heartbeat h;
  h.replyRequested = true;
  h.language = 3;
  h.gameName = "VQ4Yorn";
  h.gameVersion = 3.2;
  h.keywordMatch = true;
  h.location = {1.0f, 0.5f, -1.0f};
  h.searchRange = 2;
  h.playerCount = 0;
  h.maxPlayers = 4;
  h.keyword = "ab";
  return h;
}
// After the type, 0x06 carries the bits for the wanted reply and the keyword match, and 0x03 is
// the language. The location travels as three half floats, low byte first: 0x3C00 is 1, 0x3800 is
// 0.5 and 0xBC00 is -1. This must stay below kControl, since constants in one file are initialised
// in the order they are defined.
const Bytes kSampleHeartbeat = kControl + Bytes{0x01, 0x06, 0x03} + wireString("VQ4Yorn") + floatBytes(3.2f) +
                               Bytes{0x00, 0x3C, 0x00, 0x38, 0x00, 0xBC, 0x02, 0x00, 0x04} + wireString("ab");

class MasterServerProtocolTest : public testing::Test {
 protected:
  TestEngine engine;
};

TEST_F(MasterServerProtocolTest, DatagramsToTheMasterServerHaveTheirLayout) {
  Protocol::Heartbeat h = sampleHeartbeat();
  Packet p(Protocol::PACKET_CAPACITY);
  Protocol::writeHeartbeat(p, h);
  EXPECT_EQ(written(p), kSampleHeartbeat);

  auto r = reader(kSampleHeartbeat);
  Protocol::Request request;
  ASSERT_TRUE(Protocol::readRequest(*r, &request));
  EXPECT_EQ(request.type, Protocol::TYPE_HEARTBEAT);
  const Protocol::Heartbeat& back = request.heartbeat;
  EXPECT_FALSE(back.hostingInGame);
  EXPECT_TRUE(back.replyRequested);
  EXPECT_EQ(back.language, 3);
  EXPECT_EQ(back.gameName, "VQ4Yorn");
  // The version is sent as a four-byte float, so what comes back is 3.2f widened to double, which
  // isn't equal to the double 3.2.
  EXPECT_EQ(back.gameVersion, static_cast<double>(3.2f));
  EXPECT_TRUE(back.keywordMatch);
  EXPECT_EQ(back.location.x, 1.0f);
  EXPECT_EQ(back.location.y, 0.5f);
  EXPECT_EQ(back.location.z, -1.0f);
  EXPECT_EQ(back.searchRange, 2);
  EXPECT_EQ(back.playerCount, 0);
  EXPECT_EQ(back.maxPlayers, 4);
  EXPECT_EQ(back.keyword, "ab");
  EXPECT_EQ(back.token, 0u) << "a game that has none yet sends the heartbeat of games before tokens";

  // The token, once the master server gave one, ends the heartbeat.
  h.token = kToken;
  Packet withToken(Protocol::PACKET_CAPACITY);
  Protocol::writeHeartbeat(withToken, h);
  EXPECT_EQ(written(withToken), kSampleHeartbeat + kTokenBytes);
  auto rt = reader(written(withToken));
  ASSERT_TRUE(Protocol::readRequest(*rt, &request));
  EXPECT_EQ(request.heartbeat.token, kToken);
  EXPECT_EQ(request.heartbeat.keyword, "ab");

  // After the token, the partner that never answered, as a match names a peer.
  h.noShow = NetAddress(kTenZeroZeroOne, 23006);
  Packet withNoShow(Protocol::PACKET_CAPACITY);
  Protocol::writeHeartbeat(withNoShow, h);
  // The address keeps its byte order, while the port goes low byte first: 23006 is 0x59DE, sent as
  // DE 59. The parentheses keep the commas inside the braces from splitting the macro's arguments.
  EXPECT_EQ(written(withNoShow), kSampleHeartbeat + kTokenBytes + (Bytes{10, 0, 0, 1, 0xDE, 0x59}));
  auto rn = reader(written(withNoShow));
  ASSERT_TRUE(Protocol::readRequest(*rn, &request));
  EXPECT_EQ(request.heartbeat.token, kToken);
  EXPECT_EQ(request.heartbeat.noShow.toString(), "10.0.0.1:23006");
  EXPECT_TRUE(Protocol::Heartbeat().noShow == NetAddress()) << "none unless named";

  // A host in game: the first bit of the flag byte, and a player count.
  Protocol::Heartbeat inGame;
  inGame.hostingInGame = true;
  inGame.playerCount = 3;
  Packet q(Protocol::PACKET_CAPACITY);
  Protocol::writeHeartbeat(q, inGame);
  // The fields left alone show their defaults here: empty texts, a location of (0, 0, -1), a
  // search range of 1 and at most 2 players.
  const Bytes inGameWire = kControl + Bytes{0x01, 0x01, 0x00, 0x00} + floatBytes(0.0f) +
                           Bytes{0x00, 0x00, 0x00, 0x00, 0x00, 0xBC, 0x01, 0x03, 0x02, 0x00};
  EXPECT_EQ(written(q), inGameWire);

  // The unregistration carries the token as the heartbeat does; without one it is that of 3.21.
  Packet u(Protocol::PACKET_CAPACITY);
  Protocol::writeUnregister(u, kToken);
  EXPECT_EQ(written(u), kControl + Bytes{0x04} + kTokenBytes);
  auto ru = reader(written(u));
  ASSERT_TRUE(Protocol::readRequest(*ru, &request));
  EXPECT_EQ(request.type, Protocol::TYPE_UNREGISTER);
  EXPECT_EQ(request.token, kToken);
  Packet bare(Protocol::PACKET_CAPACITY);
  Protocol::writeUnregister(bare, 0);
  // A token of 0 isn't written at all, so the datagram ends after its type.
  EXPECT_EQ(written(bare), kControl + Bytes{0x04});
  auto rb = reader(written(bare));
  ASSERT_TRUE(Protocol::readRequest(*rb, &request));
  EXPECT_EQ(request.type, Protocol::TYPE_UNREGISTER);
  // The same request object held kToken from the previous read, so 0 here also shows that a read
  // clears what an earlier datagram left behind.
  EXPECT_EQ(request.token, 0u);

  Packet probe(Protocol::PACKET_CAPACITY);
  Protocol::writeProbe(probe);
  EXPECT_EQ(written(probe), kControl);
  EXPECT_TRUE(Protocol::isProbe(probe));
  // An unregistration begins with the same four bytes, so a probe is recognised by having nothing
  // after them.
  EXPECT_FALSE(Protocol::isProbe(u));
  auto rp = reader(kControl);
  EXPECT_TRUE(Protocol::isProbe(*rp));
  // A probe has no type and isn't a request, so a receiver has to ask isProbe() separately.
  EXPECT_FALSE(Protocol::readRequest(*rp, &request));
}

TEST_F(MasterServerProtocolTest, RepliesOfTheMasterServerHaveTheirLayout) {
  // Pairs a writer call with the exact bytes it must produce. The same bytes serve as input for
  // the reader below, so both directions are held to one layout.
  struct Case {
    const char* what;
    std::function<void(Packet&)> write;
    Bytes wire;
  };
  // The match case's writer captures this by reference, so it must be filled in before the loop
  // runs the writers.
  Protocol::Match match;
  match.youHost = true;
  match.peer = NetAddress(kTenZeroZeroOne, 23006);
  match.peerLocation = {0.0f, 1.0f, 0.0f};
  // The reading part below picks these by index, so the order matters: a new case belongs at the
  // end, or the indices must change with it.
  const Case cases[] = {
      {"error", [](Packet& p) { Protocol::writeError(p, "No games."); },
       Bytes{0x00} + wireString("No games.")},
      {"registered", [](Packet& p) { Protocol::writeRegistered(p, 30.0, 0); },
       Bytes{0x02} + floatBytes(30.0f)},
      {"registered with a token", [](Packet& p) { Protocol::writeRegistered(p, 30.0, kToken); },
       Bytes{0x02} + floatBytes(30.0f) + kTokenBytes},
      {"registered with a token, taking reports",
       [](Packet& p) { Protocol::writeRegistered(p, 30.0, kToken, true); },
       Bytes{0x02} + floatBytes(30.0f) + kTokenBytes + Bytes{0x01}},
      {"match", [&](Packet& p) { Protocol::writeMatch(p, match); },
       Bytes{0x03, 0x01, 10, 0, 0, 1, 0xDE, 0x59, 0x00, 0x00, 0x00, 0x3C, 0x00, 0x00}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Packet p(Protocol::PACKET_CAPACITY);
    c.write(p);
    EXPECT_EQ(written(p), c.wire);
  }

  // One reply object is used for all the reads, so each read must also set the fields that its
  // datagram leaves out.
  Protocol::Reply reply;
  auto r0 = reader(cases[0].wire);
  ASSERT_TRUE(Protocol::readReply(*r0, &reply));
  EXPECT_EQ(reply.type, Protocol::TYPE_ERROR);
  EXPECT_EQ(reply.reason, "No games.");
  auto r2 = reader(cases[1].wire);
  ASSERT_TRUE(Protocol::readReply(*r2, &reply));
  EXPECT_EQ(reply.type, Protocol::TYPE_REGISTERED);
  // 30 is exact as a float, so it can be compared without a tolerance even though it went over the
  // wire in four bytes.
  EXPECT_EQ(reply.interval, 30.0);
  EXPECT_EQ(reply.token, 0u);
  auto rt = reader(cases[2].wire);
  ASSERT_TRUE(Protocol::readReply(*rt, &reply));
  EXPECT_EQ(reply.interval, 30.0);
  EXPECT_EQ(reply.token, kToken);
  EXPECT_FALSE(reply.takesReports) << "as a master server before reports answers";
  auto rr = reader(cases[3].wire);
  ASSERT_TRUE(Protocol::readReply(*rr, &reply));
  EXPECT_EQ(reply.token, kToken);
  EXPECT_TRUE(reply.takesReports);
  auto r3 = reader(cases[4].wire);
  ASSERT_TRUE(Protocol::readReply(*r3, &reply));
  EXPECT_EQ(reply.type, Protocol::TYPE_MATCH);
  EXPECT_TRUE(reply.match.youHost);
  EXPECT_EQ(reply.match.peer.toString(), "10.0.0.1:23006");
  EXPECT_EQ(reply.match.peerLocation.y, 1.0f);
}

TEST_F(MasterServerProtocolTest, AnErrorTextComesWithoutControlCharacters) {
  // Each control character turns into one space, so the length stays the same: the carriage return
  // and line feed become two spaces, and so do 0x7F and 0x01 at the end.
  auto r = reader(Bytes{0x00} + wireString("bad\r\nthing\x7f\x01"));
  Protocol::Reply reply;
  ASSERT_TRUE(Protocol::readReply(*r, &reply));
  EXPECT_EQ(reply.reason, "bad  thing  ");
}

// A reason is read only as long as a line of the session screen holds it; the server's own are cut
// to that length, so they always read.
TEST_F(MasterServerProtocolTest, AnErrorTextIsReadOnlyUpToALine) {
  Protocol::Reply reply;
  // A text of exactly MAX_REASON bytes is still accepted; the limit is inclusive.
  auto fits = reader(Bytes{0x00} + wireString(std::string(Protocol::MAX_REASON, 'x')));
  ASSERT_TRUE(Protocol::readReply(*fits, &reply));
  EXPECT_EQ(reply.reason.size(), static_cast<size_t>(Protocol::MAX_REASON));
  auto longer = reader(Bytes{0x00} + wireString(std::string(1023, 'x')));
  EXPECT_FALSE(Protocol::readReply(*longer, &reply));
  Packet p(Protocol::PACKET_CAPACITY);
  // The writer shortens a long reason instead of failing, so the receiver gets its first
  // MAX_REASON characters.
  Protocol::writeError(p, std::string(200, 'y'));
  auto written200 = reader(written(p));
  ASSERT_TRUE(Protocol::readReply(*written200, &reply));
  EXPECT_EQ(reply.reason, std::string(Protocol::MAX_REASON, 'y'));
}

TEST_F(MasterServerProtocolTest, MalformedRepliesAreRefusedWhole) {
  // A valid match that the variants below start from. It is read successfully at the end of the
  // test, so a refused variant is refused for its one change.
  const Bytes goodMatch = {0x03, 0x00, 10, 0, 0, 1, 0xDE, 0x59, 0x00, 0x00, 0x00, 0x3C, 0x00, 0x00};
  auto matchTo = [&](std::initializer_list<uint8_t> ipAndPort) {
    Bytes b = goodMatch;
    // Index 2 lies past the type and the hosting byte. The six values given replace the four
    // address bytes and the two port bytes.
    std::copy(ipAndPort.begin(), ipAndPort.end(), b.begin() + 2);
    return b;
  };
  // Any ordering comparison with NaN is false, so a check that only rejects values of 0 or less
  // would let it through. Infinity passes such a check as well, hence a case for each.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  // Several cases guard the rule that a meaning has only one form on the wire. No token and no
  // report support are expressed by leaving the bytes out, so a written 0 is refused, and so is
  // anything after the last known byte.
  const struct {
    const char* what;
    Bytes wire;
  } cases[] = {
      {"nothing", {}},
      {"an unknown type", {0x05}},
      {"a negative type", {0x41}},
      {"a request given as a reply", kControl + Bytes{0x04}},
      {"an interval of 0", Bytes{0x02} + floatBytes(0.0f)},
      {"a negative interval", Bytes{0x02} + floatBytes(-5.0f)},
      {"a NaN interval", Bytes{0x02} + floatBytes(nan)},
      {"an infinite interval", Bytes{0x02} + floatBytes(inf)},
      {"a cut interval", {0x02, 0x00, 0x00}},
      {"a cut token", Bytes{0x02} + floatBytes(30.0f) + Bytes(kTokenBytes.begin(), kTokenBytes.end() - 1)},
      {"a token of 0 given outright", Bytes{0x02} + floatBytes(30.0f) + Bytes(8, 0)},
      {"a report byte of 0", Bytes{0x02} + floatBytes(30.0f) + kTokenBytes + Bytes{0x00}},
      {"a report byte of 2", Bytes{0x02} + floatBytes(30.0f) + kTokenBytes + Bytes{0x02}},
      {"a byte after the report byte", Bytes{0x02} + floatBytes(30.0f) + kTokenBytes + Bytes{0x01, 0x01}},
      {"a cut match", Bytes(goodMatch.begin(), goodMatch.end() - 1)},
      {"a byte after the match", goodMatch + Bytes{0x00}},
      {"a match to the wildcard", matchTo({0, 0, 0, 0, 0xDE, 0x59})},
      {"a match to the broadcast address", matchTo({255, 255, 255, 255, 0xDE, 0x59})},
      {"a match to a multicast group", matchTo({224, 0, 0, 1, 0xDE, 0x59})},
      {"a match to port 0", matchTo({10, 0, 0, 1, 0, 0})},
      {"an error text that passes the end", {0x00, 0x05, 'a' ^ 0x5A}},
      {"an error text of the string limit", Bytes{0x00, 0x80, 0x08} + Bytes(1024, 'a' ^ 0x5A)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto r = reader(c.wire);
    Protocol::Reply reply;
    // A value that no reader would set. Finding -1 afterwards proves that the failed read reset
    // the type, so a caller can't act on one left from before.
    reply.type = 99;
    EXPECT_FALSE(Protocol::readReply(*r, &reply));
    EXPECT_EQ(reply.type, -1);
  }
  auto good = reader(goodMatch);
  Protocol::Reply reply;
  EXPECT_TRUE(Protocol::readReply(*good, &reply));
}

TEST_F(MasterServerProtocolTest, MalformedRequestsAreRefusedWhole) {
  auto heartbeatWith = [](const std::function<void(Protocol::Heartbeat&)>& change) {
    Protocol::Heartbeat h = sampleHeartbeat();
    change(h);
    Packet p(Protocol::PACKET_CAPACITY);
    // doBytes takes a pointer to non-const data, hence the cast; kControl is the source of the
    // bytes written here.
    p.doBytes(const_cast<uint8_t*>(kControl.data()), 4);
    int32_t type = Protocol::TYPE_HEARTBEAT;
    p.doInt(type);
    h.transfer(p);  // what a careless writer might send, past the writer's own checks
    return written(p);
  };
  Bytes wrongControl = kSampleHeartbeat;
  wrongControl[3] = 0xFF;
  Bytes nanVersion = kSampleHeartbeat;
  Bytes nanBits = floatBytes(std::numeric_limits<float>::quiet_NaN());
  // The version starts at byte 15: four control bytes, then type, flags and language, then the
  // name's length byte and its seven characters, 4 + 3 + 8 = 15. Changing the sample's name moves
  // this offset.
  std::copy(nanBits.begin(), nanBits.end(), nanVersion.begin() + 15);
  // Each entry is a valid datagram with one thing wrong. The cut and lengthened ones cover every
  // place where an optional tail may begin or end, since the reader decides by the remaining bytes
  // which tails are present.
  const struct {
    const char* what;
    Bytes wire;
  } cases[] = {
      {"nothing", {}},
      {"the control bytes alone (a probe)", kControl},
      {"no control bytes", Bytes(kSampleHeartbeat.begin() + 4, kSampleHeartbeat.end())},
      {"wrong control bytes", wrongControl},
      {"a reply type", kControl + Bytes{0x02} + floatBytes(30.0f)},
      {"an unknown type", kControl + Bytes{0x07}},
      {"a cut heartbeat", Bytes(kSampleHeartbeat.begin(), kSampleHeartbeat.end() - 1)},
      {"a byte after the heartbeat", kSampleHeartbeat + Bytes{0x00}},
      {"a cut token", kSampleHeartbeat + Bytes(kTokenBytes.begin(), kTokenBytes.end() - 1)},
      {"a token of 0 given outright", kSampleHeartbeat + Bytes(8, 0)},
      {"a byte after the token", kSampleHeartbeat + kTokenBytes + Bytes{0x00}},
      {"a cut no-show", kSampleHeartbeat + kTokenBytes + Bytes{10, 0, 0, 1, 0xDE}},
      {"a byte after the no-show", kSampleHeartbeat + kTokenBytes + Bytes{10, 0, 0, 1, 0xDE, 0x59, 0x00}},
      {"a byte after the unregister", kControl + Bytes{0x04, 0x00}},
      {"an unregister's token of 0 given outright", kControl + Bytes{0x04} + Bytes(8, 0)},
      {"a byte after the unregister's token", kControl + Bytes{0x04} + kTokenBytes + Bytes{0x00}},
      {"a NaN version", nanVersion},
      {"a game name of 33 bytes", heartbeatWith([](Protocol::Heartbeat& h) { h.gameName.assign(33, 'g'); })},
      {"a keyword of 17 bytes", heartbeatWith([](Protocol::Heartbeat& h) { h.keyword.assign(17, 'k'); })},
      {"a reply asked for while hosting in game",
       heartbeatWith([](Protocol::Heartbeat& h) { h.hostingInGame = true; })},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto r = reader(c.wire);
    Protocol::Request request;
    // As with replies, a refused request must come back with the type -1 and not with this preset
    // value.
    request.type = 99;
    EXPECT_FALSE(Protocol::readRequest(*r, &request));
    EXPECT_EQ(request.type, -1);
  }
  // The limits themselves are fine.
  auto r = reader(heartbeatWith([](Protocol::Heartbeat& h) {
    // Both texts are at their longest allowed length, one byte below the refused cases of 33 and
    // 17.
    h.gameName.assign(32, 'g');
    h.keyword.assign(16, 'k');
  }));
  Protocol::Request request;
  EXPECT_TRUE(Protocol::readRequest(*r, &request));
}

TEST_F(MasterServerProtocolTest, OnlyAHeartbeatWithTheTokenNamesAPartnerThatNeverAnswered) {
  Protocol::Heartbeat h = sampleHeartbeat();
  // The token stays 0 here. The partner's address comes after the token on the wire, so without
  // one its six bytes would stand where a reader expects the token.
  h.noShow = NetAddress(kTenZeroZeroOne, 23006);
  Packet p(Protocol::PACKET_CAPACITY);
  // fatalMessage runs the call and returns the text of the fatal error it raises. Searching for
  // the condition makes sure that this check stopped the writer and not another one.
  EXPECT_NE(fatalMessage([&] { Protocol::writeHeartbeat(p, h); }).find("Statement: token!=0"),
            std::string::npos);
}

TEST_F(MasterServerProtocolTest, AHeartbeatNeverAsksForAReplyWhileHostingInGame) {
  Protocol::Heartbeat h;
  h.hostingInGame = true;
  // Either flag is fine alone; the writer stops at the pair. The reader refuses the same pair when
  // it arrives from elsewhere, as the table of malformed requests shows.
  h.replyRequested = true;
  Packet p(Protocol::PACKET_CAPACITY);
  EXPECT_NE(fatalMessage([&] { Protocol::writeHeartbeat(p, h); }).find("Statement: !bReplyRequested"),
            std::string::npos);
}

}  // namespace
