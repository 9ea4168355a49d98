/*
 * Gives a running time in seconds from the performance counter, or from the millisecond tick when
 * there is no counter. The constructor sets the timer period, the scale and the origins; the first
 * counter reading past ten seconds is compared once with the tick. Time between losing and
 * regaining focus is subtracted from getTime but stays in getPhysicalTime.
 */
#include "engine/core/TimeKeeper.h"

#include <cinttypes>
#include <cmath>

#include "engine/core/ErrorManager.h"
#include "engine/core/Logger.h"
#include "platform/Clock.h"

KIV_REGISTER_CLASS(TimeKeeper, TimeKeeper, Plain, nullptr);

TimeKeeper::TimeKeeper() {
  KIV_LOG("Starting...");
  int minPeriod, maxPeriod;
  plat::clock::timerCaps(&minPeriod, &maxPeriod);
  KIV_LOG("Multimedia timer granularity: wPeriodMin=%d", minPeriod);
  KIV_LOG("Multimedia timer granularity: wPeriodMax=%d", maxPeriod);
  // The finest period on offer, raised to at least 1 ms and then held to the maximum; the
  // destructor must end this same period.
  granularity = minPeriod > 1 ? minPeriod : 1;
  if (granularity > maxPeriod) granularity = maxPeriod;
  plat::clock::beginPeriod(granularity);
  KIV_LOG("Using a timer granularity of %d ms.", granularity);

  counterFrequency = plat::clock::perfFrequency();
  if (counterFrequency != 0) {
    KIV_LOG("Created high performance counter, %" PRId64 " Hz.", counterFrequency);
    bHighResolution = true;
    secondsPerCount = 1.0 / static_cast<double>(counterFrequency);
    counterOrigin = plat::clock::perfCounter();
  } else {
    KIV_LOG("QueryPerformanceFrequency failed (no high-performance counter available).");
  }

  plat::clock::sleepMs(1);
  // The extra 0.001 is the sleep asked for, so the log shows only the overshoot: a sleep of 1.9 ms
  // logs 0.900.
  double t = getTime() + 0.001;
  plat::clock::sleepMs(1);
  KIV_LOG("Sleep() accuracy: %.3lf ms.", (getTime() - t) * 1000.0);

  tickOrigin = plat::clock::tickMs();
  KIV_LOG("timeGetTime() origin: %08x.", tickOrigin);
  KIV_LOG("Started.");
}

TimeKeeper::~TimeKeeper() {
  plat::clock::endPeriod(granularity);
}

double TimeKeeper::getPhysicalTime() {
  if (!bHighResolution) return plat::clock::tickMs() * 0.001;
  int64_t c = plat::clock::perfCounter();
  double t = static_cast<double>(c - counterOrigin) * secondsPerCount;
  // A counter that reads lower than before repeats the last time, so the clock does not run
  // backwards.
  if (t < lastPhysicalTime) t = lastPhysicalTime;
  lastPhysicalTime = t;
  if (t <= 10.0 || bCalibrated) return t;

  const char* fn = "TimeKeeper::getPhysicalTime";
  Logger::logFrom(fn, "Calibrating timerPeriod...");
  // The unsigned 32-bit difference stays right when the tick wraps: from 0xFFFFFF00 to 0x00000100
  // is 512 ms.
  double reference = static_cast<uint32_t>(plat::clock::tickMs() - tickOrigin) * 0.001;
  Logger::logFrom(fn, "timeGetTime() delta: %.9lf", reference);
  Logger::logFrom(fn, "QueryPerformanceCounter() delta: %.9lf", t);
  double drift = (t - reference) / reference;
  Logger::logFrom(fn, "QueryPerformanceCounter() drift: %.9lf%%", drift * 100.0);
  if (std::fabs(drift) > 0.02) {
    Logger::logFrom(fn, "WARNING: Skew is too great. Calibrating...");
    int64_t shift = static_cast<int64_t>(static_cast<double>(counterFrequency) * drift * t);
    Logger::logFrom(fn, "HPCdrift: %" PRId64, shift);
    double scale = reference / t;
    Logger::logFrom(fn, "Period scaling factor: %.6lf", scale);
    // Moving the origin along with the scale changes the rate without a jump. With t = 11 and a
    // reference of 10, the drift is 0.1, the count grows to 12.1 seconds' worth, and the scale of
    // 10/11 brings it back to 11.
    counterOrigin -= shift;
    secondsPerCount *= scale;
    Logger::logFrom(fn, "QueryPerformanceCounter() delta (after adjustment): %.9lf",
                    static_cast<double>(c - counterOrigin) * secondsPerCount);
  }
  bCalibrated = true;
  return t;
}

void TimeKeeper::onApplicationFocusLost() {
  focusLostTime = getPhysicalTime();
}

void TimeKeeper::onApplicationFocusGained() {
  KIV_ASSERT_AS(focusLostTime != 0, "focusLostTime!=0");
  // Focus lost at 20 s and regained at 35 s adds 15, so getTime resumes where it stood at the
  // loss.
  discardedTime += getPhysicalTime() - focusLostTime;
  KIV_LOG("Discarded time is now %.3lf.", discardedTime);
}
