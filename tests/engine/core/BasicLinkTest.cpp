/*
 * Checks that BasicLink, which is both a list and a node in one, keeps its forward, backward and
 * owner links in agreement, and that destruction runs through the tree. Nodes are allocated with
 * new and belong to the list they are linked into, whose destructor deletes them. A node that was
 * taken out with remove() has to be deleted by the caller.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/BasicLink.h"

namespace {

// A node that records its destruction into a shared log.
struct Named : BasicLink {
  Named(std::string n, std::vector<std::string>* log) : name(std::move(n)), log(log) {}
  // This body runs before the base destructor deletes the children, so a parent's name is logged
  // ahead of theirs.
  ~Named() override { log->push_back(name); }
  std::string name;
  std::vector<std::string>* log;
};

// Builds the names once by appending along pNext and once by prepending along pPrev; the strings
// are equal only if both chains agree. The casts require a list that holds nothing but Named
// nodes.
std::string order(const BasicLink& list) {
  std::string s;
  for (BasicLink* l = list.pFirst; l != nullptr; l = l->pNext) s += static_cast<Named*>(l)->name;
  std::string back;
  for (BasicLink* l = list.pLast; l != nullptr; l = l->pPrev) back = static_cast<Named*>(l)->name + back;
  EXPECT_EQ(s, back) << "forward and backward links disagree";
  return s;
}

}  // namespace

TEST(BasicLink, LinkOperationsKeepBothDirectionsConsistent) {
  // Declared before the list so that it outlives the nodes, which write to it when the list
  // deletes them.
  std::vector<std::string> log;
  BasicLink list;
  auto* a = new Named("a", &log);
  auto* b = new Named("b", &log);
  auto* c = new Named("c", &log);
  auto* d = new Named("d", &log);
  auto* e = new Named("e", &log);
  list.addLast(b);
  list.addFirst(a);
  list.insertAfter(d, b);   // after the last: same as addLast
  list.insertBefore(c, d);  // in the middle
  list.insertBefore(e, a);  // before the first: same as addFirst
  EXPECT_EQ(order(list), "eabcd");
  EXPECT_EQ(list.getCount(), 5);
  EXPECT_EQ(list.getAt(0), e);
  EXPECT_EQ(list.getAt(4), d);
  EXPECT_EQ(list.getAt(5), nullptr);
  EXPECT_EQ(c->pOwner, &list);

  list.remove(c);
  EXPECT_EQ(order(list), "eabd");
  EXPECT_EQ(c->pOwner, nullptr);
  // No longer owned by the list, so it would leak without this.
  delete c;
}

TEST(BasicLink, RemovingTheOnlyChildEmptiesTheList) {
  BasicLink list;
  BasicLink* only = list.addLast(new BasicLink());
  list.remove(only);
  EXPECT_EQ(list.pFirst, nullptr);
  EXPECT_EQ(list.pLast, nullptr);
  EXPECT_EQ(list.getCount(), 0);
  delete only;
}

TEST(BasicLink, DeletingANodeDeletesItsChildrenLastToFirstAndUnlinksIt) {
  std::vector<std::string> log;
  BasicLink root;
  auto* parent = new Named("p", &log);
  root.addLast(parent);
  parent->addLast(new Named("1", &log));
  parent->addLast(new Named("2", &log));
  parent->addLast(new Named("3", &log));
  delete parent;
  EXPECT_EQ(log, (std::vector<std::string>{"p", "3", "2", "1"}));
  // The deleted node has to unlink itself, or root would keep a dangling pointer and delete it
  // again.
  EXPECT_EQ(root.pFirst, nullptr);
}
