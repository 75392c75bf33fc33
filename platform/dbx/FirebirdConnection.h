// Firebird 3 through libfbclient. A database given as a local file path opens through the
// embedded engine with no server; "host:path" or "host/port:path" opens through a server.
// Texts travel in UTF-8.
#pragma once

#include <memory>

#include "DbConnection.h"

namespace fis::dbx {

class FirebirdConnection : public Connection {
 public:
  explicit FirebirdConnection(const ConnectionParams& params);  // attaches
  ~FirebirdConnection() override;

  // Creates a new database file (UTF-8 default character set); fails when it exists.
  // Without forced writes the engine leaves flushing to the system: quicker for filling a
  // new file, to be switched on once it is filled.
  static void createDatabase(const ConnectionParams& params, bool forcedWrites = true);
  // Switches the database's forced (synchronous) writes on or off.
  static void setForcedWrites(const ConnectionParams& params, bool on);
  // Attaches and drops the database; fails while another attachment holds it.
  static void dropDatabase(const ConnectionParams& params);
  // The attachment text: the database, with "host:" in front when a host is given.
  static std::string attachTarget(const ConnectionParams& params);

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

  struct Session;  // the attachment, shared with the cursors it opened

 private:
  std::shared_ptr<Session> s_;
};

}  // namespace fis::dbx
