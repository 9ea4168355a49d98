/*
 * Links each class record to its parent, enters it in a registry, and answers kinship by walking
 * up the parents. A root's parent becomes null, which ends that walk.
 */
#include "engine/core/RuntimeClass.h"

#include <cstdio>

#include "engine/core/RuntimeClassManager.h"

RuntimeClass::RuntimeClass(const std::string& name, const RuntimeClass* parent, Factory factory,
                           RuntimeClassManager* registry)
    : name(name), factory(factory), pParent(parent == this ? nullptr : parent) {
  (registry != nullptr ? registry : RuntimeClassManager::getInstance())->add(this);
}

bool RuntimeClass::isKindOf(const RuntimeClass* other) const {
  for (const RuntimeClass* c = this; c != nullptr; c = c->pParent) {
    if (c == other) return true;
  }
  return false;
}

std::string RuntimeClass::hashName(const std::string& name) {
  uint32_t h = 0;
  // Unsigned arithmetic wraps at 32 bits. "AB" gives 65, then 65 * 33 + 66 = 2211, so "_000008a3".
  for (char c : name) h = h * 33 + static_cast<uint32_t>(static_cast<int32_t>(static_cast<int8_t>(c)));
  char buf[16];
  std::snprintf(buf, sizeof buf, "_%08x", h);
  return buf;
}
