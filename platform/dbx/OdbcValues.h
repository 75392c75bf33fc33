// ODBC's types: how a result column maps to a field type, and decimal texts as values.
#pragma once

#include <string>
#include <string_view>

#include "DbTypes.h"

namespace fis::dbx::odbcv {

// An ODBC SQL type (SQL_INTEGER ...) with its column size, decimal digits and the driver's
// type name, described as a column.
ColumnInfo describeColumn(int sqlType, uint64_t columnSize, int decimalDigits, std::string_view typeName);

// A decimal text ("-12.3450") as the value of an exact numeric column of that scale:
// Currency up to four decimals, else Double; false when the text is no number.
bool decimalValue(std::string_view text, int scale, Variant& out);

// A Currency as a decimal text with four decimals.
std::string currencyText(com::Currency c);

// A connection-text value, in braces when it holds characters that would end it.
std::string connectValue(std::string_view value);

}  // namespace fis::dbx::odbcv
