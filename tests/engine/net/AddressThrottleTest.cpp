#include <gtest/gtest.h>

#include "engine/net/AddressThrottle.h"

TEST(AddressThrottle, AnAddressHasOneEventAPeriodAndNewOnesWaitWhileTheBoundIsReached) {
  AddressThrottle throttle(1.0, 2);
  struct Step {
    uint32_t ip;
    double at;
    bool allowed;
    const char* why;
  };
  const Step steps[] = {
      {1, 0.0, true, "a first event"},
      {1, 0.5, false, "within its period"},
      {2, 0.5, true, "another address"},
      {3, 0.6, false, "two addresses are in their periods: the bound"},
      {1, 1.0, true, "its period is over: another starts"},
      {3, 1.5, true, "the period of 2 is over, which makes room"},
      {1, 1.9, false, "within its second period"},
      {3, 2.4, false, "within its period"},
      {3, 2.5, true, "its period is over"},
  };
  for (const Step& s : steps)
    EXPECT_EQ(throttle.allow(s.ip, s.at), s.allowed) << s.ip << " at " << s.at << ": " << s.why;
}

// Answers: while the bound is reached a newcomer is answered and the oldest address forgotten, so
// it may have its event again before its period is over.
TEST(AddressThrottle, ThatForgetsTheOldestANewcomerIsNeverHeldBack) {
  AddressThrottle throttle(1.0, 2, AddressThrottle::WhenFull::ForgetOldest);
  struct Step {
    uint64_t address;
    double at;
    bool allowed;
    const char* why;
  };
  const Step steps[] = {
      {1, 0.0, true, "a first event"},
      {2, 0.1, true, "another address"},
      {2, 0.2, false, "within its period"},
      {3, 0.3, true, "the bound is reached: 1 is forgotten"},
      {1, 0.4, true, "forgotten, so a newcomer again: 2 is forgotten"},
      {3, 0.5, false, "still within its period"},
      {1, 0.6, false, "within its new period"},
      {3, 1.3, true, "its period is over"},
  };
  for (const Step& s : steps)
    EXPECT_EQ(throttle.allow(s.address, s.at), s.allowed) << s.address << " at " << s.at << ": " << s.why;
}

// A few events an address a period (answers to one IP address, whatever its ports), and a look that
// counts nothing, now or a little later.
TEST(AddressThrottle, ACountAPeriodAndALookAheadThatCountsNothing) {
  AddressThrottle throttle(1.0, 2, AddressThrottle::WhenFull::Wait, 3);
  struct Step {
    uint64_t address;
    double at;
    bool look;  // wouldAllow, else allow
    bool allowed;
    const char* why;
  };
  const Step steps[] = {
      {1, 0.0, false, true, "a first event"},
      {1, 0.1, true, true, "a look"},
      {1, 0.1, true, true, "a look counted nothing"},
      {1, 0.2, false, true, "a second"},
      {1, 0.3, false, true, "a third"},
      {1, 0.4, false, false, "a fourth within the period"},
      {1, 0.4, true, false, "nor would it go now"},
      {1, 1.0, true, true, "once the period is over it would"},
      {2, 0.5, false, true, "another address"},
      {3, 0.6, true, false, "the bound of addresses is reached"},
      {3, 1.1, true, true, "by the time the first period is over there is room"},
      {1, 1.0, false, true, "a new period"},
  };
  for (const Step& s : steps)
    EXPECT_EQ(s.look ? throttle.wouldAllow(s.address, s.at) : throttle.allow(s.address, s.at), s.allowed)
        << s.address << " at " << s.at << ": " << s.why;
}
