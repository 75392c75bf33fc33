// The statement that loads one table of a metadata form: the source (a table, a FROM
// expression or "EXEC <procedure> <arguments>"), the column list, the row scope of the logged-in
// user, the query part (the opener's parameter text and the query frame's condition) and the
// sort keys. A pure function, so every rule can be checked without a form.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace fis::app {

struct QueryColumn {
  std::string FFieldID;
  int FDataType = 0;
  int FPreDefType = 0;
};

// The user a row scope names.
struct ScopeUser {
  int UserID = 0;
  std::string UserCode, UserName;
  std::string GroupIDList, GroupNumberList, GroupNameList;  // as the session holds them
};

struct TableQuery {
  std::string Source;  // FTabName
  std::vector<QueryColumn> Columns;
  std::string ParamText, ConditionText, SortKeys;
  bool NoUserScope = false;   // rights position 11
  bool NoGroupScope = false;  // rights position 12
  ScopeUser User;
  bool Firebird = false;
};

// The whole statement.
std::string TableStatement(const TableQuery& q);
// "<parameter text> <condition text>" trimmed, without a leading WHERE word and then without
// a leading join word ("And", "Or"), both as whole words in any case.
std::string CleanQueryPart(std::string_view paramText, std::string_view conditionText);
// True when the source calls a stored procedure ("EXEC " in any case).
bool IsProcedureSource(std::string_view source);
// The condition handed to a script table: the parameter text and the condition, or without a
// parameter text the condition after its first four characters (its leading " and").
std::string ScriptCondition(std::string_view paramText, std::string_view conditionText);

}  // namespace fis::app
