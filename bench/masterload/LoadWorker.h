// One worker of a load run against the master server program: a UDP socket for each of its
// players, on addresses of loopback of their own (eight players to an address, as many as the
// master server lists from one), registering them, then playing their heartbeats, joins and
// silences for the run's time. Each reply is timed from the send to the kernel's arrival stamp, so
// the worker's own delays do not count.
#pragma once

#include <cstdint>
#include <vector>

#include "bench/masterload/LatencyHistogram.h"
#include "bench/masterload/LoadPlan.h"
#include "support/MasterWire.h"

class LoadWorker {
 public:
  struct Result {
    uint64_t asked = 0;     // heartbeats that asked for a reply
    uint64_t answered = 0;  // of them
    uint64_t hostBeats = 0;
    uint64_t hostedJoins = 0;  // joiners the running games were told of
    uint64_t joins = 0;
    uint64_t joinsMatched = 0;
    uint64_t silenced = 0;
    uint64_t refusals = 0;
    LatencyHistogram replies;  // send to reply, registrations of joiners too
    LatencyHistogram matches;  // a joiner's heartbeat to its match
  };

  explicit LoadWorker(const LoadPlan& plan);
  ~LoadWorker();
  LoadWorker(const LoadWorker&) = delete;
  LoadWorker& operator=(const LoadWorker&) = delete;

  // Registers every player by the monotonic deadline: each is answered with its token and sends
  // its heartbeat again with it, as the game does. How many are registered.
  int registerAll(double deadline);
  // Plays from the monotonic start for the plan's time, then waits a little for the last replies.
  Result run(double start);

 private:
  struct Peer {
    int fd = -1;
    int global = 0;  // the player's number in the run; -1 for a joiner
    bool host = false;
    bool silent = false;
    bool registered = false;
    double askedAt = 0.0;  // realtime of the heartbeat awaiting its reply; 0: none
    double lastSend = 0.0;
    masterwire::Beat beat;
  };

  void send(Peer& peer, const masterwire::Bytes& bytes);
  // Its heartbeat with the token of a registered reply.
  void showToken(Peer& peer, const masterwire::Reply& registered);
  // Every datagram waiting at the peer, with its arrival stamp (realtime).
  template <class Each>
  void drain(Peer& peer, Each each);
  void wait(double seconds);

  LoadPlan plan;
  std::vector<Peer> peers;  // the players, then the joiners
  size_t firstJoiner = 0;
  int epoll = -1;
  std::vector<int> ready;
};
