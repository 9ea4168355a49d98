#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/net/NetConnection.h"
#include "engine/net/Packet.h"
#include "support/ManualPage.h"
#include "support/Poll.h"
#include "support/TestEngine.h"
#include "tools/common/ServiceOptions.h"
#include "tools/masterserver/MasterServer.h"
#include "tools/masterserver/MasterSocket.h"

using Protocol = MasterServerProtocol;
using plat::math::Vec3;

namespace {

const uint32_t kLoopback = 0x0100007F;

NetAddress player(int n) {
  return NetAddress(0x0100000A + (static_cast<uint32_t>(n) << 24), 20000 + n);  // 10.0.0.n
}

// A point on the equator, that many km east of a fixed one.
Vec3 equator(double km) {
  double angle = km / Player::EARTH_RADIUS_KM;
  return {static_cast<float>(std::sin(angle)), static_cast<float>(std::cos(angle)), 0.0f};
}

// Where a player who never chose a country is.
const Vec3 kUnset{0.0f, 0.0f, -1.0f};

Protocol::Heartbeat at(Protocol::Heartbeat h, const Vec3& location) {
  h.location = location;
  return h;
}

Protocol::Heartbeat waiting(double km = 0.0, int range = 1, int maxPlayers = 2) {
  Protocol::Heartbeat h;
  h.gameName = "VQ4Yorn";
  h.gameVersion = 3.21;
  h.location = equator(km);
  h.searchRange = range;
  h.maxPlayers = maxPlayers;
  return h;
}

Protocol::Heartbeat hosting(int playerCount, int maxPlayers) {
  Protocol::Heartbeat h = waiting(0.0, 1, maxPlayers);
  h.hostingInGame = true;
  h.playerCount = playerCount;
  return h;
}

Protocol::Heartbeat withKeyword(Protocol::Heartbeat h, const char* keyword) {
  h.keywordMatch = true;
  h.keyword = keyword;
  return h;
}

Protocol::Heartbeat asking(Protocol::Heartbeat h) {
  h.replyRequested = true;
  return h;
}

// A game of the version that may report a partner that never answered.
Protocol::Heartbeat reporting(Protocol::Heartbeat h) {
  h.gameVersion = 3.22;
  return h;
}

Protocol::Heartbeat naming(Protocol::Heartbeat h, const NetAddress& noShow) {
  h.noShow = noShow;
  return h;
}

// The i-th of n points spread over the globe, thousands of km from each other for n below 100.
Vec3 spread(int i, int n) {
  const double z = 1.0 - 2.0 * (i + 0.5) / n, r = std::sqrt(1.0 - z * z);
  const double turn = M_PI * (3.0 - std::sqrt(5.0)) * (i + 0.5);
  return {static_cast<float>(r * std::cos(turn)), static_cast<float>(r * std::sin(turn)),
          static_cast<float>(z)};
}

struct Sent {
  NetAddress to;
  Protocol::Reply reply;
};

class MasterServerTest : public testing::Test {
 protected:
  void start() {
    given.clear();
    server = std::make_unique<MasterServer>(options, [this](Packet& datagram, const NetAddress& to) {
      auto copy = Packet::forReading(datagram.getBuffer(), datagram.getLength());
      Sent s{to, {}};
      EXPECT_TRUE(Protocol::readReply(*copy, &s.reply));
      if (s.reply.type == Protocol::TYPE_REGISTERED) given[to.toString()] = s.reply.token;
      sent.push_back(s);
    });
  }

  // A heartbeat as it stands: what a forged source sends, whose sender never reads the replies.
  void heartbeat(const NetAddress& from, Protocol::Heartbeat h, double now) {
    Packet p(Protocol::PACKET_CAPACITY);
    Protocol::writeHeartbeat(p, h);
    deliver(p, from, now);
  }

  // A player that reads its replies, as the game does: the first heartbeat of a socket has no
  // token, and the registered reply to it gives the one that it sends at once and from then on.
  // The registered replies that this reads are taken out of what was sent.
  void play(const NetAddress& from, Protocol::Heartbeat h, double now) {
    if (given.count(from.toString()) == 0) {
      Protocol::Heartbeat first = h;
      first.replyRequested = !h.hostingInGame;
      first.noShow = NetAddress();  // only a heartbeat with the token may carry it
      heartbeat(from, first, now);
      takeRegistered(from);
      if (given.count(from.toString()) == 0) return;  // refused
    }
    h.token = given[from.toString()];
    heartbeat(from, h, now);
  }

  void takeRegistered(const NetAddress& from) {
    std::erase_if(sent,
                  [&](const Sent& s) { return s.to == from && s.reply.type == Protocol::TYPE_REGISTERED; });
  }

  // As the game unregisters: with the token it was given, if any.
  void unregister(const NetAddress& from, double now) {
    auto held = given.find(from.toString());
    unregister(from, held != given.end() ? held->second : 0, now);
  }

  void unregister(const NetAddress& from, uint64_t token, double now) {
    Packet p(Protocol::PACKET_CAPACITY);
    Protocol::writeUnregister(p, token);
    deliver(p, from, now);
  }

  void deliver(const Packet& p, const NetAddress& from, double now) {
    auto received = Packet::forReading(p.getBuffer(), p.getLength());
    received->sourceAddress = from;
    server->handle(*received, now);
  }

  std::vector<Sent> take() { return std::exchange(sent, {}); }

  // The two matches of a pairing, the host's first.
  void expectMatch(const NetAddress& host, const NetAddress& joiner) {
    std::vector<Sent> got = take();
    ASSERT_EQ(got.size(), 2u);
    if (!(got[0].to == host)) std::swap(got[0], got[1]);
    for (int i = 0; i < 2; ++i) {
      EXPECT_EQ(got[i].reply.type, Protocol::TYPE_MATCH);
      EXPECT_EQ(got[i].reply.match.youHost, i == 0);
    }
    EXPECT_EQ(got[0].to.toString(), host.toString());
    EXPECT_EQ(got[0].reply.match.peer.toString(), joiner.toString());
    EXPECT_EQ(got[1].to.toString(), joiner.toString());
    EXPECT_EQ(got[1].reply.match.peer.toString(), host.toString());
  }

  TestEngine engine;
  MasterServer::Options options;
  std::unique_ptr<MasterServer> server;
  std::vector<Sent> sent;
  std::map<std::string, uint64_t> given;  // the last token sent to each address
};

TEST_F(MasterServerTest, ListsAPlayerOnlyOnceItsHeartbeatCarriesTheTokenOfItsAddress) {
  start();
  heartbeat(player(1), asking(waiting()), 0.0);
  std::vector<Sent> got = take();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].to.toString(), player(1).toString());
  EXPECT_EQ(got[0].reply.type, Protocol::TYPE_REGISTERED);
  EXPECT_EQ(got[0].reply.interval, options.interval);
  const uint64_t token = got[0].reply.token;
  EXPECT_NE(token, 0u);
  EXPECT_TRUE(server->getEntries().empty()) << "nothing is kept before the token comes back";

  // Without a reply asked for, a heartbeat with the token is not answered; without the token it is.
  Protocol::Heartbeat shown = waiting();
  shown.token = token;
  heartbeat(player(1), shown, 1.0);
  EXPECT_TRUE(take().empty());
  ASSERT_EQ(server->getEntries().size(), 1u);
  EXPECT_EQ(server->find(player(1))->firstSeen, 1.0);
  heartbeat(player(1), shown, 20.0);
  EXPECT_EQ(server->find(player(1))->lastSeen, 20.0);
  heartbeat(player(1), asking(shown), 21.0);
  got = take();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].reply.token, token) << "an address keeps its token";

  // What others send in its name changes nothing: not its heartbeat, nor when it was last heard of.
  const struct {
    const char* what;
    NetAddress from;
    uint64_t token;
  } forged[] = {
      {"no token", player(1), 0},
      {"a guessed token", player(1), token ^ 1},
      {"its token from another port", NetAddress(player(1).getIP(), 40000), token},
      {"its token from another address", player(2), token},
  };
  for (const auto& f : forged) {
    SCOPED_TRACE(f.what);
    Protocol::Heartbeat h = withKeyword(waiting(), "changed");
    h.token = f.token;
    heartbeat(f.from, h, 30.0);
    got = take();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].to.toString(), f.from.toString()) << "the answer goes to the address named";
    EXPECT_EQ(got[0].reply.type, Protocol::TYPE_REGISTERED);
    EXPECT_EQ(got[0].reply.token == token, f.from == player(1));
    EXPECT_EQ(server->getEntries().size(), 1u);
    EXPECT_FALSE(server->find(player(1))->heartbeat.keywordMatch);
    EXPECT_EQ(server->find(player(1))->lastSeen, 21.0);
  }

  // Another master server (this one started again) gives other tokens.
  auto again = std::make_unique<MasterServer>(options, [](Packet&, const NetAddress&) {});
  EXPECT_NE(again->tokenFor(player(1)), server->tokenFor(player(1)));
}

// Forged sources, which never read what is sent to them, against two honest players who read
// their replies: the honest two still meet each other, and nothing of the forged ones is listed.
TEST_F(MasterServerTest, ForgedPlayersThatNeverReadTheirRepliesAreNeitherListedNorMatched) {
  const NetAddress ann(0x0A0A0A0Au, 30001), bob(0x0B0B0B0Bu, 30002);  // 10.10.10.10, 11.11.11.11
  const struct {
    const char* what;
    int addresses, perAddress;
    bool hostingGames;
    uint64_t guess;  // what the forged heartbeats carry
  } cases[] = {
      {"8 waiting players from one address", 1, 8, false, 0},
      {"200 waiting players from 200 addresses", 200, 1, false, 0},
      {"4,200 waiting players from 525 addresses, against the list", 525, 8, false, 0},
      {"running games with room from 50 addresses", 50, 1, true, 0},
      {"waiting players with a guessed token", 20, 8, false, 0x0123456789ABCDEFull},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    start();
    std::set<std::string> forged;
    // Over two minutes, beside the first honest player, who waits.
    for (double t = 0.0; t < 120.0; t += 10.0) {
      for (int a = 0; a < c.addresses; ++a)
        for (int p = 0; p < c.perAddress; ++p) {
          NetAddress from(0x0000620Au + (static_cast<uint32_t>(a) << 16), 40000 + p);  // 10.98.a.0
          forged.insert(from.toString());
          Protocol::Heartbeat h = c.hostingGames ? hosting(1, 4) : asking(waiting());
          h.token = c.guess;
          heartbeat(from, h, t);
        }
      play(ann, waiting(), t);
      EXPECT_EQ(server->getEntries().size(), 1u) << "only the honest player at " << t << " s";
    }
    for (const Sent& s : take()) {
      ASSERT_EQ(forged.count(s.to.toString()), 1u) << "an honest player heard " << s.reply.type;
      EXPECT_EQ(s.reply.type, Protocol::TYPE_REGISTERED) << "never a match, never a refusal";
    }
    play(bob, waiting(), 121.0);
    expectMatch(ann, bob);  // the one that waited longer hosts
    EXPECT_TRUE(server->getEntries().empty());
  }
}

// Eight waiting players on one real address that read their replies, send back their tokens,
// heartbeat every 0.2 s and register again the moment they are matched once took every honest
// player (1,600 matches in 40 s). Its players now take part in at most --matches-per-address
// matches a minute, and two honest players who come meanwhile meet each other.
TEST_F(MasterServerTest, PlayersOfOneAddressThatRegisterAgainAtOnceTakeOnlyTheirShareOfMatches) {
  start();
  const uint32_t crowd = 0x0000620Au;  // 10.98.0.0
  const NetAddress ann(0x0A0A0A0Au, 30001), bob(0x0B0B0B0Bu, 30002);
  const double seconds = 120.0;
  int crowdMatched = 0;
  std::map<std::string, std::string> honestMet;  // whom each honest player was sent to
  for (int step = 0; step * 0.2 < seconds; ++step) {
    const double now = step * 0.2;
    std::vector<NetAddress> again;
    for (int p = 0; p < 8; ++p) play(NetAddress(crowd, 40000 + p), waiting(), now);
    // From 2 s and 3 s on, every 10 s, until matched: then they play.
    if (step % 50 == 10 && honestMet.count(ann.toString()) == 0) play(ann, waiting(), now);
    if (step % 50 == 15 && honestMet.count(bob.toString()) == 0) play(bob, waiting(), now);
    for (const Sent& s : take()) {
      if (s.reply.type != Protocol::TYPE_MATCH) continue;
      if (s.to.getIP() == crowd) {
        ++crowdMatched;
        again.push_back(s.to);
      } else {
        EXPECT_EQ(honestMet.count(s.to.toString()), 0u) << "matched once";
        honestMet[s.to.toString()] = s.reply.match.peer.toString();
      }
    }
    for (const NetAddress& a : again) play(a, waiting(), now);
    take();
  }
  EXPECT_EQ(honestMet[ann.toString()], bob.toString());
  EXPECT_EQ(honestMet[bob.toString()], ann.toString());
  // A full bucket at the start, then its pace.
  const int share = options.matchesPerAddress;
  EXPECT_LE(crowdMatched, share + static_cast<int>(share * seconds / MatchHistory::PERIOD) + 1);
  EXPECT_GE(crowdMatched, share) << "a household still meets its share";
}

// A game whose partner never answered comes back on its socket to wait: the master server does not
// match it again with that address for a few minutes, but with another. A running game takes the
// players of one address one after another. An address past its matches keeps its players listed,
// offered again once a heartbeat finds its matches come back.
TEST_F(MasterServerTest, AGameThatComesBackIsNotMatchedAgainWithTheAddressItMet) {
  start();
  const NetAddress ann = player(1), silent = player(2), bob = player(3);
  play(silent, waiting(), 0.0);
  play(ann, waiting(), 1.0);
  expectMatch(silent, ann);  // the one that never answers
  play(ann, waiting(), 10.0);
  play(silent, waiting(), 10.0);
  EXPECT_TRUE(take().empty()) << "not the same pair again";
  EXPECT_NE(server->find(ann), nullptr);
  unregister(silent, 11.0);
  play(bob, waiting(), 12.0);
  expectMatch(ann, bob);
  // After the pause the two may meet again.
  play(silent, waiting(), 1.0 + MatchHistory::PAIR_PAUSE - 1.0);
  play(ann, waiting(), 1.0 + MatchHistory::PAIR_PAUSE - 0.5);
  EXPECT_TRUE(take().empty());
  play(ann, waiting(), 1.0 + MatchHistory::PAIR_PAUSE + 0.5);
  expectMatch(silent, ann);

  // Two players of one household join one running game; the first, back to wait, is not sent there
  // again.
  start();
  const NetAddress game = player(5), first(player(6).getIP(), 1), second(player(6).getIP(), 2);
  play(game, hosting(1, 4), 0.0);
  play(first, waiting(), 1.0);
  expectMatch(game, first);
  play(second, waiting(), 2.0);
  expectMatch(game, second);
  play(first, waiting(), 10.0);
  EXPECT_TRUE(take().empty());
  EXPECT_NE(server->find(first), nullptr);

  // One address's four matches at once: its fifth player waits listed and is offered to nobody until
  // its address has a match again, which its heartbeat finds.
  start();
  const uint32_t busy = 0x0700000A;  // 10.0.0.7
  for (int i = 0; i < options.matchesPerAddress; ++i) {
    play(NetAddress(busy, 100 + i), waiting(), 0.0);
    play(player(20 + i), waiting(), 0.0);
    expectMatch(NetAddress(busy, 100 + i), player(20 + i));
  }
  const NetAddress fifth(busy, 200);
  play(fifth, waiting(), 1.0);
  play(player(30), waiting(), 2.0);
  EXPECT_TRUE(take().empty());
  EXPECT_NE(server->find(fifth), nullptr);
  EXPECT_NE(server->find(player(30)), nullptr);
  play(fifth, waiting(), 14.0);  // short of a match's worth: 14 s of a minute's four
  EXPECT_TRUE(take().empty());
  play(fifth, waiting(), 16.0);
  expectMatch(fifth, player(30));
}

// Placed players on several addresses of an attacker's own register properly, heartbeat every 0.2 s,
// register again the moment they are matched and never answer: they once took every honest player
// without a place, each dead match cost the honest address one of its matches a minute, and a
// player that had passed 64 of them found nobody. Two honest players who report each such partner,
// from two addresses or behind one, meet each of those addresses once at most, keep their matches
// and meet each other.
TEST_F(MasterServerTest, HonestPlayersWhoReportPartnersThatNeverAnswerMeetPastPlacedFakes) {
  const int kFakeAddresses = 9;  // 72 players, more than a search once passed; more than a minute's matches
  const struct {
    const char* what;
    NetAddress ann, bob;
  } cases[] = {
      {"from two addresses", NetAddress(0x0A0A0A0Au, 30001), NetAddress(0x0B0B0B0Bu, 30002)},
      {"behind one address", NetAddress(0x0A0A0A0Au, 30001), NetAddress(0x0A0A0A0Au, 30002)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    start();
    std::vector<NetAddress> fakes;
    std::vector<Protocol::Heartbeat> fakeBeats;
    for (int a = 0; a < kFakeAddresses; ++a)
      for (int p = 0; p < 8; ++p) {
        fakes.emplace_back(0x0000610Au + (static_cast<uint32_t>(a) << 16), 40000 + p);  // 10.97.a.0
        fakeBeats.push_back(at(reporting(waiting(0.0, 0)), spread(static_cast<int>(fakeBeats.size()), 72)));
      }
    std::map<std::string, size_t> fakeAt;
    for (size_t i = 0; i < fakes.size(); ++i) {
      fakeAt[fakes[i].toString()] = i;
      play(fakes[i], fakeBeats[i], 0.0);
    }
    take();
    struct Honest {
      NetAddress at;
      double backAt;  // when its next heartbeat goes: its partner wait after a dead match
      NetAddress missed;
      std::set<uint32_t> fakeAddressesMet;
      int deadMatches = 0;
      bool metOther = false;
    };
    Honest honest[2] = {{c.ann, 0.4, {}, {}}, {c.bob, 0.6, {}, {}}};
    for (double now = 0.2; now < 120.0 && !(honest[0].metOther && honest[1].metOther); now += 0.2) {
      for (size_t i = 0; i < fakes.size(); ++i) play(fakes[i], fakeBeats[i], now);
      for (Honest& h : honest)
        if (h.backAt > 0.0 && now >= h.backAt) {
          h.backAt = 0.0;
          play(h.at, naming(at(reporting(waiting()), kUnset), h.missed), now);
        }
      for (const Sent& s : take()) {
        if (s.reply.type != Protocol::TYPE_MATCH) continue;
        auto fake = fakeAt.find(s.to.toString());
        if (fake != fakeAt.end()) {
          play(s.to, fakeBeats[fake->second], now);  // at once, and never a word to its partner
          continue;
        }
        Honest& h = s.to == c.ann ? honest[0] : honest[1];
        if (s.reply.match.peer == (&h == &honest[0] ? c.bob : c.ann)) {
          h.metOther = true;
          continue;
        }
        ASSERT_EQ(fakeAt.count(s.reply.match.peer.toString()), 1u);
        EXPECT_TRUE(h.fakeAddressesMet.insert(s.reply.match.peer.getIP()).second) << "each address once";
        ++h.deadMatches;
        h.missed = s.reply.match.peer;
        h.backAt = now + 3.0;
      }
    }
    EXPECT_TRUE(honest[0].metOther && honest[1].metOther);
    EXPECT_GT(honest[0].deadMatches + honest[1].deadMatches, options.matchesPerAddress)
        << "the fakes took them more often than an address's matches a minute";
    // What is left of the matches besides the one that met.
    const double spent = c.ann.getIP() == c.bob.getIP() ? 2.0 : 1.0;
    for (const Honest& h : honest)
      EXPECT_GE(server->matchesLeft(h.at.getIP()), options.matchesPerAddress - spent);
    EXPECT_NE(engine.readFile("VQ4Yorn.log").find(" never answered."), std::string::npos);
  }
}

// A report counts only for the last match that the server made of that very player with that very
// partner, within its window, from a game of the version that may report: then the reporter's
// address gets its match back, and its game started again on another port is not matched with the
// partner's address either. Games before that version are not told that they may report.
TEST_F(MasterServerTest, AReportCountsOnlyForTheServersLastMatchOfThatPlayerWithThatPartner) {
  const NetAddress partner = player(1), reporter = player(2);
  const NetAddress partnersOther(partner.getIP(), 9), restarted(reporter.getIP(), reporter.getPort() + 1);
  const struct {
    const char* what;
    double version;
    NetAddress from, named;
    double at;
    bool counts;
  } reports[] = {
      {"its partner", 3.22, reporter, partner, 4.0, true},
      {"its partner, late", 3.22, reporter, partner, 1.0 + MatchHistory::REPORT_WINDOW, false},
      {"another port of its partner", 3.22, reporter, partnersOther, 4.0, false},
      {"a player it never met", 3.22, reporter, player(3), 4.0, false},
      {"its partner, from another port of its address", 3.22, restarted, partner, 4.0, false},
      {"its partner, from a game before reports", 3.21, reporter, partner, 4.0, false},
  };
  for (const auto& r : reports) {
    SCOPED_TRACE(r.what);
    start();
    Protocol::Heartbeat h = waiting();
    h.gameVersion = r.version;
    heartbeat(partner, asking(h), 0.0);
    std::vector<Sent> got = take();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].reply.takesReports, r.version >= 3.22);
    play(partner, h, 0.0);
    play(reporter, h, 1.0);
    expectMatch(partner, reporter);
    play(r.from, naming(withKeyword(h, "alone"), r.named), r.at);
    take();
    if (r.at < 10.0) {
      if (r.counts)
        EXPECT_DOUBLE_EQ(server->matchesLeft(reporter.getIP()), options.matchesPerAddress) << "given back";
      else
        EXPECT_LT(server->matchesLeft(reporter.getIP()), options.matchesPerAddress - 0.5);
    }
    // The reporter's address started again on another port meets the partner's other player only
    // without the report.
    unregister(r.from, r.at);
    play(partnersOther, h, r.at + 1.0);
    play(restarted, h, r.at + 2.0);
    EXPECT_EQ(take().size(), r.counts ? 0u : 2u);
  }
}

// A no-show counts against an address only while its own player, heard waiting again since, has
// not said the same of the reporter: fakes from many addresses that claim the no-show of an honest
// player who played its games (each a session of its own, on a port of its own), or who reports
// them in turn, get it neither withheld nor met after others, and where it reports them in turn
// both sides have their match back. Fakes that come back to wait without a word are withheld once
// three addresses report them, until the reports lapse.
TEST_F(MasterServerTest, FakeReportersNamingAnHonestAddressDoNotGetItWithheld) {
  const uint32_t honestIp = 0x0A0A0A0Au;  // 10.10.10.10
  const struct {
    const char* what;
    bool honestWaitsAgain, honestReports;
  } cases[] = {
      {"the honest player played its games", false, false},
      {"the honest player reports them in turn", true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    start();
    double now = 0.0;
    for (int i = 0; i < 6; ++i) {
      const NetAddress honest(honestIp, 30000 + i);  // a new session each time, within its matches
      const NetAddress fake(0x0000620Au + (static_cast<uint32_t>(i) << 16), 40000);  // 10.98.i.0
      now = 20.0 * i;
      play(honest, reporting(waiting()), now += 1.0);
      play(fake, reporting(waiting()), now += 1.0);
      expectMatch(honest, fake);
      const double matched = now;
      // Each after its partner wait, as a game says it.
      if (c.honestWaitsAgain)
        play(honest, c.honestReports ? naming(reporting(waiting()), fake) : reporting(waiting()),
             matched + 3.0);
      play(fake, naming(reporting(withKeyword(waiting(), fake.toString().c_str())), honest), matched + 3.5);
      now = matched + 3.5;
      take();
      if (c.honestReports) {
        EXPECT_DOUBLE_EQ(server->matchesLeft(fake.getIP()), options.matchesPerAddress)
            << "a match for neither";
        EXPECT_DOUBLE_EQ(server->matchesLeft(honestIp), options.matchesPerAddress);
      }
      if (c.honestWaitsAgain) unregister(honest, now);
    }
    EXPECT_FALSE(server->withheld(honestIp));
    EXPECT_FALSE(server->hasNoShow(honestIp)) << "not met after others";
    play(NetAddress(honestIp, 31000), reporting(waiting()), now += 1.0);
    play(player(5), reporting(waiting()), now += 1.0);
    expectMatch(NetAddress(honestIp, 31000), player(5));
  }

  // A fake address whose players wait again at once is reported by two honest addresses, then a
  // third.
  start();
  const uint32_t fakeIp = 0x0000630Au;  // 10.99.0.0
  double now = 0.0;
  for (int i = 0; i < MatchHistory::WITHHOLD_REPORTERS; ++i) {
    EXPECT_FALSE(server->withheld(fakeIp));
    const NetAddress honest = player(10 + i), fake(fakeIp, 40000 + i);
    play(fake, reporting(waiting()), now += 1.0);
    play(honest, reporting(waiting()), now += 1.0);
    if (i > 0) {
      // An address that others reported is met once no other came for a partner wait.
      EXPECT_TRUE(take().empty());
      play(honest, reporting(waiting()), now += MasterServer::CLEAN_WAIT);
    }
    expectMatch(fake, honest);
    // Each waits again alone (for a friend of its own), so that nothing meets meanwhile.
    const std::string fakesFriend = "f" + std::to_string(i), honestsFriend = "h" + std::to_string(i);
    play(fake, reporting(withKeyword(waiting(), fakesFriend.c_str())), now += 0.5);
    play(honest, naming(reporting(withKeyword(waiting(), honestsFriend.c_str())), fake), now += 3.0);
    take();
  }
  EXPECT_TRUE(server->withheld(fakeIp));
  play(NetAddress(fakeIp, 41000), reporting(waiting()), now += 1.0);
  play(player(20), reporting(waiting()), now += 1.0);
  EXPECT_TRUE(take().empty()) << "offered to nobody";
  play(NetAddress(fakeIp, 41000), reporting(waiting()), now + MatchHistory::NO_SHOW_PERIOD);
  expectMatch(NetAddress(fakeIp, 41000), player(20));
}

// Fakes on four addresses that never answer and name the honest player that waits as the one that
// never answered, before it says the same of them: whether they say it the moment they hear of the
// match or once a partner wait could have passed, the honest address keeps all its matches, and its
// fifth match within the minute is with a second honest player. A fake that spoke too soon never
// waited for its partner: the no-show is its own.
TEST_F(MasterServerTest, FakesThatReportTheHonestPlayerFirstDoNotSpendItsMatches) {
  const struct {
    const char* what;
    double fakeReportsAfter;
    bool fakeCharged;
  } cases[] = {
      {"the moment they hear of the match", 0.1, true},
      {"once a partner wait could have passed", 2.9, false},
  };
  const NetAddress honest(0x0A0A0A0Au, 30000), second(0x0B0B0B0Bu, 30000);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    start();
    double now = 0.0;
    play(honest, reporting(waiting()), now);
    for (int i = 0; i < 4; ++i) {
      const NetAddress fake(0x0000620Au + (static_cast<uint32_t>(i) << 16), 40000);  // 10.98.i.0
      const double matched = now += 0.5;
      play(fake, reporting(waiting()), matched);
      expectMatch(honest, fake);
      // Each then waits again alone (for a friend of its own), so that nothing else meets.
      play(fake, naming(reporting(withKeyword(waiting(), fake.toString().c_str())), honest),
           matched + c.fakeReportsAfter);
      play(honest, naming(reporting(waiting()), fake), now = matched + 3.0);
      EXPECT_TRUE(take().empty());
      EXPECT_EQ(server->hasNoShow(fake.getIP()), c.fakeCharged);
    }
    EXPECT_DOUBLE_EQ(server->matchesLeft(honest.getIP()), options.matchesPerAddress);
    EXPECT_FALSE(server->hasNoShow(honest.getIP()));
    play(second, reporting(waiting()), now += 0.5);
    expectMatch(honest, second);
    EXPECT_LT(now, 60.0) << "within the minute of its matches";
  }
}

// An attacker's players that never answer beside two honest players without a place who report
// each of them after their partner wait: on 32 addresses, registering again from a fresh port the
// moment they are matched, so that no socket of theirs is ever heard again; or eight on each of 16
// addresses, naming the honest partner as the one that never answered the moment they hear of the
// match. Each honest player meets each address at most once, what one of them learnt of an address
// spares the other, and the two meet each other within a minute.
TEST_F(MasterServerTest, FakesOnFreshPortsOrReportingFirstKeepTwoHonestPlayersApartForLessThanAMinute) {
  const struct {
    const char* what;
    int addresses, perAddress;
    bool freshPorts;
  } cases[] = {
      {"from fresh ports", 32, 1, true},
      {"naming the honest partner at once", 16, 8, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    start();
    std::vector<NetAddress> fakes;
    std::vector<Protocol::Heartbeat> fakeBeats;
    std::map<std::string, size_t> fakeAt;
    std::set<uint32_t> fakeIps;
    for (int a = 0; a < c.addresses; ++a)
      for (int p = 0; p < c.perAddress; ++p) {
        fakes.emplace_back(0x0000610Au + (static_cast<uint32_t>(a) << 16), 40000 + 100 * p);  // 10.97.a.0
        const int n = static_cast<int>(fakeBeats.size());
        fakeBeats.push_back(at(reporting(waiting(0.0, 0)), spread(n, c.addresses * c.perAddress)));
        fakeAt[fakes.back().toString()] = fakes.size() - 1;
        fakeIps.insert(fakes.back().getIP());
        play(fakes.back(), fakeBeats.back(), 0.0);
      }
    take();
    struct Honest {
      NetAddress at;
      double backAt;
      NetAddress missed;
      std::set<uint32_t> fakeAddressesMet;
      double metOtherAt = -1.0;
    };
    Honest honest[2] = {{NetAddress(0x0A0A0A0Au, 30001), 0.4, {}, {}},
                        {NetAddress(0x0B0B0B0Bu, 30002), 0.6, {}, {}}};
    for (double now = 0.2; now < 120.0 && (honest[0].metOtherAt < 0.0 || honest[1].metOtherAt < 0.0);
         now += 0.2) {
      for (size_t i = 0; i < fakes.size(); ++i) play(fakes[i], fakeBeats[i], now);
      for (Honest& h : honest)
        if (h.backAt > 0.0 && now >= h.backAt) {
          h.backAt = 0.0;
          play(h.at,
               h.missed == NetAddress() ? at(reporting(waiting()), kUnset)
                                        : naming(at(reporting(waiting()), kUnset), h.missed),
               now);
        }
      for (const Sent& s : take()) {
        if (s.reply.type != Protocol::TYPE_MATCH) continue;
        auto fake = fakeAt.find(s.to.toString());
        if (fake != fakeAt.end()) {
          // A round trip later, and never a word to its partner.
          const size_t i = fake->second;
          if (c.freshPorts) {
            fakeAt.erase(fake);
            fakes[i] = NetAddress(fakes[i].getIP(), fakes[i].getPort() + 1);
            fakeAt[fakes[i].toString()] = i;
            play(fakes[i], fakeBeats[i], now + 0.01);
          } else {
            play(fakes[i], naming(fakeBeats[i], s.reply.match.peer), now + 0.01);
          }
          continue;
        }
        Honest& h = s.to == honest[0].at ? honest[0] : honest[1];
        const Honest& other = &h == &honest[0] ? honest[1] : honest[0];
        if (s.reply.match.peer == other.at) {
          h.metOtherAt = now;
          continue;
        }
        ASSERT_EQ(fakeIps.count(s.reply.match.peer.getIP()), 1u) << s.reply.match.peer.toString();
        EXPECT_TRUE(h.fakeAddressesMet.insert(s.reply.match.peer.getIP()).second) << "each address once";
        h.missed = s.reply.match.peer;
        h.backAt = now + 3.0;
      }
    }
    for (const Honest& h : honest) {
      EXPECT_GE(h.metOtherAt, 0.0);
      EXPECT_LT(h.metOtherAt, 60.0);
    }
    const size_t met = honest[0].fakeAddressesMet.size() + honest[1].fakeAddressesMet.size();
    EXPECT_GT(met, static_cast<size_t>(options.matchesPerAddress))
        << "the fakes took them more often than an address's matches a minute";
    EXPECT_LE(met, static_cast<size_t>(c.addresses) + 2) << "most addresses met by one of the two alone";
  }
}

TEST_F(MasterServerTest, TwoWaitingPlayersMeetAndTheOneAllowingMorePlayersHosts) {
  const struct {
    int maxFirst, maxSecond;
    bool firstHosts;
  } cases[] = {{4, 2, true}, {2, 4, false}, {3, 3, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.maxFirst << " and " << c.maxSecond);
    start();
    play(player(1), waiting(0.0, 1, c.maxFirst), 0.0);
    EXPECT_TRUE(take().empty());
    play(player(2), waiting(800.0, 1, c.maxSecond), 1.0);
    if (c.firstHosts)
      expectMatch(player(1), player(2));
    else
      expectMatch(player(2), player(1));
    EXPECT_TRUE(server->getEntries().empty());
  }
  // Each learns where the other is.
  start();
  play(player(1), waiting(0.0), 0.0);
  play(player(2), waiting(800.0), 1.0);
  std::vector<Sent> got = take();
  ASSERT_EQ(got.size(), 2u);
  for (const Sent& s : got) {
    Vec3 expected = s.to == player(1) ? equator(800.0) : equator(0.0);
    EXPECT_NEAR(s.reply.match.peerLocation.x, expected.x, 1e-3);
    EXPECT_NEAR(s.reply.match.peerLocation.y, expected.y, 1e-3);
  }
}

TEST_F(MasterServerTest, AWaitingPlayerJoinsARunningGameWhileItHasRoom) {
  start();
  play(player(9), waiting(), 0.0);      // waits
  play(player(1), hosting(1, 3), 1.0);  // a game with two places takes it at once
  expectMatch(player(1), player(9));
  play(player(2), waiting(), 2.0);  // joins the running game rather than wait
  expectMatch(player(1), player(2));
  play(player(3), waiting(), 3.0);  // both places are held for the joiners
  EXPECT_TRUE(take().empty());
  ASSERT_NE(server->find(player(3)), nullptr);

  // A joiner that never came frees its place after the grace; the game's next heartbeat fills it.
  play(player(1), hosting(2, 3), 2.0 + MasterServer::JOIN_GRACE + 1.0);
  expectMatch(player(1), player(3));
  play(player(4), waiting(), 20.0);
  EXPECT_TRUE(take().empty());
  play(player(1), hosting(3, 3), 40.0);  // full
  EXPECT_TRUE(take().empty());
}

// A running game is answered like a waiting player, though it never asks: a forged one, which
// cannot show the token, takes nobody, however often it claims its room; an honest one is listed
// with the heartbeat that carries its token, and again when it comes back after its silence.
TEST_F(MasterServerTest, ARunningGameTakesJoinersOnlyOnceItsHeartbeatCarriesItsToken) {
  start();
  const NetAddress fake = player(1), honest = player(2);
  play(player(9), waiting(), 0.0);
  for (double t = 0.0; t < 30.0; t += 0.25) {
    heartbeat(fake, hosting(1, 4), t);
    Packet probe(8);
    Protocol::writeProbe(probe);  // what a game that is asked to show itself sends: proves nothing
    deliver(probe, fake, t + 0.1);
  }
  std::vector<Sent> got = take();
  ASSERT_EQ(got.size(), 120u);
  for (const Sent& s : got) {
    EXPECT_EQ(s.to.toString(), fake.toString());
    EXPECT_EQ(s.reply.type, Protocol::TYPE_REGISTERED);
  }
  EXPECT_EQ(server->find(fake), nullptr);

  heartbeat(honest, hosting(1, 4), 32.0);
  got = take();
  ASSERT_EQ(got.size(), 1u) << "its registered reply";
  Protocol::Heartbeat shown = hosting(1, 4);
  shown.token = got[0].reply.token;
  heartbeat(honest, shown, 32.2);
  expectMatch(honest, player(9));
  play(player(10), waiting(), 33.0);
  expectMatch(honest, player(10));

  // Forgotten after its silence, it is listed again with its next heartbeat.
  server->forgetSilent(33.0 + options.expiry + 1.0);
  EXPECT_EQ(server->find(honest), nullptr);
  play(player(11), waiting(), 200.0);
  heartbeat(honest, shown, 200.5);
  expectMatch(honest, player(11));
}

TEST_F(MasterServerTest, OnlyPlayersOfOneGameVersionKeywordAndRangeMeet) {
  auto with = [](Protocol::Heartbeat h, const std::function<void(Protocol::Heartbeat&)>& change) {
    change(h);
    return h;
  };
  const struct {
    const char* what;
    Protocol::Heartbeat a, b;
    bool meet;
  } cases[] = {
      {"another game", waiting(), with(waiting(), [](Protocol::Heartbeat& h) { h.gameName = "Other"; }),
       false},
      {"another version", waiting(), with(waiting(), [](Protocol::Heartbeat& h) { h.gameVersion = 3.3; }),
       false},
      {"a keyword and none", withKeyword(waiting(), "x"), waiting(), false},
      {"one keyword in two cases, far apart", withKeyword(waiting(0.0, 0), "Frogs"),
       withKeyword(waiting(15000.0, 0), "fROGS"), true},
      {"two keywords", withKeyword(waiting(), "Frogs"), withKeyword(waiting(), "Toads"), false},
      {"1000 km, both short", waiting(0.0, 0), waiting(1000.0, 0), true},
      {"3000 km, short and medium", waiting(0.0, 0), waiting(3000.0, 1), false},
      {"3000 km, both medium", waiting(0.0, 1), waiting(3000.0, 1), true},
      {"12000 km, long and medium", waiting(0.0, 2), waiting(12000.0, 1), false},
      {"12000 km, both long", waiting(0.0, 2), waiting(12000.0, 2), true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    start();
    play(player(1), c.a, 0.0);
    play(player(2), c.b, 1.0);
    EXPECT_EQ(take().size(), c.meet ? 2u : 0u);
    EXPECT_EQ(server->getEntries().size(), c.meet ? 0u : 2u);
  }
}

// The unset location once counted as the South Pole, so that such a player met almost nobody; then
// it came after every player whose place was known, so that a fake that gave a place always won.
TEST_F(MasterServerTest, APlayerWithoutALocationMeetsPlayersAtAnyRangeInTheOrderOfWaiting) {
  const struct {
    const char* what;
    Protocol::Heartbeat a, b;
  } meet[] = {
      {"unset and on the equator, the default range", at(waiting(), kUnset), waiting(3000.0)},
      {"on the equator and unset, both short", waiting(9000.0, 0), at(waiting(0.0, 0), kUnset)},
      {"both unset, both short", at(waiting(0.0, 0), kUnset), at(waiting(0.0, 0), kUnset)},
  };
  for (const auto& c : meet) {
    SCOPED_TRACE(c.what);
    start();
    play(player(1), c.a, 0.0);
    play(player(2), c.b, 1.0);
    EXPECT_EQ(take().size(), 2u);
  }
  // Two running games with room, one without a location: a joiner whose place is known joins the
  // one near it when that one waited longer, and the other when it did, or when the near one is
  // beyond its range. A place alone never wins over a longer wait.
  for (bool nearFirst : {true, false}) {
    SCOPED_TRACE(nearFirst ? "the near game waited longer" : "the game without a place waited longer");
    start();
    Protocol::Heartbeat somewhere = at(hosting(1, 4), kUnset), near = at(hosting(1, 4), equator(1000.0));
    somewhere.searchRange = near.searchRange = 0;
    const NetAddress nearGame = player(nearFirst ? 1 : 2), otherGame = player(nearFirst ? 2 : 1);
    play(player(1), nearFirst ? near : somewhere, 0.0);
    play(player(2), nearFirst ? somewhere : near, 1.0);
    EXPECT_TRUE(take().empty());
    play(player(3), waiting(0.0, 0), 2.0);
    expectMatch(nearFirst ? nearGame : otherGame, player(3));
    play(player(4), waiting(9000.0, 0), 3.0);
    expectMatch(otherGame, player(4));
  }
  EXPECT_NE(std::string(MasterServer::usage()).find("(0, 0, -1)"), std::string::npos) << "its --help says so";
}

TEST_F(MasterServerTest, SilentPlayersAreForgottenAndUnregisteredOnesAtOnce) {
  start();
  play(player(1), waiting(0.0, 1, 2), 0.0);
  play(player(1), waiting(0.0, 1, 2), 60.0);
  play(player(2), withKeyword(waiting(), "x"), 61.0);
  server->forgetSilent(60.0 + options.expiry);
  EXPECT_NE(server->find(player(1)), nullptr);
  server->forgetSilent(60.0 + options.expiry + 0.5);
  EXPECT_EQ(server->find(player(1)), nullptr);
  EXPECT_NE(server->find(player(2)), nullptr);
  unregister(player(2), 152.0);
  EXPECT_TRUE(server->getEntries().empty());

  // Nobody left to meet.
  play(player(3), waiting(), 153.0);
  EXPECT_TRUE(take().empty());
  EXPECT_EQ(server->getEntries().size(), 1u);
}

// Anyone who knows a running game's address (a match gives it out) can send an unregistration
// from it; only the game itself knows its token.
TEST_F(MasterServerTest, AnUnregistrationWithoutThePlayersTokenLeavesItListedAndMatchable) {
  const NetAddress game = player(1), other = player(2), joiner = player(3);
  const struct {
    const char* what;
    std::function<uint64_t(MasterServer&)> token;
  } forgeries[] = {
      {"none (as 3.21 sends it)", [](MasterServer&) { return uint64_t{0}; }},
      {"a guessed one", [](MasterServer&) { return uint64_t{0x0123456789ABCDEFull}; }},
      {"another address's", [&](MasterServer& s) { return s.tokenFor(other); }},
  };
  for (const auto& f : forgeries) {
    SCOPED_TRACE(f.what);
    start();
    play(game, hosting(1, 2), 0.0);
    const size_t logged = engine.readFile("VQ4Yorn.log").size();
    unregister(game, f.token(*server), 1.0);
    EXPECT_TRUE(take().empty()) << "no answer";
    EXPECT_EQ(engine.readFile("VQ4Yorn.log").size(), logged) << "no line";
    ASSERT_NE(server->find(game), nullptr);
    play(joiner, waiting(), 2.0);
    expectMatch(game, joiner);

    // Its own, with its token, takes it off the list.
    unregister(game, 3.0);
    EXPECT_EQ(server->find(game), nullptr);
  }
}

// Games before the token would read the registered reply as malformed: they are told to update,
// whatever the least version given.
TEST_F(MasterServerTest, RefusesWithAnErrorAGameThatIsTooOld) {
  const struct {
    double minVersion;
    double game;
    std::string reason;  // empty: registered
  } versions[] = {
      {0.0, 3.2, "Please update the game: this server needs version 3.21 or later."},
      {0.0, 3.21, ""},
      {3.3, 3.21, "Please update the game: this server needs version 3.30 or later."},
      {3.3, 3.3, ""},  // 3.2999999 as a 4-byte float
  };
  for (const auto& v : versions) {
    SCOPED_TRACE(testing::Message() << v.game << " against " << v.minVersion);
    options.minVersion = v.minVersion;
    start();
    Protocol::Heartbeat h = asking(waiting());
    h.gameVersion = v.game;
    heartbeat(player(1), h, 0.0);
    std::vector<Sent> got = take();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].reply.type, v.reason.empty() ? Protocol::TYPE_REGISTERED : Protocol::TYPE_ERROR);
    EXPECT_EQ(got[0].reply.reason, v.reason);
  }
}

// A full list once refused every newcomer, so that 512 addresses of eight players kept out every
// honest one. A newcomer that shows its token takes the place of the oldest waiting player of the
// address that holds the most (of its oldest running game where it has none); one that has not
// shown it yet gets its registered reply, and nothing changes.
TEST_F(MasterServerTest, AFullListMakesRoomForANewcomerThatShowsItsToken) {
  options.maxPlayersListed = 6;
  start();
  const uint32_t crowd = 0x0700000A;  // 10.0.0.7
  auto at = [](uint32_t ip, int port) { return NetAddress(ip, port); };
  // Each waits for a friend of its own, or runs a game that nobody else may join.
  int friends = 0;
  auto alone = [&friends](Protocol::Heartbeat h) {
    return withKeyword(h, std::to_string(++friends).c_str());
  };
  const NetAddress runsFirst = at(crowd, 1), waitsFirst = at(crowd, 2), waitsNext = at(crowd, 3),
                   runsNext = at(crowd, 4);
  play(runsFirst, alone(hosting(1, 4)), 0.0);
  play(waitsFirst, alone(waiting()), 1.0);
  play(waitsNext, alone(waiting()), 2.0);
  play(runsNext, alone(hosting(1, 4)), 3.0);
  play(player(1), alone(waiting()), 4.0);
  play(player(2), alone(waiting()), 5.0);
  ASSERT_EQ(server->getEntries().size(), 6u);
  take();

  heartbeat(player(3), asking(alone(waiting())), 6.0);
  std::vector<Sent> got = take();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].reply.type, Protocol::TYPE_REGISTERED) << "not refused: it may show its token";
  EXPECT_EQ(server->find(player(3)), nullptr);
  EXPECT_EQ(server->getEntries().size(), 6u);

  const struct {
    NetAddress newcomer;
    NetAddress leaves;
  } steps[] = {
      {player(3), waitsFirst},
      {player(4), waitsNext},
      {player(5), runsFirst},  // the crowd holds only running games now
  };
  double now = 7.0;
  for (const auto& step : steps) {
    SCOPED_TRACE(step.newcomer.toString());
    play(step.newcomer, alone(waiting()), now += 1.0);
    EXPECT_NE(server->find(step.newcomer), nullptr);
    EXPECT_EQ(server->find(step.leaves), nullptr);
    EXPECT_EQ(server->getEntries().size(), 6u);
    for (const Sent& s : take()) EXPECT_EQ(s.reply.type, Protocol::TYPE_REGISTERED) << "never a refusal";
  }
  EXPECT_NE(server->find(runsNext), nullptr);
  EXPECT_NE(server->find(player(1)), nullptr) << "alone at its address";
  EXPECT_NE(engine.readFile("VQ4Yorn.log").find("Forgot 10.0.0.7:2 to make room."), std::string::npos);
}

// A refusal is about three times the bytes of the heartbeat that drew it: to a sender that has not
// shown its token, whose address may be forged, it goes once a second an address, whatever port.
TEST_F(MasterServerTest, ASenderWithoutItsTokenIsRefusedOnceASecond) {
  const uint32_t there = 0x0700000A;  // 10.0.0.7
  const struct {
    const char* what;
    std::function<void(MasterServer::Options&)> set;
    std::string reason;
  } refusals[] = {
      {"too old", [](MasterServer::Options& o) { o.minVersion = 3.3; },
       "Please update the game: this server needs version 3.30 or later."},
      {"too many from the address", [](MasterServer::Options& o) { o.maxPlayersPerAddress = 1; },
       "Too many players from your address. Please try again later."},
  };
  for (const auto& r : refusals)
    for (bool shown : {false, true}) {
      SCOPED_TRACE(testing::Message() << r.what << (shown ? ", its token shown" : ""));
      options = MasterServer::Options();
      r.set(options);
      start();
      play(NetAddress(there, 30000), waiting(), 0.0);  // listed, unless too old
      take();
      // Ten seconds of heartbeats, four a second, each from a port of its own.
      for (int i = 0; i < 40; ++i) {
        const NetAddress from(there, 40000 + i);
        Protocol::Heartbeat h = asking(waiting());
        if (shown) h.token = server->tokenFor(from);
        heartbeat(from, h, 1.0 + 0.25 * i);
      }
      int toThere = 0;
      for (const Sent& s : take()) {
        ASSERT_EQ(s.to.getIP(), there);
        EXPECT_EQ(s.reply.type, Protocol::TYPE_ERROR);
        EXPECT_EQ(s.reply.reason, r.reason);
        ++toThere;
      }
      EXPECT_EQ(toThere, shown ? 40 : 10);
      // Another address has its turn of its own meanwhile.
      heartbeat(player(1), asking(waiting()), 10.75);
      EXPECT_EQ(take().size(), 1u);
    }
}

TEST_F(MasterServerTest, WhatNoGameSendsIsIgnored) {
  start();
  auto implausible = [](const std::function<void(Protocol::Heartbeat&)>& change) {
    Protocol::Heartbeat h = asking(waiting());
    change(h);
    return h;
  };
  heartbeat(player(1), implausible([](Protocol::Heartbeat& h) { h.maxPlayers = 5; }), 0.0);
  heartbeat(player(1), implausible([](Protocol::Heartbeat& h) { h.maxPlayers = 1; }), 0.0);
  heartbeat(player(1), implausible([](Protocol::Heartbeat& h) { h.searchRange = 3; }), 0.0);
  heartbeat(player(1), implausible([](Protocol::Heartbeat& h) { h.playerCount = 3; }), 0.0);
  heartbeat(NetAddress(), implausible([](Protocol::Heartbeat&) {}), 0.0);  // from nowhere
  Packet probe(8);
  Protocol::writeProbe(probe);
  deliver(probe, player(1), 0.0);
  Packet junk(8);
  uint8_t bytes[3] = {0x01, 0x02, 0x03};
  junk.doBytes(bytes, 3);
  deliver(junk, player(1), 0.0);
  EXPECT_TRUE(take().empty());
  EXPECT_TRUE(server->getEntries().empty());
}

TEST_F(MasterServerTest, ReadsItsCommandLine) {
  const struct {
    std::vector<std::string> args;
    bool ok;
    int port;
    double interval, expiry;
  } cases[] = {
      {{}, true, 23005, 30.0, 90.0},
      {{"--port", "0", "--bind", "127.0.0.1"}, true, 0, 30.0, 90.0},
      {{"--interval", "60"}, true, 23005, 60.0, 180.0},
      {{"--interval", "2", "--expire", "5"}, true, 23005, 2.0, 5.0},
      {{"--interval", "0.5", "--scan"}, true, 23005, 0.5, 90.0},
      {{"--interval", "10", "--expire", "5"}, false, 0, 0, 0},
      {{"--interval", "0"}, false, 0, 0, 0},
      {{"--interval", "nan"}, false, 0, 0, 0},
      {{"--interval", "3e1"}, false, 0, 0, 0},
      {{"--port", "65536"}, false, 0, 0, 0},
      {{"--port", "12x"}, false, 0, 0, 0},
      {{"--port", "1e3"}, false, 0, 0, 0},
      {{"--port", "0x50"}, false, 0, 0, 0},
      {{"--port", " 80"}, false, 0, 0, 0},
      {{"--port", "80.0"}, false, 0, 0, 0},
      {{"--bind", "localhost"}, false, 0, 0, 0},
      {{"--capacity", "0"}, false, 0, 0, 0},
      {{"--per-address", "0"}, false, 0, 0, 0},
      {{"--matches-per-address", "0"}, false, 0, 0, 0},
      {{"--min-version", "-1"}, false, 0, 0, 0},
      {{"--address", "203.0.113.9"}, false, 0, 0, 0},  // its running games no longer probe
      {{"--port"}, false, 0, 0, 0},
      {{"--frobnicate", "1"}, false, 0, 0, 0},
  };
  for (const auto& c : cases) {
    std::string joined;
    for (const std::string& a : c.args) joined += a + " ";
    SCOPED_TRACE(joined);
    MasterServer::Options o;
    std::string error;
    bool help = true;
    ASSERT_EQ(MasterServer::parseOptions(c.args, &o, &error, &help), c.ok) << error;
    EXPECT_FALSE(help);
    if (!c.ok) {
      EXPECT_NE(error, "");
      continue;
    }
    EXPECT_EQ(o.port, c.port);
    EXPECT_EQ(o.interval, c.interval);
    EXPECT_EQ(o.expiry, c.expiry);
  }
  MasterServer::Options o;
  std::string error;
  bool help = false;
  ASSERT_TRUE(MasterServer::parseOptions({"--per-address", "1", "--capacity", "100000", "--min-version",
                                          "3.5", "--matches-per-address", "9", "--help"},
                                         &o, &error, &help));
  EXPECT_TRUE(help);
  EXPECT_EQ(o.maxPlayersPerAddress, 1);
  EXPECT_EQ(o.matchesPerAddress, 9);
  EXPECT_EQ(o.maxPlayersListed, 100000);
  EXPECT_EQ(o.minVersion, 3.5);
}

// The usage and the manual page say of each option what its table says, its default included:
// the expiry as the program takes it, three intervals and at least 90 s.
TEST(MasterServerOptions, TheManualPageSaysWhatTheTableOfOptionsSays) {
  const std::vector<ServiceOptions::Entry> table = ServiceOptions::entriesOf(MasterServer::describeOptions);
  EXPECT_EQ(manualDisagreement("vq4yorn-masterserver.8", table), "");
  const std::string usage = MasterServer::usage();
  for (const ServiceOptions::Entry& e : table) EXPECT_NE(usage.find("  " + e.name + " "), std::string::npos);
  EXPECT_NE(usage.find("(default max(90, 3 x"), std::string::npos) << usage;
}

TEST_F(MasterServerTest, OverItsSocketItRegistersMatchesAndForgetsTheSilent) {
  MasterSocket master(NetAddress(kLoopback, 0));
  MasterServer server(options, [&](Packet& p, const NetAddress& to) { master.send(p, to); });
  NetConnection host(NetAddress(kLoopback, 0)), joiner(NetAddress(kLoopback, 0)),
      late(NetAddress(kLoopback, 0));
  double now = 1000.0;
  auto send = [&](NetConnection& from, Protocol::Heartbeat h) {
    Packet p(Protocol::PACKET_CAPACITY);
    Protocol::writeHeartbeat(p, h);
    from.sendRaw(p, master.boundAddress());
  };
  // Serves at the time given until the player has its next reply.
  auto nextReply = [&](NetConnection& at) {
    Protocol::Reply reply;
    EXPECT_TRUE(pollUntil([&] {
      server.serve(master, now);
      Packet* p = at.receive();
      if (p == nullptr) return false;
      EXPECT_TRUE(p->sourceAddress == master.boundAddress());
      EXPECT_TRUE(Protocol::readReply(*p, &reply));
      at.releasePacket(p);
      return true;
    }));
    return reply;
  };
  // Registers as the game does: asks, then shows the token it was given.
  auto enter = [&](NetConnection& from, Protocol::Heartbeat h) {
    send(from, asking(h));
    Protocol::Reply registered = nextReply(from);
    EXPECT_EQ(registered.type, Protocol::TYPE_REGISTERED);
    h.token = registered.token;
    send(from, h);
    return h;
  };

  Protocol::Heartbeat hostBeat = enter(host, waiting(0.0, 1, 4));
  ASSERT_TRUE(pollUntil([&] {
    server.serve(master, now);
    return server.find(host.bindAddress) != nullptr;
  }));
  now += options.interval;
  send(host, hostBeat);  // the heartbeat that keeps it
  ASSERT_TRUE(pollUntil([&] {
    server.serve(master, now);
    return server.find(host.bindAddress)->lastSeen == now;
  }));

  enter(joiner, waiting(0.0, 1, 4));
  Protocol::Reply toJoiner = nextReply(joiner);
  Protocol::Reply toHost = nextReply(host);
  ASSERT_EQ(toJoiner.type, Protocol::TYPE_MATCH);
  ASSERT_EQ(toHost.type, Protocol::TYPE_MATCH);
  EXPECT_FALSE(toJoiner.match.youHost);
  EXPECT_EQ(toJoiner.match.peer.toString(), host.bindAddress.toString());
  EXPECT_TRUE(toHost.match.youHost);
  EXPECT_EQ(toHost.match.peer.toString(), joiner.bindAddress.toString());

  // The host runs its game, then falls silent past the expiry.
  Protocol::Heartbeat running = hosting(1, 4);
  running.token = hostBeat.token;
  send(host, running);
  ASSERT_TRUE(pollUntil([&] {
    server.serve(master, now);
    return server.find(host.bindAddress) != nullptr;
  }));
  now += options.expiry + 1.0;
  server.serve(master, now);
  EXPECT_TRUE(server.getEntries().empty());
  // Two replies in a row: a match would have come between them.
  Protocol::Heartbeat lateBeat = enter(late, waiting());
  send(late, asking(lateBeat));
  Protocol::Reply again = nextReply(late);
  EXPECT_EQ(again.type, Protocol::TYPE_REGISTERED);
  EXPECT_EQ(again.token, lateBeat.token);
}

TEST_F(MasterServerTest, OneAddressHoldsAtMostItsShareOfTheList) {
  start();
  // 4,200 ports of one address that read their replies (friends waiting each for a keyword of
  // their own): the first eight are listed, the others refused, and as none has shown its token
  // yet, the address hears one refusal in that second.
  const uint32_t one = 0x0700000A;  // 10.0.0.7
  for (int port = 0; port < 4200; ++port)
    play(NetAddress(one, 30000 + port), withKeyword(waiting(), std::to_string(port).c_str()), 0.0);
  EXPECT_EQ(server->getEntries().size(), static_cast<size_t>(options.maxPlayersPerAddress));
  std::vector<Sent> got = take();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].to.toString(), "10.0.0.7:30008");
  EXPECT_EQ(got[0].reply.reason, "Too many players from your address. Please try again later.");
  // Everyone else still gets in, and a player that goes makes room at that address.
  play(player(1), waiting(), 1.0);
  EXPECT_TRUE(take().empty());
  EXPECT_NE(server->find(player(1)), nullptr);
  unregister(NetAddress(one, 30003), 2.0);
  play(NetAddress(one, 39999), withKeyword(waiting(), "late"), 2.0);
  EXPECT_TRUE(take().empty());
  EXPECT_NE(server->find(NetAddress(one, 39999)), nullptr);
}

// Registrations, unregistrations, silences and matches as fast as players that read their replies
// can make them, from one address or from many, and forged ones from many: a line of each kind an
// address every 10 s at most, and once a minute the count of what was left out.
TEST_F(MasterServerTest, TheLogGrowsByABoundedAmountUnderARegistrationFlood) {
  const double seconds = 100.0;
  const struct {
    const char* what;
    int addresses;
    std::function<void(const NetAddress&, double)> round;
    bool quiet;     // not a line
    double expiry;  // of silent players
  } cases[] = {
      {"registered and unregistered from one address", 1,
       [this](const NetAddress& a, double now) {
         play(a, waiting(), now);
         unregister(a, now);
       },
       false, 90.0},
      {"registered and forgotten from one address", 1,
       [this](const NetAddress& a, double now) {
         server->forgetSilent(now);  // the last round's player
         play(a, withKeyword(waiting(), "alone"), now);
       },
       false, 0.001},
      {"matched with itself from one address", 1,
       [this](const NetAddress& a, double now) {
         play(a, waiting(), now);
         play(NetAddress(a.getIP(), a.getPort() + 1), waiting(), now);
       },
       false, 90.0},
      {"registered and unregistered from 2,000 addresses", 2000,
       [this](const NetAddress& a, double now) {
         play(a, waiting(), now);
         unregister(a, now);
       },
       false, 90.0},
      {"forged from 2,000 addresses", 2000,
       [this](const NetAddress& a, double now) {
         heartbeat(a, asking(waiting()), now);
         unregister(a, now);
       },
       true, 90.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    options.interval = std::min(options.interval, c.expiry);
    options.expiry = c.expiry;
    start();
    const size_t before = engine.readFile("VQ4Yorn.log").size();
    const int rounds = 20000;
    double now = 1000.0;
    for (int i = 0; i < rounds; ++i) {
      now = 1000.0 + seconds * i / rounds;
      NetAddress a(0x0000630Au + (static_cast<uint32_t>(i % c.addresses) << 16), 40000);  // 10.99.x.0
      c.round(a, now);
      given.clear();  // a new socket's, as each new session of the game has
    }
    server->forgetSilent(now + 61.0);  // the last count
    const std::string grown = engine.readFile("VQ4Yorn.log").substr(before);
    const size_t lines = occurrences(grown, "\n");
    // Each kind of line once an address a period, for a bounded number of addresses a period.
    const size_t periods = static_cast<size_t>(seconds / MasterServer::LINE_PERIOD) + 1;
    const size_t addressesAPeriod = std::min<size_t>(c.addresses, MasterServer::LINE_ADDRESSES);
    const size_t bound = 4 * addressesAPeriod * periods + static_cast<size_t>(seconds / 60.0) + 2;
    EXPECT_LE(lines, bound);
    EXPECT_LE(grown.size(), bound * 120) << grown.substr(0, 2000);
    if (c.quiet) {
      EXPECT_EQ(lines, 0u) << grown.substr(0, 2000);
      continue;
    }
    EXPECT_NE(grown.find(" lines left out."), std::string::npos) << grown.substr(0, 2000);
  }
}

// A location that names no direction once counted as the nearest place to everyone, within every
// range; it is taken to be anywhere, as one never chosen.
TEST_F(MasterServerTest, ALocationThatNamesNoDirectionIsTakenToBeAnywhere) {
  for (const Vec3& nowhere : {Vec3{0.0f, 0.0f, 0.0f}, Vec3{0.1f, 0.2f, 0.0f}}) {
    SCOPED_TRACE(testing::Message() << nowhere.x << ", " << nowhere.y);
    start();
    Protocol::Heartbeat somewhere = at(hosting(1, 4), nowhere), near = at(hosting(1, 4), equator(1000.0));
    somewhere.searchRange = near.searchRange = 0;
    play(player(1), near, 0.0);
    play(player(2), somewhere, 1.0);
    EXPECT_TRUE(take().empty());
    play(player(3), waiting(0.0, 0), 2.0);
    expectMatch(player(1), player(3));
    play(player(4), waiting(9000.0, 0), 3.0);
    expectMatch(player(2), player(4));
  }
}

}  // namespace
