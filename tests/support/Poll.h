// Waiting for what a running program shows over time (a screen, a log line, a file, a state): look
// again and again until the condition holds or a generous deadline passes, so that a busy machine
// only makes the wait longer, never the verdict different.
#pragma once

#include <chrono>
#include <functional>
#include <thread>

// What a loaded machine may take to show what a test waits for; the deadline of every wait that
// has no reason of its own for another.
inline constexpr double kPatienceSeconds = 60;

// Looks until the condition holds or the seconds have passed, with a pause between two looks; the
// last look starts after the deadline, however long the looks before it took. True when the
// condition held.
inline bool pollUntil(const std::function<bool()>& holds, double seconds = kPatienceSeconds,
                      std::chrono::milliseconds pause = std::chrono::milliseconds(20)) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (true) {
    const bool late = std::chrono::steady_clock::now() >= end;
    if (holds()) return true;
    if (late) return false;
    std::this_thread::sleep_for(pause);
  }
}
