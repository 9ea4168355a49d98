#include "engine/core/KivTimer.h"

#include "engine/core/Kiv.h"
#include "engine/core/Logger.h"
#include "engine/core/TimeKeeper.h"

double KivTimer::clampPeriod(double p) {
  if (!(p >= SHORTEST_PERIOD)) return SHORTEST_PERIOD;
  return p > LONGEST_PERIOD ? LONGEST_PERIOD : p;
}

void KivTimer::init(double newPeriod) {
  lastTime = previousTime = kiv->pTimeKeeper->getTime();
  period = clampPeriod(newPeriod);
}

void KivTimer::wait() {
  TimeKeeper* clock = kiv->pTimeKeeper;
  double target = lastTime + period;
  double remaining = target - clock->getTime();
  if (remaining > 0) {
    // Our timers end when asked, where the old ones ended on the next millisecond tick: whole
    // milliseconds would end every frame early and run the game above its cap.
    auto us = static_cast<uint64_t>(remaining * 1e6);
    if (kiv->osName == "Windows95") {
      plat::clock::sleepMicros(us);
    } else if (event.startMicros(us)) {
      if (event.wait(1000) == plat::clock::OneShotEvent::TimedOut)
        Logger::logFrom("KivTimer::wait", "Warning: Event::Lock() timed out!");
    } else {
      plat::clock::sleepMicros(us);
    }
  }
  double now = clock->getTime();
  accuracy = now - target;
  previousTime = lastTime;
  lastTime = clock->getTime();
}
