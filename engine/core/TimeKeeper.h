// The clock: seconds from the high-resolution counter, corrected once when the counter drifts
// against the millisecond timer, with the time spent without focus taken out.
#pragma once

#include <cstdint>

#include "engine/core/KivBase.h"

class TimeKeeper : public KivBase {
  KIV_DECLARE_CLASS()

 public:
  TimeKeeper();
  ~TimeKeeper() override;

  double getPhysicalTime();
  double getTime() { return getPhysicalTime() - discardedTime; }

  void onApplicationFocusLost() override;
  void onApplicationFocusGained() override;

  int64_t counterOrigin = 0;
  int64_t counterFrequency = 0;
  double secondsPerCount = 0.0;
  bool bHighResolution = false;
  int32_t granularity = 1;
  double focusLostTime = 0.0;
  double discardedTime = 0.0;
  double lastPhysicalTime = 0.0;
  uint32_t tickOrigin = 0;
  bool bCalibrated = false;
};
