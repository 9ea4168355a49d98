// What a copy of the game holds of its session, for the tests that play one session on several
// copies: with VQ4_PAUSE_DUMP naming a file, each time the session's pause menu has stood for the
// settle time the copy writes there, as StateDump gives them, the hosting server's world (when it
// hosts) under "[server]" and its client's under "[client]". A pause stands still on every machine
// of the session, so the copies' files can be compared once all are written. Nothing of this runs
// without the setting; it works with a window or without.
#pragma once

#include <memory>
#include <string>

class ContextOverlay;

class PauseDump {
 public:
  static constexpr const char* VARIABLE = "VQ4_PAUSE_DUMP";
  // Seconds from the pause on this machine: what was still on its way has come by then.
  static constexpr double SETTLE = 2.0;

  // The dump of this run, or null without the setting.
  static std::unique_ptr<PauseDump> fromEnvironment();

  explicit PauseDump(std::string path);

  // What the frame left: a pause that has stood for the settle time is written, once.
  void afterFrame();

 private:
  std::string path;
  const ContextOverlay* seenPause = nullptr;
  double pausedSince = 0.0;
  bool written = false;
};
