/*
 * Builds the SQL text that loads one form table from the TableQuery alone, keeping no state
 * between calls. TableStatement splits the work: a source starting with EXEC goes to
 * procedureStatement, which uses the condition text but neither columns, scope nor sort keys. For
 * other sources the user's scope conditions come first and the cleaned query part follows, joined
 * with And.
 */
#include "TableQuery.h"

#include <cctype>

#include "DbDialect.h"
#include "text/Strings.h"

namespace fis::app {

namespace {

// A byte with its high bit set counts as part of a word, so "or" directly followed by a UTF-8
// letter is not cut.
bool isWordChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || (c & 0x80); }

// Removes `word` from the start of `s` when it stands there as a whole word (any case).
bool cutLeadingWord(std::string& s, std::string_view word) {
  if (s.size() < word.size()) return false;
  for (size_t i = 0; i < word.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(s[i])) != std::tolower(static_cast<unsigned char>(word[i]))) return false;
  // "android=1" keeps its "and" because a word character follows; "and(a=1)" loses it.
  if (s.size() > word.size() && isWordChar(s[word.size()])) return false;
  s = text::trim(s.substr(word.size()));
  return true;
}

std::string groupCondition(const std::string& field, const std::string& list) {
  // A user without company groups sees no row (an empty "in ()" is an SQL error).
  if (text::trim(list).empty()) return "1=0";
  return field + " in (" + list + ")";
}

std::vector<std::string> scopeConditions(const TableQuery& q) {
  std::vector<std::string> out;
  for (const QueryColumn& c : q.Columns) {
    if (c.FFieldID.empty()) continue;
    if (!q.NoGroupScope) {
      if (c.FPreDefType == 4) out.push_back(groupCondition(c.FFieldID, q.User.GroupIDList));
      if (c.FPreDefType == 5) out.push_back(groupCondition(c.FFieldID, q.User.GroupNumberList));
      if (c.FPreDefType == 6) out.push_back(groupCondition(c.FFieldID, q.User.GroupNameList));
    }
    if (!q.NoUserScope) {
      if (c.FPreDefType == 1) out.push_back(c.FFieldID + "=" + std::to_string(q.User.UserID));
      if (c.FPreDefType == 2) out.push_back(c.FFieldID + "=" + dbx::Dialect::quote(q.User.UserCode));
      if (c.FPreDefType == 3) out.push_back(c.FFieldID + "=" + dbx::Dialect::quote(q.User.UserName));
    }
  }
  return out;
}

std::string procedureStatement(const TableQuery& q) {
  const std::string source = text::trim(q.Source);
  if (!q.Firebird) return source + " " + q.ConditionText;
  // "EXEC name args": Firebird selects from the procedure with the arguments in parentheses.
  std::string rest = text::trim(source.substr(5));
  // "EXEC P 1,2" gives the name P and the arguments "1,2"; without a blank the whole rest is the
  // name.
  const size_t sp = rest.find_first_of(" \t\r\n");
  const std::string name = rest.substr(0, sp);
  std::string args = sp == std::string::npos ? std::string() : text::trim(rest.substr(sp));
  const std::string cond = text::trim(q.ConditionText);
  if (!cond.empty()) args = args.empty() ? cond : args + "," + cond;
  return dbx::Dialect::get(dbx::SqlDialect::Firebird).procedureCall(name, args);
}

}  // namespace

bool IsProcedureSource(std::string_view source) {
  const std::string s = text::trim(source);
  // The trim comes first, so a bare "EXEC " shrinks to four characters and is no procedure call.
  return s.size() >= 5 && text::sameText(s.substr(0, 5), "EXEC ");
}

std::string CleanQueryPart(std::string_view paramText, std::string_view conditionText) {
  std::string part = text::trim(std::string(paramText) + " " + std::string(conditionText));
  cutLeadingWord(part, "where");
  // "or" is tried only when no "and" was cut, so at most one join word goes.
  if (!cutLeadingWord(part, "and")) cutLeadingWord(part, "or");
  return part;
}

std::string ScriptCondition(std::string_view paramText, std::string_view conditionText) {
  if (!paramText.empty()) return std::string(paramText) + " " + std::string(conditionText);
  if (conditionText.size() > 4) return std::string(conditionText.substr(4));
  return {};
}

std::string TableStatement(const TableQuery& q) {
  if (IsProcedureSource(q.Source)) return procedureStatement(q);
  std::string list;
  for (size_t i = 0; i < q.Columns.size(); ++i) {
    const QueryColumn& c = q.Columns[i];
    // The first column is listed even with data type -1; later columns of that type are left out.
    if (c.FFieldID.empty() || (i > 0 && c.FDataType == -1)) continue;
    if (!list.empty()) list += ",";
    list += c.FFieldID;
  }
  std::string sql = "SELECT " + (list.empty() ? std::string("*") : list) + " FROM " + text::trim(q.Source);
  std::vector<std::string> conds = scopeConditions(q);
  const std::string part = CleanQueryPart(q.ParamText, q.ConditionText);
  // The parentheses hold an Or together: in "FUserID=3 And (a=1 or b=2)" they keep the scope in
  // force for b=2 as well. A part standing alone needs none.
  if (!part.empty()) conds.push_back(conds.empty() ? part : "(" + part + ")");
  const std::string where = text::trim(text::join(conds, " And "));
  if (!where.empty()) sql += " where " + where;
  if (!q.SortKeys.empty()) sql += " Order by " + q.SortKeys;
  return sql;
}

}  // namespace fis::app
