/*
 * Runs one SQL text at a time over an ODBC connection that is opened on first use, and returns
 * rows as text. Both execute and query go through run, which gets the shared handles from
 * connected, reads each result to its end and keeps only the first one that has columns. Calls
 * wrapped in check turn a failure into an AdminError with the driver's messages. One session
 * serves successive statements, so a USE holds for those that follow.
 */
#include "OdbcSqlExecutor.h"

#include <sql.h>
#include <sqlext.h>

#include "OdbcConnection.h"
#include "Strings.h"

namespace fis::manager {

namespace {

constexpr const char* kDriver = "FreeTDS";
constexpr const char* kLocal = "(local)";
constexpr const char* kLocalHost = "localhost";

std::string diagnose(SQLSMALLINT type, SQLHANDLE h) {
  std::string out;
  SQLCHAR state[6] = {}, msg[1024] = {};
  SQLINTEGER native = 0;
  SQLSMALLINT len = 0;
  // Diagnostic records count from 1, and one failure can leave several, so they are joined line by
  // line.
  for (SQLSMALLINT i = 1; SQLGetDiagRec(type, h, i, state, &native, msg, sizeof msg, &len) == SQL_SUCCESS; ++i) {
    if (!out.empty()) out += "\n";
    out += reinterpret_cast<const char*>(msg);
  }
  return out.empty() ? std::string("The ODBC driver gave no reason") : out;
}

void check(SQLRETURN rc, SQLSMALLINT type, SQLHANDLE h) {
  // SQL_NO_DATA passes because an UPDATE or DELETE that touches no row returns it, which is no
  // failure.
  if (!SQL_SUCCEEDED(rc) && rc != SQL_NO_DATA) throw AdminError(diagnose(type, h));
}

}  // namespace

struct OdbcSqlExecutor::Handles {
  SQLHENV env = SQL_NULL_HENV;
  SQLHDBC dbc = SQL_NULL_HDBC;
  bool connected = false;
  // ODBC requires this order: disconnect, free the connection, then its environment. After a
  // half-finished connect only what was allocated is freed.
  ~Handles() {
    if (connected) SQLDisconnect(dbc);
    if (dbc) SQLFreeHandle(SQL_HANDLE_DBC, dbc);
    if (env) SQLFreeHandle(SQL_HANDLE_ENV, env);
  }
};

OdbcSqlExecutor::OdbcSqlExecutor(ServerLogin login) : login_(std::move(login)) {}
// Defined here because unique_ptr can destroy Handles only where that type is complete.
OdbcSqlExecutor::~OdbcSqlExecutor() = default;

std::string OdbcSqlExecutor::hostOf(const std::string& server) {
  const std::string s = text::trim(server);
  return text::sameText(s, kLocal) || s.empty() || s == "." ? std::string(kLocalHost) : s;
}

OdbcSqlExecutor::Handles& OdbcSqlExecutor::connected() {
  // A failed connect leaves handles with connected still false, so the next statement replaces
  // them and tries afresh.
  if (h_ && h_->connected) return *h_;
  h_ = std::make_unique<Handles>();
  check(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &h_->env), SQL_HANDLE_ENV, h_->env);
  // ODBC wants the version declared before a connection handle is allocated.
  SQLSetEnvAttr(h_->env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
  check(SQLAllocHandle(SQL_HANDLE_DBC, h_->env, &h_->dbc), SQL_HANDLE_ENV, h_->env);
  dbx::ConnectionParams p;
  p.kind = dbx::kind::SqlServer;
  p.host = hostOf(login_.server);
  p.database = "master";
  p.user = login_.user;
  p.password = login_.password;
  const std::string cs = dbx::OdbcConnection::connectString(p, kDriver);
  SQLCHAR out[1024];
  SQLSMALLINT outLen = 0;
  check(SQLDriverConnect(h_->dbc, nullptr, reinterpret_cast<SQLCHAR*>(const_cast<char*>(cs.c_str())), SQL_NTS, out,
                         sizeof out, &outLen, SQL_DRIVER_NOPROMPT),
        SQL_HANDLE_DBC, h_->dbc);
  h_->connected = true;
  // SQL Server refuses CREATE DATABASE, BACKUP and RESTORE inside a transaction.
  SQLSetConnectAttr(h_->dbc, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_ON), SQL_IS_UINTEGER);
  return *h_;
}

SqlRows OdbcSqlExecutor::run(const std::string& sql, bool keepRows) {
  Handles& h = connected();
  SQLHSTMT st = SQL_NULL_HSTMT;
  check(SQLAllocHandle(SQL_HANDLE_STMT, h.dbc, &st), SQL_HANDLE_DBC, h.dbc);
  SqlRows out;
  try {
    check(SQLExecDirect(st, reinterpret_cast<SQLCHAR*>(const_cast<char*>(sql.c_str())), SQL_NTS), SQL_HANDLE_STMT, st);
    bool first = true;
    // Every result is read to its end: BACKUP and RESTORE stop halfway otherwise.
    for (;;) {
      SQLSMALLINT cols = 0;
      SQLNumResultCols(st, &cols);
      // A result without columns, such as a row count, leaves first set, so the rows that come
      // after it are still taken.
      const bool take = keepRows && first && cols > 0;
      if (take) {
        for (SQLSMALLINT c = 1; c <= cols; ++c) {
          SQLCHAR name[256] = {};
          SQLSMALLINT len = 0, type = 0, dec = 0, nul = 0;
          SQLULEN size = 0;
          SQLDescribeCol(st, c, name, sizeof name, &len, &type, &size, &dec, &nul);
          out.columns.emplace_back(reinterpret_cast<const char*>(name));
        }
      }
      if (cols > 0) {
        for (;;) {
          const SQLRETURN rc = SQLFetch(st);
          if (rc == SQL_NO_DATA) break;
          check(rc, SQL_HANDLE_STMT, st);
          if (!take) continue;
          std::vector<std::string> row;
          for (SQLSMALLINT c = 1; c <= cols; ++c) {
            std::string v;
            char buf[4096];
            SQLLEN ind = 0;
            // Long values arrive in pieces, each with a terminator that is not copied. For 5000
            // bytes the first call reports 5000 and yields 4095; the second reports 905, returns
            // SQL_SUCCESS and ends the loop. NULL becomes an empty string.
            for (;;) {
              const SQLRETURN g = SQLGetData(st, c, SQL_C_CHAR, buf, sizeof buf, &ind);
              if (g == SQL_NO_DATA || ind == SQL_NULL_DATA) break;
              check(g, SQL_HANDLE_STMT, st);
              const size_t n = (ind == SQL_NO_TOTAL || ind >= static_cast<SQLLEN>(sizeof buf)) ? sizeof buf - 1
                                                                                               : static_cast<size_t>(ind);
              v.append(buf, n);
              if (g == SQL_SUCCESS) break;
            }
            row.push_back(std::move(v));
          }
          out.rows.push_back(std::move(row));
        }
      }
      if (cols > 0) first = false;
      const SQLRETURN more = SQLMoreResults(st);
      if (more == SQL_NO_DATA) break;
      check(more, SQL_HANDLE_STMT, st);
    }
  } catch (...) {
    SQLFreeHandle(SQL_HANDLE_STMT, st);
    throw;
  }
  SQLFreeHandle(SQL_HANDLE_STMT, st);
  return out;
}

void OdbcSqlExecutor::execute(const std::string& sql) { run(sql, false); }
SqlRows OdbcSqlExecutor::query(const std::string& sql) { return run(sql, true); }

}  // namespace fis::manager
