/*
 * Reads whole results, single values and the server time through the cursor a concrete connection
 * opens, and chooses that connection's class by kind number. query and scalar open a cursor, fetch
 * and close it before they return, so a failure while closing reaches their caller. serverTime
 * runs the dialect's statement through scalar.
 */
#include "DbConnection.h"

#include "FirebirdConnection.h"
#include "OdbcConnection.h"

namespace fis::dbx {

int64_t Cursor::skip(int64_t n) {
  Row row;
  int64_t done = 0;
  while (done < n && fetch(row)) ++done;
  return done;
}

ResultSet Connection::query(std::string_view sql, const std::vector<Variant>& args, int64_t maxRows) {
  auto cursor = openCursor(sql, args);
  ResultSet rs;
  rs.columns = cursor->columns();
  Row row;
  // The limit is tested before fetch, so with maxRows 2 no third row is read. The moved-from row
  // can be used again because fetch resizes it.
  while ((maxRows <= 0 || static_cast<int64_t>(rs.rows.size()) < maxRows) && cursor->fetch(row))
    rs.rows.push_back(std::move(row));
  cursor->close();
  return rs;
}

Variant Connection::scalar(std::string_view sql, const std::vector<Variant>& args) {
  auto cursor = openCursor(sql, args);
  Row row;
  Variant v = Variant::null();
  if (cursor->fetch(row) && !row.empty()) v = row[0];
  cursor->close();
  return v;
}

double Connection::serverTime() {
  const Variant v = scalar(dialect().serverTimeSql());
  if (v.isEmptyOrNull()) throw DbError("The database gave no server time");
  // Some databases give the time as text, which is parsed into the same OLE days.
  if (v.kind() == com::VarKind::String) {
    double d = 0;
    if (!com::parseDateTime(v.str(), d)) throw DbError("Unreadable server time: " + v.str());
    return d;
  }
  return v.toDate().days;
}

std::unique_ptr<Connection> openConnection(const ConnectionParams& params) {
  if (params.kind == kind::Firebird) return std::make_unique<FirebirdConnection>(params);
  if (params.kind == kind::SqlServer || params.kind == kind::Odbc ||
      (params.kind >= kind::Access && params.kind <= kind::AccessSystemDb))
    return std::make_unique<OdbcConnection>(params);
  throw DbError("Unknown connection kind " + std::to_string(params.kind));
}

}  // namespace fis::dbx
