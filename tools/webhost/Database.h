// The web host's SQLite database file. Values reach a statement only through its bound parameters;
// a failure of the library is an Error that carries its message.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

struct sqlite3;
struct sqlite3_stmt;

class Database {
 public:
  struct Error : std::runtime_error {
    using std::runtime_error::runtime_error;
  };

  // One prepared statement; its parameters are numbered from 1 and its columns from 0.
  class Statement {
   public:
    Statement(Database& database, const char* sql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    Statement& bind(int index, int64_t value);
    Statement& bind(int index, const std::string& text);
    Statement& bindNull(int index);
    // True while it gives a row; false once it is done.
    bool step();
    // Ready to run again with new values.
    void reset();
    int64_t integer(int column) const;
    std::string text(int column) const;
    bool isNull(int column) const;

   private:
    Database& database;
    sqlite3_stmt* statement = nullptr;
  };

  // Everything since the start is undone unless commit() was called. Every statement is finished or
  // reset before the commit, which refuses (an Error, and the transaction is undone) while one still
  // stands on a row.
  class Transaction {
   public:
    explicit Transaction(Database& database);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    void commit();

   private:
    Database& database;
    bool done = false;
  };

  enum class Open { CREATE, EXISTING };
  // Opens the file, made when missing unless EXISTING; ":memory:" is a database of this process
  // alone.
  explicit Database(const std::string& path, Open open = Open::CREATE);
  ~Database();
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  // Statements of the program's own, without values (the tables).
  void execute(const char* sql);
  // The one number that a query of the program's own gives (a count).
  int64_t number(const char* sql);
  int64_t lastInsertId() const;
  // Rows that the last statement inserted, changed or deleted.
  int changes() const;

 private:
  [[noreturn]] void fail(const std::string& what) const;

  sqlite3* handle = nullptr;
};
