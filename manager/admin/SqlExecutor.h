// Statements on a SQL Server's master database in autocommit, each drained to its end: the
// seam between the SQL Server backend and the server (ODBC in the program, a recording one
// in tests).
#pragma once

#include <string>
#include <vector>

namespace fis::manager {

struct SqlRows {
  std::vector<std::string> columns;
  std::vector<std::vector<std::string>> rows;
  // The value of the named column (case-insensitive) in row `r`; empty when there is none.
  std::string value(size_t r, const std::string& column) const;
};

class SqlExecutor {
 public:
  virtual ~SqlExecutor() = default;
  // Runs a statement and reads every result it gives to the end; raises with the server's
  // message on failure.
  virtual void execute(const std::string& sql) = 0;
  // Runs a statement and returns its first result's rows as texts (Null as empty).
  virtual SqlRows query(const std::string& sql) = 0;
};

}  // namespace fis::manager
