/*
 * Reads time, sleeps and waits on a one-shot timer, using the system's monotonic clock unless a
 * test source is set. The source is looked up at each call, so an event armed under one must also
 * be waited on under it: the test path keeps its delay in pendingUs_, the real one in a timerfd.
 */
#include "platform/Clock.h"

#include <poll.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

namespace plat::clock {

namespace {

Source* testSource = nullptr;

int64_t monotonicNs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

}  // namespace

int64_t perfCounter() {
  return testSource ? testSource->counter() : monotonicNs();
}

int64_t perfFrequency() {
  return testSource ? testSource->frequency() : 1000000000;
}

uint32_t tickMs() {
  // Keeps the low 32 bits, so the count returns to 0 after about 49.7 days.
  return testSource ? testSource->ms()
                    : static_cast<uint32_t>(static_cast<uint64_t>(monotonicNs()) / 1000000);
}

void timerCaps(int* minPeriodMs, int* maxPeriodMs) {
  *minPeriodMs = 1;
  *maxPeriodMs = 1000000;
}

void beginPeriod(int) {}

void endPeriod(int) {}

void sleepMs(uint32_t ms) {
  sleepMicros(static_cast<uint64_t>(ms) * 1000);
}

void sleepMicros(uint64_t us) {
  if (testSource) {
    testSource->sleep(us);
    return;
  }
  timespec ts{static_cast<time_t>(us / 1000000), static_cast<long>(us % 1000000) * 1000};
  // An interrupting signal leaves the remaining time in ts, so the loop sleeps only the rest.
  while (nanosleep(&ts, &ts) != 0) {
  }
}

void setSourceForTests(Source* source) {
  testSource = source;
}

OneShotEvent::OneShotEvent() {
  fd_ = timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC | TFD_NONBLOCK);
}

OneShotEvent::~OneShotEvent() {
  if (fd_ >= 0) close(fd_);
}

bool OneShotEvent::start(uint32_t ms) {
  return startMicros(static_cast<uint64_t>(ms) * 1000);
}

bool OneShotEvent::startMicros(uint64_t us) {
  // A zero it_value would disarm the timerfd instead of firing it at once.
  if (us == 0) return false;
  if (testSource) {
    pendingUs_ = us;
    armed_ = true;
    return true;
  }
  if (fd_ < 0) return false;
  uint64_t stale;
  while (read(fd_, &stale, sizeof stale) == sizeof stale) {
  }
  itimerspec spec{};
  spec.it_value.tv_sec = static_cast<time_t>(us / 1000000);
  spec.it_value.tv_nsec = static_cast<long>(us % 1000000) * 1000;
  return timerfd_settime(fd_, 0, &spec, nullptr) == 0;
}

OneShotEvent::Wait OneShotEvent::wait(uint32_t timeoutMs) {
  if (testSource) {
    const uint64_t timeoutUs = static_cast<uint64_t>(timeoutMs) * 1000;
    // With 5000 us pending, wait(3) sleeps 3000, leaves 2000 and times out; the next wait(3)
    // sleeps 2000 and signals.
    if (!armed_ || pendingUs_ > timeoutUs) {
      testSource->sleep(timeoutUs);
      if (armed_) pendingUs_ -= timeoutUs;
      return TimedOut;
    }
    testSource->sleep(pendingUs_);
    armed_ = false;
    return Signalled;
  }
  pollfd p{fd_, POLLIN, 0};
  int n;
  do {
    n = poll(&p, 1, static_cast<int>(timeoutMs));
  } while (n < 0 && errno == EINTR);
  if (n <= 0) return TimedOut;
  uint64_t expirations;
  // Reading consumes the expiry, which resets the event for the next wait.
  if (read(fd_, &expirations, sizeof expirations) != sizeof expirations) return TimedOut;
  return Signalled;
}

}  // namespace plat::clock
