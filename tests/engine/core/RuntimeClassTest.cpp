/*
 * Checks how class records are named, sorted into ids and linked to their parents. The sorting
 * tests build a private Registry, so the program's own registry stays untouched: they register
 * names, sort, then read the order, the ids and the duplicate flag. The last two tests also read
 * the program's own records for parents and factories.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/KivBase.h"
#include "engine/core/RPC.h"
#include "engine/core/RuntimeClass.h"
#include "engine/core/RuntimeClassManager.h"

TEST(RuntimeClass, HashedNames) {
  // The values fit a 32-bit running hash that multiplies by 33 and adds the next character: "abc"
  // gives 97, then 97 * 33 + 98 = 3299, then 3299 * 33 + 99 = 108966, which is 0x1a9a6.
  struct Case {
    std::string name;
    const char* registered;
  };
  // Characters above 127 count as negative: 0xE9 adds -23.
  for (const Case& c : {Case{"abc", "_0001a9a6"}, Case{"", "_00000000"}, Case{"a", "_00000061"},
                        Case{"\xE9", "_ffffffe9"}, Case{"a\xE9", "_00000c6a"}})
    EXPECT_EQ(RuntimeClass::hashName(c.name), c.registered);
}

namespace {

struct Registry {
  // Declared before the records that point to it, so it is destroyed after them.
  RuntimeClassManager manager;
  std::vector<std::unique_ptr<RuntimeClass>> records;

  // The pointer returned stays good while the vector grows, since each record has its own
  // allocation.
  RuntimeClass* add(const std::string& name) {
    records.push_back(std::make_unique<RuntimeClass>(name, nullptr, nullptr, &manager));
    return records.back().get();
  }
  std::vector<std::string> sorted() {
    manager.sortClasses();
    std::vector<std::string> names;
    for (RuntimeClass* c : manager.classArray) {
      EXPECT_EQ(manager.byId(c->id), c);
      names.push_back(c->name);
    }
    return names;
  }
};

}  // namespace

TEST(RuntimeClassManager, IdsFollowByteOrderWhateverTheRegistrationOrder) {
  // 'Z' is 0x5A, '_' 0x5F and 'a' 0x61, so hashed names fall between capitals and small letters.
  const std::vector<std::string> expected = {"Zebra", "_00000001", "_0000000a", "_ffffffff", "a"};
  for (const std::vector<std::string>& order :
       {std::vector<std::string>{"a", "_0000000a", "Zebra", "_ffffffff", "_00000001"},
        std::vector<std::string>{"_00000001", "_ffffffff", "Zebra", "_0000000a", "a"}}) {
    Registry r;
    for (const std::string& n : order) r.add(n);
    EXPECT_EQ(r.sorted(), expected);
    EXPECT_FALSE(r.manager.bBadClasses);
  }
}

TEST(RuntimeClassManager, ThreeNamesGetTheirIds) {
  Registry r;
  RuntimeClass* b = r.add("b");
  RuntimeClass* a = r.add("a");
  RuntimeClass* c = r.add("c");
  // Ids are positions in the sorted array, so they are read only after the sort.
  r.sorted();
  EXPECT_EQ(a->id, 0);
  EXPECT_EQ(b->id, 1);
  EXPECT_EQ(c->id, 2);
}

TEST(RuntimeClassManager, DuplicateNamesAreFound) {
  // Duplicates registered side by side and far apart; sorting makes them neighbours.
  for (const std::vector<std::string>& names :
       {std::vector<std::string>{"x", "x"}, std::vector<std::string>{"m", "a", "z", "m"},
        std::vector<std::string>{"a", "b", "c", "d", "a"}}) {
    Registry r;
    for (const std::string& n : names) r.add(n);
    r.sorted();
    EXPECT_TRUE(r.manager.bBadClasses) << names.size();
  }
}

TEST(RuntimeClass, ARootRecordHasNoParentAndTheProgramRegistryIsSound) {
  EXPECT_EQ(BasicLink::classRecord.pParent, nullptr);
  EXPECT_EQ(KivBase::classRecord.pParent, &BasicLink::classRecord);
  EXPECT_TRUE(KivBase::classRecord.isKindOf(&BasicLink::classRecord));
  EXPECT_FALSE(BasicLink::classRecord.isKindOf(&KivBase::classRecord));
  EXPECT_EQ(RPC::classRecord.name, "RPC");
  // The program's own registry has no duplicate names, and every plain name sorts first.
  RuntimeClassManager* m = RuntimeClassManager::getInstance();
  EXPECT_FALSE(m->bBadClasses);
  // Stays set from the first hashed name on, so a plain name after it fails.
  bool hashedSeen = false;
  for (RuntimeClass* c : m->classArray) {
    if (c->name[0] == '_') hashedSeen = true;
    EXPECT_FALSE(hashedSeen && c->name[0] != '_') << c->name;
  }
}

TEST(RuntimeClass, FactoriesMakeObjectsOfTheirClass) {
  std::unique_ptr<RuntimeObject> link(BasicLink::classRecord.createInstance());
  ASSERT_NE(link, nullptr);
  EXPECT_EQ(link->getRuntimeClass(), &BasicLink::classRecord);
  Registry r;
  EXPECT_EQ(r.add("NoFactory")->createInstance(), nullptr);
}
