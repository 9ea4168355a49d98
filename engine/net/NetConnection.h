// One non-blocking UDP socket that sends and receives whole datagrams as packets and counts its
// traffic per second. A receive that finds nothing returns at once; the owner polls every step.
// Tests can make it lose, delay and reorder what it receives (the network simulation).
#pragma once

#include <deque>
#include <list>
#include <memory>
#include <string>

#include "engine/core/KivBase.h"
#include "engine/net/NetAddress.h"
#include "engine/net/NetStats.h"

class Packet;

namespace plat::net {
class UdpSocket;
}

class NetConnection : public KivBase {
 public:
  // A few MB: a burst of junk between two looks at the socket leaves room for the peers' datagrams.
  static constexpr int RECEIVE_BUFFER_SIZE = 4 * 1024 * 1024;
  static constexpr int MAX_DATAGRAM = 65536;

  // Creates and binds the socket; a failure of any of these calls is fatal.
  explicit NetConnection(const NetAddress& bindAddress);
  // The same, but a failure (the port taken, say) gives null and the error's name instead.
  static NetConnection* tryOpen(const NetAddress& bindAddress, std::string* error);
  ~NetConnection() override;

  // Sends the packet's written bytes to the address, out of the interface where `via` says a
  // datagram came in when it is known. A failed send is a warning in the log; the datagram is lost,
  // and counted all the same.
  void sendRaw(Packet& packet, const NetAddress& address, const plat::net::Arrival& via = {});
  // The same without the warning: 0 or the error, for a caller that reports it in its own way.
  int trySend(Packet& packet, const NetAddress& address, const plat::net::Arrival& via = {});
  // The next datagram from the socket in the connection's own receive packet, or null; its arrival
  // says where it came in.
  Packet* receiveRaw();
  // The next datagram to process after the network simulation, or null when none is due. Release
  // it before the next receive: the next one may reuse the buffer.
  Packet* receive();
  void releasePacket(Packet* packet);

  // The record of the current second (a new one starts when its second is over).
  NetStats* getStats();
  // The records of the last seconds, oldest first; the last one is the current record.
  const std::deque<std::unique_ptr<NetStats>>& getStatsHistory() const { return statsList; }

  // Latency and jitter in seconds, loss as a probability 0..1; all 0 lets datagrams straight through.
  // The draws come from the run-time library's generator, so a seed makes a run repeatable.
  void setSimulation(double newLatency, double newJitter, double newLoss);
  // Received datagrams the simulation holds back.
  size_t getSimulatedCount() const { return inQsimulated.size(); }

  // A debug graph of one counter over the records of the last seconds, between the two corners in
  // the current camera's units: a yellow line, the last complete second's value at its end, the
  // largest value at the top-left corner and the label at the bottom-left; nothing with fewer than
  // two records.
  void drawStatGraph(float left, float top, float right, float bottom, const char* label,
                     int32_t NetStats::*counter) const;

  static std::string getWSAErrorString(int code);
  static void initWSA();
  static void deinitWSA();

  NetAddress bindAddress;  // after binding: the address the system chose
  NetStats totalStats;     // the sum of the closed records
  double historyLength = 10.0;
  double latency = 0.0;
  double jitter = 0.0;
  double loss = 0.0;

 private:
  struct Unchecked {};
  NetConnection(const NetAddress& bindAddress, Unchecked);
  // The socket's calls in order; 0, or the error with the call that failed.
  int open(const char** failedCall);

  std::deque<std::unique_ptr<NetStats>> statsList;
  std::unique_ptr<plat::net::UdpSocket> wsaSocket;
  std::unique_ptr<Packet> receivePacket;
  std::list<std::unique_ptr<Packet>> inQsimulated;
};
