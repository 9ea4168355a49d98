/*
 * Turns a running game and a connection's counters into plain text. Both functions only read what
 * they are given and keep nothing between calls. The description starts from the role's root
 * object, then gathers players and mapped objects into local vectors and sorts those, leaving the
 * tree and the map as they are.
 */
#include "game/session/StateDump.h"

#include <algorithm>
#include <vector>

#include "engine/core/Kiv.h"
#include "engine/net/NetConnection.h"
#include "engine/net/NetRole.h"
#include "game/core/GameController.h"
#include "game/core/PlayerInfo.h"
#include "game/core/RootObject.h"

std::string StateDump::describe(const NetRole& role) {
  // The cast gives null for a missing root as well as for a root of another class, so both end in
  // the same line.
  const auto* root = dynamic_cast<const RootObject*>(role.root);
  if (root == nullptr) return "no game\n";
  std::string text;
  if (const GameController* gc = root->getGameController())
    text += Kiv::format("game wave %d chapter %d state %d difficulty %d\n", gc->waveNumber, gc->chapter,
                        gc->state, gc->difficulty);
  else
    text += "game none\n";
  std::vector<const PlayerInfo*> players;
  if (const KivBase* node = root->getPlayers())
    for (const KivBase* c = node->firstChild(); c != nullptr; c = c->nextSibling())
      if (const auto* pi = dynamic_cast<const PlayerInfo*>(c)) players.push_back(pi);
  std::sort(players.begin(), players.end(),
            [](const PlayerInfo* a, const PlayerInfo* b) { return a->playerNumber < b->playerNumber; });
  for (const PlayerInfo* pi : players)
    text += Kiv::format(
        "player %d '%s' owner %08x score %d lives %d food %d missiles %d extraLife %d/%d out %d\n",
        pi->playerNumber, pi->name.c_str(), static_cast<uint32_t>(pi->ownerHost), pi->score, pi->lives,
        pi->food, pi->missiles, pi->extraLifeThreshold, pi->extraLifeStep, pi->outOfGame ? 1 : 0);
  // The pairs are copied so that they can be sorted by id; the object pointers are borrowed and
  // used only within this call.
  std::vector<std::pair<int32_t, const KivBase*>> objects(role.getObjectMap().begin(),
                                                          role.getObjectMap().end());
  std::sort(objects.begin(), objects.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  for (const auto& [id, object] : objects)
    text += Kiv::format("object %d %s\n", id, object->getRuntimeClass()->name.c_str());
  return text;
}

std::string StateDump::traffic(const NetConnection& connection) {
  NetStats sum;
  sum.add(connection.totalStats);
  const auto& history = connection.getStatsHistory();
  // The newest record is added on top of the totals: with 100 packets in the totals and 7 in that
  // record, the text says 107.
  if (!history.empty()) sum.add(*history.back());
  return Kiv::format(
      "packetsIn %d bytesIn %d packetsOut %d bytesOut %d resendRequests %d resends %d outOfOrder %d",
      sum.packetsIn, sum.bytesIn, sum.packetsOut, sum.bytesOut, sum.resendRequests, sum.resends,
      sum.outOfOrder);
}
