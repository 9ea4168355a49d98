// A local entry of the game controller's lists of hit spheres: it refers to one sphere and is
// emptied when the sphere goes; the controller drops empty entries on its next tick.
#pragma once

#include "engine/core/KivBase.h"
#include "engine/core/ObjectReference.h"

class TargetArea;

class TargetAreaLink : public KivBase {
 public:
  explicit TargetAreaLink(TargetArea* area);

  TargetArea* getArea() const;

  ObjectReference area;
};
