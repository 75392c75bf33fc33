// The data server's view of one database connection. The implementations sit over the
// platform's database connections (Firebird, ODBC); the server's logic sees only this.
#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "FieldDef.h"
#include "UpdateStatus.h"
#include "Variant.h"

namespace fis::dsp {

// Connection kinds of a connection text and of the account sets.
enum class CnnKind : int { SqlServer = 0, Firebird = 1, Access = 100, AccessWorkgroup = 101, AccessSystemDb = 102 };
bool isKnownKind(int kind);

struct ConnectionSpec {
  int kind = 0;
  std::string host;
  std::string database;
  std::string user;
  std::string password;
  std::string fallbackPassword;  // kind 1: tried when `password` is refused
  std::string systemDb;      // kind 102
  std::string configFolder;  // with a trailing "/": the driver folder "DBlib" lies below it
  bool operator==(const ConnectionSpec&) const = default;
};

struct RowSet {
  dataset::FieldDefs columns;
  std::vector<dataset::Row> rows;
  int columnIndex(std::string_view name) const;  // -1 when missing; case-insensitive
};

class SqlLink {
 public:
  virtual ~SqlLink() = default;
  // Opens the connection; raises std::runtime_error with the driver's message.
  virtual void open(const ConnectionSpec& spec) = 0;
  virtual void close() = 0;
  virtual bool connected() const = 0;
  virtual bool isFirebird() const = 0;
  // Runs a query; `skip` records are passed over, at most `max` are kept (max < 0: all).
  virtual RowSet query(const std::string& sql, const com::VariantList& params = {}, int64_t skip = 0,
                       int64_t max = -1) = 0;
  // The number of result columns of a query, from its preparation where the driver can.
  virtual size_t columnCount(const std::string& sql) { return query(sql, {}, 0, 0).columns.size(); }
  // Runs a statement; answers the rows affected (-1 when the driver cannot tell).
  virtual int64_t execute(const std::string& sql, const com::VariantList& params = {}) = 0;
  // Transactions (read committed). Without an open transaction every statement commits.
  virtual void begin() = 0;
  virtual void commit() = 0;
  virtual void rollback() = 0;
  virtual bool inTransaction() const = 0;

  // The field types of a stored procedure's input parameters, in order.
  virtual std::vector<dataset::FieldType> procedureParams(const std::string& name) = 0;
  // The statement that calls a procedure with an argument list as written.
  virtual std::string procedureCall(const std::string& name, const std::string& arguments) const = 0;
  // The database server's date and time to the second (OLE date).
  virtual double serverTime() = 0;
};

// A statement that lost a race with a concurrent update of the same row (deadlock, update
// conflict); running it again may succeed.
class LockConflict : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

using SqlLinkPtr = std::unique_ptr<SqlLink>;

}  // namespace fis::dsp
