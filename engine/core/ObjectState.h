// An integer state with the time spent in it and one pending, delayed transition: timed
// behaviour is written as "go to state S after D seconds" and a handler run on every change.
#pragma once

#include <cstdint>

class Packet;

class ObjectState {
 public:
  virtual ~ObjectState() = default;
  virtual void tick(double time, double frameTime);
  virtual void serialize(Packet& packet);
  virtual void onStateChange() {}

  // Asking again for the state that is already pending does nothing unless forced.
  void setState(int32_t newState, double newDelay = 0.0, bool force = false);

  int32_t state = 0;
  double timeInState = 0.0;
  double delay = 0.0;
  int32_t pending = 0;
};
