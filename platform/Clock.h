// The clock area: a high-resolution counter, a millisecond count, sleeping, and the one-shot
// timer event that the frame timer waits on. Tests can put a source of their own underneath.
#pragma once

#include <cstdint>

namespace plat::clock {

int64_t perfCounter();
int64_t perfFrequency();  // 0 would mean "no high-resolution counter"
uint32_t tickMs();        // milliseconds, wrapping, from the same clock as the counter
void timerCaps(int* minPeriodMs, int* maxPeriodMs);
void beginPeriod(int ms);
void endPeriod(int ms);
void sleepMs(uint32_t ms);
void sleepMicros(uint64_t us);

// What the clock reads. The real source is the monotonic system clock; a test source can run
// fast or slow and advances only when something sleeps or waits on it.
struct Source {
  virtual ~Source() = default;
  virtual int64_t counter() = 0;
  virtual int64_t frequency() = 0;
  virtual uint32_t ms() = 0;
  virtual void sleep(uint64_t us) = 0;
};
void setSourceForTests(Source* source);  // null restores the real clock

// An auto-reset event set by a one-shot timer.
class OneShotEvent {
 public:
  OneShotEvent();
  ~OneShotEvent();
  OneShotEvent(const OneShotEvent&) = delete;
  OneShotEvent& operator=(const OneShotEvent&) = delete;

  bool start(uint32_t ms);        // false for 0 ms, like the timer service it stands in for
  bool startMicros(uint64_t us);  // the same to the microsecond
  enum Wait { Signalled, TimedOut };
  Wait wait(uint32_t timeoutMs);

 private:
  int fd_ = -1;
  uint64_t pendingUs_ = 0;  // with a test source: the armed delay, fired by wait()
  bool armed_ = false;
};

}  // namespace plat::clock
