// One socket turned into a host that exchanges reliable, ordered, fragmented messages with its
// peers (nodes), and the connectionless control datagrams by which a client asks a server for a
// place (CONNECT), is accepted or refused, and either side says goodbye (DISCONNECT).
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/KivBase.h"
#include "engine/net/AddressThrottle.h"
#include "engine/net/NetAddress.h"
#include "engine/net/NetSettings.h"
#include "platform/KeyedHash.h"
#include "platform/NetInterfaces.h"

class NetConnection;
class Node;
class Packet;

class NetHost : public KivBase {
 public:
  enum GameType { GAME_LOCAL = 0, GAME_LAN = 1, GAME_INTERNET = 2, GAME_PLAYBACK = 3 };
  enum ControlType : uint32_t { CONNECT = 0, ACCEPT = 1, REFUSE = 2, DISCONNECT = 3 };
  // Its little-endian bytes FB FC FD FE open every control datagram; no node id equals it.
  static constexpr uint32_t CONTROL_ID = 0xFEFDFCFBu;
  static constexpr int DATAGRAM_CAPACITY = 65536;
  // Datagrams taken by one look at the socket; the rest wait in the socket's buffer.
  static constexpr int MAX_DATAGRAMS_PER_POLL = 4096;
  // A peer's datagrams waiting for the next network step; more are dropped. An honest peer sends a
  // few a step, and a whole message of 64 KB is 129.
  static constexpr int MAX_WAITING_PER_NODE = 1024;
  // Control datagrams (and newcomers' first datagrams) waiting for the next step; more are dropped
  // (a flood of CONNECTs). One source address holds at most CONTROL_SHARE of them, and those beyond
  // each address's first at most half: a datagram from an address with nothing waiting finds a
  // place unless half the places hold the first of as many other addresses.
  static constexpr int MAX_WAITING_CONTROL = 1024;
  static constexpr int CONTROL_SHARE = 8;
  // Strangers' CONNECTs: a log line an address every few seconds, for so many addresses at a time;
  // an answer (an ACCEPT or a refusal) an address and port a second, the oldest of so many
  // forgotten for a newcomer. An answer is no bigger than its CONNECT and holds nothing here, and
  // a flood from forged sources, or from the player's machine on other ports, must not silence an
  // honest player's CONNECT.
  static constexpr double NOTE_PERIOD = 5.0;
  static constexpr double ANSWER_PERIOD = 1.0;
  static constexpr size_t THROTTLED_ADDRESSES = 256;
  // Answers to one IP address a second, whatever its ports (a household behind one address joins
  // with four): a flood from many ports, or forged at a victim's address, reflects no more. The
  // addresses are remembered by the thousand, so that forged ones from many more do not make it
  // forget the victim soon.
  static constexpr int ANSWERS_PER_ADDRESS = 4;
  static constexpr size_t ANSWERED_ADDRESSES = 4096;
  // A CONNECT that its sender's answers would not let through even this much later, when the step
  // that handles it may come, is dropped as it comes; a peer asking again a second after its last
  // CONNECT may come a little before a second after its answer.
  static constexpr double ANSWER_SLACK = 0.25;
  // The id an ACCEPT gives is a keyed hash of the peer's address, port and time slot; the ids of
  // this slot and the one before are taken. A CONNECT makes no node: the first sequenced datagram
  // that brings a valid id does, and only a peer that receives at its address knows one. An honest
  // client's first datagram follows its ACCEPT within a step and a round trip (a LAN search's after
  // its gathering window); the first contact over a slow LAN link, which also resolves both
  // addresses, and a machine that has just started came to more than a second. So an id lives two
  // to four seconds.
  static constexpr double ID_SLOT = 2.0;
  // The player name of each CONNECT answered with an ACCEPT, kept for the node that its first
  // datagram makes: room for the ACCEPTs of THROTTLED_ADDRESSES addresses a second while an id
  // lives, and for more than a step's control places; beyond it the oldest that has not brought its
  // id back gives way (a flood wider than that may take the name of a joiner whose first datagram
  // has not come yet, never of one whose has).
  static constexpr size_t MAX_JOINING =
      THROTTLED_ADDRESSES * static_cast<size_t>(2 * ID_SLOT / ANSWER_PERIOD);
  // Refusals (and a server's too old version) a client takes for one round of CONNECTs; the rest
  // of a round's go without a word, whoever on the LAN sends them.
  static constexpr int REFUSALS_PER_ROUND = 4;
  // A probe's sequences start at a random value in this range: far above a newcomer's window, so
  // a server takes the first datagram's sequence as the start, and with 28 bits unknown to anyone
  // that did not receive the probe. Below 2^28 a sequence is four bytes on the wire.
  static constexpr int32_t PROBE_START_LOW = 1 << 20;
  static constexpr int32_t PROBE_START_HIGH = 1 << 28;
  // A server's quiet nodes (see Node::bQuiet): a search that probed it sends again within its
  // reply wait (Client::REPLY_WAIT) or says goodbye, so one silent this long goes. They hold no
  // place of a player: besides the joined nodes there are at most MAX_QUIET of them (twice the
  // players of a session, all searching at once), one an address. An address whose quiet node went
  // without a word is remembered for LAPSE_MEMORY seconds: at the bound a probe from an address
  // that is not takes the place of the oldest quiet node of one that is, and no other quiet node
  // ever goes for a newcomer, so a search that has been sent the world is not cut off before it can
  // send again.
  static constexpr double QUIET_TIMEOUT = 1.5;
  static constexpr int MAX_QUIET = 8;
  static constexpr double LAPSE_MEMORY = 60.0;
  // The longest refusal taken: after "CLIENT failure: " it fits a line of the session screen.
  static constexpr int MAX_REASON = 64;
  static constexpr const char* FULL_TEXT = "Server is full.";
  // What a joining client is told when it may well get in a moment later.
  static constexpr const char* BUSY_TEXT = "Server is busy, try again later.";

  // An ACCEPT that a client takes: where it came from and the two ids it gives (the server's own
  // for this client, which opens the server's datagrams to it, and the client's).
  struct Answer {
    NetAddress from;
    plat::net::Arrival via;
    uint32_t serverId = 0;
    uint32_t givenId = 0;
  };

  NetHost(int32_t gameType, bool isServer, const NetSettings& settings);
  ~NetHost() override;

  // The socket; an owned one is deleted with the host. Null: the host sends and receives nothing.
  void setConnection(NetConnection* newConnection, bool owned);

  // A node is taken in: on a server at its peer's first datagram (the world goes to it from now
  // on), on a client the server it joins.
  virtual void onConnect(Node* node) { (void)node; }
  // A server's node plays here: at once, or for a search's probe once its peer sends again (see
  // Node::bQuiet).
  virtual void onJoin(Node* node) { (void)node; }
  // A node taken in goes; on a server one still quiet goes without this.
  virtual void onDisconnect(Node* node) { (void)node; }
  // A client's probed server goes without having been joined: silent in its time, refused, or left
  // for another.
  virtual void onProbeGone(Node* node) { (void)node; }
  virtual void onReceive(Packet& message) { (void)message; }
  virtual void onFailure(const std::string& text);
  // Sends what is pending before a node joins, so that it reaches only the nodes it was written for.
  virtual void flush() {}
  // Whether a new client can be taken in now; when not, the text it is refused with.
  virtual bool canAdmit(std::string* reason) {
    (void)reason;
    return true;
  }
  // A client's ACCEPT: here it joins that server at once.
  virtual void onAnswer(const Answer& answer);
  // A sequenced datagram of a server that a client has probed (see probe) and not joined, which
  // acknowledges the probe; `bringsWorld`: it carries the start of a message, as a server's first
  // datagram carries its world.
  virtual void onReply(Node* node, bool bringsWorld) {
    (void)node;
    (void)bringsWorld;
  }

  // A round of CONNECTs: one to the address, where this client's CONNECTs go from now on
  // (connectAddress), and one to each of `alsoTo` (a LAN search's other broadcast addresses). A
  // send that fails is logged once an address while the host lives; the others go out all the same.
  void connect(const NetAddress& address, const std::vector<NetAddress>& alsoTo = {});
  void sendAccept(const NetAddress& to, uint32_t givenId, const plat::net::Arrival& via = {});
  // `via`: where the datagram answered came in (see routeTo).
  void sendRefuse(const NetAddress& address, const std::string& reason, const plat::net::Arrival& via = {});
  void sendDisconnect(Node* node);
  void sendMessage(Packet& message, Node* node);
  // To every node that has joined.
  void sendToAll(Packet& message);
  // Takes what waits on the socket, at most maxDatagramsPerPoll datagrams: a known peer's, the
  // control datagrams and on a server those that bring a given id wait for the next step, anything
  // else is dropped unread. The role calls it
  // every frame, so that a flood finds the socket's buffer emptied often.
  void pollSocket();
  // pollSocket(), then the peers' waiting datagrams, every complete message to onReceive, then the
  // time-outs; once a network step.
  void service();
  // Calls onDisconnect for a node that has joined, never for one refused before or still quiet.
  void removeNode(Node* node, bool notify);
  // Teardown: a DISCONNECT to every node, then the nodes go without any callback.
  void removeAllNodes();
  // Peers are matched by address and port; a null address matches any.
  Node* findNode(uint32_t id, const NetAddress* address) const;
  Node* findNodeByAddress(const NetAddress& address) const;
  Node* findNodeById(uint32_t id) const;
  // Nodes that have joined, quiet ones not counted; a playback host always reports 1.
  int getNodeCount() const;
  // As many have joined as the host takes: a CONNECT and a newcomer are told so.
  bool isFull() const;
  int getQuietCount() const;
  bool isNodeNameUsed(const std::string& name) const;
  Node* createNode(Packet& datagram, const std::string& name);
  Node* createNode(const NetAddress& address, const plat::net::Arrival& via, const std::string& name);
  // The client's node of the server that gave the answer, which joins (onConnect).
  Node* join(const Answer& answer);
  // The same node, not joined: it is sent its first sequenced datagram (the server makes its node
  // of the client from it), whose sequence starts at a random value. Only a server that received
  // it can acknowledge it; onReply hears of a datagram that does.
  Node* probe(const Answer& answer);
  // The node joins: it is this client's server from now on.
  void joinProbed(Node* node);
  // The id an ACCEPT gives the peer at this time.
  uint32_t acceptIdFor(const NetAddress& peer) const;
  // The id a server gives itself towards the peer: in its ACCEPT, at the head of its datagrams and
  // in its DISCONNECT to that peer. A stranger's own ACCEPT tells it only its own.
  uint32_t serverIdFor(const NetAddress& peer) const;
  const std::vector<std::unique_ptr<Node>>& getNodes() const { return nodes; }
  const std::deque<std::unique_ptr<Packet>>& getReady() const { return inQready; }
  // A complete message from a node, waiting for onReceive.
  void queueReady(std::unique_ptr<Packet> message);

  // A random id that no peer can guess and that never looks like a control datagram.
  static uint32_t drawNodeId();
  // A received text as it may be shown and logged: control characters become spaces.
  static std::string printable(std::string text);

  NetConnection* connection = nullptr;
  bool ownsConnection = false;
  // The owner id of this machine's objects and players in the world: a server's is drawn at its
  // start and never goes on the wire; a client's is the id its server's ACCEPT gave it.
  uint32_t hostUID = 0;
  int32_t gameType;
  int32_t maxNodeCount = 1;
  double nodeTimeout = 5.0;
  int32_t maxDatagramsPerPoll = MAX_DATAGRAMS_PER_POLL;
  bool isServer;
  NetSettings settings;
  double gameVersion;  // the version text read as a number
  double oldestPeerVersion;
  // Where this client's CONNECTs go; only that address may answer them, or in a LAN game (where
  // they go out as a broadcast) a machine that answers from its port on one of searchedNetworks.
  NetAddress connectAddress;
  // The networks a LAN search's CONNECTs reach (see SearchRound); none: any.
  std::vector<plat::net::Subnet> searchedNetworks;
  // What is left of this round's refusals (REFUSALS_PER_ROUND).
  int32_t refusalsLeft = REFUSALS_PER_ROUND;

 protected:
  void serviceInPacket(Packet& datagram);
  // One datagram from the socket, as pollSocket takes it.
  void takeDatagram(Packet& datagram);
  // Whether a control datagram can come to anything at the next step, as far as its arrival shows:
  // what cannot is dropped before it takes a place.
  bool controlMatters(const Packet& datagram) const;
  // A place among the control datagrams of the next step for one from the address; false when its
  // share or the queue is full.
  bool takeControlPlace(const NetAddress& from);
  void releaseControlPlace(const NetAddress& from);
  bool fromMasterServer(const Packet& datagram) const;
  static bool isControl(const Packet& datagram);
  void serviceInPacketNormal(Packet& datagram);
  void serviceInPacketSpecial(Packet& datagram);
  // The commands of a sequenced datagram after its header and ack: the node's resend requests are
  // answered and its fragments taken. Without a node they are only read. The bytes of the good
  // fragments read.
  int64_t readCommands(Packet& datagram, Node* node);
  // Whether a sequenced datagram carries a fragment with bytes in it (a probed server's world).
  bool bringsMessage(const Packet& datagram);
  void sendFragment(Packet& message, Node* node, int offset, int size);
  // A datagram to a node, out of the interface its datagrams come in on in a LAN game.
  void sendToNode(Packet& datagram, const Node* node);
  // The same to any peer. A peer's address may be anybody's (a forged answer's, say): a send that
  // fails is logged now and then for each kind of failure.
  void sendToPeer(Packet& datagram, const NetAddress& to, const plat::net::Arrival& via);
  // In a LAN game a peer is answered out of the interface where it was heard, from the address it
  // sent to: the routing table may know another way to its address, or none (a switch without a
  // router, machines whose addresses belong to different networks). Elsewhere the table decides.
  plat::net::Arrival routeTo(const plat::net::Arrival& heard) const;
  // What is pending goes out, then the node joins.
  void activateNode(Node* node);
  void dropBrokenNodes();
  // A newcomer's first datagram with the id of its ACCEPT makes its node, which is taken in, its
  // peer's sequences counted from sequenceStart; a server that others filled meanwhile, or whose
  // world no longer fits a message, refuses it instead. Null when no node was made.
  Node* admit(const Packet& datagram, uint32_t id, int32_t sequenceStart);
  static uint64_t answerKey(const NetAddress& peer);  // the answers' throttle: address and port
  // A refusal to a stranger, at most one answer an address and port a second.
  void answerRefuse(const NetAddress& to, const std::string& reason, const plat::net::Arrival& via);
  // The same to a newcomer, whose peer took an ACCEPT: it hears DISCONNECT too, at most once an
  // address a second.
  void refuseNewcomer(const NetAddress& to, const std::string& reason, const plat::net::Arrival& via);
  // Whether a stranger's sequenced datagram brings the id that an ACCEPT of this slot or the one
  // before gave its address and port.
  bool isGivenId(uint32_t id, const NetAddress& peer) const;
  // Whether a client takes ACCEPT and REFUSE from the address: where its CONNECT went, or, for a
  // LAN search, a machine on a searched network that answers from the port searched.
  bool answersSearch(const NetAddress& from) const;
  // A client takes a refusal only from a machine that answers its search while it has no server,
  // or from its server until that server's datagrams come (a probed server: until one acknowledges
  // what the client sent after its probe), and only as many as a round allows.
  bool takesRefusalFrom(const NetAddress& from);
  // Room for a quiet node from the address, made by dropping another where the bounds say so;
  // false when it is refused.
  bool makeQuietRoom(const NetAddress& from);
  // A quiet node went without a word: its address is remembered, and a log line says so now and
  // then.
  void quietLapsed(const Node* node);
  bool hasLapsed(const NetAddress& address) const;
  const char* side() const { return isServer ? "SERVER" : "CLIENT"; }

  std::vector<std::unique_ptr<Node>> nodes;
  // Datagrams read since the last step, in the order they came; a peer's names its node.
  std::deque<std::unique_ptr<Packet>> inQwaiting;
  int32_t waitingControl = 0;
  int32_t waitingBeyondFirst = 0;                     // of those, held beyond their address's first
  std::unordered_map<uint32_t, int32_t> controlFrom;  // waiting control datagrams by source IP
  std::deque<std::unique_ptr<Packet>> inQready;
  std::unique_ptr<Packet> datagram;
  // The key of the ids an ACCEPT gives: a server's is drawn at its start, a client's is unused.
  plat::crypto::KeyedHash idHash;
  // The CONNECTs answered with an ACCEPT whose peers have not sent their first datagram, oldest
  // first (at most MAX_JOINING), each with its address and port, the time and the player name.
  struct Joining {
    NetAddress address;
    double since;
    std::string name;
    bool shown = false;  // its first datagram has brought the given id
  };
  std::deque<Joining> joining;
  // The ids of the nodes that went while those ids still lived, with the time: a late datagram of a
  // peer that left must not make its node again.
  std::deque<std::pair<uint32_t, double>> gone;
  AddressThrottle notes{NOTE_PERIOD, THROTTLED_ADDRESSES};
  AddressThrottle answers{ANSWER_PERIOD, THROTTLED_ADDRESSES, AddressThrottle::WhenFull::ForgetOldest};
  AddressThrottle answeredIps{ANSWER_PERIOD, ANSWERED_ADDRESSES, AddressThrottle::WhenFull::ForgetOldest,
                              ANSWERS_PER_ADDRESS};
  // Refusals of newcomers, which bring a given id with every datagram until they hear one.
  AddressThrottle refusals{ANSWER_PERIOD, THROTTLED_ADDRESSES};
  // A peer's corrupt fragments: a console warning an address a second.
  AddressThrottle warnings{ANSWER_PERIOD, THROTTLED_ADDRESSES};
  AddressThrottle sendFailures{NOTE_PERIOD, THROTTLED_ADDRESSES};
  // The addresses whose quiet node went without a word: one event an address for LAPSE_MEMORY
  // seconds, so one that would not be allowed now is remembered. A log line an address every few
  // seconds says so.
  AddressThrottle lapsed{LAPSE_MEMORY, THROTTLED_ADDRESSES, AddressThrottle::WhenFull::ForgetOldest};
  AddressThrottle quietNotes{NOTE_PERIOD, THROTTLED_ADDRESSES};
  // The addresses a CONNECT could not be sent to, each logged once.
  std::vector<NetAddress> unreachable;

 private:
  void startControl(uint32_t type);
  void sendConnectTo(const NetAddress& to);
  // The game name and version of a CONNECT or ACCEPT; another game is refused. False when the
  // handling ends here.
  bool readPeerGame(Packet& datagram, const NetAddress& from, double* version);
  // An id made of the keyed hash's value.
  static uint32_t idOf(uint64_t hash);
  uint32_t givenId(const NetAddress& peer, int64_t slot) const;
  // A node of the server that gave the answer, with the ids it gave.
  Node* serverNode(const Answer& answer);
  int64_t idSlot() const;
  // Whether an answer may go to a CONNECT's sender at the time: its address and port once a second,
  // its IP a few times a second.
  bool mayAnswer(const NetAddress& to, double at) const;
  // The same, the answer counted when it may go.
  bool takeAnswer(const NetAddress& to);
  // A given id that must make no node: its peer's node went, or the peer left before it was made.
  void rememberGone(uint32_t id);
  void rememberJoining(const NetAddress& peer, const std::string& name);
  // The peer has brought its given id back: its name stays until its node takes it.
  void joiningShown(const NetAddress& peer);
  // The player name a CONNECT from the peer gave; empty when none is known.
  std::string takeJoining(const NetAddress& peer);
  void sendDisconnectTo(const NetAddress& to, uint32_t ownId, const plat::net::Arrival& via);
};
