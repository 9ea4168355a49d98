/*
 * Decides where an issued call is sent and run, using the role's two flags to know which sides are
 * already running the body of an enclosing call. A nested call is thus not sent to a side that
 * reaches it by itself.
 */
#include "engine/core/RPC.h"

#include "engine/core/ErrorManager.h"
#include "engine/net/NetRole.h"

KIV_REGISTER_CLASS(RPC, RPC, Plain, &RuntimeClass::make<RPC>);

namespace {

NetRole* currentRole() {
  NetRole* role = currentNetRole;
  KIV_ASSERT_AS(role != nullptr, "global->netRole");
  return role;
}

}  // namespace

RPC::RPC(int flags)
    : executesOnServer((flags & ExecutesOnServer) != 0),
      executesOnClient((flags & ExecutesOnClient) != 0),
      clientMayCall((flags & ClientMayCall) != 0) {}

void RPC::send() {
  if (executeRemotely()) currentRole()->sendRPC(*this);
}

bool RPC::executeRemotely() {
  NetRole* role = currentRole();
  if (!clientMayCall && !role->isServer && executesOnServer && !role->bExecutesOnServer)
    KIV_ERROR("Can't call '%s' client-side.", getRuntimeClass()->name.c_str());
  // Inside a body that runs on both sides, bExecutesOnClient is set, so the server does not send a
  // nested client call: the clients issue it themselves.
  if (role->isServer) return executesOnClient && !role->bExecutesOnClient;
  return clientMayCall && executesOnServer && !role->bExecutesOnServer;
}

void RPC::executeLocally() {
  NetRole* role = currentRole();
  if (role->isServer ? !executesOnServer : !executesOnClient) return;
  enterExecution();
  execute();
  leaveExecution();
}

void RPC::enterExecution() {
  NetRole* role = currentRole();
  // The previous flags are kept in the call object, so nested calls restore them in reverse order.
  savedExecutesOnServer = role->bExecutesOnServer;
  savedExecutesOnClient = role->bExecutesOnClient;
  role->bExecutesOnServer = executesOnServer;
  role->bExecutesOnClient = executesOnClient;
}

void RPC::leaveExecution() {
  NetRole* role = currentRole();
  role->bExecutesOnServer = savedExecutesOnServer;
  role->bExecutesOnClient = savedExecutesOnClient;
}
