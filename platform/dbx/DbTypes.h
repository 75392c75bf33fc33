// What a database connection hands back: column descriptions mapped to the dataset layer's
// field types, rows of Variants, stored-procedure parameters and the database error.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "FieldType.h"
#include "Variant.h"

namespace fis::dbx {

using com::Variant;
using dataset::FieldType;

struct ColumnInfo {
  std::string name;        // the column label as the database reports it
  FieldType type = FieldType::Unknown;
  int32_t size = 0;        // characters for text, bytes for fixed binary, 0 otherwise
  int32_t precision = 0;   // digits of exact numerics
  int32_t scale = 0;       // decimals of exact numerics
  bool nullable = true;
  std::string table;       // the base table, when the database tells it
  int32_t nativeType = 0;  // the driver's own type code (Firebird SQL_*, ODBC SQL_*)
};

using Row = std::vector<Variant>;

struct ResultSet {
  std::vector<ColumnInfo> columns;
  std::vector<Row> rows;
};

enum class ParamDirection : uint8_t { In, Out, InOut, Return };

struct ProcParam {
  std::string name;
  FieldType type = FieldType::Unknown;
  ParamDirection direction = ParamDirection::In;
  int32_t size = 0;
  int32_t precision = 0;
  int32_t scale = 0;
  int32_t nativeType = 0;
  std::string nativeTypeName;
};

// Any failure of the database or its client library, with the driver's message.
class DbError : public std::runtime_error {
 public:
  explicit DbError(const std::string& message, std::string sqlState = {}, int32_t code = 0)
      : std::runtime_error(message), sqlState_(std::move(sqlState)), code_(code) {}
  const std::string& sqlState() const { return sqlState_; }
  int32_t code() const { return code_; }

 private:
  std::string sqlState_;
  int32_t code_;
};

}  // namespace fis::dbx
