// A relay between real UDP sockets on loopback that drops, duplicates and delays datagrams (with
// jitter, so that they also come out of order), every fate drawn from a seed. Each client gets a
// way of its own: the address it connects to, and a socket that stands for it at the server, on a
// loopback address of its own (127.0.0.2 for the first way, then .3, ...).
// Delays run on the engine clock.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/net/NetAddress.h"
#include "engine/net/NetRandom.h"

class LossyLink {
 public:
  struct Faults {
    double loss = 0.0;       // probability that a datagram is dropped
    double duplicate = 0.0;  // probability that it arrives twice
    double latency = 0.0;    // seconds every datagram is held
    double jitter = 0.0;     // up to this many seconds more, drawn per copy
  };

  LossyLink(uint32_t seed, const Faults& faults, const NetAddress& server);
  ~LossyLink();
  LossyLink(const LossyLink&) = delete;
  LossyLink& operator=(const LossyLink&) = delete;

  // The address one more client connects to.
  NetAddress addWay();
  void setFaults(const Faults& newFaults) { faults = newFaults; }

  // Takes in every datagram the hosts have sent so far (`sentSoFar`, counted by the hosts
  // themselves, so that nothing depends on how soon the system delivers them; read in a fixed
  // order), then forwards every one whose time has come.
  void pump(int64_t sentSoFar);

  // A datagram from the socket that stands for a way's client at the server, to the server; or from
  // the address a way's client connects to, to that client (once it has sent): as if the other side
  // had sent it through the link, past the faults.
  void sendAsClient(size_t way, const std::vector<uint8_t>& bytes);
  void sendAsServer(size_t way, const std::vector<uint8_t>& bytes);

  int64_t received = 0;
  int64_t forwarded = 0;
  int64_t forwardedToServer = 0;  // of those forwarded
  int64_t dropped = 0;
  int64_t duplicated = 0;

 private:
  struct Way {
    int clientSide = -1;  // the clients send here
    int serverSide = -1;  // the server answers here
    NetAddress client;    // learnt from the client's first datagram
    bool clientKnown = false;
    std::vector<std::vector<uint8_t>> fromClient, fromServer;
  };
  struct Held {
    double due;
    uint64_t order;
    size_t way;
    bool toServer;
    std::vector<uint8_t> bytes;
  };

  void take(size_t way, bool toServer, std::vector<uint8_t> bytes);
  double draw();  // 0 <= x < 1

  Faults faults;
  NetAddress server;
  NetRandom random;
  std::vector<Way> ways;
  std::vector<Held> held;
  uint64_t nextOrder = 0;
};
