// What a wave's start makes, told so that two machines' waves can be compared: every object the
// role registered from an id on, by id, with its class, its place, its skin and its speed. And the
// controller's wave start run as the body of its state change runs it on every machine.
#pragma once

#include <cstdint>
#include <ostream>
#include <vector>

#include "engine/core/RuntimeClass.h"
#include "engine/net/NetRole.h"

class GameController;
class KivBase;

struct Creation {
  const RuntimeClass* kind;
  int32_t id;
  float x, y;    // an enemy's navigator, a flight's first point or target
  int32_t skin;  // a creature's, else -1
  float speed;   // a flight's, else 0
  bool operator==(const Creation&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Creation& c);

std::vector<Creation> creationsSince(NetRole& role, int32_t firstId);
// Above every id the role maps now.
int32_t nextId(const NetRole& role);
// The registered objects from the id on, by id.
std::vector<KivBase*> objectsSince(NetRole& role, int32_t firstId);

// Both executing flags set for the scope, as inside a call that runs on every machine.
struct SharedBody {
  explicit SharedBody(NetRole& r);
  ~SharedBody();
  NetRole& role;
  bool savedServer, savedClient;
};

// 0 for the prologue, else 1 + 10 (chapter - 1) + index.
int32_t waveNumberOf(int chapter, int index);
// Every role's game controller told which wave comes next, as the game's flow would pick it.
void setNextWave(const std::vector<NetRole*>& roles, int chapter, int index);
// The wave start of that wave on the running role; the enemy layer holds what it made.
void startWaveOf(GameController& gc, int chapter, int index);
