// The network soak's player: its flight script, its settings and when it takes part at all, the
// traffic peaks it keeps, and its way from the first screens to the LAN session screen.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "engine/core/Kiv.h"
#include "engine/net/NetConnection.h"
#include "engine/net/Packet.h"
#include "engine/net/SessionManager.h"
#include "game/core/ProfileManager.h"
#include "game/session/ContextNetManager.h"
#include "game/session/SoakPilot.h"
#include "support/FrontEnd.h"
#include "support/ScopedVariable.h"
#include "support/TestEngine.h"

namespace {

using P = SoakPilot;

// An empty steps vector means refusal, so a case cannot expect a flight that is accepted with no
// steps.
struct FlightCase {
  const char* text;
  std::vector<P::Step> steps;  // empty: the text is refused
};

// The first three cases are accepted: a run of spaces separates steps as one space does, "-" holds
// no key, and the keys of a step are joined by OR, so their order does not matter. In the last
// case a good first step does not save the flight from a duration that is not a finite number.
const FlightCase kFlights[] = {
    {"fire:1", {{P::FIRE, 1.0}}},
    {"left+fire:0.5   right+up:2 -:0.25", {{P::LEFT | P::FIRE, 0.5}, {P::RIGHT | P::UP, 2.0}, {0, 0.25}}},
    {"down+missile+left+right:3", {{P::DOWN | P::MISSILE | P::LEFT | P::RIGHT, 3.0}}},
    {"", {}},
    {"fire", {}},
    {"fire:", {}},
    {"fire:0", {}},
    {"fire:-1", {}},
    {"fire:1s", {}},
    {"jump:1", {}},
    {"left+:1", {}},
    {"+left:1", {}},
    {":1", {}},
    {"fire:1 left:nan", {}},
};

// Shared by the settings test's cases, each of which assigns the whole map, so nothing set for one
// case leaks into the next.
std::map<std::string, std::string> env;
// An unset name reads as an empty string, and find keeps a lookup from adding an entry to the map.
std::string lookup(const char* name) {
  auto it = env.find(name);
  return it == env.end() ? std::string() : it->second;
}

}  // namespace

TEST(SoakPilot, AFlightReadsAsStepsOfKeysAndSecondsOrIsRefusedWhole) {
  for (const FlightCase& c : kFlights) {
    // The old step makes both outcomes visible: a flight that reads must replace it rather than
    // append to it, and a refused one must leave it there.
    std::vector<P::Step> flight = {{P::UP, 9.0}};
    std::string error;
    bool read = P::parseFlight(c.text, &flight, &error);
    EXPECT_EQ(read, !c.steps.empty()) << c.text;
    if (!read) {
      EXPECT_FALSE(error.empty()) << c.text;
      ASSERT_EQ(flight.size(), 1u) << "a refused flight leaves the old one: " << c.text;
      continue;
    }
    // Stops the test on a mismatch, since the loop below indexes both vectors by the size of one.
    ASSERT_EQ(flight.size(), c.steps.size()) << c.text;
    for (size_t i = 0; i < flight.size(); ++i) {
      EXPECT_EQ(flight[i].actions, c.steps[i].actions) << c.text << " step " << i;
      EXPECT_EQ(flight[i].seconds, c.steps[i].seconds) << c.text << " step " << i;
    }
  }
}

TEST(SoakPilot, TheFlightLoopsFromItsStart) {
  // The loop is 3.5 seconds long: left from 0 to 1, right from 1 to 3, no key from 3 to 3.5. A
  // boundary belongs to the step that begins there.
  const std::vector<P::Step> flight = {{P::LEFT, 1.0}, {P::RIGHT, 2.0}, {0, 0.5}};
  // 3.5 wraps to 0 and is left again; 8.0 is two loops and 1.0 second, so right. A time before the
  // start holds no key.
  const std::pair<double, uint8_t> at[] = {{0.0, P::LEFT}, {0.99, P::LEFT}, {1.0, P::RIGHT}, {2.9, P::RIGHT},
                                           {3.2, 0},       {3.5, P::LEFT},  {8.0, P::RIGHT}, {-1.0, 0}};
  for (const auto& [t, actions] : at) EXPECT_EQ(P::actionsAt(flight, t), actions) << t;
  // A flight without steps has no length to wrap by and must give no keys.
  EXPECT_EQ(P::actionsAt({}, 1.0), 0);
}

TEST(SoakPilot, SettingsHaveDefaultsAndABadValueRefusesThemAll) {
  env = {{"VQ4_SOAK", "/tmp/state.txt"}};
  P::Settings s;
  std::string error;
  ASSERT_TRUE(P::readSettings(lookup, &s, &error)) << error;
  EXPECT_EQ(s.dumpPath, "/tmp/state.txt");
  EXPECT_EQ(s.name, "Soak");
  EXPECT_EQ(s.minutes, 2.0);
  EXPECT_FALSE(s.flight.empty());

  env = {{"VQ4_SOAK", "/s"},           {"VQ4_SOAK_NAME", "Soak3"},  {"VQ4_SOAK_MINUTES", "0.5"},
         {"VQ4_SOAK_SETTLE", "2"},     {"VQ4_SOAK_LINGER", "12.5"}, {"VQ4_SOAK_LIMIT", "4"},
         {"VQ4_SOAK_FLIGHT", "up:1.5"}};
  ASSERT_TRUE(P::readSettings(lookup, &s, &error)) << error;
  EXPECT_EQ(s.name, "Soak3");
  EXPECT_EQ(s.minutes, 0.5);
  EXPECT_EQ(s.settle, 2.0);
  EXPECT_EQ(s.linger, 12.5);
  EXPECT_EQ(s.limitMinutes, 4.0);
  ASSERT_EQ(s.flight.size(), 1u);
  EXPECT_EQ(s.flight[0].actions, P::UP);

  // Apart from the empty map, each case sets the required path and one bad value, so that value
  // alone causes the refusal. The last name has 16 characters, which is already too long.
  const std::map<std::string, std::string> bad[] = {
      {},
      {{"VQ4_SOAK", "/s"}, {"VQ4_SOAK_MINUTES", "0"}},
      {{"VQ4_SOAK", "/s"}, {"VQ4_SOAK_MINUTES", "two"}},
      {{"VQ4_SOAK", "/s"}, {"VQ4_SOAK_SETTLE", "-1"}},
      {{"VQ4_SOAK", "/s"}, {"VQ4_SOAK_LIMIT", "inf"}},
      {{"VQ4_SOAK", "/s"}, {"VQ4_SOAK_FLIGHT", "fly:1"}},
      {{"VQ4_SOAK", "/s"}, {"VQ4_SOAK_NAME", "two words"}},
      {{"VQ4_SOAK", "/s"}, {"VQ4_SOAK_NAME", "Tilde~"}},
      {{"VQ4_SOAK", "/s"}, {"VQ4_SOAK_NAME", "SixteenLettersXY"}},
  };
  for (const auto& variables : bad) {
    env = variables;
    P::Settings kept;
    kept.name = "Kept";
    // Cleared so that a message left by the previous case cannot pass for this one's.
    error.clear();
    EXPECT_FALSE(P::readSettings(lookup, &kept, &error)) << variables.size();
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(kept.name, "Kept");
  }
}

// A player's game in a window never takes the setting; a headless one does.
TEST(SoakPilot, OnlyAHeadlessGameWithTheSettingHasAPilot) {
  TestEngine engine;
  {
    // The block bounds the life of these overrides, the unreadable minutes among them, so the
    // windowed case below sets up its own.
    ScopedVariable video("PLAT_VIDEO", "null");
    EXPECT_EQ(P::fromEnvironment(), nullptr) << "no setting";
    ScopedVariable soak("VQ4_SOAK", "/tmp/vq4-soak-state.txt");
    std::unique_ptr<SoakPilot> pilot = P::fromEnvironment();
    ASSERT_NE(pilot, nullptr);
    EXPECT_EQ(pilot->getSettings().dumpPath, "/tmp/vq4-soak-state.txt");
    ScopedVariable minutes("VQ4_SOAK_MINUTES", "soon");
    EXPECT_EQ(P::fromEnvironment(), nullptr) << "a setting that does not read";
  }
  ScopedVariable video("PLAT_VIDEO", "sdl");
  ScopedVariable soak("VQ4_SOAK", "/tmp/vq4-soak-state.txt");
  EXPECT_EQ(P::fromEnvironment(), nullptr);
}

// The peaks come from the closed seconds only: the second that runs may still grow.
TEST(SoakPilot, TrafficPeaksAreTheBusiestClosedSecond) {
  TestEngine engine;
  NetConnection c(NetAddress(0x0100007Fu, 0));
  // The connection was bound with port 0, so the port it really got is read back, and the
  // datagrams go to its own socket. The test never receives them, which is why packetsIn stays 0.
  const NetAddress to(0x0100007Fu, c.bindAddress.getPort());
  Packet p(16);
  int32_t seven = 7;
  p.doInt(seven);
  // Sets the clock by hand instead of waiting, so a whole burst carries one time. The calls go
  // forward in time, as a later send is what closes an earlier second.
  auto sendAt = [&](double t, int count) {
    kiv->timer.lastTime = t;
    for (int i = 0; i < count; ++i) c.sendRaw(p, to);
  };
  // Records tile time in seconds from the first one's start.
  P::Peaks peaks;
  sendAt(100.0, 3);
  // 101.5 lies past the record that began at 100.0, so that one closes with 3 packets, while these
  // 5 count in the still open second from 101.
  sendAt(101.5, 5);
  P::notePeaks(c, &peaks);
  EXPECT_EQ(peaks.packetsOut, 3);
  // Each datagram counts for 28 bytes more than the packet's own length.
  EXPECT_EQ(peaks.bytesOut, 3 * (p.getLength() + 28));
  EXPECT_EQ(peaks.packetsIn, 0);
  sendAt(102.1, 9);  // the second from 101 closes with 5; 9 are in the open one
  P::notePeaks(c, &peaks);
  EXPECT_EQ(peaks.packetsOut, 5);
  sendAt(103.5, 1);
  P::notePeaks(c, &peaks);
  EXPECT_EQ(peaks.packetsOut, 9);
  sendAt(104.5, 1);
  P::notePeaks(c, &peaks);
  EXPECT_EQ(peaks.packetsOut, 9) << "a quieter second leaves the peak";
}

// As a player goes: the logo and the intro skipped, the first run's name entered, and from the
// main menu the LAN session screen, which starts its search at once.
TEST(SoakPilot, FromTheFirstScreensToTheLanSessionScreen) {
  NetAddress savedLan = ContextNetManager::lanAddress;
  {
    FrontEnd fe;
    NetConnection probe(NetAddress(0u, 0));
    // The search goes to the port the probe holds on the loopback network, so the test does not
    // depend on a fixed port or reach other machines.
    ContextNetManager::lanAddress = NetAddress(0xFFFFFF7Fu, probe.bindAddress.getPort());
    P::Settings settings;
    settings.name = "Soak7";
    settings.dumpPath = "/nonexistent/state.txt";
    SoakPilot pilot(settings);
    ContextNetManager* session = nullptr;
    // The cap makes a pilot that gets stuck on a screen fail the assertion below instead of
    // hanging the test.
    for (int frame = 0; frame < 100 && session == nullptr; ++frame) {
      pilot.beforeFrame();
      fe.frame();
      pilot.afterFrame();
      // The cast gives null while another kind of screen is on top, which keeps the loop going.
      session = dynamic_cast<ContextNetManager*>(fe.top());
    }
    ASSERT_NE(session, nullptr);
    EXPECT_EQ(session->mode, ContextNetManager::MODE_LAN);
    EXPECT_EQ(currentSessionManager, session);
    EXPECT_STREQ(ProfileManager::running->getCurrent().name, "Soak7");
    // The loop ends as soon as the session is on top, so one more frame, without the pilot, lets
    // it move on to its search.
    fe.frame();
    EXPECT_EQ(session->state, ContextNetManager::CREATING_LOCAL_CLIENT + 1) << "searching";
    EXPECT_FALSE(pilot.isFinished());
    session->bFinished = true;
    fe.frame();
  }
  ContextNetManager::lanAddress = savedLan;
}
