/*
 * Checks that the commands survive being written to a packet and read back, and that a read
 * refuses progress or weights out of range. The first test flies a queue and takes a copy of each
 * command while it runs; the second spoils one field at a time in a single command, then sends
 * progress values through the call that sets them. Both go through readBack, which turns a failed
 * or incomplete read into null.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "support/NavigationWorld.h"

using plat::math::Vec3;

namespace {

std::vector<uint8_t> bytesOf(const Packet& p) {
  return std::vector<uint8_t>(p.getBuffer(), p.getBuffer() + p.getLength());
}

// The command's state read into a new object of its class: null when the read fails or leaves
// bytes over.
std::unique_ptr<NavCommand> readBack(NavCommand* command) {
  Packet out(512);
  command->serialize(out);
  // The instance is made from the command's own runtime class, so the callers can cast the copy to
  // that class.
  std::unique_ptr<NavCommand> copy(static_cast<NavCommand*>(command->getRuntimeClass()->createInstance()));
  auto in = Packet::forReading(out.getBuffer(), out.getLength());
  copy->serialize(*in);
  if (in->hasFailed() || in->getPosition() != in->getLength()) return nullptr;
  // Writing the copy again and comparing the bytes catches a field that is read but not kept,
  // without naming fields here. A value shortened on the wire must come out the same the second
  // time.
  Packet again(512);
  copy->serialize(again);
  EXPECT_EQ(bytesOf(again), bytesOf(out)) << command->getRuntimeClass()->name;
  return copy;
}

}  // namespace

TEST(NavCommand, EveryKindRoundTripsInFlight) {
  NavigationWorld w;
  w.joinGroup({5, 5, 0}, 0.5f);
  w.nav->jumpTo({10, 20, 0}, 1.0f, 0.0f);
  NavGotoBezier* bezier =
      queueBezier(w.nav, 40.0f, false,
                  {{{10, 20, 0}, {30, 0, 0}}, {{90, 60, 0}, {0, 40, 0}}, {{20, 90, 0}, {-30, 0, 0}}}, 1.0f);
  NavGotoLinear* linear = queueLinear(w.nav, 0.5f, true, {-40, 30, 0}, 0.25f);
  NavOrbit* orbit = queueOrbit(w.nav, 12.0f, false, {0, 0, 0}, 2.5f, true);
  NavRotate* rotate = queueRotate(w.nav, 0.5f, -2.0f);
  const struct {
    NavCommand* command;
    std::function<void(const NavCommand&)> same;
  } rows[] = {
      {bezier,
       [&](const NavCommand& c) {
         const auto& b = static_cast<const NavGotoBezier&>(c);
         EXPECT_EQ(b.path.segments.getCount(), 2);
         EXPECT_NEAR(b.path.length, bezier->path.length, 0.25f) << "as a half float";
         EXPECT_EQ(b.speed, 40.0f);
         EXPECT_FALSE(b.bSpeedIsRate);
       }},
      {linear,
       [&](const NavCommand& c) {
         const auto& l = static_cast<const NavGotoLinear&>(c);
         EXPECT_EQ(l.target, (Vec3{-40, 30, 0}));
         EXPECT_EQ(l.start, linear->start);
         EXPECT_TRUE(l.bSpeedIsRate);
       }},
      {orbit,
       [&](const NavCommand& c) {
         const auto& o = static_cast<const NavOrbit&>(c);
         EXPECT_EQ(o.sweep, 2.5f);
         EXPECT_TRUE(o.bClockwise);
         EXPECT_NEAR(o.radius, orbit->radius, 0.1f);
       }},
      {rotate, [](const NavCommand& c) { EXPECT_EQ(static_cast<const NavRotate&>(c).angularSpeed, -2.0f); }},
  };
  // The rows stand in queue order: the loop ticks until the row's command is current, and a
  // command already passed would not come round again. The rotation is last because it never
  // finishes.
  for (const auto& row : rows) {
    // Each half-way through its run, with its start values taken.
    while (w.nav->getCurrentCommand() != row.command) w.tick(0.125);
    w.run(row.command == rotate ? 1.0 : 0.5, 0.125);
    std::unique_ptr<NavCommand> copy = readBack(row.command);
    ASSERT_NE(copy, nullptr) << row.command->getRuntimeClass()->name;
    // A rotation's progress stays at 0, so its bound of -1 lets that pass; the other kinds must
    // carry a progress above 0.
    EXPECT_GT(copy->alphaDone, row.command == rotate ? -1.0f : 0.0f);
    EXPECT_EQ(copy->parentWeightEnd, row.command->parentWeightEnd);
    row.same(*copy);
  }
}

TEST(NavCommand, ProgressAndWeightsOutsideTheirRangeFailTheRead) {
  NavigationWorld w;
  NavGotoLinear* c = queueLinear(w.nav, 1.0f, true, {10, 0, 0});
  const struct {
    const char* what;
    std::function<void()> spoil;
    bool reads;
  } rows[] = {
      {"a sound one", [] {}, true},
      {"no end weight", [&] { c->parentWeightEnd = -1.0f; }, true},
      {"progress past 1", [&] { c->alphaDone = 1.5f; }, false},
      {"progress below 0", [&] { c->alphaDone = -0.25f; }, false},
      {"a weight below 0", [&] { c->parentWeight = -0.5f; }, false},
      {"a start weight past 1", [&] { c->parentWeightStart = 2.0f; }, false},
      {"an end weight past 1", [&] { c->parentWeightEnd = 1.5f; }, false},
  };
  // All four fields are set to good values before each row, so a refused read can only come from
  // the one field that row spoils. An end weight of -1 still reads, as it stands for no end
  // weight.
  for (const auto& row : rows) {
    c->alphaDone = 0.5f;
    c->parentWeight = c->parentWeightStart = 0.0f;
    c->parentWeightEnd = 1.0f;
    row.spoil();
    EXPECT_EQ(readBack(c) != nullptr, row.reads) << row.what;
  }

  // The call keeps the same range as the state: both ends, 0 and 1, are accepted.
  for (auto [value, refused] : {std::pair{0.0f, false}, {1.0f, false}, {1.5f, true}, {-0.5f, true}}) {
    bool wasRefused = false;
    readCall(
        "RPC_NavCommand_setAlphaDone", c,
        [value](Packet& p) {
          float v = value;
          p.doFloat(v);
        },
        &wasRefused);
    EXPECT_EQ(wasRefused, refused) << value;
  }
}
