// A registered object that holds one replicated pointer to another object.
#pragma once

#include "engine/core/KivBase.h"

class KivBasePointer : public KivBase {
  KIV_DECLARE_CLASS()

 public:
  explicit KivBasePointer(KivBase* target = nullptr) : pTarget(target) {}
  void serialize(Packet& packet) override;

  KivBase* pTarget;
};
