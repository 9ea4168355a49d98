/*
 * Keeps a client connected to one server, or searches the LAN for one, driven by tick(). Each
 * round sends CONNECTs, collects the answers through onAnswer, and after a short wait probes some
 * of them in ranked order. A probed host that replies is joined through joinHost, while silent
 * ones are dropped by forgetSilentHosts. What the search learns is kept in `sources` and
 * `machines`, both stamped with the round number, and decides whom to probe next and whether
 * searching on is worthwhile. A non-zero quitReason stops further rounds.
 */
#include "engine/net/Client.h"

#include <algorithm>
#include <tuple>

#include "engine/core/Console.h"
#include "engine/core/DataPath.h"
#include "engine/core/DisplayField.h"
#include "engine/core/Kiv.h"
#include "engine/core/Logger.h"
#include "engine/core/ResourceManager.h"
#include "engine/graphics/FontQuad.h"
#include "engine/input/KivInput.h"
#include "engine/net/NetRecording.h"
#include "engine/net/Node.h"
#include "engine/net/SessionManager.h"
#include "engine/screen/Context.h"
#include "engine/screen/MessageViewer.h"
#include "platform/Sys.h"

// Without the game's fonts (a bare engine) the lines are kept and logged, not drawn.
Client::Client(int32_t gameType, const NetSettings& settings)
    : NetRole(gameType, false, settings), messageViewer(new MessageViewer()), messageContext(new Context()) {
  // A client has one server. Probed hosts sit in `nodes` as well, but inactive, so a search can
  // wait for several at once.
  maxNodeCount = 1;
  statsOrigin = {0.0f, 280.0f, 0.0f};
  const DisplayField field = displayField();
  messageViewer->setFont(static_cast<FontQuad*>(kiv->pResourceManager->find("fontSmall", false)));
  messageViewer->position = {field.fovWidth / 2, -field.fovHeight / 2, 0.0f};
  messageViewer->flags = FontQuad::RIGHT_ALIGNED | FontQuad::BOTTOM;
  messageViewer->maxLines = MESSAGE_LINES;
  messageViewer->holdTime = MESSAGE_HOLD;
  messageViewer->bBottomAligned = true;
  messageViewer->bDimOlder = true;
  messageContext->addLast(messageViewer);
}

Client::~Client() {
  // The viewer is a child of this context, so it is not deleted separately.
  delete messageContext;
  messageContext = nullptr;
  KIV_LOG("CLIENT stop");
}

void Client::start(const NetAddress& address) {
  serverAddress = address;
  KIV_PRINT("Connecting to %s", address.toString().c_str());
}

void Client::startSearch(const NetAddress& address, std::function<SearchRound()> rounds) {
  start(address);
  searchRounds = std::move(rounds);
  searching = true;
  // The search's limits run on the engine's clock, while the CONNECTs are paced by the `time`
  // passed to tick.
  searchStart = kiv->getTime();
}

void Client::tick(double time, double dt) {
  const KivInput* input = kiv->pKivInput;
  // Without an input service no key counts as down.
  auto down = [input](int code) { return input != nullptr && input->isKeyDown(code); };
  // Both switches are set before the base tick so that they apply to this step.
  renderEnabled = kiv->bNotDebug || !down(KEY_F2);
  bPlaybackFast = down(KEY_F11);
  NetRole::tick(time, dt);
  if (searching && quitReason == 0) {
    if (getNodeCount() == 0) {
      forgetSilentHosts();
      // The node count is tested again because forgetSilentHosts may just have joined a host, and
      // then no new probes should go out.
      if (getNodeCount() == 0 && !gathered && kiv->getTime() >= gatherEnd) {
        gathered = true;
        probeRound();
      }
    } else if (!worldStarted() && kiv->getTime() > joinedAt + WORLD_WAIT) {
      KIV_LOG("No world from %s: leaving it", nodes.front()->address.toString().c_str());
      // After a join the host is the one node left, so front() is the right one. Joined at 10.0,
      // it is dropped once the clock passes 13.0 without a world.
      removeNode(nodes.front().get(), true);
    }
  }
  // A client that has lost its server is over: connecting again would start a second recording
  // into a world that is already there. A search asks on while the hosts it probed say nothing.
  if (time > nextConnectTime && getNodeCount() == 0 && gameType != GAME_PLAYBACK && quitReason == 0) {
    SearchRound next = searchRounds ? searchRounds() : SearchRound{};
    // The networks are stored before the CONNECTs go out, so that they are in place when the
    // round's answers arrive.
    searchedNetworks = std::move(next.networks);
    connect(serverAddress, next.alsoTo);
    nextConnectTime = time + 1.0;
    probesLeft = PROBES_PER_ROUND;
    ++round;
    gathered = false;
    // A round begun at 5.0 on the engine's clock gathers until 5.25; answers after that are probed
    // on arrival by onAnswer while probesLeft lasts.
    gatherEnd = kiv->getTime() + GATHER;
  }
  if ((down(KEY_LCONTROL) || down(KEY_RCONTROL)) && input != nullptr && input->isKeyNewlyPressed(KEY_X))
    quitReason = 5;
  messageContext->tick(time, dt);
}

void Client::render() {
  NetRole::render();
  messageContext->render();
  if (root != nullptr) renderStats();
}

// The node's address is the server's, also where the CONNECT went out as a LAN broadcast.
void Client::onConnect(Node* node) {
  addMessage(Kiv::format("Connected to %s.", node->address.toString().c_str()));
  startRecording(getDataPath() + RECORDING_NAME);
}

// During a search the loss of a host before its world came leaves quitReason at 0, so tick starts
// another round. Otherwise reason 2 ends the client.
void Client::onDisconnect(Node* node) {
  if (searching && !worldStarted()) {
    // A host left before its world came: the search goes on without it, from a clean corner and
    // a recording of its own for the next host.
    if (hostsLeft.size() >= MAX_HOSTS_LEFT) hostsLeft.erase(hostsLeft.begin());
    // Its address is barred from further probes, and its machine no longer keeps the search alive
    // in searchGoesOn.
    hostsLeft.push_back(node->address);
    auto machine = machines.find(node->address.getIP());
    if (machine != machines.end()) machine->second.wanting = true;
    messageViewer->clear();
    netRecording.reset();
    // Zero makes the next CONNECT round due without waiting out the second.
    nextConnectTime = 0.0;
    return;
  }
  addMessage(Kiv::format("Disconnected from %s", node->address.toString().c_str()));
  quitReason = 2;
}

void Client::onAnswer(const Answer& answer) {
  if (!searching) {
    NetRole::onAnswer(answer);
    return;
  }
  // Hosts already left and servers with a probe out are ignored before they can take up room in
  // the memory.
  if (std::find(hostsLeft.begin(), hostsLeft.end(), answer.from) != hostsLeft.end() || isProbed(answer))
    return;
  Source* source = remember(answer);
  // Until the gathering is over an answer is just stored, so that being first brings no advantage;
  // probeRound then chooses among all of them.
  if (source != nullptr && !source->silent && gathered && probesLeft > 0) probeSource(*source);
}

Client::Source* Client::findSource(const Node* node) {
  // A probe's nodeUID is the server id from its answer, so IP and id lead back to the remembered
  // source. The result is null if that entry was pruned meanwhile.
  auto known = sources.find(sourceKey(node->address.getIP(), node->nodeUID));
  return known != sources.end() ? &known->second : nullptr;
}

Client::Source* Client::remember(const Answer& answer) {
  const uint32_t ip = answer.from.getIP();
  const uint64_t key = sourceKey(ip, answer.serverId);
  auto full = [this] { return sources.size() >= MAX_SOURCES || machines.size() >= MAX_SOURCES; };
  // Room matters just for a new source or machine; known ones are updated even when the memory is
  // full.
  if ((sources.find(key) == sources.end() || machines.find(ip) == machines.end()) && full()) {
    // A real host answers every round: what has not goes before it, once a round at most.
    if (prunedRound != round) {
      // In round 7 entries last heard in round 5 or earlier go, and those of 6 and 7 stay. The
      // sweep is limited to once a round because a full table would otherwise be scanned for each
      // new answer.
      auto stale = [this](const auto& entry) { return entry.second.lastRound < round - 1; };
      std::erase_if(sources, stale);
      std::erase_if(machines, stale);
      prunedRound = round;
    }
    if (full()) return nullptr;
  }
  auto [entry, added] = sources.try_emplace(key);
  Source& source = entry->second;
  // firstRound is kept from the first answer, as rankOf favours hosts that have answered over more
  // than one round.
  if (added) source.firstRound = round;
  source.answer = answer;
  source.lastRound = round;
  machines[ip].lastRound = round;
  return &source;
}

// An unprobed source first heard in round 3 ranks 2 in that round, or 3 if its machine was found
// wanting. If it answers again in round 4 it ranks 1, whatever its machine's record.
int Client::rankOf(const Source& source) const {
  if (source.proven) return 0;
  if (!source.probed && source.firstRound < round) return 1;
  auto machine = machines.find(source.answer.from.getIP());
  if (!source.probed && (machine == machines.end() || !machine->second.wanting)) return 2;
  return 3;
}

bool Client::isProbed(const Answer& answer) const {
  // A server answers each round, and from each of its addresses that the search reached, with the
  // id it gives itself towards this client: probed once.
  return std::any_of(nodes.begin(), nodes.end(), [&answer](const std::unique_ptr<Node>& n) {
    // An equal server id is not enough by itself: either the address matches too, or the id given
    // to this client does, which shows the same server answering from another address.
    return n->nodeUID == answer.serverId && (n->address == answer.from || n->ownId == answer.givenId);
  });
}

// Callers check probesLeft first; this spends one.
void Client::probeSource(Source& source) {
  --probesLeft;
  source.probed = true;
  probe(source.answer);
}

// Orders this round's answers and probes them until the allowance is spent. The pointers in
// `turns` stay valid because nothing is added to or erased from `sources` meanwhile.
void Client::probeRound() {
  struct Turn {
    Source* source;
    int rank;
    uint32_t draw;
    int nth = 0;  // of its machine's answers of that rank
  };
  std::vector<Turn> turns;
  for (auto& [key, source] : sources) {
    if (source.lastRound != round || source.silent ||
        std::find(hostsLeft.begin(), hostsLeft.end(), source.answer.from) != hostsLeft.end())
      continue;
    // The random draw keeps arrival order and map order from deciding who is probed.
    turns.push_back({&source, rankOf(source), plat::sys::secureRandom32()});
  }
  auto byDraw = [](const Turn& a, const Turn& b) {
    return std::tie(a.rank, a.draw) < std::tie(b.rank, b.draw);
  };
  std::sort(turns.begin(), turns.end(), byDraw);
  std::unordered_map<uint64_t, int> taken;
  // Numbers each machine's answers within a rank, in drawn order; ranks go up to 3, so they fit in
  // the eight bits below the IP. If A1, A2, B1 are drawn with equal rank they get 0, 1, 0, and the
  // stable sort below yields A1, B1, A2: a machine with many answers cannot crowd out the others.
  for (Turn& t : turns) t.nth = taken[(uint64_t{t.source->answer.from.getIP()} << 8) | uint64_t(t.rank)]++;
  std::stable_sort(turns.begin(), turns.end(), [](const Turn& a, const Turn& b) {
    return std::tie(a.rank, a.nth) < std::tie(b.rank, b.nth);
  });
  for (Turn& t : turns) {
    if (probesLeft <= 0) break;
    // Checked at the last moment because a probe sent earlier in this loop may have gone to the
    // same server at another address. Such a repeat costs no probe.
    if (!isProbed(t.source->answer)) probeSource(*t.source);
  }
}

void Client::onReply(Node* node, bool bringsWorld) {
  if (Source* source = findSource(node)) source->proven = true;
  // A host that brings its world is joined at once; one that merely acknowledges is marked and
  // waits for forgetSilentHosts, in case a better one replies.
  if (bringsWorld)
    joinHost(node);
  else
    node->bAnswered = true;
}

void Client::onProbeGone(Node* node) {
  Source* source = findSource(node);
  if (switching) {
    // Cut short, not found wanting: it may be probed again.
    if (source != nullptr) source->probed = false;
    return;
  }
  // A host that acknowledged its probe does not count against its machine; silence or a refusal
  // does.
  if (node->bAnswered) return;
  auto machine = machines.find(node->address.getIP());
  if (machine != machines.end()) machine->second.wanting = true;
}

void Client::joinHost(Node* node) {
  // Tells onProbeGone that the removals below say nothing about those hosts, which may be probed
  // again if this join fails.
  switching = true;
  // The index advances just past the node that is kept, since a removal moves the next node into
  // the same place.
  for (size_t i = 0; i < nodes.size();) {
    if (nodes[i].get() == node)
      ++i;
    else
      removeNode(nodes[i].get(), true);
  }
  switching = false;
  KIV_LOG("%s: Connection acccepted by %s", side(), node->address.toString().c_str());
  if (currentSessionManager != nullptr)
    currentSessionManager->addMessage(Kiv::format("Joining %s...", node->address.toString().c_str()));
  // Starts the WORLD_WAIT period that tick checks.
  joinedAt = kiv->getTime();
  joinProbed(node);
}

void Client::forgetSilentHosts() {
  const double now = kiv->getTime();
  for (size_t i = 0; i < nodes.size();) {
    Node* node = nodes[i].get();
    // A node last heard at 5.3 is kept until 6.3.
    if (node->lastReceiveTime + REPLY_WAIT >= now) {
      ++i;
    } else if (node->bAnswered) {
      joinHost(node);
      // joinHost has removed the other nodes, so the loop must not go on.
      return;
    } else {
      // The source is marked before removeNode, while the node can still be used to find it.
      if (Source* source = findSource(node)) source->silent = true;
      removeNode(node, true);
    }
  }
}

size_t Client::probedCount() const {
  return static_cast<size_t>(
      std::count_if(nodes.begin(), nodes.end(), [](const std::unique_ptr<Node>& n) { return !n->bActive; }));
}

bool Client::isJoining() const {
  return searching && getNodeCount() > 0 && !worldStarted();
}

bool Client::searchGoesOn() const {
  if (!searching || quitReason != 0) return false;
  // A join in progress is exempt from LONGEST_SEARCH, as WORLD_WAIT limits it.
  if (isJoining()) return true;
  if (kiv->getTime() > searchStart + LONGEST_SEARCH) return false;
  return std::any_of(machines.begin(), machines.end(), [this](const auto& entry) {
    // The previous round counts as well, because the answers of the current one may still be on
    // their way: in round 5, a machine last heard in round 4 keeps the search going.
    return !entry.second.wanting && entry.second.lastRound >= round - 1;
  });
}

void Client::onFailure(const std::string& text) {
  NetRole::onFailure(text);
  addMessage(text);
}

void Client::addMessage(const std::string& text) {
  messageViewer->addMessage(text);
}

const std::deque<std::string>& Client::getMessages() const {
  return messageViewer->getLines();
}
