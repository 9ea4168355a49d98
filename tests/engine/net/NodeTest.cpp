/*
 * Feeds a Node one-byte packets out of order and checks which missing sequence it asks for next,
 * how far sequenceIn advances and what the host then holds as ready.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/net/NetHost.h"
#include "engine/net/Node.h"
#include "engine/net/Packet.h"
#include "support/TestEngine.h"

namespace {

std::unique_ptr<Packet> fragment(int32_t sequence, bool more = false) {
  uint8_t byte = static_cast<uint8_t>(sequence);
  auto p = Packet::forReading(&byte, 1);
  p->sequence = sequence;
  p->moreFragments = more;
  return p;
}

}  // namespace

TEST(Node, ResendRequestsCycleThroughTheGaps) {
  TestEngine engine;
  NetHost host(NetHost::GAME_LOCAL, true, NetSettings{});
  Node node(&host, 1);
  EXPECT_EQ(node.getResendRequest(), 0) << "nothing missing";
  node.newIncoming(fragment(1));
  for (int32_t s : {3, 5, 6, 9}) node.newIncoming(fragment(s));
  std::vector<int32_t> asked;
  for (int i = 0; i < 6; ++i) asked.push_back(node.getResendRequest());
  // With 9 the highest arrival the gaps are 2, 4, 7 and 8, so the fifth request wraps round to 2.
  EXPECT_EQ(asked, (std::vector<int32_t>{2, 4, 7, 8, 2, 4}));
  node.newIncoming(fragment(2));
  node.newIncoming(fragment(4));
  // 2 and 4 complete the run 1 to 6, while 9 stays behind the gaps 7 and 8.
  EXPECT_EQ(node.sequenceIn, 6);
  EXPECT_EQ(node.getResendRequest(), 7);
  EXPECT_EQ(host.getReady().size(), 6u) << "each fragment was a message of its own";
}

TEST(Node, SequencesNearTheEndOfTheirRangeAreHandledWithoutOverflow) {
  TestEngine engine;
  NetHost host(NetHost::GAME_LOCAL, true, NetSettings{});
  Node node(&host, 1);
  // Leaves INT32_MAX - 1 as the one gap, with no sequence above INT32_MAX to count to.
  node.sequenceIn = INT32_MAX - 2;
  node.newIncoming(fragment(INT32_MAX));
  EXPECT_EQ(node.getResendRequest(), INT32_MAX - 1);
  node.newIncoming(fragment(INT32_MAX - 1));
  EXPECT_EQ(node.sequenceIn, INT32_MAX);
  EXPECT_EQ(node.getResendRequest(), 0);
}
