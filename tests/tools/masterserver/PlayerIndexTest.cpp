// The index against the scan that looks at every player: on random populations, every player's
// partner among the running games and among the waiting players is the same, ties included, and
// stays so as players change, go and come.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/net/Packet.h"
#include "platform/Sys.h"
#include "support/TestEngine.h"
#include "tools/masterserver/MasterServer.h"
#include "tools/masterserver/Player.h"
#include "tools/masterserver/PlayerIndex.h"
#include "tools/masterserver/PlayerScan.h"

using plat::math::Vec3;

namespace {

uint32_t below(std::mt19937& random, uint32_t n) {
  return random() % n;
}

double unitDraw(std::mt19937& random) {
  return random() / 4294967296.0;
}

float onTheWire(double v) {
  return Packet::halfToFloat(Packet::floatToHalf(static_cast<float>(v)));
}

// Players drawn so that many could meet and many tie: a few games and keywords, places in a few
// cities (many at one place), spread over the globe, unset or naming no direction.
struct Draw {
  std::mt19937 random;
  std::vector<Vec3> cities;
  double cityKm;

  Draw(uint32_t seed, int cityCount, double cityKm) : random(seed), cityKm(cityKm) {
    for (int i = 0; i < cityCount; ++i) cities.push_back(anywhere());
  }

  Vec3 anywhere() {
    double z = 2.0 * unitDraw(random) - 1.0, lo = 2.0 * M_PI * unitDraw(random);
    double r = std::sqrt(1.0 - z * z);
    return {onTheWire(r * std::cos(lo)), onTheWire(r * std::sin(lo)), onTheWire(z)};
  }

  Vec3 place() {
    switch (below(random, 10)) {
      case 0:
        return {0.0f, 0.0f, -1.0f};  // never chosen
      case 1:
        return {0.0f, 0.0f, 0.0f};  // no direction
      case 2:
        return anywhere();
      default:
        break;
    }
    if (cities.empty()) return anywhere();
    const Vec3& c = cities[below(random, static_cast<uint32_t>(cities.size()))];
    if (below(random, 3) == 0) return c;
    double spread = cityKm / 6371.0;
    return {onTheWire(c.x + spread * (unitDraw(random) - 0.5)),
            onTheWire(c.y + spread * (unitDraw(random) - 0.5)),
            onTheWire(c.z + spread * (unitDraw(random) - 0.5))};
  }

  void fill(Player& p) {
    static const char* const kNames[] = {"VQ4Yorn", "VQ4Yorn", "VQ4Yorn", "Other"};
    static const double kVersions[] = {3.21, 3.22, 3.3};
    static const char* const kKeywords[] = {"Frogs", "fROGS", "toads", ""};
    MasterServerProtocol::Heartbeat& h = p.heartbeat;
    h.gameName = kNames[below(random, 4)];
    h.gameVersion = kVersions[below(random, 3)];
    h.keywordMatch = below(random, 4) == 0;
    h.keyword = kKeywords[below(random, 4)];
    h.location = place();
    h.searchRange = static_cast<int32_t>(below(random, 3));
    h.hostingInGame = below(random, 5) < 2;
    h.maxPlayers = 2 + static_cast<int32_t>(below(random, 3));
    h.playerCount = static_cast<int32_t>(below(random, static_cast<uint32_t>(h.maxPlayers) + 1));
    p.heldPlaces = static_cast<int>(below(random, 3));
  }
};

struct Finders {
  std::vector<std::unique_ptr<Player>> players;
  PlayerScan scan;
  PlayerIndex index;
  uint64_t arrivals = 0;

  void add(Draw& draw, int n) {
    for (int i = 0; i < n; ++i) {
      auto p = std::make_unique<Player>();
      p->arrival = ++arrivals;
      p->address = NetAddress(static_cast<uint32_t>(0x0A000000u + arrivals), 20000);
      draw.fill(*p);
      scan.update(*p);
      index.update(*p);
      players.push_back(std::move(p));
    }
  }

  void change(Player& p) {
    scan.update(p);
    index.update(p);
  }

  void remove(size_t i) {
    scan.remove(*players[i]);
    index.remove(*players[i]);
    players.erase(players.begin() + static_cast<std::ptrdiff_t>(i));
  }

  // Every player's partner on both sides by both; the number of players with one.
  int compare(const char* when) {
    int found = 0;
    for (const auto& p : players) {
      for (bool hosts : {true, false}) {
        Player* expected = scan.nearest(*p, hosts);
        Player* got = index.nearest(*p, hosts);
        EXPECT_EQ(got, expected) << when << ": player " << p->arrival
                                 << (hosts ? " among games" : " among waiting") << ", expected "
                                 << (expected ? expected->arrival : 0) << ", got "
                                 << (got ? got->arrival : 0);
        if (got != expected) return -1;
        if (got != nullptr) ++found;
      }
    }
    return found;
  }
};

TEST(PlayerIndex, FindsThePartnersThatTheScanFindsOnRandomPopulations) {
  const struct {
    uint32_t seed;
    int players;
    int cities;
    double cityKm;
  } cases[] = {
      {11, 12, 2, 500.0},    {12, 80, 3, 3000.0}, {13, 400, 6, 800.0},
      {14, 1500, 4, 2500.0}, {15, 1500, 0, 0.0},  {16, 3000, 20, 200.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "seed " << c.seed << ", " << c.players << " players");
    Draw draw(c.seed, c.cities, c.cityKm);
    Finders finders;
    finders.add(draw, c.players);
    int found = finders.compare("at first");
    ASSERT_GE(found, 0);
    EXPECT_GT(found, c.players / 4) << "many have a partner";

    for (int round = 0; round < 3; ++round) {
      // A fifth change what they send, their places or their proof; a tenth go; as many come.
      for (auto& p : finders.players) {
        switch (below(draw.random, 10)) {
          case 0:
            draw.fill(*p);
            break;
          case 1:
            p->heartbeat.location = draw.place();
            break;
          default:
            continue;
        }
        finders.change(*p);
      }
      for (size_t i = finders.players.size(); i-- > 0;)
        if (below(draw.random, 10) == 0) finders.remove(i);
      finders.add(draw, c.players / 10);
      ASSERT_GE(finders.compare("after changes"), 0) << "round " << round;
    }
  }
}

// Two master servers, one with the index and one with the scan, are sent the same datagrams at
// the same times: registrations and heartbeats that change, players from one address beyond its
// share, a full list, players that read their replies and send back their tokens and players that
// never do, unregistrations with the token read, if any, reports of partners that never answered,
// junk, and time for places held and players to lapse. Every reply is the same, in the same order.
TEST(PlayerIndex, AMasterServerWithTheIndexAnswersAsOneWithTheScan) {
  TestEngine engine;
  for (uint32_t seed : {21u, 22u, 23u, 24u}) {
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    Draw draw(seed, 4, 2000.0);
    MasterServer::Options options;
    options.interval = 5.0;
    options.expiry = 20.0;
    options.minVersion = 3.0;
    options.maxPlayersListed = 80;
    options.maxPlayersPerAddress = 3;
    struct Sent {
      NetAddress to;
      std::vector<uint8_t> bytes;
      bool operator==(const Sent& o) const { return to == o.to && bytes == o.bytes; }
    };
    std::vector<Sent> sent[2];
    std::unique_ptr<MasterServer> servers[2];
    for (int i = 0; i < 2; ++i) {
      options.scan = i == 1;
      plat::sys::setSecureRandomSeedForTests(seed);  // one secret for both, so one token an address
      servers[i] = std::make_unique<MasterServer>(options, [&sent, i](Packet& p, const NetAddress& to) {
        sent[i].push_back({to, std::vector<uint8_t>(p.getBuffer(), p.getBuffer() + p.getLength())});
      });
    }
    plat::sys::setSecureRandomSeedForTests(0);
    // 120 players from 30 addresses; most read their replies.
    struct Peer {
      NetAddress address;
      Player profile;
      bool honest;
      uint64_t token = 0;  // the last one it read
      NetAddress partner;  // the last it was matched with
    };
    std::vector<Peer> peers;
    for (uint32_t i = 0; i < 120; ++i) {
      Peer peer{NetAddress(0x0A000000u + ((i / 4) << 24), static_cast<int>(20000 + i)),
                {},
                below(draw.random, 4) != 0,
                0,
                {}};
      draw.fill(peer.profile);
      peers.push_back(std::move(peer));
    }
    double now = 0.0;
    int matches = 0, tokens = 0, refusals = 0;
    for (int step = 0; step < 5000; ++step) {
      now += below(draw.random, 4) * 0.25;
      Packet p(MasterServerProtocol::PACKET_CAPACITY);
      Peer& peer = peers[below(draw.random, static_cast<uint32_t>(peers.size()))];
      const NetAddress from = peer.address;
      uint32_t what = below(draw.random, 40);
      MasterServerProtocol::Heartbeat& h = peer.profile.heartbeat;
      if (what == 0) {
        MasterServerProtocol::writeUnregister(p, peer.token);
      } else if (what == 1) {
        MasterServerProtocol::writeProbe(p);
      } else if (what == 2) {
        uint8_t junk[3] = {0xFB, 0xFC, 0x07};
        p.doBytes(junk, 3);
      } else {
        if (what < 6) draw.fill(peer.profile);
        if (what == 6) h.gameVersion = 2.9;
        if (what == 7) h.hostingInGame = !h.hostingInGame;
        h.replyRequested = !h.hostingInGame && below(draw.random, 2) == 0;
        h.token = peer.token;
        // Now and then a report that some player never answered: the last partner, or any.
        h.noShow = NetAddress();
        if (h.token != 0 && below(draw.random, 4) == 0)
          h.noShow = below(draw.random, 2) == 0 && peer.partner.getPort() != 0
                         ? peer.partner
                         : peers[below(draw.random, static_cast<uint32_t>(peers.size()))].address;
        MasterServerProtocol::writeHeartbeat(p, h);
      }
      for (int i = 0; i < 2; ++i) {
        auto received = Packet::forReading(p.getBuffer(), p.getLength());
        received->sourceAddress = from;
        servers[i]->handle(*received, now);
        if (step % 7 == 0) servers[i]->forgetSilent(now);
      }
      ASSERT_EQ(sent[0].size(), sent[1].size()) << "step " << step;
      for (size_t k = 0; k < sent[0].size(); ++k) {
        ASSERT_TRUE(sent[0][k] == sent[1][k])
            << "step " << step << ", reply " << k << " to " << sent[0][k].to.toString() << " and "
            << sent[1][k].to.toString();
        auto reply = Packet::forReading(sent[0][k].bytes.data(), static_cast<int>(sent[0][k].bytes.size()));
        MasterServerProtocol::Reply r;
        ASSERT_TRUE(MasterServerProtocol::readReply(*reply, &r));
        refusals += r.type == MasterServerProtocol::TYPE_ERROR;
        matches += r.type == MasterServerProtocol::TYPE_MATCH;
        if (r.type == MasterServerProtocol::TYPE_MATCH)
          for (Peer& other : peers)
            if (other.address == sent[0][k].to) other.partner = r.match.peer;
        if (r.type != MasterServerProtocol::TYPE_REGISTERED) continue;
        ++tokens;
        for (Peer& other : peers)
          if (other.address == sent[0][k].to && other.honest) other.token = r.token;
      }
      ASSERT_EQ(servers[0]->getEntries().size(), servers[1]->getEntries().size()) << "step " << step;
      sent[0].clear();
      sent[1].clear();
    }
    EXPECT_GT(matches, 200);
    EXPECT_GT(tokens, 20);
    EXPECT_GT(refusals, 20);
  }
}

}  // namespace
