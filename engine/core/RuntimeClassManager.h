// All class records: built by the records themselves before main(), sorted once at start-up so
// that every machine gives every class the same id.
#pragma once

#include <string>
#include <vector>

class RuntimeClass;

class RuntimeClassManager {
 public:
  static RuntimeClassManager* getInstance();

  void add(RuntimeClass* record);  // to the front of the list
  void sortClasses();
  // A record by its id; null outside the sorted range.
  const RuntimeClass* byId(int id) const;
  // A record by its registered name (plain or hashed); null when there is none.
  const RuntimeClass* byName(const std::string& name) const;
  // The records of the list, newest first, not yet sorted (for tests that build their own).
  RuntimeClass* head() const { return pHead; }

  bool bBadClasses = false;
  std::vector<RuntimeClass*> classArray;

 private:
  RuntimeClass* pHead = nullptr;
};
