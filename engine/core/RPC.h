// The base of every remote procedure call: the flags that say where a call runs and who may send
// it, and the rule of when an issued call is sent and when it runs on this machine.
#pragma once

#include <cstdint>

#include "engine/core/RuntimeClass.h"

class Packet;

class RPC : public RuntimeObject {
  KIV_DECLARE_CLASS()

 public:
  enum Flags { ExecutesOnServer = 1, ExecutesOnClient = 2, ClientMayCall = 4 };

  explicit RPC(int flags = 0);

  virtual void serialize(Packet&) {}
  virtual void execute() {}
  // A received call runs only when this holds: what reading alone cannot check about the objects
  // it names. `sender` is the node id of the machine it came from (the server's, on a client).
  virtual bool isAcceptable(uint32_t sender) const {
    (void)sender;
    return true;
  }

  // Sends the call when the rules allow, then runs it here when its flags allow: on the issuing
  // machine the call is written to the outgoing message before its body runs.
  void issue() {
    send();
    executeLocally();
  }
  void send();
  bool executeRemotely();
  void executeLocally();
  void enterExecution();
  void leaveExecution();

  bool executesOnServer;
  bool executesOnClient;
  bool clientMayCall;
  bool savedExecutesOnServer = false;
  bool savedExecutesOnClient = false;
};
