// The resolver: turns a delta packet into the INSERT, UPDATE and DELETE statements that apply it
// to one table. Values travel as parameters ("?" in the text, in order), never in the text.
//  - INSERT: the assigned fields that are written (in-update, not read-only, not auto-increment);
//    with none, "INSERT INTO <table> DEFAULT VALUES".
//  - UPDATE: the changed fields that are written; a record with none gives no statement.
//  - WHERE of UPDATE and DELETE: the key fields in key mode; every in-where field in where-all
//    mode; the key and the changed fields in where-changed mode. Always the original values, a
//    Null original as "<field> IS NULL"; blob and memo fields never. No usable field is an error.
// Table and field names must be plain identifiers ("dbo.T" allowed for tables); anything else is
// refused, since names are written into the text.
// Whoever runs the statements treats one that affects other than exactly one row as a conflict.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "DeltaPacket.h"

namespace fis::dataset {

enum class UpdateMode { WhereAll, WhereKeyOnly, WhereChanged };

struct SqlParam {
  com::Variant value;  // Null binds SQL NULL of `type`
  FieldType type = FieldType::Unknown;
  std::string field{};
  bool operator==(const SqlParam&) const = default;
};

struct SqlStatement {
  std::string text;
  std::vector<SqlParam> params;
  size_t record = 0;  // index of the delta record
  UpdateStatus kind = UpdateStatus::Modified;
};

class Resolver {
 public:
  // The data server's preparation of a delta: each name of the ";" list keyFields that the delta
  // has becomes a key field, each name of noUpdateFields is no longer written. The mode is key
  // only when a key was found, else where all.
  static UpdateMode prepareDelta(DeltaPacket& delta, std::string_view keyFields, std::string_view noUpdateFields);

  // The statements for every record of the delta, in record order.
  static std::vector<SqlStatement> generate(const DeltaPacket& delta, std::string_view table, UpdateMode mode);

  // Runs the statements of the delta in order through `execute`, which answers the number of
  // rows a statement affected. Any count other than 1 stops the apply with "Record not found or
  // changed by another user"; errors of `execute` pass on. The caller's transaction makes the
  // whole apply one unit. Answers the number of statements run.
  using Executor = std::function<int64_t(const SqlStatement&)>;
  static size_t apply(const DeltaPacket& delta, std::string_view table, UpdateMode mode, const Executor& execute);

  // The table a statement reads: the name after its first FROM ("select * from T where 1=2" -> "T");
  // empty when there is none.
  static std::string tableNameOf(std::string_view sql);

  static bool isPlainIdentifier(std::string_view name, bool allowSchema = false);
};

}  // namespace fis::dataset
