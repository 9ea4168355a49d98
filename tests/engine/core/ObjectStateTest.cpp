/*
 * Moves objects between numbered states, at once or after a delay that tick() counts down, and
 * counts how often onStateChange() runs. A requested state waits in pending until its delay is
 * used up. The KivBase tests add the network: a server counts down and sends the call, while a
 * client waits for the server to tell it.
 */
#include <gtest/gtest.h>

#include "engine/core/KivBase.h"
#include "engine/core/ObjectState.h"
#include "support/TestEngine.h"
#include "support/TestRole.h"

namespace {

struct Counting : ObjectState {
  void onStateChange() override { ++changes; }
  int changes = 0;
};

}  // namespace

TEST(ObjectState, ImmediateSwitchRunsTheHandlerOnceAndRepeatsAreIgnored) {
  Counting s;
  s.setState(3, 0.0);
  EXPECT_EQ(s.state, 3);
  EXPECT_EQ(s.changes, 1);
  s.setState(3, 0.0);
  EXPECT_EQ(s.changes, 1);
  s.setState(4, -1.0);  // a negative delay switches at once, like 0
  EXPECT_EQ(s.state, 4);
  EXPECT_EQ(s.changes, 2);
}

TEST(ObjectState, DelayedSwitchHappensOnTheTickThatUsesUpTheDelay) {
  Counting s;
  s.setState(5, 2.0);
  // Three ticks use up 1.5 of the 2.0. Had a repeated request restarted the countdown, the fourth
  // tick below would not switch.
  for (int i = 0; i < 3; ++i) {
    s.tick(0.0, 0.5);
    s.setState(5, 2.0);  // asking again for the pending state does not restart the countdown
  }
  EXPECT_EQ(s.state, 0);
  EXPECT_DOUBLE_EQ(s.timeInState, 1.5);
  s.tick(0.0, 0.5);
  EXPECT_EQ(s.state, 5);
  EXPECT_EQ(s.changes, 1);
  EXPECT_DOUBLE_EQ(s.timeInState, 0.0);
  s.tick(0.0, 0.25);
  EXPECT_DOUBLE_EQ(s.timeInState, 0.25);
  EXPECT_EQ(s.changes, 1);
}

TEST(ObjectState, AskingForTheCurrentStateCancelsAPendingOne) {
  Counting s;
  s.setState(2, 0.0);
  s.setState(5, 2.0);
  s.setState(2, 0.0);
  EXPECT_EQ(s.state, 2);
  EXPECT_EQ(s.pending, 2);
  // The cancelling call runs the handler again although the state was 2 already: once for the
  // first switch, once here.
  EXPECT_EQ(s.changes, 2);
  // Five seconds in all, well past the cancelled delay of 2.0.
  for (int i = 0; i < 10; ++i) s.tick(0.0, 0.5);
  EXPECT_EQ(s.state, 2);
  EXPECT_EQ(s.changes, 2);
}

namespace {

struct StateObject : KivBase {
  void onStateChange() override { ++changes; }
  int changes = 0;
};

}  // namespace

TEST(KivBaseSetState, ClientRecordsAPendingStateButNeverSwitchesOnItsOwn) {
  TestEngine engine;
  TestRole client(false);
  StateObject o;
  {
    // Issued inside a shared body, as the server's broadcast arrives on a client.
    client.bExecutesOnServer = client.bExecutesOnClient = true;
    // The state is noted as pending, but the delay is replaced by one too long to run out, so the
    // ten-second tick below changes nothing.
    o.setState(4, 1.0);
    client.bExecutesOnServer = client.bExecutesOnClient = false;
  }
  EXPECT_EQ(o.state, 0);
  EXPECT_EQ(o.pending, 4);
  EXPECT_GT(o.delay, 1000.0);
  o.tick(0.0, 10.0);
  EXPECT_EQ(o.state, 0);

  client.bExecutesOnServer = client.bExecutesOnClient = true;
  // With no delay the client does switch, straight from 0 to 6; the pending 4 is never entered.
  o.setState(6, 0.0);
  client.bExecutesOnServer = client.bExecutesOnClient = false;
  EXPECT_EQ(o.state, 6);
  EXPECT_EQ(o.changes, 1);
  EXPECT_TRUE(client.sent().empty());
}

TEST(KivBaseSetState, ServerArmsItsCountdownAndSendsTheCall) {
  TestEngine engine;
  TestRole server(true);
  StateObject o;
  server.registerObject(&o, 0);
  // Empties the record of sent calls, so that the count below covers setState() alone.
  server.resetOutgoing();
  o.setState(4, 1.0);
  EXPECT_EQ(server.sent().size(), 1u);
  EXPECT_EQ(o.state, 0);
  // A tick as long as the whole delay is enough to switch.
  o.tick(0.0, 1.0);
  EXPECT_EQ(o.state, 4);
  EXPECT_EQ(o.changes, 1);
  server.unregisterObject(&o);
}
