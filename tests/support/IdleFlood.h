// A flood of idle connections from many addresses, as one attacker's machine makes it: one thread,
// one epoll set, `perAddress` connections to the port on 127.0.0.1 from each of `addresses`
// loopback addresses, each in a /24 of its own (127.10.0.1, 127.10.1.1, ...), each sending `first`
// once connected (nothing when empty) and never more, and each opened again the moment the host
// closes it. Runs from its construction until the object goes.
#pragma once

#include <atomic>
#include <string>
#include <thread>

class IdleFlood {
 public:
  IdleFlood(int port, int addresses, int perAddress, std::string first = "");
  ~IdleFlood();
  IdleFlood(const IdleFlood&) = delete;
  IdleFlood& operator=(const IdleFlood&) = delete;

  // The connections opened so far, those opened again among them.
  long opened() const { return connects; }
  // The flood's address of a number, the /24 of each its own.
  static std::string address(int n);

 private:
  void run(int port, int addresses, int perAddress, const std::string& first);

  std::atomic<bool> done{false};
  std::atomic<long> connects{0};
  std::thread thread;
};
