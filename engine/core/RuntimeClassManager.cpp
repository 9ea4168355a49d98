/*
 * Collects records in a linked list as they are constructed, then copies them to an array sorted
 * by name, where the index is the id. Both lookups read that array, so they find nothing before
 * sortClasses runs.
 */
#include "engine/core/RuntimeClassManager.h"

#include "engine/core/RuntimeClass.h"

RuntimeClassManager* RuntimeClassManager::getInstance() {
  // Built on the first call, so records in any source file can register whatever order static
  // initialisation takes.
  static RuntimeClassManager instance;
  return &instance;
}

void RuntimeClassManager::add(RuntimeClass* record) {
  record->pNextClass = pHead;
  pHead = record;
}

void RuntimeClassManager::sortClasses() {
  classArray.clear();
  for (RuntimeClass* c = pHead; c != nullptr; c = c->pNextClass) classArray.push_back(c);
  // A selection sort that compares every pair it passes, so that any two records with one name
  // meet while both are still unsorted.
  size_t n = classArray.size();
  for (size_t i = 0; i + 1 < n; ++i) {
    size_t smallest = i;
    for (size_t j = i + 1; j < n; ++j) {
      int cmp = classArray[j]->name.compare(classArray[smallest]->name);
      // Equal names have no defined order between them, so their ids could differ between
      // machines; the flag reports this.
      if (cmp == 0) bBadClasses = true;
      if (cmp < 0) smallest = j;
    }
    std::swap(classArray[i], classArray[smallest]);
  }
  for (size_t i = 0; i < n; ++i) classArray[i]->id = static_cast<int32_t>(i);
}

const RuntimeClass* RuntimeClassManager::byId(int id) const {
  if (id < 0 || static_cast<size_t>(id) >= classArray.size()) return nullptr;
  return classArray[static_cast<size_t>(id)];
}

const RuntimeClass* RuntimeClassManager::byName(const std::string& name) const {
  for (const RuntimeClass* c : classArray) {
    if (c->name == name) return c;
  }
  return nullptr;
}
