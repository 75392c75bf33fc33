// A connection to an account-set or outside database: Firebird through libfbclient (a local
// file through the embedded engine, "host:path" or "host/port:path" through a server) or ODBC
// through unixODBC (SQL Server through FreeTDS, Access files through mdbtools, any other
// driver by its connection text).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "DbDialect.h"
#include "DbTypes.h"

namespace fis::dataset {
class DataPacketWriter;
}

namespace fis::dbx {

// Connection kinds as the account sets and connection texts number them.
namespace kind {
constexpr int SqlServer = 0;
constexpr int Firebird = 1;
constexpr int Access = 100;
constexpr int AccessWorkgroup = 101;  // with the workgroup file of the driver folder
constexpr int AccessSystemDb = 102;   // with a given workgroup file
constexpr int Odbc = 1000;            // any ODBC driver: `odbcConnectString` as written
}  // namespace kind

struct ConnectionParams {
  int kind = kind::Firebird;
  std::string host;      // Firebird: empty for the embedded engine; SQL Server: "host" or "host,port"
  std::string database;  // Firebird: file path (or "host:path"); SQL Server: database; Access: .mdb path
  std::string user;      // empty: SYSDBA on Firebird, integrated security on SQL Server
  std::string password;
  std::string systemDb;  // Access workgroup file (kinds 101, 102)
  std::string odbcConnectString;  // kind Odbc only
};

// Rows of one open statement, read forward. Closing it (or destroying it) ends the statement
// and, outside an explicit transaction, the transaction it ran in.
class Cursor {
 public:
  virtual ~Cursor() = default;
  virtual const std::vector<ColumnInfo>& columns() const = 0;
  // Reads the next row into `row` (resized to the column count); false after the last row.
  virtual bool fetch(Row& row) = 0;
  // Skips up to n rows; returns how many were skipped.
  virtual int64_t skip(int64_t n);
  // Writes up to maxRows rows (all that are left when maxRows <= 0) into the packet, as fetch
  // and then addRow would; returns how many. A cursor that reads a message buffer writes the
  // values from it straight into the packet.
  virtual int64_t readInto(dataset::DataPacketWriter& w, int64_t maxRows);
  virtual void close() = 0;
};

class Connection {
 public:
  virtual ~Connection() = default;

  virtual const ConnectionParams& params() const = 0;
  virtual const Dialect& dialect() const = 0;
  virtual bool isOpen() const = 0;
  virtual void close() = 0;

  // A query with "?" placeholders bound in order to `args`.
  virtual std::unique_ptr<Cursor> openCursor(std::string_view sql, const std::vector<Variant>& args = {}) = 0;
  // The columns a query would return, without reading rows.
  virtual std::vector<ColumnInfo> describe(std::string_view sql) = 0;
  // A statement with bound parameters; the number of rows it changed (0 when unknown).
  virtual int64_t execute(std::string_view sql, const std::vector<Variant>& args = {}) = 0;

  // Explicit transaction, read committed. Outside one, every statement commits on its own.
  virtual void begin() = 0;
  virtual void commit() = 0;
  virtual void rollback() = 0;
  virtual bool inTransaction() const = 0;

  // The parameters of a stored procedure, inputs first, in declaration order.
  virtual std::vector<ProcParam> procedureParams(std::string_view name) = 0;
  // Calls a stored procedure with bound input values and reads what it returns.
  virtual ResultSet callProcedure(std::string_view name, const std::vector<Variant>& args) = 0;

  // A second session to the same database, with its own transactions.
  virtual std::unique_ptr<Connection> clone() const = 0;

  // All rows of a query, or at most maxRows of them when maxRows > 0.
  ResultSet query(std::string_view sql, const std::vector<Variant>& args = {}, int64_t maxRows = -1);
  // The first column of the first row, Null when there is none.
  Variant scalar(std::string_view sql, const std::vector<Variant>& args = {});
  // The database server's date and time to the second, as an OLE date.
  double serverTime();
};

// Opens a connection; failures raise DbError with the driver's message.
std::unique_ptr<Connection> openConnection(const ConnectionParams& params);

}  // namespace fis::dbx
