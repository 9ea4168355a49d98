#include <gtest/gtest.h>

#include <string>

#include "tools/webhost/Database.h"

namespace {

// A statement that stands on a row past its commit keeps the write-ahead log from ever being
// checkpointed: the commit refuses it, and what the transaction did is undone.
TEST(Database, ACommitWhileAStatementStandsOnARowIsRefusedAndUndone) {
  Database database(":memory:");
  database.execute("CREATE TABLE t (v INTEGER); INSERT INTO t VALUES (1);");
  {
    Database::Transaction transaction(database);
    Database::Statement insert(database, "INSERT INTO t VALUES (2)");
    insert.step();
    Database::Statement query(database, "SELECT v FROM t");
    ASSERT_TRUE(query.step());
    EXPECT_THROW(transaction.commit(), Database::Error);
  }
  EXPECT_EQ(database.number("SELECT COUNT(*) FROM t"), 1);
  {
    Database::Transaction transaction(database);
    Database::Statement insert(database, "INSERT INTO t VALUES (2)");
    insert.step();
    Database::Statement query(database, "SELECT v FROM t");
    ASSERT_TRUE(query.step());
    query.reset();
    transaction.commit();
  }
  EXPECT_EQ(database.number("SELECT COUNT(*) FROM t"), 2);
}

}  // namespace
