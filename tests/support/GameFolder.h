// A data folder of a test's own for the real game: made fresh under /tmp, with a copy of the
// executable beside a link to the data archive when one is named. It goes when the test ends well;
// after a failure it stays, with the game's log and screenshots, to look at.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "support/Poll.h"
#include "support/Process.h"

// The graphics self-test, the game's first screen, has run and gone.
inline constexpr const char* kSelfTestDone = "ContextAutoConfigure::onExit(): bTFACTORSupport: ";
// The game's setting that holds the studio logo lit and the intro on its stars until a key ends
// each: a walk-through sees them however slow the machine is.
inline constexpr const char* kHoldOpening = "VQ4_HOLD_OPENING=1";

class GameFolder {
 public:
  // The folder "/tmp/<prefix>.XXXXXX"; the copy is named after the executable name and this process.
  explicit GameFolder(const std::string& prefix, const std::string& executable = "");
  ~GameFolder();
  GameFolder(const GameFolder&) = delete;
  GameFolder& operator=(const GameFolder&) = delete;

  // The copy started in the folder with its opening held, its message boxes and web pages on its
  // standard error.
  std::unique_ptr<Process> startGame() const;

  std::string log() const;
  // The line in the log within the time; the number of times it stands there; that many within the time.
  bool logged(const std::string& line, double seconds = kPatienceSeconds) const;
  int timesLogged(const std::string& line) const;
  bool loggedTimes(const std::string& line, int times, double seconds = kPatienceSeconds) const;

  std::string path;
  std::string exe;  // empty without a copy
};

// The same for a game that runs in another folder (one inside a GameFolder).
std::string logIn(const std::string& folder);
bool loggedIn(const std::string& folder, const std::string& line, double seconds);
bool loggedTimesIn(const std::string& folder, const std::string& line, int times, double seconds);
int timesIn(const std::string& text, const std::string& line);
// The first of the lines that the log does not hold in this order, each ending its own line after
// the one before; empty when it holds them all.
std::string firstMissing(const std::string& log, const std::vector<std::string>& lines);
