/*
 * Drives databases through the ODBC driver manager: SQL Server and Access by a connect string
 * built here, others by a connection text passed on as it is. One Session holds the connection
 * handle and the transaction flag, and the connection shares it with its cursors. Each operation
 * allocates its own statement, binds Variants as parameters and reads rows one at a time, each
 * column by the field type worked out from the driver's description. Autocommit is on except
 * between begin and commit or rollback. Failures raise DbError with the driver's message and
 * SQLSTATE.
 */
#include "OdbcConnection.h"

#include <sql.h>
#include <sqlext.h>

#include <cmath>
#include <cstring>
#include <deque>
#include <mutex>

#include "OdbcValues.h"
#include "Strings.h"

#ifndef FISCANA_ODBC_DRIVER_DIR
#define FISCANA_ODBC_DRIVER_DIR "/usr/lib/x86_64-linux-gnu/odbc"
#endif

namespace fis::dbx {
namespace {

// The driver of each connection kind: its name in odbcinst.ini and its library, used when
// the name is not registered.
struct DriverRow {
  int kindLow, kindHigh;
  const char* name;
  const char* library;
  SqlDialect dialect;
};
constexpr DriverRow kDrivers[] = {
    {kind::SqlServer, kind::SqlServer, "FreeTDS", "libtdsodbc.so", SqlDialect::SqlServer},
    {kind::Access, kind::AccessSystemDb, "MDBTools", "libmdbodbc.so", SqlDialect::Access},
};

// Words in the DBMS name that tell the dialect of a connection made from a connection text.
struct DbmsRow {
  const char* word;
  SqlDialect dialect;
};
// Searched in order, and the first hit wins; both sides are upper-cased for the comparison. A name
// without any of these words leaves the dialect at SqlServer.
constexpr DbmsRow kDbms[] = {{"SQLite", SqlDialect::Sqlite},
                             {"Firebird", SqlDialect::Firebird},
                             {"Interbase", SqlDialect::Firebird},
                             {"ACCESS", SqlDialect::Access},
                             {"MDB", SqlDialect::Access}};

constexpr SQLLEN kChunk = 8192;
// Longer values are bound as the LONG types: 8000 bytes still go as VARCHAR, 8001 as LONGVARCHAR.
constexpr SQLULEN kLongText = 8000;
constexpr int kDoubleScale = 99;  // read a decimal text as a Double

const DriverRow* driverOf(int k) {
  for (const DriverRow& d : kDrivers)
    if (k >= d.kindLow && k <= d.kindHigh) return &d;
  return nullptr;
}

// One environment serves the whole process and is not freed. Its version has to be set before a
// connection handle is allocated from it. If the allocation fails, the throw leaves the static
// uninitialised and the next call tries again.
SQLHENV environment() {
  static SQLHENV env = [] {
    SQLHENV e = SQL_NULL_HENV;
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &e)))
      throw DbError("The ODBC driver manager cannot start");
    SQLSetEnvAttr(e, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    return e;
  }();
  return env;
}

struct Diag {
  std::string message;
  std::string state;
};

// Joins the messages of the handle's records, one per line, and keeps the SQLSTATE of the first,
// by which the constructor recognises a driver that is not registered. It has to run before the
// next ODBC call on the handle, which clears the records.
Diag diagnose(SQLSMALLINT type, SQLHANDLE h) {
  Diag d;
  SQLCHAR state[6];
  SQLINTEGER native;
  SQLCHAR msg[1024];
  SQLSMALLINT len;
  for (SQLSMALLINT i = 1; SQLGetDiagRec(type, h, i, state, &native, msg, sizeof msg, &len) == SQL_SUCCESS; ++i) {
    if (d.state.empty()) d.state = reinterpret_cast<char*>(state);
    if (!d.message.empty()) d.message += "\n";
    d.message += reinterpret_cast<char*>(msg);
  }
  return d;
}

// SQL_NO_DATA passes because an UPDATE or DELETE that touches no row returns it; callers to whom
// it matters, such as fetch, test for it first. The handle must be the one the failing call was
// made on, or for an allocation its parent.
void check(SQLRETURN rc, SQLSMALLINT type, SQLHANDLE h) {
  if (SQL_SUCCEEDED(rc) || rc == SQL_NO_DATA) return;
  const Diag d = diagnose(type, h);
  throw DbError(d.message.empty() ? "The ODBC driver reported a failure without a message" : d.message, d.state);
}

// Characters a procedure name may hold, so that it can be written into a call.
bool plainName(std::string_view name) {
  if (name.empty()) return false;
  for (char c : name) {
    // Blanks, quotes, semicolons, parentheses and braces are refused, so [my proc] fails even in
    // brackets. Bytes from 0x80 up pass, which lets UTF-8 letters through.
    const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                    c == '_' || c == '.' || c == '$' || c == '#' || c == '@' || c == '[' || c == ']' ||
                    static_cast<unsigned char>(c) >= 0x80;
    if (!ok) return false;
  }
  return true;
}

}  // namespace

// State that a connection and its cursors hold together through shared_ptr: the handle is released
// by disconnect, at the latest when the last holder goes. inTx is true between begin and the end
// of the transaction, while autocommit is off.
struct OdbcConnection::Session {
  ConnectionParams params;
  SQLHDBC dbc = SQL_NULL_HDBC;
  bool connected = false;
  bool inTx = false;
  SqlDialect dialect = SqlDialect::SqlServer;

  ~Session() { disconnect(); }

  void disconnect() {
    if (dbc == SQL_NULL_HDBC) return;
    if (connected) {
      // An open transaction has to end first, since SQLDisconnect refuses to work while one is
      // active. Return codes are ignored because the destructor comes through here too.
      if (inTx) SQLEndTran(SQL_HANDLE_DBC, dbc, SQL_ROLLBACK);
      SQLDisconnect(dbc);
    }
    SQLFreeHandle(SQL_HANDLE_DBC, dbc);
    dbc = SQL_NULL_HDBC;
    connected = inTx = false;
  }

  void requireOpen() const {
    if (!connected) throw DbError("The connection is closed");
  }

  void setAutocommit(bool on) {
    check(SQLSetConnectAttr(dbc, SQL_ATTR_AUTOCOMMIT,
                            reinterpret_cast<SQLPOINTER>(on ? SQL_AUTOCOMMIT_ON : SQL_AUTOCOMMIT_OFF), SQL_IS_UINTEGER),
          SQL_HANDLE_DBC, dbc);
  }
};

namespace {

using Session = OdbcConnection::Session;

// Storage of bound parameter values; it lives until the statement has run.
struct BoundValue {
  std::string text;
  int64_t i = 0;
  double d = 0;
  SQL_TIMESTAMP_STRUCT ts{};
  SQLLEN ind = 0;
};

void bindParams(SQLHSTMT st, const std::vector<Variant>& args, std::deque<BoundValue>& store) {
  for (size_t n = 0; n < args.size(); ++n) {
    const Variant& v = args[n];
    // A deque keeps its elements in place as it grows. The driver remembers the addresses given
    // below and reads them at SQLExecute, so elements that moved would leave it with dangling
    // pointers.
    BoundValue& b = store.emplace_back();
    const auto no = static_cast<SQLUSMALLINT>(n + 1);
    SQLRETURN rc;
    switch (v.kind()) {
      case com::VarKind::Empty:
      case com::VarKind::Null:
        b.ind = SQL_NULL_DATA;
        rc = SQLBindParameter(st, no, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, 1, 0, nullptr, 0, &b.ind);
        break;
      case com::VarKind::Bool:
      case com::VarKind::Int32:
      case com::VarKind::Int64:
        b.i = v.kind() == com::VarKind::Bool ? (v.toBool() ? 1 : 0) : v.toInt64();
        rc = SQLBindParameter(st, no, SQL_PARAM_INPUT, SQL_C_SBIGINT, SQL_BIGINT, 19, 0, &b.i, 0, &b.ind);
        break;
      case com::VarKind::Double:
        b.d = v.toDouble();
        rc = SQLBindParameter(st, no, SQL_PARAM_INPUT, SQL_C_DOUBLE, SQL_DOUBLE, 15, 0, &b.d, 0, &b.ind);
        break;
      case com::VarKind::Currency:
        // Sent as decimal text to keep the four decimals exact, which a double could not promise.
        b.text = odbcv::currencyText(v.toCurrency());
        b.ind = static_cast<SQLLEN>(b.text.size());
        rc = SQLBindParameter(st, no, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_DECIMAL, 19, 4, b.text.data(),
                              static_cast<SQLLEN>(b.text.size()), &b.ind);
        break;
      case com::VarKind::Date: {
        const double days = v.toDate().days;
        int y, m, d, hh, mm, ss, ms;
        com::decodeDate(days, y, m, d);
        com::decodeTime(days, hh, mm, ss, ms);
        // The fraction field counts nanoseconds: 250 ms become 250000000. Size 23 with 3 decimals,
        // used below, is the length of yyyy-mm-dd hh:mm:ss.fff.
        b.ts = {static_cast<SQLSMALLINT>(y), static_cast<SQLUSMALLINT>(m), static_cast<SQLUSMALLINT>(d),
                static_cast<SQLUSMALLINT>(hh), static_cast<SQLUSMALLINT>(mm), static_cast<SQLUSMALLINT>(ss),
                static_cast<SQLUINTEGER>(ms) * 1000000u};
        rc = SQLBindParameter(st, no, SQL_PARAM_INPUT, SQL_C_TYPE_TIMESTAMP, SQL_TYPE_TIMESTAMP, 23, 3, &b.ts, 0,
                              &b.ind);
        break;
      }
      case com::VarKind::String: {
        b.text = v.str();
        b.ind = static_cast<SQLLEN>(b.text.size());
        // An empty text has length 0 in ind but is declared with size 1, because a driver may
        // refuse a column size of 0.
        const SQLULEN size = std::max<SQLULEN>(b.text.size(), 1);
        rc = SQLBindParameter(st, no, SQL_PARAM_INPUT, SQL_C_CHAR, size > kLongText ? SQL_LONGVARCHAR : SQL_VARCHAR,
                              size, 0, b.text.data(), static_cast<SQLLEN>(b.text.size()), &b.ind);
        break;
      }
      case com::VarKind::Bytes: {
        const auto& bytes = v.asBytes();
        b.text.assign(bytes.begin(), bytes.end());
        b.ind = static_cast<SQLLEN>(b.text.size());
        const SQLULEN size = std::max<SQLULEN>(b.text.size(), 1);
        rc = SQLBindParameter(st, no, SQL_PARAM_INPUT, SQL_C_BINARY,
                              size > kLongText ? SQL_LONGVARBINARY : SQL_VARBINARY, size, 0, b.text.data(),
                              static_cast<SQLLEN>(b.text.size()), &b.ind);
        break;
      }
      default:
        throw DbError("Parameter " + std::to_string(n + 1) + " cannot be bound: a value of type " +
                      com::varKindName(v.kind()));
    }
    check(rc, SQL_HANDLE_STMT, st);
  }
}

// Reads a column in pieces; false for Null.
bool getLong(SQLHSTMT st, SQLUSMALLINT col, SQLSMALLINT cType, std::string& out) {
  out.clear();
  char buf[kChunk];
  // A piece of text ends with a zero byte, so of 8192 bytes 8191 are data; binary pieces can fill
  // the buffer.
  const SQLLEN terminator = cType == SQL_C_CHAR ? 1 : 0;
  for (;;) {
    SQLLEN ind = 0;
    const SQLRETURN rc = SQLGetData(st, col, cType, buf, sizeof buf, &ind);
    if (rc == SQL_NO_DATA) return true;
    check(rc, SQL_HANDLE_STMT, st);
    if (ind == SQL_NULL_DATA) return false;
    // ind tells what was left before this piece. With a text of 10000 bytes the first round
    // reports 10000 and gives 8191; the second reports 1809 with plain success and ends the value.
    // A warning whose length fits the buffer is no cut and falls through to the normal end.
    if (rc == SQL_SUCCESS_WITH_INFO && (ind == SQL_NO_TOTAL || ind >= static_cast<SQLLEN>(sizeof buf) - terminator)) {
      out.append(buf, sizeof buf - terminator);
      continue;
    }
    out.append(buf, static_cast<size_t>(ind));
    return true;
  }
}

// Owns one statement handle. It does not hold the session, so its user has to keep that alive;
// OdbcCursor does so with its shared_ptr.
class OdbcStatement {
 public:
  explicit OdbcStatement(Session& s) {
    s.requireOpen();
    check(SQLAllocHandle(SQL_HANDLE_STMT, s.dbc, &h), SQL_HANDLE_DBC, s.dbc);
  }
  OdbcStatement(const OdbcStatement&) = delete;
  ~OdbcStatement() { free(); }
  void free() {
    if (h != SQL_NULL_HSTMT) {
      SQLFreeStmt(h, SQL_CLOSE);
      SQLFreeHandle(SQL_HANDLE_STMT, h);
      h = SQL_NULL_HSTMT;
    }
  }
  void run(std::string_view sql, const std::vector<Variant>& args) {
    // The view need not end in a zero byte, which SQL_NTS relies on, hence the copy.
    const std::string text(sql);
    auto* p = reinterpret_cast<SQLCHAR*>(const_cast<char*>(text.c_str()));
    if (args.empty()) {
      check(SQLExecDirect(h, p, SQL_NTS), SQL_HANDLE_STMT, h);
      return;
    }
    check(SQLPrepare(h, p, SQL_NTS), SQL_HANDLE_STMT, h);
    // The bindings point into store, which dies with this call: rows can be fetched from the
    // handle afterwards, but it must not be executed again.
    std::deque<BoundValue> store;
    bindParams(h, args, store);
    check(SQLExecute(h), SQL_HANDLE_STMT, h);
  }
  // Needs a prepared or executed statement. The list is empty for one without a result set, which
  // OdbcCursor takes as the sign to look for a later result.
  std::vector<ColumnInfo> columns() {
    SQLSMALLINT n = 0;
    check(SQLNumResultCols(h, &n), SQL_HANDLE_STMT, h);
    std::vector<ColumnInfo> cols;
    for (SQLUSMALLINT i = 1; i <= n; ++i) {
      SQLCHAR name[256];
      SQLSMALLINT nameLen, type, digits, nullable;
      SQLULEN size;
      check(SQLDescribeCol(h, i, name, sizeof name, &nameLen, &type, &size, &digits, &nullable), SQL_HANDLE_STMT, h);
      char typeName[128] = {};
      SQLSMALLINT tl = 0;
      SQLColAttribute(h, i, SQL_DESC_TYPE_NAME, typeName, sizeof typeName, &tl, nullptr);
      ColumnInfo c = odbcv::describeColumn(type, size, digits, typeName);
      c.name = reinterpret_cast<char*>(name);
      c.nullable = nullable != SQL_NO_NULLS;
      char table[256] = {};
      // The base table is optional: a driver that cannot tell it is no error, and the column is
      // listed without one. A nullability that the driver does not know counts as nullable above.
      if (SQL_SUCCEEDED(SQLColAttribute(h, i, SQL_DESC_BASE_TABLE_NAME, table, sizeof table, &tl, nullptr)))
        c.table = table;
      cols.push_back(std::move(c));
    }
    return cols;
  }
  SQLHSTMT h = SQL_NULL_HSTMT;
};

Variant readValue(SQLHSTMT st, SQLUSMALLINT col, const ColumnInfo& c) {
  SQLLEN ind = 0;
  switch (c.type) {
    case FieldType::SmallInt:
    case FieldType::Integer:
    case FieldType::LargeInt:
    case FieldType::Boolean: {
      int64_t x = 0;
      check(SQLGetData(st, col, SQL_C_SBIGINT, &x, 0, &ind), SQL_HANDLE_STMT, st);
      if (ind == SQL_NULL_DATA) return Variant::null();
      if (c.type == FieldType::Boolean) return Variant(x != 0);
      if (c.type == FieldType::LargeInt) return Variant(x);
      return Variant(static_cast<int32_t>(x));
    }
    case FieldType::Float: {
      double x = 0;
      check(SQLGetData(st, col, SQL_C_DOUBLE, &x, 0, &ind), SQL_HANDLE_STMT, st);
      return ind == SQL_NULL_DATA ? Variant::null() : Variant(x);
    }
    case FieldType::Date:
    case FieldType::Time:
    case FieldType::DateTime: {
      SQL_TIMESTAMP_STRUCT ts{};
      check(SQLGetData(st, col, SQL_C_TYPE_TIMESTAMP, &ts, sizeof ts, &ind), SQL_HANDLE_STMT, st);
      if (ind == SQL_NULL_DATA) return Variant::null();
      double day = 0;
      // A time column has no date to use, so day stays 0. A date that cannot be encoded reads as
      // Null instead of failing the whole row.
      if (c.type != FieldType::Time && !com::tryEncodeDate(ts.year, ts.month, ts.day, day)) return Variant::null();
      const double t = com::encodeTime(ts.hour, ts.minute, ts.second, static_cast<int>(ts.fraction / 1000000u));
      if (c.type == FieldType::Date) return Variant::fromDate(day);
      // Before day 0 the time is taken away from the day instead of added: day -1 at 06:00 is
      // -1.25.
      return Variant::fromDate(day >= 0 ? day + t : day - t);
    }
    case FieldType::BCD:
    case FieldType::FMTBcd:
    case FieldType::Currency: {
      std::string t;
      // Read as text, so that no digit is lost on the way from the driver. FMTBcd then becomes a
      // Double, Currency is read with four decimals and BCD with the column's own scale.
      if (!getLong(st, col, SQL_C_CHAR, t)) return Variant::null();
      Variant v;
      if (!odbcv::decimalValue(t, c.type == FieldType::FMTBcd ? kDoubleScale : c.type == FieldType::Currency ? 4 : c.scale, v))
        throw DbError("Unreadable number in column " + c.name + ": " + t);
      return v;
    }
    case FieldType::Bytes:
    case FieldType::VarBytes:
    case FieldType::Blob: {
      std::string t;
      if (!getLong(st, col, SQL_C_BINARY, t)) return Variant::null();
      return Variant(com::Bytes(t.begin(), t.end()));
    }
    default: {
      std::string t;
      if (!getLong(st, col, SQL_C_CHAR, t)) return Variant::null();
      // Fixed-length text comes padded with blanks to the column's size; blanks that were stored
      // at the end go with the padding.
      if (c.type == FieldType::FixedChar)
        while (!t.empty() && t.back() == ' ') t.pop_back();
      return Variant(std::move(t));
    }
  }
}

// Members are destroyed in reverse order, so stmt_ frees its handle while s_ still holds the
// connection; s_ has to stay declared first. It also keeps the session alive when the
// OdbcConnection object goes before the cursor.
class OdbcCursor : public Cursor {
 public:
  OdbcCursor(std::shared_ptr<Session> s, std::string_view sql, const std::vector<Variant>& args)
      : s_(std::move(s)), stmt_(*s_) {
    stmt_.run(sql, args);
    cols_ = stmt_.columns();
    // A procedure may first report the counts of its own statements: the rows are in the
    // first result that has columns.
    while (cols_.empty() && SQL_SUCCEEDED(SQLMoreResults(stmt_.h))) cols_ = stmt_.columns();
  }
  const std::vector<ColumnInfo>& columns() const override { return cols_; }
  bool fetch(Row& row) override {
    if (done_ || cols_.empty()) return false;
    const SQLRETURN rc = SQLFetch(stmt_.h);
    if (rc == SQL_NO_DATA) {
      done_ = true;
      return false;
    }
    check(rc, SQL_HANDLE_STMT, stmt_.h);
    row.resize(cols_.size());
    // Columns are read from left to right because a driver need not let SQLGetData go back to an
    // earlier one.
    for (size_t i = 0; i < cols_.size(); ++i) row[i] = readValue(stmt_.h, static_cast<SQLUSMALLINT>(i + 1), cols_[i]);
    return true;
  }
  void close() override {
    done_ = true;
    stmt_.free();
  }

 private:
  std::shared_ptr<Session> s_;
  OdbcStatement stmt_;
  std::vector<ColumnInfo> cols_;
  bool done_ = false;
};

}  // namespace

std::string OdbcConnection::connectString(const ConnectionParams& p, std::string_view driver) {
  using odbcv::connectValue;
  // A name is put in braces, as in DRIVER={FreeTDS}; a text with a slash is a library path and
  // goes through connectValue. The constructor uses both forms.
  std::string out = "DRIVER=" + (driver.find('/') == std::string_view::npos ? "{" + std::string(driver) + "}"
                                                                            : connectValue(driver)) + ";";
  if (p.kind == kind::SqlServer) {
    std::string host = text::trim(p.host), port;
    // The host may carry a port after a comma: "db1, 1433" is split into db1 for SERVER and 1433
    // for PORT.
    if (const size_t comma = host.find(','); comma != std::string::npos) {
      port = text::trim(host.substr(comma + 1));
      host = text::trim(host.substr(0, comma));
    }
    out += "SERVER=" + connectValue(host) + ";";
    if (!port.empty()) out += "PORT=" + connectValue(port) + ";";
    out += "DATABASE=" + connectValue(p.database) + ";";
    // A blank user selects the trusted login, and a password given without a user is left out.
    if (!text::trim(p.user).empty())
      out += "UID=" + connectValue(p.user) + ";PWD=" + connectValue(p.password) + ";";
    else
      out += "Trusted_Connection=Yes;";
    out += "ClientCharset=UTF-8;";
  } else {
    out += "DBQ=" + connectValue(p.database) + ";";
  }
  return out;
}

OdbcConnection::OdbcConnection(const ConnectionParams& params) : s_(std::make_shared<Session>()) {
  Session& s = *s_;
  s.params = params;
  const SQLHENV env = environment();
  check(SQLAllocHandle(SQL_HANDLE_DBC, env, &s.dbc), SQL_HANDLE_ENV, env);
  auto attempt = [&](const std::string& cs, Diag& diag) {
    SQLCHAR out[1024];
    SQLSMALLINT outLen = 0;
    const SQLRETURN rc = SQLDriverConnect(s.dbc, nullptr, reinterpret_cast<SQLCHAR*>(const_cast<char*>(cs.c_str())),
                                          SQL_NTS, out, sizeof out, &outLen, SQL_DRIVER_NOPROMPT);
    if (SQL_SUCCEEDED(rc)) return true;
    diag = diagnose(SQL_HANDLE_DBC, s.dbc);
    return false;
  };
  Diag diag;
  bool ok;
  if (params.kind == kind::Odbc) {
    ok = attempt(params.odbcConnectString, diag);
  } else {
    const DriverRow* d = driverOf(params.kind);
    if (!d) throw DbError("Unknown connection kind " + std::to_string(params.kind));
    s.dialect = d->dialect;
    // SQLSTATE IM002 means that the driver manager knows no such driver. Only then is the library
    // path tried; a refused login or an unreachable server would just fail again.
    ok = attempt(connectString(params, d->name), diag);
    // A driver that is installed but not registered is reached by its library.
    if (!ok && diag.state == "IM002")
      ok = attempt(connectString(params, std::string(FISCANA_ODBC_DRIVER_DIR) + "/" + d->library), diag);
  }
  if (!ok) {
    s.disconnect();
    const std::string target = params.kind == kind::Odbc ? std::string("the ODBC data source") : params.database;
    throw DbError(diag.message.empty() ? "Cannot connect to " + target + " (the driver gave no reason)" : diag.message,
                  diag.state);
  }
  s.connected = true;
  // Set while autocommit is still on, as the level cannot change inside a transaction. The result
  // is not checked: a driver that refuses the level can still be used.
  SQLSetConnectAttr(s.dbc, SQL_ATTR_TXN_ISOLATION, reinterpret_cast<SQLPOINTER>(SQL_TXN_READ_COMMITTED),
                    SQL_IS_UINTEGER);
  if (params.kind == kind::Odbc) {
    char dbms[256] = {};
    SQLSMALLINT len = 0;
    // A connection text does not say which database is behind it, so the driver is asked. When
    // this call fails dbms stays empty, no word matches and the dialect remains SqlServer.
    SQLGetInfo(s.dbc, SQL_DBMS_NAME, dbms, sizeof dbms, &len);
    const std::string name = text::upperAscii(dbms);
    for (const DbmsRow& r : kDbms)
      if (name.find(text::upperAscii(r.word)) != std::string::npos) {
        s.dialect = r.dialect;
        break;
      }
  }
}

OdbcConnection::~OdbcConnection() = default;

const ConnectionParams& OdbcConnection::params() const { return s_->params; }
const Dialect& OdbcConnection::dialect() const { return Dialect::get(s_->dialect); }
bool OdbcConnection::isOpen() const { return s_->connected; }
void OdbcConnection::close() { s_->disconnect(); }

std::unique_ptr<Cursor> OdbcConnection::openCursor(std::string_view sql, const std::vector<Variant>& args) {
  s_->requireOpen();
  return std::make_unique<OdbcCursor>(s_, sql, args);
}

std::vector<ColumnInfo> OdbcConnection::describe(std::string_view sql) {
  OdbcStatement st(*s_);
  const std::string text(sql);
  // The statement is prepared but not executed, so asking for its columns changes no data.
  check(SQLPrepare(st.h, reinterpret_cast<SQLCHAR*>(const_cast<char*>(text.c_str())), SQL_NTS), SQL_HANDLE_STMT, st.h);
  return st.columns();
}

int64_t OdbcConnection::execute(std::string_view sql, const std::vector<Variant>& args) {
  OdbcStatement st(*s_);
  st.run(sql, args);
  SQLLEN n = 0;
  // A driver reports -1 when it does not know the count; that and a failed call both give 0, so 0
  // does not prove that nothing changed.
  if (!SQL_SUCCEEDED(SQLRowCount(st.h, &n)) || n < 0) n = 0;
  return n;
}

void OdbcConnection::begin() {
  s_->requireOpen();
  // Transactions do not nest: a second begin joins the open one, and the first commit ends it.
  if (s_->inTx) return;
  // With autocommit off the next statement opens the transaction. inTx is set only once the switch
  // has worked.
  s_->setAutocommit(false);
  s_->inTx = true;
}

void OdbcConnection::commit() {
  if (!s_->inTx) return;
  // When the commit fails inTx stays true, so the caller can still roll back. Autocommit goes on
  // only after the transaction has ended, since switching it on would itself commit.
  check(SQLEndTran(SQL_HANDLE_DBC, s_->dbc, SQL_COMMIT), SQL_HANDLE_DBC, s_->dbc);
  s_->inTx = false;
  s_->setAutocommit(true);
}

void OdbcConnection::rollback() {
  if (!s_->inTx) return;
  s_->inTx = false;
  const SQLRETURN rc = SQLEndTran(SQL_HANDLE_DBC, s_->dbc, SQL_ROLLBACK);
  s_->setAutocommit(true);
  check(rc, SQL_HANDLE_DBC, s_->dbc);
}

bool OdbcConnection::inTransaction() const { return s_->inTx; }

std::vector<ProcParam> OdbcConnection::procedureParams(std::string_view name) {
  OdbcStatement st(*s_);
  std::string schema, proc = text::trim(name);
  // dbo.total splits into schema dbo and procedure total; without a dot the schema is passed as
  // null and does not narrow the search.
  if (const size_t dot = proc.rfind('.'); dot != std::string::npos) {
    schema = proc.substr(0, dot);
    proc = proc.substr(dot + 1);
  }
  auto* sp = reinterpret_cast<SQLCHAR*>(schema.data());
  auto* pp = reinterpret_cast<SQLCHAR*>(proc.data());
  check(SQLProcedureColumns(st.h, nullptr, 0, schema.empty() ? nullptr : sp, schema.empty() ? 0 : SQL_NTS, pp, SQL_NTS,
                            nullptr, 0),
        SQL_HANDLE_STMT, st.h);
  std::vector<ProcParam> out;
  while (SQL_SUCCEEDED(SQLFetch(st.h))) {
    auto text = [&](SQLUSMALLINT col) {
      std::string v;
      getLong(st.h, col, SQL_C_CHAR, v);
      return v;
    };
    auto number = [&](SQLUSMALLINT col) {
      int64_t x = 0;
      SQLLEN ind = 0;
      SQLGetData(st.h, col, SQL_C_SBIGINT, &x, 0, &ind);
      return ind == SQL_NULL_DATA ? int64_t{0} : x;
    };
    ProcParam p;
    // The numbers here and below are fixed result columns of SQLProcedureColumns: 4 name, 5 kind
    // of column, 6 data type, 7 type name, 8 size, 10 decimal digits.
    p.name = text(4);
    const auto columnType = number(5);
    if (columnType != SQL_PARAM_INPUT && columnType != SQL_PARAM_INPUT_OUTPUT && columnType != SQL_PARAM_OUTPUT)
      continue;  // the return value and result columns are no parameters
    p.direction = columnType == SQL_PARAM_INPUT ? ParamDirection::In
                  : columnType == SQL_PARAM_OUTPUT ? ParamDirection::Out
                                                   : ParamDirection::InOut;
    p.nativeType = static_cast<int32_t>(number(6));
    p.nativeTypeName = text(7);
    const ColumnInfo c = odbcv::describeColumn(p.nativeType, static_cast<uint64_t>(number(8)),
                                               static_cast<int>(number(10)), p.nativeTypeName);
    p.type = c.type;
    p.size = c.size;
    p.precision = c.precision;
    p.scale = c.scale;
    out.push_back(std::move(p));
  }
  return out;
}

ResultSet OdbcConnection::callProcedure(std::string_view name, const std::vector<Variant>& args) {
  const std::string proc = text::trim(name);
  // The name is checked because it is written into the text, where no parameter marker can stand
  // for it. The values are bound: two of them give {call dbo.total(?,?)}, none gives {call
  // dbo.total} without parentheses.
  if (!plainName(proc)) throw DbError("Not a procedure name: " + proc);
  std::string sql = "{call " + proc;
  if (!args.empty()) {
    sql += "(";
    for (size_t i = 0; i < args.size(); ++i) sql += i ? ",?" : "?";
    sql += ")";
  }
  sql += "}";
  return query(sql, args);
}

// Connects afresh with the same parameters, so it can raise, and it works after close too. The new
// connection has its own session and no part in an open transaction.
std::unique_ptr<Connection> OdbcConnection::clone() const { return std::make_unique<OdbcConnection>(s_->params); }

}  // namespace fis::dbx
