// One peer of a host: its id and address, the sequences each way, the datagrams kept until the
// peer acknowledges them and the received ones until they make complete messages in order.
#pragma once

#include <cstdint>
#include <deque>
#include <list>
#include <memory>
#include <string>

#include "engine/core/KivBase.h"
#include "engine/net/NetAddress.h"

class NetHost;
class Packet;

class Node : public KivBase {
 public:
  static constexpr int MAX_FRAGMENT = 512;
  static constexpr int MAX_MESSAGE = 65536;
  // How far ahead of sequenceIn a datagram is held; later ones are dropped. A whole message of
  // 64 KB is 129 datagrams, so this leaves room for many steps of traffic behind a gap.
  static constexpr int WINDOW = 1024;
  // A peer that leaves this many datagrams unacknowledged is dropped.
  static constexpr int MAX_UNACKED = 4096;

  Node(NetHost* host, uint32_t id);
  ~Node() override;

  // A received fragment (its header holds the datagram's sequence and more-fragments flag).
  void newIncoming(std::unique_ptr<Packet> fragment);
  // Forgets every sent datagram up to the peer's ack and updates the ping from the newest of them.
  void processAck();
  // The next gap to ask for, cycling through the gaps; 0 when nothing is missing.
  int32_t getResendRequest();
  Packet* findSent(int32_t sequence);
  void addSent(std::unique_ptr<Packet> datagram);

  uint32_t nodeUID;
  // The id this host puts at the head of its datagrams to the peer and in its DISCONNECT to it: a
  // server's is serverIdFor(address), a client's the one its server's ACCEPT gave it.
  uint32_t ownId = 0;
  NetAddress address;
  // Where its last datagram came in; in a LAN game what goes to it leaves there.
  plat::net::Arrival via;
  int32_t ackFromPeer = 0;
  int32_t sequenceIn = 0;
  double ping = 0.25;
  double lastReceiveTime;
  std::string name;
  std::list<std::unique_ptr<Packet>> inQarrived;
  std::list<std::unique_ptr<Packet>> inQcontiguous;
  std::deque<std::unique_ptr<Packet>> outQunacked;
  int32_t sequenceOut = 0;
  // The sequence before the first datagram to the peer: 0, or for a LAN search's probe a random
  // one, which only a peer that received the probe can acknowledge.
  int32_t sequenceStart = 0;
  int32_t lastResendRequest = 0;
  // It has joined (onConnect ran); a server's node that its onConnect refused has not, nor a
  // client's probed server that has not answered.
  bool bActive = false;
  // A server's node taken in on a search's probe, whose peer has not sent again: it is sent the
  // world but has no player yet and holds no place, and it goes without a word, soon (see
  // NetHost::QUIET_TIMEOUT). A search that probed several servers sends again only to the one it
  // joins.
  bool bQuiet = false;
  // A client's probed server that has acknowledged the probe but sent nothing of its world.
  bool bAnswered = false;
  // The peer broke a limit; the host drops the node once the datagram at hand is handled.
  bool bBroken = false;
  // Remote calls taken from this peer in the current network step.
  int32_t callsThisStep = 0;
  // Its datagrams in the host's queue for the next step.
  int32_t waiting = 0;

 private:
  void insertIncoming(std::unique_ptr<Packet> fragment);
  void processIncoming();
  void moveInOrder();
  void assembleMessages();

  NetHost* host;
};
