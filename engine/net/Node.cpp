/*
 * Turns a peer's datagrams, arriving in any order, into whole messages, and keeps sent ones until
 * they are acknowledged. newIncoming sorts a fragment into inQarrived; those that follow
 * sequenceIn without a gap move to inQcontiguous, where a run ending in a fragment without
 * moreFragments becomes one message for the host's ready queue. On the sending side, processAck
 * drops what ackFromPeer covers, so that field must be up to date before the call.
 */
#include "engine/net/Node.h"

#include "engine/core/Kiv.h"
#include "engine/net/NetConnection.h"
#include "engine/net/NetHost.h"
#include "engine/net/NetStats.h"
#include "engine/net/Packet.h"

Node::Node(NetHost* host, uint32_t id) : nodeUID(id), lastReceiveTime(kiv->getTime()), host(host) {}

Node::~Node() = default;

void Node::newIncoming(std::unique_ptr<Packet> fragment) {
  // Up to sequenceIn everything has already moved on, so this is a late copy.
  if (fragment->sequence <= sequenceIn) return;
  insertIncoming(std::move(fragment));
  processIncoming();
}

void Node::insertIncoming(std::unique_ptr<Packet> fragment) {
  // Searching from the back ends at once for a datagram that arrives in order.
  auto it = inQarrived.end();
  while (it != inQarrived.begin()) {
    auto before = std::prev(it);
    if ((*before)->sequence == fragment->sequence) return;  // a duplicate
    if ((*before)->sequence < fragment->sequence) break;
    it = before;
  }
  if (it != inQarrived.end()) {
    if (NetConnection* c = host->connection) NetStats::count(c->getStats()->outOfOrder, 1);
  }
  inQarrived.insert(it, std::move(fragment));
}

void Node::processIncoming() {
  moveInOrder();
  assembleMessages();
}

void Node::moveInOrder() {
  while (!inQarrived.empty() && int64_t{inQarrived.front()->sequence} == int64_t{sequenceIn} + 1) {
    inQcontiguous.push_back(std::move(inQarrived.front()));
    inQarrived.pop_front();
    ++sequenceIn;
    lastReceiveTime = kiv->getTime();
  }
}

void Node::assembleMessages() {
  for (;;) {
    auto last = inQcontiguous.begin();
    int64_t total = 0;
    while (last != inQcontiguous.end() && (*last)->moreFragments) total += (*last++)->getLength();
    // An unfinished message longer than any message may be is never finished honestly.
    if (last == inQcontiguous.end()) {
      if (total > MAX_MESSAGE) bBroken = true;
      return;
    }
    total += (*last)->getLength();
    if (total > MAX_MESSAGE) {
      bBroken = true;
      return;
    }
    ++last;
    std::unique_ptr<Packet> message;
    if (std::next(inQcontiguous.begin()) == last) {
      message = std::move(inQcontiguous.front());
    } else {
      message = std::make_unique<Packet>(static_cast<int>(total));
      message->isWriting = true;
      for (auto it = inQcontiguous.begin(); it != last; ++it) (*it)->appendTo(*message);
      inQcontiguous.front()->copyHeaderTo(*message);
      message->isWriting = false;
      // Back to the start for reading, with the whole joined length readable.
      message->reset();
    }
    inQcontiguous.erase(inQcontiguous.begin(), last);
    message->moreFragments = false;
    host->queueReady(std::move(message));
  }
}

void Node::processAck() {
  double now = kiv->getTime();
  double newest = -1.0;
  while (!outQunacked.empty() && outQunacked.front()->sequence <= ackFromPeer) {
    double age = now - outQunacked.front()->timestamp;
    // The smallest age belongs to the datagram sent last, the least delayed by waiting for an ack.
    // With a ping of 0.25 and an age of 0.05 the new ping is 0.23.
    if (newest < 0.0 || age < newest) newest = age;
    outQunacked.pop_front();
  }
  if (newest >= 0.0) ping = 0.9 * ping + 0.1 * newest;
}

int32_t Node::getResendRequest() {
  if (inQarrived.empty()) return 0;
  // In 64 bits: a peer's sequences may run up to the end of the 32-bit range.
  int64_t smallest = 0;
  int64_t expected = int64_t{sequenceIn} + 1;
  for (const auto& p : inQarrived) {
    int64_t s = p->sequence;
    if (s > expected) {
      // The gap expected .. s - 1.
      if (smallest == 0) smallest = expected;
      // With sequenceIn 5 and datagrams 8 and 11 held, successive calls return 6, 7, 9, 10 and
      // then 6 again: a gap is passed over once its last number has been asked for.
      if (s - 1 > lastResendRequest) {
        lastResendRequest =
            static_cast<int32_t>(expected > lastResendRequest ? expected : int64_t{lastResendRequest} + 1);
        return lastResendRequest;
      }
    }
    expected = s + 1;
  }
  lastResendRequest = static_cast<int32_t>(smallest);
  return lastResendRequest;
}

Packet* Node::findSent(int32_t sequence) {
  for (auto& p : outQunacked) {
    if (p->sequence == sequence) return p.get();
  }
  return nullptr;
}

void Node::addSent(std::unique_ptr<Packet> datagram) {
  outQunacked.push_back(std::move(datagram));
  if (static_cast<int>(outQunacked.size()) > MAX_UNACKED) bBroken = true;
}
