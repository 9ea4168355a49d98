/*
 * Checks whether issuing a call sends it, runs its body here, does both, does nothing or ends the
 * process. That depends on the role (server or client), the flags of the call and the flags of the
 * body that is already running. Target holds the bodies and counts their runs, while TestRole
 * records what was sent. Further tests cover nested calls, registration by hashed name and reading
 * a call back from a packet.
 */
#include <gtest/gtest.h>

#include <string>

#include "app/Global.h"
#include "engine/core/RPC.h"
#include "engine/core/RpcCall.h"
#include "support/TestEngine.h"
#include "support/TestRole.h"

namespace {

struct Target : KivBase {
  KIV_DECLARE_CLASS()

 public:
  void local_hit(int32_t amount) {
    runs += amount;
    // A nested call issued from inside the body: shared bodies send nothing again.
    if (nest) nested();
  }
  void local_nested() { ++nestedRuns; }
  // Defined below the call classes, because it uses RPC_Target_nested, which itself needs the
  // complete Target.
  void nested();
  int runs = 0;
  int nestedRuns = 0;
  bool nest = false;
};

// The number holds the flags: 1 runs the body on the server, 2 on the client, and 4 lets a client
// make the call. So 3 is a shared body, 2 is client only, and 5 is a server body that clients may
// ask for.
KIV_RPC_CLASS(RPC_Target_hit3, 3, Target, &Target::local_hit, int32_t);
KIV_RPC_CLASS(RPC_Target_hit2, 2, Target, &Target::local_hit, int32_t);
KIV_RPC_CLASS(RPC_Target_hit5, 5, Target, &Target::local_hit, int32_t);
KIV_RPC_CLASS(RPC_Target_nested, 3, Target, &Target::local_nested);

void Target::nested() {
  RPC_Target_nested(this).issue();
}

// The flags are fixed in each class, so a run-time value has to pick the class. The amount of 1
// makes runs equal the number of executions.
void issue(int flags, Target* t) {
  if (flags == 3) RPC_Target_hit3(t, 1).issue();
  if (flags == 2) RPC_Target_hit2(t, 1).issue();
  if (flags == 5) RPC_Target_hit5(t, 1).issue();
}

enum Outcome { Nothing, RunsOnly, SentAndRuns, SentOnly, Fatal };

// One role and context, with the outcome expected for calls of flags 3, 2 and 5.
struct Row {
  bool server;
  int inside;  // 0 outside any body, else the flags of the body that runs
  Outcome v3, v2, v5;
};

}  // namespace

KIV_REGISTER_CLASS(Target, KivBase, Hashed, nullptr);
KIV_REGISTER_RPC(RPC_Target_hit3);
KIV_REGISTER_RPC(RPC_Target_hit2);
KIV_REGISTER_RPC(RPC_Target_hit5);
KIV_REGISTER_RPC(RPC_Target_nested);

TEST(RPC, SendAndRunRulesForEveryRoleFlagAndContext) {
  // Inside a shared body (3) both sides run the same code, so nothing is sent: on the server a
  // client-only call does nothing, since the client makes it itself, and the reverse holds for
  // flags 5 on a client. Inside a server-only body (5) the clients run nothing, so calls for them
  // are sent as usual.
  const Row rows[] = {
      {true, 0, SentAndRuns, SentOnly, RunsOnly}, {true, 3, RunsOnly, Nothing, RunsOnly},
      {true, 5, SentAndRuns, SentOnly, RunsOnly}, {false, 0, Fatal, RunsOnly, SentOnly},
      {false, 3, RunsOnly, RunsOnly, Nothing},    {false, 2, Fatal, RunsOnly, SentOnly},
  };
  for (const Row& row : rows) {
    for (int flags : {3, 2, 5}) {
      Outcome expected = flags == 3 ? row.v3 : flags == 2 ? row.v2 : row.v5;
      SCOPED_TRACE(std::string(row.server ? "server" : "client") + " inside " + std::to_string(row.inside) +
                   " flags " + std::to_string(flags));
      // Each combination gets a new engine, role and target, so counts and sent calls do not carry
      // over.
      TestEngine engine;
      TestRole role(row.server);
      role.bExecutesOnServer = (row.inside & RPC::ExecutesOnServer) != 0;
      role.bExecutesOnClient = (row.inside & RPC::ExecutesOnClient) != 0;
      Target t;
      role.registerObject(&t, 0);
      role.resetOutgoing();
      if (expected == Fatal) {
        // The call runs in a child process, so this one lives on and still has to unregister the
        // target. The class name in the message is the hashed one, an underscore and eight hex
        // digits.
        EXPECT_EXIT(issue(flags, &t), testing::ExitedWithCode(255),
                    "Can't call '_[0-9a-f]{8}' client-side\\.");
        role.unregisterObject(&t);
        continue;
      }
      issue(flags, &t);
      bool sent = !role.sent().empty();
      bool ran = t.runs > 0;
      EXPECT_EQ(sent, expected == SentAndRuns || expected == SentOnly);
      EXPECT_EQ(ran, expected == SentAndRuns || expected == RunsOnly);
      // Issuing changes these flags while the body runs; they must be back at the values of the
      // surrounding context.
      EXPECT_EQ(role.bExecutesOnServer, (row.inside & RPC::ExecutesOnServer) != 0) << "flags restored";
      EXPECT_EQ(role.bExecutesOnClient, (row.inside & RPC::ExecutesOnClient) != 0) << "flags restored";
      role.unregisterObject(&t);
    }
  }
}

TEST(RPC, NestedCallsInsideASharedBodyRunLocallyAndAreNotSent) {
  TestEngine engine;
  TestRole server(true);
  Target t;
  server.registerObject(&t, 0);
  server.resetOutgoing();
  t.nest = true;
  issue(3, &t);
  // Only the outer call goes out. The client runs the same body and makes the nested call there,
  // so sending it too would run it twice.
  EXPECT_EQ(server.sent(), std::vector<std::string>{RPC_Target_hit3::classRecord.name});
  EXPECT_EQ(t.runs, 1);
  EXPECT_EQ(t.nestedRuns, 1);
  EXPECT_FALSE(server.bExecutesOnServer);
  EXPECT_FALSE(server.bExecutesOnClient);
  server.unregisterObject(&t);
}

TEST(RPC, IssuingWithoutARoleIsFatal) {
  TestEngine engine;
  Target t;
  // No TestRole was made, so there is no role to decide who runs the call.
  EXPECT_EXIT(issue(3, &t), testing::ExitedWithCode(255), "Statement: global->netRole");
}

TEST(RPC, CallClassesRegisterHashedUnderRPC) {
  EXPECT_EQ(RPC_Target_hit3::classRecord.name, RuntimeClass::hashName("RPC_Target_hit3"));
  EXPECT_EQ(RPC_Target_hit3::classRecord.pParent, &RPC::classRecord);
  // An instance made from the class record has no target or arguments yet, but already carries the
  // flags of its class.
  std::unique_ptr<RuntimeObject> made(RPC_Target_hit5::classRecord.createInstance());
  auto* call = dynamic_cast<RPC*>(made.get());
  ASSERT_NE(call, nullptr);
  EXPECT_TRUE(call->executesOnServer);
  EXPECT_FALSE(call->executesOnClient);
  EXPECT_TRUE(call->clientMayCall);
}

TEST(RPC, ArgumentsRoundTripAndAWrongTargetClassFailsTheRead) {
  TestEngine engine;
  Target target;
  KivBase stranger;
  // The ids are given by hand, without registering, and the resolver below maps them back to the
  // two objects.
  target.UID = 3;
  stranger.UID = 4;
  static KivBase* known[2];
  known[0] = &target;
  known[1] = &stranger;
  Packet::setObjectResolver([](uint32_t id) -> KivBase* {
    return id == 3 ? known[0] : id == 4 ? known[1] : nullptr;
  });

  Packet out(32);
  RPC_Target_hit3(&target, -70).serialize(out);
  auto in = Packet::forReading(out.getBuffer(), out.getLength());
  RPC_Target_hit3 received;
  received.serialize(*in);
  EXPECT_FALSE(in->hasFailed());
  EXPECT_EQ(received.target, &target);
  EXPECT_EQ(std::get<0>(received.args), -70);

  Packet wrong(32);
  // The cast forges a call whose target is not a Target. The packet carries id 4, the reader finds
  // the stranger there, and its class check must refuse it.
  RPC_Target_hit3(reinterpret_cast<Target*>(&stranger), 1).serialize(wrong);
  auto in2 = Packet::forReading(wrong.getBuffer(), wrong.getLength());
  RPC_Target_hit3 refused;
  refused.serialize(*in2);
  EXPECT_TRUE(in2->hasFailed());
  EXPECT_EQ(refused.target, nullptr);
  Packet::setObjectResolver(nullptr);
  target.UID = stranger.UID = -1;
}
