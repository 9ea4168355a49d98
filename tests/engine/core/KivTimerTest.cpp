/*
 * The frame limiter and the engine clock are checked on fake time, with no real waiting. The test
 * moves time with clock.advance to stand for work, while clock.slept adds up the milliseconds the
 * engine asked to sleep, which separates sleeping from spinning. KivTimer::init sets the period,
 * and each wait ends one, leaving its bounds in previousTime and lastTime and its error in
 * accuracy. The TimeKeeper tests then cover time away from the focus, the single calibration
 * against a reference, and a counter that steps back.
 */
#include <gtest/gtest.h>

#include <limits>

#include "engine/core/Kiv.h"
#include "engine/core/KivTimer.h"
#include "engine/core/TimeKeeper.h"
#include "support/FakeClock.h"
#include "support/TestEngine.h"

TEST(KivTimer, WaitsOutTheRestOfThePeriodBySleepingNotSpinning) {
  FakeClock clock;
  TestEngine engine;
  KivTimer& timer = kiv->timer;
  timer.init(1.0 / 60.0);
  for (int frame = 0; frame < 5; ++frame) {
    clock.advance(0.005);  // the frame's work
    double sleptBefore = clock.slept;
    timer.wait();
    // The period is 16.667 ms and the work took 5, so 11.667 ms must be slept. A wait that spun
    // for part of that time would leave slept short.
    EXPECT_NEAR(clock.slept - sleptBefore, 1000.0 / 60.0 - 5.0, 0.002);  // ms
    EXPECT_NEAR(timer.lastTime - timer.previousTime, 1.0 / 60.0, 2e-6);
    // A negative accuracy means the wait ended early; less than two microseconds of that is
    // accepted, and ending late is not.
    EXPECT_LE(timer.accuracy, 0.0);
    EXPECT_GT(timer.accuracy, -2e-6);
  }
}

// Whole milliseconds of waiting would end each frame up to a millisecond early: 62.5 frames a
// second for a cap of 60.
TEST(KivTimer, TheRateIsTheCapThatWasAsked) {
  struct Case {
    double cap, work;
  };
  for (Case c : {Case{60.0, 0.005}, Case{100.0, 0.0013}, Case{144.0, 0.0021}}) {
    FakeClock clock;
    TestEngine engine;
    KivTimer& timer = kiv->timer;
    timer.init(1.0 / c.cap);
    // The measurement starts at the timer's own start, so it spans exactly 100 periods.
    const double start = timer.lastTime;
    for (int frame = 0; frame < 100; ++frame) {
      clock.advance(c.work);
      timer.wait();
    }
    // The tolerance is 0.01 percent, 0.006 frames a second at a cap of 60, so even a small error
    // repeated in each frame shows up.
    EXPECT_NEAR(100.0 / (timer.lastTime - start), c.cap, c.cap * 1e-4) << c.cap;
  }
}

TEST(KivTimer, ALateFrameDoesNotWaitAndTheNextPeriodStartsFromItsEnd) {
  FakeClock clock;
  TestEngine engine;
  KivTimer& timer = kiv->timer;
  timer.init(1.0 / 60.0);
  clock.advance(0.025);
  double sleptBefore = clock.slept;
  timer.wait();
  EXPECT_EQ(clock.slept, sleptBefore);
  EXPECT_NEAR(timer.accuracy, 0.025 - 1.0 / 60.0, 1e-6);
  double end = timer.lastTime;
  clock.advance(0.002);
  timer.wait();
  EXPECT_NEAR(timer.lastTime, end + 1.0 / 60.0, 0.001);
}

// Periods are held between 1/400 and 0.1 seconds. Zero, negative values and NaN all give the
// shortest period; NaN has its own case because ordinary comparisons with it are false.
TEST(KivTimer, PeriodIsClampedToASaneRange) {
  FakeClock clock;
  TestEngine engine;
  struct Case {
    double in, out;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  for (Case c : {Case{0.0, 1.0 / 400.0}, Case{-1.0, 1.0 / 400.0}, Case{nan, 1.0 / 400.0}, Case{0.015, 0.015},
                 Case{0.1, 0.1}, Case{1.0, 0.1}, Case{10.0, 0.1}}) {
    kiv->timer.init(c.in);
    EXPECT_DOUBLE_EQ(kiv->timer.period, c.out) << c.in;
  }
}

// The ten seconds between loss and gain go into discardedTime, so getTime continues from where it
// stood. The handlers are called directly, which keeps the rest of the engine out of the test.
TEST(TimeKeeper, UnfocusedTimeIsDiscarded) {
  FakeClock clock;
  TestEngine engine;
  TimeKeeper* tk = kiv->pTimeKeeper;
  clock.advance(1.0);
  double before = tk->getTime();
  tk->onApplicationFocusLost();
  clock.advance(10.0);
  tk->onApplicationFocusGained();
  EXPECT_NEAR(tk->getTime(), before, 1e-9);
  EXPECT_NEAR(tk->discardedTime, 10.0, 1e-9);
  EXPECT_NE(engine.readFile("VQ4Yorn.log")
                .find("TimeKeeper::onApplicationFocusGained(): Discarded time is now 10.000."),
            std::string::npos);
}

// The statement runs in a child process, so its exit with code 255 does not end the test run. A
// focusLostTime of zero means that no loss came before.
TEST(TimeKeeper, FocusGainWithoutALossIsFatal) {
  FakeClock clock;
  TestEngine engine;
  EXPECT_EXIT(kiv->pTimeKeeper->onApplicationFocusGained(), testing::ExitedWithCode(255),
              "Statement: focusLostTime!=0");
}

TEST(TimeKeeper, AFastCounterIsCorrectedOnceAfterTenSeconds) {
  // The counter runs three percent fast against the reference: 9 seconds read as 9.27, still under
  // the ten that start the calibration.
  FakeClock clock(1.03);
  TestEngine engine;
  TimeKeeper* tk = kiv->pTimeKeeper;
  clock.advance(9.0);
  EXPECT_FALSE(tk->bCalibrated);
  tk->getPhysicalTime();
  EXPECT_FALSE(tk->bCalibrated);
  clock.advance(1.0);
  double justBefore = tk->getPhysicalTime();  // 10.3 counter seconds: calibrates now
  EXPECT_TRUE(tk->bCalibrated);
  double justAfter = tk->getPhysicalTime();
  // Changing the rate must not make the clock jump, so the readings on both sides of the
  // calibration agree.
  EXPECT_NEAR(justAfter, justBefore, 1e-6);
  clock.advance(5.0);
  // With the old rate these five seconds would read as 5.15.
  EXPECT_NEAR(tk->getPhysicalTime() - justAfter, 5.0, 0.01);  // the reference rate from now on
  std::string log = engine.readFile("VQ4Yorn.log");
  EXPECT_NE(log.find("TimeKeeper::getPhysicalTime(): WARNING: Skew is too great. Calibrating..."),
            std::string::npos);
}

// Eleven seconds read as 11.11, past the ten-second mark, so the one check is done and bCalibrated
// is set. A drift of one percent is tolerated and secondsPerCount stays as it was, while the three
// percent above was corrected.
TEST(TimeKeeper, ASmallDriftIsOnlyLogged) {
  FakeClock clock(1.01);
  TestEngine engine;
  TimeKeeper* tk = kiv->pTimeKeeper;
  double spc = tk->secondsPerCount;
  clock.advance(11.0);
  tk->getPhysicalTime();
  EXPECT_TRUE(tk->bCalibrated);
  EXPECT_DOUBLE_EQ(tk->secondsPerCount, spc);
  std::string log = engine.readFile("VQ4Yorn.log");
  EXPECT_NE(log.find("TimeKeeper::getPhysicalTime(): QueryPerformanceCounter() drift: "), std::string::npos);
  EXPECT_EQ(log.find("Skew is too great"), std::string::npos);
}

TEST(TimeKeeper, TheClockNeverRunsBackwards) {
  FakeClock clock;
  TestEngine engine;
  TimeKeeper* tk = kiv->pTimeKeeper;
  clock.advance(2.0);
  double t = tk->getPhysicalTime();
  // The counter falls back by one second; the reading must stay at the last value returned.
  clock.nanos -= 1e9;
  EXPECT_DOUBLE_EQ(tk->getPhysicalTime(), t);
}
