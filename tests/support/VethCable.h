// Two machines of their own on a cable of their own, as at a LAN party on a switch without a
// router: two network namespaces (of a user namespace of our own, so that no privilege is needed)
// joined by a veth pair, each end with its static address and no default route. A machine may be
// on another network too, through an interface of its own (a veth pair whose other end is up and
// holds no address: nothing answers there). A third machine makes it a switch: a bridge in the
// first machine's namespace holds the first machine's address, and a veth pair to each of the
// others is its port.
#pragma once

#include <sys/types.h>

#include <memory>
#include <string>
#include <vector>

class Process;

class VethCable {
 public:
  struct Machine {
    std::string cable;         // its address on the cable with the network's length: "10.77.0.1/24"
    std::string otherNetwork;  // the same of its other interface; empty: none
  };

  // The namespaces' processes and files live in the folder.
  VethCable(const std::string& folder, const Machine& first, const Machine& second);
  VethCable(const std::string& folder, const Machine& first, const Machine& second, const Machine& third);
  ~VethCable();
  VethCable(const VethCable&) = delete;
  VethCable& operator=(const VethCable&) = delete;

  // Empty once the cable stands; otherwise why it could not be made (no user or network namespace
  // here, say), for the test to skip with.
  const std::string& failure() const { return why; }
  // The process whose namespaces machine 0, 1 or 2 is: nsenter -t it -U -n runs a program there.
  pid_t machine(int which) const;
  // The command line that runs a program on the machine: the program and its arguments follow.
  std::vector<std::string> enter(int which) const;

 private:
  void build(const std::vector<Machine>& machines);

  std::string folder, why;
  std::vector<std::unique_ptr<Process>> machines;
};
