/*
 * Carries the SqlLink calls to the one dbx::Connection that open creates and close drops. Work on
 * the database goes through conn(), which raises when no connection is open, while connected,
 * isFirebird and inTransaction answer false instead. query, columnCount and execute also run
 * inside conflictAware, so that a deadlock reaches the caller as LockConflict.
 */
#include "DbxLink.h"

#include <stdexcept>

#include "DbPacket.h"

namespace fis::dsp {

namespace {

// An ODBC connection text is built from these values: none may carry its own attributes.
void checkOdbcValue(const std::string& v, const char* what) {
  // A semicolon ends an attribute and braces quote a value, so "a;b" would be read as the value
  // "a" followed by an attribute "b".
  if (v.find_first_of(";{}") != std::string::npos)
    throw std::runtime_error(std::string("Invalid character in the ") + what + " of the connection");
}

constexpr int32_t kDeadlockSqlCode = -913;  // deadlock, update conflicts with concurrent update

// Only the deadlock code is turned into LockConflict; any other DbError passes through unchanged.
// The return type follows the wrapped function, so one template serves row sets, counts and sizes
// alike.
template <class F>
auto conflictAware(F&& f) -> decltype(f()) {
  try {
    return f();
  } catch (const dbx::DbError& e) {
    if (e.code() == kDeadlockSqlCode) throw LockConflict(e.what());
    throw;
  }
}

}  // namespace

dbx::Connection& DbxLink::conn() const {
  if (!conn_ || !conn_->isOpen()) throw std::runtime_error("Connection is closed");
  return *conn_;
}

void DbxLink::open(const ConnectionSpec& spec) {
  // The old connection goes first, so an open that fails leaves the link closed and not on the
  // former database.
  close();
  dbx::ConnectionParams p;
  p.kind = spec.kind;
  p.host = spec.kind == 1 ? std::string() : spec.host;
  p.database = spec.database;
  p.user = spec.user;
  p.password = spec.password;
  p.systemDb = spec.systemDb;
  if (spec.kind >= 100) {
    checkOdbcValue(p.database, "database");
    checkOdbcValue(p.systemDb, "system database");
    checkOdbcValue(p.user, "user name");
    checkOdbcValue(p.password, "password");
  }
  try {
    conn_ = dbx::openConnection(p);
  } catch (const dbx::DbError&) {
    // Only kind 1 has a second password to try. A failure of that second attempt is not caught
    // here and reaches the caller.
    if (spec.kind != 1 || spec.fallbackPassword.empty()) throw;
    p.password = spec.fallbackPassword;
    conn_ = dbx::openConnection(p);
  }
}

void DbxLink::close() {
  if (conn_) conn_->close();
  conn_.reset();
}

bool DbxLink::connected() const { return conn_ && conn_->isOpen(); }
bool DbxLink::isFirebird() const { return conn_ && conn_->dialect().isFirebird(); }

RowSet DbxLink::query(const std::string& sql, const com::VariantList& params, int64_t skip, int64_t max) {
  return conflictAware([&] {
    auto cursor = conn().openCursor(sql, params);
    RowSet rs;
    // Taken before any record is fetched, so a call with max 0 still answers the columns, with no
    // rows. With skip 20 and max 10 the rows kept are the 21st to the 30th.
    rs.columns = dbx::fieldDefsOf(cursor->columns());
    if (skip > 0) cursor->skip(skip);
    dataset::Row row;
    while ((max < 0 || static_cast<int64_t>(rs.rows.size()) < max) && cursor->fetch(row)) rs.rows.push_back(row);
    cursor->close();
    return rs;
  });
}

size_t DbxLink::columnCount(const std::string& sql) {
  return conflictAware([&] { return conn().describe(sql).size(); });
}

int64_t DbxLink::execute(const std::string& sql, const com::VariantList& params) {
  return conflictAware([&] { return conn().execute(sql, params); });
}
void DbxLink::begin() { conn().begin(); }
void DbxLink::commit() { conn().commit(); }
void DbxLink::rollback() { conn().rollback(); }
bool DbxLink::inTransaction() const { return conn_ && conn_->isOpen() && conn_->inTransaction(); }

// Parameters that only carry results out are left out; the rest keep the order in which the
// connection lists them.
std::vector<dataset::FieldType> DbxLink::procedureParams(const std::string& name) {
  std::vector<dataset::FieldType> out;
  for (const auto& p : conn().procedureParams(name))
    if (p.direction == dbx::ParamDirection::In || p.direction == dbx::ParamDirection::InOut) out.push_back(p.type);
  return out;
}

std::string DbxLink::procedureCall(const std::string& name, const std::string& arguments) const {
  return conn().dialect().procedureCall(name, arguments);
}

double DbxLink::serverTime() { return conn().serverTime(); }

}  // namespace fis::dsp
