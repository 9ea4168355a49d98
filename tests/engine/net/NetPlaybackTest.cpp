/*
 * Builds recordings byte by byte and plays them back, first through NetPlayback alone and then
 * through a Client in the GAME_PLAYBACK role. The helpers at the top assemble a 52-byte header and
 * timed records; Files stores them in the engine's folder and moves the fake clock that paces the
 * playback. Here playbackHeader comes before the first getNextPacket, and ended tells when to stop
 * asking. The session test takes a recording that a live client made, replays it, compares the two
 * worlds and then plays damaged copies of it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "engine/core/GameVersion.h"
#include "engine/core/Kiv.h"
#include "engine/input/KivInput.h"
#include "engine/net/NetPlayback.h"
#include "engine/net/Packet.h"
#include "platform/Fs.h"
#include "support/Session.h"

namespace {

constexpr int kF11 = 87;

// Lowest byte first, whatever the host's own order: le(300, 4) gives 2C 01 00 00.
std::string le(uint64_t v, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += static_cast<char>(v >> (8 * i));
  return s;
}

// Name and version are filled with zeros to 32 and 16 bytes, and the id takes 4, which makes 52. A
// longer name or version would wrap the unsigned subtraction, so neither may exceed its field.
std::string header(const std::string& name = "VQ4Yorn", const std::string& version = GAME_VERSION,
                   uint32_t id = 77) {
  return name + std::string(32 - name.size(), '\0') + version + std::string(16 - version.size(), '\0') +
         le(id, 4);
}

std::string timeBytes(double t) {
  uint64_t bits;
  std::memcpy(&bits, &t, 8);
  return le(bits, 8);
}

// Eight bytes of time, four of length, then the message: record(1.0, "a") is 13 bytes long.
std::string record(double time, const std::string& bytes) {
  return timeBytes(time) + le(bytes.size(), 4) + bytes;
}

// The clock is declared before the engine, so it is in place when the engine starts and outlives
// it. The counter n gives each written recording its own name.
struct Files {
  FakeClock fake;
  TestEngine engine;
  std::string write(const std::string& content) {
    std::string path = engine.folder() + "/play" + std::to_string(++n) + ".net";
    plat::fs::writeFileAtomic(path, content.data(), content.size());
    return path;
  }
  void pass(double seconds) {
    // The clock moves first, so that the timer's wait already meets the new time.
    fake.advance(seconds);
    kiv->timer.wait();
  }
  int n = 0;
};

// The first byte of every message played until the playback ends (or a step limit).
std::string play(NetPlayback& p, Files& f, bool fast, int steps = 100) {
  std::string out;
  // The step limit makes a playback that never ends fail its comparison instead of hanging the
  // test.
  for (int i = 0; i < steps && !p.ended; ++i) {
    // Null means that no record is due in this step. An empty message has no first byte to show,
    // so it counts as '_'.
    if (auto m = p.getNextPacket(fast))
      out += m->getLength() > 0 ? static_cast<char>(m->getBuffer()[0]) : '_';
    f.pass(0.05);
  }
  return out;
}

}  // namespace

TEST(NetPlayback, OnlyAFileOfThisGameAndVersionWithRecordsIsPlayed) {
  Files f;
  struct Case {
    std::string content;
    bool plays;
  };
  // The result is read straight after playbackHeader, so that call must already judge the first
  // record: a header alone and a first time that is not a number both end the playback there. The
  // 40-byte case stops 8 bytes into the version field.
  const Case cases[] = {
      {header() + record(1.0, "a"), true},
      {header(), false},
      {header("VQ4Yorn", "3.2") + record(1.0, "a"), false},
      {header("Elsewhere") + record(1.0, "a"), false},
      {header().substr(0, 40), false},
      {header() + record(std::numeric_limits<double>::quiet_NaN(), "a"), false},
  };
  for (const Case& c : cases) {
    NetPlayback p(f.write(c.content));
    uint32_t id = 0;
    p.playbackHeader(id, "VQ4Yorn", GAME_VERSION);
    EXPECT_EQ(!p.ended, c.plays) << c.content.size();
    if (c.plays) {
      EXPECT_EQ(id, 77u);
    }
  }
  NetPlayback missing(f.engine.folder() + "/nothing.net");
  // The value 5 shows that a missing file leaves the caller's id as it was.
  uint32_t id = 5;
  missing.playbackHeader(id, "VQ4Yorn", GAME_VERSION);
  EXPECT_TRUE(missing.ended);
  EXPECT_EQ(id, 5u);
}

TEST(NetPlayback, RecordsComeAtTheirSpacingOrOnePerStepWhileTheFastKeyIsHeld) {
  Files f;
  // The first record sets the origin: 100.0 plays at once, 100.3 after 0.3 s and 110.0 after 10 s.
  // The last two share one time, so only the limit of one per step separates them.
  std::string content =
      header() + record(100.0, "a") + record(100.3, "b") + record(110.0, "c") + record(110.0, "d");
  NetPlayback slow(f.write(content));
  uint32_t id;
  slow.playbackHeader(id, "VQ4Yorn", GAME_VERSION);
  std::string got;
  double started = kiv->getTime();
  std::vector<double> at;
  for (int i = 0; i < 400 && !slow.ended; ++i) {
    if (auto m = slow.getNextPacket(false)) {
      got += static_cast<char>(m->getBuffer()[0]);
      at.push_back(kiv->getTime() - started);
    }
    f.pass(0.05);
  }
  EXPECT_EQ(got, "abcd");
  ASSERT_EQ(at.size(), 4u);
  // A record that falls due between two steps waits for the next one, hence a tolerance of one
  // 0.05 s step and a little for rounding.
  EXPECT_NEAR(at[1], 0.3, 0.051);
  EXPECT_NEAR(at[2], 10.0, 0.051);
  EXPECT_NEAR(at[3] - at[2], 0.05, 0.001) << "at most one per step";

  NetPlayback fast(f.write(content));
  fast.playbackHeader(id, "VQ4Yorn", GAME_VERSION);
  // Four calls bring four messages and the end as well, so the call that hands out the last record
  // also sets ended; no fifth, empty call is needed.
  EXPECT_EQ(play(fast, f, true, 4), "abcd");
  EXPECT_TRUE(fast.ended);
}

TEST(NetPlayback, ADamagedRecordEndsThePlaybackThere) {
  Files f;
  const std::string good = header() + record(1.0, "a") + record(1.1, "b");
  // Each case has two good records before the damage. Cutting the 13-byte record at 10 leaves two
  // of its four length bytes; cutting the 16-byte one at 14 leaves two of its four message bytes.
  // 0xFFFFFFFF is -1 when read as a signed int.
  const std::string cases[] = {
      good + record(1.2, "c").substr(0, 10),                                       // cut inside the length
      good + record(1.2, "cccc").substr(0, 14),                                    // cut inside the bytes
      good + timeBytes(1.2) + le(0xFFFFFFFFu, 4) + "c",                            // a negative length
      good + timeBytes(1.2) + le(65537, 4) + "c",                                  // longer than any message
      good + timeBytes(std::numeric_limits<double>::infinity()) + le(1, 4) + "c",  // a time that is no time
  };
  for (const std::string& c : cases) {
    NetPlayback p(f.write(c));
    uint32_t id;
    p.playbackHeader(id, "VQ4Yorn", GAME_VERSION);
    EXPECT_EQ(play(p, f, true), "ab");
    EXPECT_TRUE(p.ended);
  }
}

namespace {

Client& startPlayback(Session& s, std::unique_ptr<Client>& holder, const std::string& path) {
  // The holder owns the client, so the returned reference is good only until the holder is reset
  // or filled again.
  holder = std::make_unique<Client>(NetRole::GAME_PLAYBACK, NetSettings{});
  holder->startPlayback(path);
  kiv->pKivInput->keyTable[kF11] = 0x80;  // one record per step
  // A role is current only while it ticks, so none may be left set between the steps of a test.
  currentNetRole = nullptr;
  (void)s;
  return *holder;
}

// Ticks this client alone. The session's server and clients stand still meanwhile, so the world to
// compare with does not move on during the replay.
void runAlone(Session& s, Client& c, int frames) {
  for (int i = 0; i < frames && c.quitReason == 0; ++i) {
    s.fakeClock.advance(Session::FRAME);
    kiv->timer.wait();
    c.tick(s.now(), Session::FRAME);
  }
}

}  // namespace

TEST(NetPlayback, AReplayedSessionRebuildsTheWorldTheClientSaw) {
  Session s(12, {0.1, 0.05, 0.0, 0.1});
  // Every client records into the one file; the last to connect keeps it.
  Client& bob = s.addClient(Session::playerNamed("Bob"));
  // Bob has to be connected before Ann is added; otherwise Ann might not be the last to connect,
  // and the file kept would not be hers.
  ASSERT_TRUE(s.runUntil([&] { return s.allConnected(); }, 10.0));
  Client& ann = s.addClient(Session::playerNamed("Ann"));
  ASSERT_TRUE(s.runUntil([&] { return s.allConnected(); }, 10.0));
  s.removeClient(bob);
  s.run(2.0);
  const std::string path = s.engine.folder() + "/" + Client::RECORDING_NAME;
  std::string recorded = readWhole(path);
  // Later sessions replace the file: keep this one.
  const std::string kept = s.engine.folder() + "/kept.net";
  plat::fs::writeFileAtomic(kept, recorded.data(), recorded.size());

  std::unique_ptr<Client> holder;
  Client& replay = startPlayback(s, holder, kept);
  EXPECT_EQ(replay.hostUID, ann.hostUID) << "the replaying client takes the recording client's identity";
  runAlone(s, replay, 10000);
  EXPECT_EQ(replay.quitReason, 4);
  EXPECT_EQ(replay.getQuitReasonText(), "Playback finished.");
  EXPECT_EQ(worldDifference(ann, replay), "");
  EXPECT_EQ(readWhole(path), recorded) << "a playback records nothing";

  // The same recording cut short, and with bytes changed all through it, still ends cleanly.
  for (int variant = 0; variant < 2; ++variant) {
    std::string damaged = recorded;
    // The cut copy most likely stops inside a record. The changed copy starts at byte 60, behind
    // the header and the first record's time, so the low byte of the first length is the first one
    // hit, with 0x5B + 60 = 0x97. The header stays whole and the playback does start.
    if (variant == 0) {
      damaged.resize(recorded.size() * 2 / 3);
    } else {
      for (size_t i = 60; i < damaged.size(); i += 37)
        damaged[i] = static_cast<char>(damaged[i] ^ (0x5B + i));
    }
    const std::string p = s.engine.folder() + "/damaged" + std::to_string(variant) + ".net";
    plat::fs::writeFileAtomic(p, damaged.data(), damaged.size());
    std::unique_ptr<Client> again;
    Client& c = startPlayback(s, again, p);
    runAlone(s, c, 10000);
    EXPECT_EQ(c.quitReason, 4) << variant;
  }
}

namespace {

// A playback client that counts the messages it replays.
struct CountingPlayback : Client {
  CountingPlayback() : Client(NetRole::GAME_PLAYBACK, NetSettings{}) {}
  void onReceive(Packet& message) override {
    // Counted before the base class sees the message, so an empty one counts too.
    ++replayed;
    Client::onReceive(message);
  }
  int replayed = 0;
};

}  // namespace

TEST(NetPlayback, WhileF11IsHeldTheRecordsComeOnePerStepAndAfterItTheirSpacingHolds) {
  Files f;
  kiv->timer.period = Session::FRAME;
  std::string recording = header();
  // The messages are empty because only their times matter here: five records, each 50 s after the
  // one before.
  for (double at : {1.0, 51.0, 101.0, 151.0, 201.0}) recording += record(at, "");
  CountingPlayback replay;
  replay.startPlayback(f.write(recording));
  currentNetRole = nullptr;
  auto frames = [&](int n) {
    for (int i = 0; i < n; ++i) {
      f.pass(Session::FRAME);
      replay.tick(kiv->getTime(), Session::FRAME);
    }
  };
  kiv->pKivInput->keyTable[kF11] = 0x80;
  // Fifteen frames of 0.01 s are 0.15 s, and a step takes 0.05 s.
  frames(15);  // three network steps
  EXPECT_EQ(replay.replayed, 3) << "records made 50 s apart";
  kiv->pKivInput->keyTable[kF11] = 0;
  // The record that the last fast step made due comes next; the one after it 50 s after that step.
  frames(4000);
  // The 4000 frames are 40 s, short of the 50 s gap before the fifth record. The 1100 below bring
  // the total to 51 s, just past it.
  EXPECT_EQ(replay.replayed, 4);
  EXPECT_EQ(replay.quitReason, 0);
  frames(1100);
  EXPECT_EQ(replay.replayed, 5);
  EXPECT_EQ(replay.quitReason, 4);
}
