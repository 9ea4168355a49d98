// One round of a LAN search: where its CONNECTs go beside the search's own address, and the
// networks they reach, the only ones whose machines can have heard them.
#pragma once

#include <vector>

#include "engine/net/NetAddress.h"
#include "platform/NetInterfaces.h"

struct SearchRound {
  std::vector<NetAddress> alsoTo;
  // None: the networks are not known, and a machine anywhere may answer from the searched port.
  std::vector<plat::net::Subnet> networks;
};
