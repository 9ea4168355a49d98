/*
 * Keeps one sphere in a reference and returns it as TargetArea.
 */
#include "game/core/TargetAreaLink.h"

#include "game/enemies/TargetArea.h"

TargetAreaLink::TargetAreaLink(TargetArea* target) : area(target) {}

TargetArea* TargetAreaLink::getArea() const {
  return static_cast<TargetArea*>(area.get());
}
