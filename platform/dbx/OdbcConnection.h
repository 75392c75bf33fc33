// ODBC through unixODBC: SQL Server through FreeTDS (kind 0), Access files through mdbtools
// (kinds 100-102) and any other driver by its connection text (kind Odbc). Texts travel in
// UTF-8.
#pragma once

#include <memory>

#include "DbConnection.h"

namespace fis::dbx {

class OdbcConnection : public Connection {
 public:
  explicit OdbcConnection(const ConnectionParams& params);  // connects
  ~OdbcConnection() override;

  // The connection text for a connection kind, with the driver named as given.
  static std::string connectString(const ConnectionParams& params, std::string_view driver);

  const ConnectionParams& params() const override;
  const Dialect& dialect() const override;
  bool isOpen() const override;
  void close() override;
  std::unique_ptr<Cursor> openCursor(std::string_view sql, const std::vector<Variant>& args = {}) override;
  std::vector<ColumnInfo> describe(std::string_view sql) override;
  int64_t execute(std::string_view sql, const std::vector<Variant>& args = {}) override;
  void begin() override;
  void commit() override;
  void rollback() override;
  bool inTransaction() const override;
  std::vector<ProcParam> procedureParams(std::string_view name) override;
  ResultSet callProcedure(std::string_view name, const std::vector<Variant>& args) override;
  std::unique_ptr<Connection> clone() const override;

  struct Session;

 private:
  std::shared_ptr<Session> s_;
};

}  // namespace fis::dbx
