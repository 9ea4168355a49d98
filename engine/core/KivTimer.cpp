#include "engine/core/KivTimer.h"

#include "engine/core/Kiv.h"
#include "engine/core/Logger.h"
#include "engine/core/TimeKeeper.h"

double KivTimer::clampPeriod(double p) {
  if (!(p >= 1.0 / 400.0)) return 1.0 / 400.0;
  return p > 1.0 ? 1.0 : p;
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
    auto ms = static_cast<uint32_t>(remaining * 1000.0);
    if (kiv->osName == "Windows95") {
      plat::clock::sleepMs(ms);
    } else if (event.start(ms)) {
      if (event.wait(1000) == plat::clock::OneShotEvent::TimedOut)
        Logger::logFrom("KivTimer::wait", "Warning: Event::Lock() timed out!");
    } else {
      plat::clock::sleepMs(ms);
    }
  }
  double now = clock->getTime();
  accuracy = now - target;
  previousTime = lastTime;
  lastTime = clock->getTime();
}
