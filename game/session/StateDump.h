// What one machine holds of a running game, as lines of text that the machines of one session can
// compare: the game's place in its schedule, each player's counters, and every replicated object by
// network id with its class. Two machines that agree give the same text. The network soak writes it
// at the end of each run; the lines are sorted, so the text does not depend on the tree's order.
#pragma once

#include <string>

class NetConnection;
class NetRole;

class StateDump {
 public:
  // "game wave W chapter C state S difficulty D", then one "player ..." line per player by player
  // number, then one "object ID CLASS" line per mapped object by id. A role without a root gives
  // the line "no game".
  static std::string describe(const NetRole& role);
  // The connection's traffic so far: the closed records and the current one, in the form
  // "packetsIn N bytesIn N packetsOut N bytesOut N resendRequests N resends N outOfOrder N".
  static std::string traffic(const NetConnection& connection);
};
