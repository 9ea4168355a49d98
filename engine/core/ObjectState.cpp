#include "engine/core/ObjectState.h"

#include "engine/net/Packet.h"

void ObjectState::setState(int32_t newState, double newDelay, bool force) {
  // Compared with the pending state, not the current one, so repeating a request does not restart
  // its delay.
  if (newState == pending && !force) return;
  pending = newState;
  delay = newDelay;
  if (delay <= 0.0) {
    state = pending;
    timeInState = 0.0;
    onStateChange();
  }
}

void ObjectState::tick(double, double frameTime) {
  timeInState += frameTime;
  // With a delay of 0.5 and frames of 0.2, the change comes on the third tick.
  if (delay > 0.0) {
    delay -= frameTime;
    if (delay <= 0.0) {
      state = pending;
      timeInState = 0.0;
      onStateChange();
    }
  }
}

void ObjectState::serialize(Packet& packet) {
  packet.doInt(state);
  packet.doDoubleAsHalf(timeInState);
}
