// Small SQL text helpers of the data server: they read the statements callers send and
// build the few texts the server writes itself.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "Variant.h"

namespace fis::dsp {

// The row-count statement of a query of `columns` result columns:
// "select count(*) from (<query>) t (c1, ..., cn)" with a trailing ORDER BY and ";" removed.
// The derived table's columns are named, so unnamed or repeated columns of the query (count(*),
// FID+1, a.FID and b.FID of a join) count too. Empty when the query has no FROM.
std::string countStatement(std::string_view sql, size_t columns);
// The query without a top-level trailing ORDER BY clause (and trailing ";").
std::string withoutOrderBy(std::string_view sql);
// True when the word FROM occurs outside quotes.
bool hasFromWord(std::string_view sql);
// The table a statement names: the word after its last top-level FROM ("" when none).
std::string tableOfStatement(std::string_view sql);
// A table or procedure name the server puts into SQL: letters, digits, "_", "$", "#", and
// "." between parts; optionally in [] or "" per part. Raises std::invalid_argument otherwise.
std::string checkedIdentifier(std::string_view name);
// A value as an SQL literal: numbers as written, everything else as a quoted text.
std::string sqlLiteral(const com::Variant& v);
std::string quoteText(std::string_view s);  // 'it''s'
// The items of a counted array: n items from the low bound on, where n is the high bound
// (bounds 0..n hold items 0..n-1). A count that passes the array's last slot raises
// std::invalid_argument; a count below 1 gives no items.
std::span<const com::Variant> countedItems(const com::Variant& v);
// The statements of a statement list: a text's non-empty lines, or the items 0..n-1 of a
// counted array.
std::vector<std::string> statementList(const com::Variant& v);
// Splits a ";" list into its non-empty, trimmed names.
std::vector<std::string> nameList(std::string_view s);

}  // namespace fis::dsp
