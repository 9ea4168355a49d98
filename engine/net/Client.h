// A player's role: it connects to its server once a second until accepted, receives the world and
// draws it, records what it receives, and shows the connection and system messages in the
// bottom-right corner: the newest at the bottom, the older ones dimmed above it, all fading out
// a few seconds after the last.
// Any machine of the LAN may answer a search, from any source address of the networks it reaches,
// and the first to answer need not be a game. So a LAN search takes answers (ACCEPTs) from those
// networks alone, gathers a round's for GATHER seconds and sends its first datagram (a probe), its
// sequences starting at a random value, to at most PROBES_PER_ROUND of them, and joins the first
// host whose datagram acknowledges it and brings its world: one that cannot receive where it says
// it is never can. An answer is known by its address and the server id it names, which a real
// server keeps for this client and a forger cannot know, so a forged answer from a server's address
// hides nothing. The answers go in random order, first those that acknowledged a probe before, then
// those that answered an earlier round, then those of machines whose probes all went well so far,
// then the rest, each machine's first answer before another's second; one whose probe stayed
// silent is never probed again in the search. So forged answers from a network's addresses run
// out, while a real host, which answers every round, is probed in the first rounds. A host that
// acknowledges the probe and brings nothing is joined only when REPLY_WAIT seconds after its probe
// no other has done better. The others hear DISCONNECT, and so does a host that has not answered
// within REPLY_WAIT seconds. A joined host whose world has not started WORLD_WAIT seconds after
// that is left (it hears DISCONNECT), and the search goes on at once.
#pragma once

#include <deque>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/net/NetRole.h"
#include "engine/net/SearchRound.h"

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
  // A host answers at its next network step, a stranger at once: a round's answers are gathered
  // this long after its CONNECTs before its probes go; later ones are probed as they come while
  // the round has probes left.
  static constexpr double GATHER = 0.25;
  // Answers remembered by a search; when full, those not heard this round or the last go.
  static constexpr size_t MAX_SOURCES = 4096;
  // A search goes on past its session's time-out only while answers of machines that it has not
  // yet found wanting keep coming, and not past this.
  static constexpr double LONGEST_SEARCH = 30.0;

  Client(int32_t gameType, const NetSettings& settings);
  ~Client() override;

  // Where to connect; the CONNECTs start with the next tick.
  void start(const NetAddress& address);
  // The same as a LAN search: to the address and, each round, to those `rounds` gives then, taking
  // answers from the networks it gives (none given: any).
  void startSearch(const NetAddress& address, std::function<SearchRound()> rounds);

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
  void onProbeGone(Node* node) override;

  // The server's world has come (its root).
  bool worldStarted() const { return root != nullptr; }
  // A search that has joined a host (it answered) whose world has not come yet.
  bool isJoining() const;
  // A search with a host to wait for: it is joining one, or within LONGEST_SEARCH of its start it
  // heard this round or the last from a machine none of whose probes has gone without an answer.
  bool searchGoesOn() const;

  // A line of the client's corner, the newest last; the oldest goes beyond MESSAGE_LINES.
  void addMessage(const std::string& text);
  const std::deque<std::string>& getMessages() const;

  MessageViewer* messageViewer;  // a child of the message context
  Context* messageContext;       // owned
  NetAddress serverAddress;
  // A LAN search's other addresses for each round of CONNECTs beside the server address, and the
  // networks they reach, asked afresh every round; none when not set.
  std::function<SearchRound()> searchRounds;
  double nextConnectTime = 0.0;
  bool searching = false;

  // The hosts probed that have not answered yet.
  size_t probedCount() const;

 private:
  // An answer the search has had: the latest of its address and server id.
  struct Source {
    Answer answer;
    int32_t firstRound = 0, lastRound = 0;  // the rounds it answered first and last
    bool probed = false;                    // a probe went to it
    bool silent = false;                    // and was never answered: never probed again
    bool proven = false;                    // its datagram acknowledged a probe
  };
  // A machine that answered: the last round it did, and whether a probe of it went without an
  // answer (silent or refused).
  struct Machine {
    int32_t lastRound = 0;
    bool wanting = false;
  };
  static uint64_t sourceKey(uint32_t ip, uint32_t serverId) { return (uint64_t{ip} << 32) | serverId; }
  Source* findSource(const Node* node);
  // The answer remembered; null when the memory is full of answers of this round and the last.
  Source* remember(const Answer& answer);
  // Where the answer goes in a round's order: 0 first (see the top of this file).
  int rankOf(const Source& source) const;
  // A probe of this server is out already (one that answers on several addresses counts once).
  bool isProbed(const Answer& answer) const;
  void probeSource(Source& source);
  // The gathered answers of this round, in their order, as far as its probes go.
  void probeRound();
  // Probed hosts whose time is up: the first that answered with nothing is joined, the others hear
  // DISCONNECT and are forgotten.
  void forgetSilentHosts();
  void joinHost(Node* node);

  double joinedAt = 0.0;   // when the search joined its host
  int32_t probesLeft = 0;  // of this round
  std::vector<NetAddress> hostsLeft;
  std::unordered_map<uint64_t, Source> sources;    // by IP and server id
  std::unordered_map<uint32_t, Machine> machines;  // by IP
  int32_t round = 0;                               // of the search's CONNECTs
  int32_t prunedRound = -1;                        // when the memory of answers was last full
  double gatherEnd = 0.0;                          // when this round's probes go
  bool gathered = true;                            // they went
  double searchStart = 0.0;                        // on the engine's clock
  bool switching = false;  // the search joins a host: the probes of the others are cut short
};
