// SqlExecutor through unixODBC and FreeTDS on the master database of a SQL Server, in
// autocommit. "(local)" is this machine; an empty login uses the driver's integrated security.
#pragma once

#include <memory>

#include "AcctAdmin.h"
#include "SqlExecutor.h"

namespace fis::manager {

class OdbcSqlExecutor : public SqlExecutor {
 public:
  explicit OdbcSqlExecutor(ServerLogin login);  // connects at the first statement
  ~OdbcSqlExecutor() override;

  void execute(const std::string& sql) override;
  SqlRows query(const std::string& sql) override;

  // The server name as the driver takes it.
  static std::string hostOf(const std::string& server);

  struct Handles;

 private:
  Handles& connected();
  SqlRows run(const std::string& sql, bool keepRows);

  ServerLogin login_;
  std::unique_ptr<Handles> h_;
};

}  // namespace fis::manager
