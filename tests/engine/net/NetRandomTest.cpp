/*
 * Compares the generator's raw draws with std::mt19937, then checks the integers and floats made
 * from them for value, range and the number of raw draws they use up. Machines that share a seed
 * stay in step only while they draw alike, so getI and getF insist on a current role that executes
 * on both sides, which SharedBody provides. seed and next work without one.
 */
#include <gtest/gtest.h>

#include <random>

#include "engine/net/NetRandom.h"
#include "support/FatalError.h"
#include "support/TestEngine.h"
#include "support/TestRole.h"

namespace {

// Draws are allowed only inside a body that runs on both sides.
struct SharedBody {
  TestEngine engine;
  TestRole role{true};
  SharedBody() {
    role.bExecutesOnServer = true;
    role.bExecutesOnClient = true;
  }
};

TEST(NetRandom, MatchesTheReferenceGenerator) {
  NetRandom unseeded;
  EXPECT_EQ(unseeded.next(), 3499211612u);  // seeds itself with 5489

  NetRandom standard;
  standard.seed(5489u);
  // Starting at 1 discards 9999 draws, so the next one is the 10000th.
  for (int i = 1; i < 10000; ++i) standard.next();
  EXPECT_EQ(standard.next(), 4123659995u);  // the 10000th output, fixed by the C++ standard

  for (uint32_t s : {0u, 1u, 20061024u, 0xFFFFFFFFu}) {
    NetRandom r;
    r.seed(s);
    std::mt19937 oracle(s);
    // The generator refills its 624-word state as it is used up, so 1500 draws go through more
    // than one refill.
    for (int i = 0; i < 1500; ++i) ASSERT_EQ(r.next(), oracle()) << "seed " << s << " draw " << i;
  }
}

TEST(NetRandom, IntegersAndFloatsFromTheDraw) {
  SharedBody body;
  NetRandom r;
  // 3499211612 is the first draw: modulo 10 is 2; times 2^-32 + 2^-64 is 0.8147237.
  r.seed(5489u);
  EXPECT_EQ(r.getI(10), 2);
  // Seeded again so that getF starts from the same first draw as getI did.
  r.seed(5489u);
  EXPECT_FLOAT_EQ(r.getF(1.0f), 0.81472368f);
  EXPECT_FLOAT_EQ(r.getF(1.0f), 0.13547700f);  // 581869302, the second draw

  // getI(0) and getF(0) take no draw; getI(1) takes one and is always 0.
  r.seed(7u);
  // The oracle counts raw draws: if getI or getF used one too many or too few, the next() below
  // would no longer match.
  std::mt19937 oracle(7u);
  EXPECT_EQ(r.getI(0), 0);
  EXPECT_EQ(r.getF(0.0f), 0.0f);
  for (int i = 0; i < 100; ++i) {
    EXPECT_EQ(r.getI(1), 0);
    oracle();
  }
  EXPECT_EQ(r.next(), oracle());

  for (int i = 0; i < 2000; ++i) {
    float f = r.getF(-2.0f);
    EXPECT_TRUE(f > -2.0f && f <= 0.0f) << f;
    float g = r.getF(3.0f);
    EXPECT_TRUE(g >= 0.0f && g < 3.0f) << g;
    int n = r.getI(6);
    EXPECT_TRUE(n >= 0 && n < 6) << n;
  }
}

TEST(NetRandom, GeneratorsSeededAlikeDrawAlike) {
  SharedBody body;
  NetRandom server, client, other;
  server.seed(0xC0FFEEu);
  client.seed(0xC0FFEEu);
  other.seed(0xC0FFEFu);
  // Two seeds may agree on a single draw by chance, so one difference in 700 is enough.
  bool differs = false;
  for (int i = 0; i < 700; ++i) {
    if (i % 3 == 0) {
      int a = server.getI(1000), b = client.getI(1000);
      EXPECT_EQ(a, b);
      differs |= a != other.getI(1000);
    } else {
      float a = server.getF(640.0f), b = client.getF(640.0f);
      EXPECT_EQ(a, b);
      differs |= a != other.getF(640.0f);
    }
  }
  EXPECT_TRUE(differs);
}

TEST(NetRandom, DrawingOutsideASharedBodyIsFatal) {
  TestEngine engine;
  NetRandom r;
  const char* statement =
      "Statement: global->netRole->bExecutesOnServer && global->netRole->bExecutesOnClient";
  std::string noRole = fatalMessage([&] { r.getI(5); });
  EXPECT_NE(noRole.find("Assertion failed."), std::string::npos) << noRole;
  EXPECT_NE(noRole.find(statement), std::string::npos) << noRole;
  EXPECT_NE(noRole.find("Function: NetRandom::getI()"), std::string::npos) << noRole;
  EXPECT_NE(noRole.find("File: game\\NetRandom"), std::string::npos) << noRole;

  TestRole role(true);
  // These are the three pairs that lack at least one side. A limit of 0 takes no draw, yet it is
  // refused too, so the check comes before that shortcut.
  for (auto [onServer, onClient] : {std::pair{false, false}, {true, false}, {false, true}}) {
    role.bExecutesOnServer = onServer;
    role.bExecutesOnClient = onClient;
    EXPECT_NE(fatalMessage([&] { r.getI(0); }).find(statement), std::string::npos);
    std::string f = fatalMessage([&] { r.getF(0.0f); });
    EXPECT_NE(f.find("Function: NetRandom::getF()"), std::string::npos) << f;
  }
  EXPECT_EQ(fatalMessage([&] { r.next(); }), "");  // the raw draw has no such rule
}

}  // namespace
