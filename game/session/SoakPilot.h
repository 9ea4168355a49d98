// The player of the network soak: a copy of the game started headless with VQ4_SOAK set plays a
// LAN game by itself. It passes the first screens (a new profile of its own name), opens the LAN
// session screen as the game mode page does, flies and fires its ship by a looping flight script
// and, on the machine that ends up hosting, skips the story stacks with Escape as a player does.
// After the stretch of play the host presses Escape: the pause menu freezes the game on every
// machine, and once it has been shown for the settle time each copy writes what it holds
// (StateDump) and the traffic of its connection to the dump file. The host then leaves the
// session and ends the program; the others end when their server goes (or after the linger time).
// A copy whose session stops before its dump writes why and ends. Nothing of this runs unless the
// setting is there and the video back end is the windowless one: a player's game never has it.
//
// The environment: VQ4_SOAK the dump file (turns the pilot on); VQ4_SOAK_NAME the profile name;
// VQ4_SOAK_MINUTES the host's minutes of play before the pause; VQ4_SOAK_SETTLE seconds of pause
// before the dump; VQ4_SOAK_LINGER seconds a player waits for the host to leave after its dump;
// VQ4_SOAK_FLIGHT the flight script; VQ4_SOAK_LIMIT minutes after which a copy gives up by itself.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class Client;
class Context;
class ContextNetManager;
class ContextOverlay;
class NetConnection;

class SoakPilot {
 public:
  enum Action : uint8_t { LEFT = 1, RIGHT = 2, UP = 4, DOWN = 8, FIRE = 16, MISSILE = 32 };
  // The actions held for a number of seconds.
  struct Step {
    uint8_t actions;
    double seconds;
  };
  struct Settings {
    std::string dumpPath;
    std::string name = "Soak";
    double minutes = 2.0;
    double settle = 4.0;
    double linger = 30.0;
    double limitMinutes = 10.0;
    std::vector<Step> flight{{FIRE | LEFT, 1.0}, {FIRE | RIGHT, 1.0}};
  };
  // What a frame's traffic peaks were: the most of a closed second of the connection's records.
  struct Peaks {
    int32_t packetsIn = 0, bytesIn = 0, packetsOut = 0, bytesOut = 0;
  };

  static constexpr int KEY_ESCAPE = 1;

  // Steps separated by blanks, each "keys:seconds" with the keys joined by '+' from left, right,
  // up, down, fire and missile, or '-' for none; the seconds above 0. False with the reason for
  // anything else or for no step at all.
  static bool parseFlight(const std::string& text, std::vector<Step>* flight, std::string* error);
  // The actions of the looping flight t seconds after its start; none for an empty flight.
  static uint8_t actionsAt(const std::vector<Step>& flight, double t);
  // The settings from the variables that the lookup gives (empty for an unset one): false with the
  // reason when VQ4_SOAK is unset or a value does not read.
  static bool readSettings(const std::function<std::string(const char*)>& lookup, Settings* settings,
                           std::string* error);
  // The pilot of this run, or null: without VQ4_SOAK, with a window (logged), or with a setting
  // that does not read (logged).
  static std::unique_ptr<SoakPilot> fromEnvironment();

  explicit SoakPilot(Settings settings);
  ~SoakPilot();

  // The keys of the coming frame, by scan code through the keyboard.
  void beforeFrame();
  // What the frame left: the screen to pass, the session's course, the traffic peaks.
  void afterFrame();
  bool isFinished() const { return finished; }
  const Settings& getSettings() const { return settings; }

  // The traffic peaks of the closed records seen so far, updated from the connection.
  static void notePeaks(const NetConnection& connection, Peaks* peaks);

 private:
  void passScreen(Context* top);
  void followSession(double now);
  void dump(double now);
  void leave(const std::string& why);
  void holdKeys(uint8_t actions, bool escape);
  Client* client() const;
  ContextOverlay* overlay() const;

  Settings settings;
  ContextNetManager* session = nullptr;
  double startTime = -1.0;
  double playStart = 0.0;
  double pausedSince = 0.0;
  double dumpedAt = 0.0;
  double lastEscape = -100.0;
  const ContextOverlay* seenOverlay = nullptr;
  double overlaySince = 0.0;
  bool pauseAsked = false;
  bool dumped = false;
  bool leaving = false;
  bool finished = false;
  bool escapeDown = false;
  bool escapeWanted = false;
  uint8_t held = 0;
  Peaks clientPeaks, serverPeaks;
  int32_t stepsAtPlay[2] = {};  // the server's, the client's
};
