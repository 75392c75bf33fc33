// SqlLink over the platform's database connections (Firebird, ODBC).
#pragma once

#include <memory>

#include "DbConnection.h"
#include "SqlLink.h"

namespace fis::dsp {

// Owns at most one database connection and answers every SqlLink call from it. open has to succeed
// before queries, statements, transactions or procedure calls can run, and a further open replaces
// the connection.
class DbxLink : public SqlLink {
 public:
  void open(const ConnectionSpec& spec) override;
  void close() override;
  bool connected() const override;
  bool isFirebird() const override;
  RowSet query(const std::string& sql, const com::VariantList& params, int64_t skip, int64_t max) override;
  size_t columnCount(const std::string& sql) override;
  int64_t execute(const std::string& sql, const com::VariantList& params) override;
  void begin() override;
  void commit() override;
  void rollback() override;
  bool inTransaction() const override;
  std::vector<dataset::FieldType> procedureParams(const std::string& name) override;
  std::string procedureCall(const std::string& name, const std::string& arguments) const override;
  double serverTime() override;

 private:
  // Raises when there is no open connection, so callers can use the reference without a check.
  dbx::Connection& conn() const;
  // Null before the first open and after close.
  std::unique_ptr<dbx::Connection> conn_;
};

}  // namespace fis::dsp
