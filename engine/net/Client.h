// A player's role: it connects to its server once a second until accepted, receives the world and
// draws it, records what it receives, and shows the connection and system messages in the
// bottom-right corner: the newest at the bottom, the older ones dimmed above it, all fading out
// a few seconds after the last.
// A LAN search takes the answers (ACCEPTs) of GATHER_WINDOW seconds from the first one and joins
// the first of them that it has not left before; a host whose world has not started WORLD_WAIT
// seconds after that is left (it hears DISCONNECT), and the search goes on at once. Any machine of
// the LAN may answer a search, and the first to answer need not be a game.
#pragma once

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "engine/net/NetRole.h"

class Context;
class MessageViewer;

class Client : public NetRole {
 public:
  static constexpr int MESSAGE_LINES = 4;
  static constexpr double MESSAGE_HOLD = 4.0;  // seconds after the last line, then they fade
  static constexpr const char* RECORDING_NAME = "crash.VQ4Yorn.net";
  static constexpr int KEY_LCONTROL = 29, KEY_RCONTROL = 157, KEY_X = 45;
  static constexpr int KEY_F2 = 60, KEY_F11 = 87;
  static constexpr double GATHER_WINDOW = 0.5;
  static constexpr double WORLD_WAIT = 3.0;
  static constexpr size_t MAX_ANSWERS = 8;      // hosts taken from one window
  static constexpr size_t MAX_HOSTS_LEFT = 64;  // the oldest then may answer again

  Client(int32_t gameType, const NetSettings& settings);
  ~Client() override;

  // Where to connect; the CONNECTs start with the next tick.
  void start(const NetAddress& address);
  // The same as a LAN search: to the address and, each round, to those `alsoTo` gives then.
  void startSearch(const NetAddress& address, std::function<std::vector<NetAddress>()> alsoTo);

  // `time` is the session's context time, which paces the CONNECTs. Its keys: in debug mode F2
  // hides the client's world; in any mode Ctrl+X asks for an emergency exit (quit reason 5) and,
  // during a playback, F11 plays the records one per step.
  void tick(double time, double dt) override;
  void render() override;
  void onConnect(Node* node) override;
  void onDisconnect(Node* node) override;
  void onFailure(const std::string& text) override;
  void onAnswer(const Answer& answer) override;

  // The server's world has come (its root).
  bool worldStarted() const { return root != nullptr; }
  // A search that has answers to join or is joining a host whose world has not come yet.
  bool isJoining() const;

  // A line of the client's corner, the newest last; the oldest goes beyond MESSAGE_LINES.
  void addMessage(const std::string& text);
  const std::deque<std::string>& getMessages() const;

  MessageViewer* messageViewer;  // a child of the message context
  Context* messageContext;       // owned
  NetAddress serverAddress;
  // A LAN search's other addresses for each round of CONNECTs beside the server address, asked
  // afresh every round; none when not set.
  std::function<std::vector<NetAddress>()> searchAlso;
  double nextConnectTime = 0.0;
  bool searching = false;

 private:
  // The first answer of a host not left before: its node joins.
  void joinFirstAnswer();

  std::vector<Answer> heard;  // the answers of the window that runs, in the order they came
  double windowEnd = 0.0;     // engine time
  double joinedAt = 0.0;      // when the search joined its host
  std::vector<NetAddress> hostsLeft;
};
