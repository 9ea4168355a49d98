// A player's role: it connects to its server once a second until accepted, receives the world and
// draws it, records what it receives, and shows the connection and system messages in the
// bottom-right corner: the newest at the bottom, the older ones dimmed above it, all fading out
// a few seconds after the last.
// Any machine of the LAN may answer a search, from any source address, and the first to answer
// need not be a game. So a LAN search sends each host that answers (an ACCEPT) its first datagram
// at once, its sequences starting at a random value, and joins the first host whose datagram
// acknowledges it and brings its world: one that cannot receive where it says it is never can. A
// host that acknowledges it and brings nothing is joined only when REPLY_WAIT seconds after its
// probe no other has done better. The others hear DISCONNECT, and so does a host that has not
// answered within REPLY_WAIT seconds. A joined host whose world has not started WORLD_WAIT seconds
// after that is left (it hears DISCONNECT), and the search goes on at once.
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
  // A round trip on a slow LAN link is a few tenths of a second, and a server answers at its next
  // network step.
  static constexpr double REPLY_WAIT = 1.0;
  static constexpr double WORLD_WAIT = 3.0;
  // First datagrams a round of CONNECTs may send, so the hosts waited for at once are bounded too.
  // One to an address that nobody holds waits in the system for a few seconds (the address is
  // never resolved) and holds room in the socket's send buffer meanwhile: answers sprayed from such
  // addresses must not fill it. A real host answers within a step of the round, among the first.
  static constexpr int32_t PROBES_PER_ROUND = 16;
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
  void onReply(Node* node, bool bringsWorld) override;

  // The server's world has come (its root).
  bool worldStarted() const { return root != nullptr; }
  // A search that has joined a host (it answered) whose world has not come yet.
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

  // The hosts probed that have not answered yet.
  size_t probedCount() const;

 private:
  // Probed hosts whose time is up: the first that answered with nothing is joined, the others hear
  // DISCONNECT and are forgotten.
  void forgetSilentHosts();
  void joinHost(Node* node);

  double joinedAt = 0.0;   // when the search joined its host
  int32_t probesLeft = 0;  // of this round
  std::vector<NetAddress> hostsLeft;
};
