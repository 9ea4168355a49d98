#include "support/WaveLog.h"

#include <algorithm>

#include "game/core/Enemy.h"
#include "game/core/GameController.h"
#include "game/core/NavCommandGoto.h"
#include "game/core/NavGotoBezier.h"
#include "game/core/NavGotoLinear.h"
#include "game/core/Navigator.h"
#include "game/enemies/Vorplet.h"
#include "support/GameWorld.h"

std::ostream& operator<<(std::ostream& out, const Creation& c) {
  return out << c.kind->name << " #" << c.id << " (" << c.x << ", " << c.y << ") skin " << c.skin << " speed "
             << c.speed;
}

int32_t nextId(const NetRole& role) {
  int32_t top = 0;
  for (const auto& entry : role.getObjectMap()) top = std::max(top, entry.first);
  return top + 1;
}

std::vector<KivBase*> objectsSince(NetRole& role, int32_t firstId) {
  std::vector<KivBase*> out;
  for (const auto& [id, object] : role.getObjectMap()) {
    if (id >= firstId) out.push_back(object);
  }
  std::sort(out.begin(), out.end(), [](KivBase* a, KivBase* b) { return a->UID < b->UID; });
  return out;
}

std::vector<Creation> creationsSince(NetRole& role, int32_t firstId) {
  std::vector<Creation> out;
  for (KivBase* o : objectsSince(role, firstId)) {
    Creation c{o->getRuntimeClass(), o->UID, 0.0f, 0.0f, -1, 0.0f};
    const RuntimeClass* k = o->getRuntimeClass();
    if (k->isKindOf(&Enemy::classRecord)) {
      if (Navigator* nav = static_cast<Enemy*>(o)->getNavigator()) {
        c.x = nav->position.x;
        c.y = nav->position.y;
      }
      if (k->isKindOf(&Vorplet::classRecord)) c.skin = static_cast<Vorplet*>(o)->skinEnum;
    }
    if (k->isKindOf(&NavCommandGoto::classRecord)) c.speed = static_cast<NavCommandGoto*>(o)->speed;
    if (k->isKindOf(&NavGotoBezier::classRecord)) {
      auto* b = static_cast<NavGotoBezier*>(o);
      if (b->path.length > 0.0f) {
        plat::math::Vec3 p = b->path.evaluate(0.0f);
        c.x = p.x;
        c.y = p.y;
      }
    }
    if (k->isKindOf(&NavGotoLinear::classRecord)) {
      c.x = static_cast<NavGotoLinear*>(o)->target.x;
      c.y = static_cast<NavGotoLinear*>(o)->target.y;
    }
    out.push_back(c);
  }
  return out;
}

SharedBody::SharedBody(NetRole& r)
    : role(r), savedServer(r.bExecutesOnServer), savedClient(r.bExecutesOnClient) {
  role.bExecutesOnServer = true;
  role.bExecutesOnClient = true;
}

SharedBody::~SharedBody() {
  role.bExecutesOnServer = savedServer;
  role.bExecutesOnClient = savedClient;
}

int32_t waveNumberOf(int chapter, int index) {
  return chapter == 0 ? 0 : 1 + 10 * (chapter - 1) + index;
}

void setNextWave(const std::vector<NetRole*>& roles, int chapter, int index) {
  for (NetRole* role : roles) {
    GameController* gc = controllerOf(*role);
    gc->chapter = chapter;
    gc->waveIndex = index;
    gc->waveNumber = waveNumberOf(chapter, index);
  }
}

void startWaveOf(GameController& gc, int chapter, int index) {
  gc.chapter = chapter;
  gc.waveIndex = index;
  gc.waveNumber = waveNumberOf(chapter, index);
  gc.state = GameController::WAVE_START;
  SharedBody body(*currentNetRole);
  gc.local_onStateChange();
}
