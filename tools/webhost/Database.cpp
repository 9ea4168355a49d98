/*
 * Wraps one SQLite connection and turns failures to open, prepare, bind, step or execute into
 * Error exceptions, with destructors releasing what was acquired. A Statement compiles SQL on the
 * connection, takes its values through bind calls that return the statement so they chain, and
 * then gives rows through step. A Transaction brackets such work between its constructor and
 * commit. Both hold a reference to the Database, so they must be gone before it is.
 */
#include "tools/webhost/Database.h"

#include <sqlite3.h>

namespace {

// Another process (the maintainer's listing) may hold the file for a moment.
constexpr int kBusyMilliseconds = 10000;

}  // namespace

Database::Database(const std::string& path, Open open) {
  const int flags =
      SQLITE_OPEN_READWRITE | SQLITE_OPEN_FULLMUTEX | (open == Open::CREATE ? SQLITE_OPEN_CREATE : 0);
  if (sqlite3_open_v2(path.c_str(), &handle, flags, nullptr) != SQLITE_OK) {
    // The library can hand back a handle even when opening fails, and it must still be closed.
    // That happens here because a constructor that throws gets no destructor call; the message is
    // copied first, as closing frees it.
    const std::string message = handle != nullptr ? sqlite3_errmsg(handle) : "out of memory";
    sqlite3_close(handle);
    handle = nullptr;
    throw Error("cannot open " + path + ": " + message);
  }
  sqlite3_busy_timeout(handle, kBusyMilliseconds);
  sqlite3_extended_result_codes(handle, 1);
}

Database::~Database() {
  sqlite3_close(handle);
}

void Database::fail(const std::string& what) const {
  throw Error(what + ": " + sqlite3_errmsg(handle));
}

void Database::execute(const char* sql) {
  char* message = nullptr;
  if (sqlite3_exec(handle, sql, nullptr, nullptr, &message) != SQLITE_OK) {
    // The library allocated this message, so it is copied and freed before the throw.
    const std::string text = message != nullptr ? message : "error";
    sqlite3_free(message);
    throw Error(text);
  }
}

// A query without a row gives 0, and so does a NULL in the first column.
int64_t Database::number(const char* sql) {
  Statement query(*this, sql);
  return query.step() ? query.integer(0) : 0;
}

int64_t Database::lastInsertId() const {
  return sqlite3_last_insert_rowid(handle);
}

int Database::changes() const {
  return sqlite3_changes(handle);
}

Database::Statement::Statement(Database& database, const char* sql) : database(database) {
  // On an error the statement pointer stays null, so throwing from the constructor leaks nothing.
  if (sqlite3_prepare_v2(database.handle, sql, -1, &statement, nullptr) != SQLITE_OK)
    database.fail("prepare");
}

Database::Statement::~Statement() {
  sqlite3_finalize(statement);
}

Database::Statement& Database::Statement::bind(int index, int64_t value) {
  if (sqlite3_bind_int64(statement, index, value) != SQLITE_OK) database.fail("bind");
  return *this;
}

// SQLITE_TRANSIENT makes the library copy the bytes, so a temporary string may be passed.
Database::Statement& Database::Statement::bind(int index, const std::string& text) {
  if (sqlite3_bind_text(statement, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT) !=
      SQLITE_OK)
    database.fail("bind");
  return *this;
}

Database::Statement& Database::Statement::bindNull(int index) {
  if (sqlite3_bind_null(statement, index) != SQLITE_OK) database.fail("bind");
  return *this;
}

bool Database::Statement::step() {
  const int result = sqlite3_step(statement);
  if (result == SQLITE_ROW) return true;
  if (result == SQLITE_DONE) return false;
  database.fail("step");
}

void Database::Statement::reset() {
  // Resetting alone keeps the old values; clearing them makes a parameter that is not bound again
  // NULL.
  sqlite3_reset(statement);
  sqlite3_clear_bindings(statement);
}

int64_t Database::Statement::integer(int column) const {
  return sqlite3_column_int64(statement, column);
}

std::string Database::Statement::text(int column) const {
  // The text is fetched before its length, because fetching may convert the value and change the
  // byte count. NULL reads as an empty string; isNull tells the two apart.
  const auto* bytes = sqlite3_column_text(statement, column);
  if (bytes == nullptr) return {};
  return std::string(reinterpret_cast<const char*>(bytes),
                     static_cast<size_t>(sqlite3_column_bytes(statement, column)));
}

bool Database::Statement::isNull(int column) const {
  // Ask this before reading the column as another type: after a conversion the library leaves the
  // reported type undefined.
  return sqlite3_column_type(statement, column) == SQLITE_NULL;
}

Database::Transaction::Transaction(Database& database) : database(database) {
  // IMMEDIATE takes the write lock now, so waiting for another writer happens here and not halfway
  // through the work.
  database.execute("BEGIN IMMEDIATE");
}

Database::Transaction::~Transaction() {
  if (done) return;
  // Nothing to do about a failed rollback: the library undoes the transaction when the file closes.
  sqlite3_exec(database.handle, "ROLLBACK", nullptr, nullptr, nullptr);
}

void Database::Transaction::commit() {
  // A statement that still stands on a row holds its snapshot of the file past the commit, and the
  // write-ahead log can then never be checkpointed: it would grow with every commit.
  for (sqlite3_stmt* s = sqlite3_next_stmt(database.handle, nullptr); s != nullptr;
       s = sqlite3_next_stmt(database.handle, s))
    if (sqlite3_stmt_busy(s) != 0)
      throw Error(std::string("commit with a statement still on a row: ") + sqlite3_sql(s));
  database.execute("COMMIT");
  // Set after COMMIT has succeeded; if it throws, the destructor still rolls back.
  done = true;
}
