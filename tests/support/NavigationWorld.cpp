/*
 * Builds a small server with one navigator and steps it by hand, so that flight commands can be
 * tried without a network. The queue functions give each command the same path: registered with
 * the current role, constructed, post-replicated, then added to the navigator, which acts on it as
 * the world ticks. Apart from that, a call is written to a packet and read back as a receiver
 * would read it.
 */
#include "support/NavigationWorld.h"

#include "engine/core/RuntimeClassManager.h"
#include "engine/net/NetRoot.h"
#include "support/GameData.h"

using plat::math::Vec3;

KIV_REGISTER_CLASS(NavGroupFrame, Renderable, Hashed, &RuntimeClass::make<NavGroupFrame>);

namespace {

template <class C>
C* registered() {
  auto* c = new C();
  currentNetRole->registerObject(c, 0);
  return c;
}

// The end weight is set before the command is added, so the navigator never holds one without it.
template <class C>
C* queued(Navigator* nav, C* command, float weightEnd) {
  command->parentWeightEnd = weightEnd;
  nav->add(command);
  return command;
}

}  // namespace

NavGotoBezier* queueBezier(Navigator* nav, float speed, bool speedIsRate,
                           const std::vector<std::pair<Vec3, Vec3>>& points, float weightEnd) {
  // The points go in after construction and post-replication but before queueing, so the navigator
  // receives a complete path.
  auto* c = registered<NavGotoBezier>();
  c->construct(speed, speedIsRate);
  c->callNetPostReplicate();
  for (const auto& [point, tangent] : points) c->addPoint(point, tangent, false);
  return queued(nav, c, weightEnd);
}

NavGotoLinear* queueLinear(Navigator* nav, float speed, bool speedIsRate, const Vec3& target,
                           float weightEnd) {
  auto* c = registered<NavGotoLinear>();
  c->construct(speed, speedIsRate, target);
  c->callNetPostReplicate();
  return queued(nav, c, weightEnd);
}

NavOrbit* queueOrbit(Navigator* nav, float speed, bool speedIsRate, const Vec3& centre, float sweep,
                     bool clockwise) {
  auto* c = registered<NavOrbit>();
  c->construct(speed, speedIsRate, centre, sweep, clockwise);
  c->callNetPostReplicate();
  return queued(nav, c, -1.0f);
}

NavRotate* queueRotate(Navigator* nav, float heading, float angularSpeed) {
  auto* c = registered<NavRotate>();
  c->construct(heading, angularSpeed);
  c->callNetPostReplicate();
  return queued(nav, c, -1.0f);
}

// Writes the target's reference first, then the caller's fields, and has a new instance of the
// class read them back. Bytes left unread count as refused too, and the call is asked whether it
// is acceptable only after a full, clean read. Null when no class has that name.
std::unique_ptr<RPC> readCall(const char* name, KivBase* target, const std::function<void(Packet&)>& write,
                              bool* refused) {
  Packet out(256);
  out.doPointer2(target);
  write(out);
  const RuntimeClass* record = RuntimeClassManager::getInstance()->byName(RuntimeClass::hashName(name));
  if (record == nullptr) return nullptr;
  std::unique_ptr<RPC> call(dynamic_cast<RPC*>(record->createInstance()));
  auto in = Packet::forReading(out.getBuffer(), out.getLength());
  call->serialize(*in);
  *refused = in->hasFailed() || in->getPosition() != in->getLength() || !call->isAcceptable(0);
  return call;
}

NavigationWorld::NavigationWorld(const std::string& config) : engine(config) {
  loadGameData();  // the game controller that the server's start makes shows them
  server.start();
  nav = new Navigator();
  server.registerObject(nav, 0);
  nav->construct();
  nav->callNetPostReplicate();
}

NavGroupFrame* NavigationWorld::joinGroup(const Vec3& position, float angle) {
  auto* g = new NavGroupFrame();
  server.registerObject(g, 0);
  server.root->add(g);
  g->setPosition(position.x, position.y, position.z);
  g->setAngle(angle);
  nav->group.set(g);
  return g;
}

// Time moves on first, so the navigator is given the time at the end of the step.
void NavigationWorld::tick(double dt) {
  time += dt;
  nav->tick(time, dt);
  // Nobody listens: what the server sends must not fill its message.
  server.resetOutgoing();
}

// Stopping half a step early absorbs rounding: from 0, 1 s in steps of 0.1 sums to just under 1
// after ten ticks, and an end of 0.95 prevents an eleventh.
void NavigationWorld::run(double seconds, double dt) {
  for (double end = time + seconds - dt / 2; time < end;) tick(dt);
}

// Compares addresses only and never reads the object, so a pointer to one already deleted may be
// asked about.
bool NavigationWorld::isAlive(const KivBase* object) const {
  for (const auto& [id, o] : server.getObjectMap()) {
    if (o == object) return true;
  }
  return false;
}
