// The condition of a query frame, built from its rows: join word, operator and one or two
// values per row, each value checked against the column's database type. For a stored
// procedure the rows are its parameters and the answer is the argument list.
#pragma once

#include <string>
#include <vector>

#include "DbDialect.h"
#include "FieldType.h"

namespace fis::app {

// Join combo: captions and values (the last item hides the row).
extern const char* const kQryJoinCaptions[6];  // "", "且", "或", "且非", "或非", "隐藏"
extern const char* const kQryJoinValues[6];    // "", "And", " Or ", "And Not", " Or  Not", ""
// Operator combo: captions ("匹配" .. "之间"), values "0".."5" and their SQL.
extern const char* const kQryOpCaptions[6];
extern const char* const kQryOpSql[6];  // " like ", " = ", " >= ", " <= ", " in (", " between "

struct QryCondRow {
  std::string FieldID;   // FFieldID
  std::string Caption;   // FFieldName
  int DataType = 0;      // FDataType (editor kind = mod 100)
  dataset::FieldType FieldType = dataset::FieldType::String;  // of the database column
  std::string Join;      // the join value
  int Op = 0;            // operator index 0..5
  std::string Value1, Value2;  // editor texts; "1"/"0" for a check box
  bool Active = true;
};

struct QryCondResult {
  bool ok = true;
  std::string text;     // the condition (or argument list)
  std::string warning;  // "<caption>内容需输入…类型！" when a value does not fit its column
};

// The five groups the database types fall into.
enum class QryTypeGroup { Text, DateTime, Boolean, Integer, Number };
QryTypeGroup QryTypeGroupOf(dataset::FieldType t);

// A plain decimal number: sign, digits, for numbers one point and an exponent; no blanks
// inside, no hex, inf or nan. Answers the number written in the C locale, or "" when it is not one.
std::string QryIntegerText(const std::string& value);
std::string QryNumberText(const std::string& value);
// A date 'YYYY-MM-DD' (optionally with a time hh:nn[:ss]); "" when it is not a date.
std::string QryDateText(const std::string& value, bool dateOnly);
// A date editor's text with no digits in it (the empty mask "    -  -  ").
bool QryIsEmptyDate(const std::string& value);

QryCondResult BuildQryCondition(const std::vector<QryCondRow>& rows, bool procedureMode, const dbx::Dialect& dialect);

}  // namespace fis::app
