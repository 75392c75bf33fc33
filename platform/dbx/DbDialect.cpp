/*
 * Gives SQL expressions, casts and procedure calls the form that one of four dialects understands.
 * A Dialect holds just its enum value; its methods use it to pick a row of constant patterns and
 * put their arguments into the pattern. The objects come from get, directly or by connection kind
 * or type text, and live until the program ends, so references to them may be kept. Arguments are
 * taken as ready SQL text; quote is what turns plain text into a literal.
 */
#include "DbDialect.h"

#include <array>

#include "Strings.h"

namespace fis::dbx {
namespace {

// The forms of each dialect; "$1", "$2", "$3" stand for the arguments.
struct Forms {
  const char* name;
  const char* serverTime;
  const char* now;
  const char* left;
  const char* substring;
  const char* concatOp;
  const char* dateTimeType;
  const char* dateText;
  const char* dateTimeText;
  const char* procCall;
  const char* procCallNoArgs;
};

// The rows stand in the order of SqlDialect, because forms uses the enum value as the index. A new
// dialect needs its row here and its object in Dialect::get at the same position.
constexpr std::array<Forms, 4> kForms{{
    {"SQL Server", "select cast(convert(char(19),getdate(),120) as datetime)", "getdate()",
     "left($1,$2)", "substring($1,$2,$3)", "+", "datetime", "convert(char(10),$1,120)",
     "convert(char(19),$1,120)", "exec $1 $2", "exec $1"},
    {"FireBird", "select current_timestamp(0) from rdb$database", "current_timestamp",
     "left($1,$2)", "substring($1 from $2 for $3)", "||", "timestamp",
     "cast(cast($1 as date) as char(10))",
     "substring(cast(cast($1 as timestamp) as varchar(24)) from 1 for 19)",
     "select * from $1($2)", "select * from $1"},
    {"Access", "select Now()", "Now()", "left($1,$2)", "mid($1,$2,$3)", "&", "datetime",
     "format($1,'yyyy-mm-dd')", "format($1,'yyyy-mm-dd hh:nn:ss')", "exec $1 $2", "exec $1"},
    {"SQLite", "select datetime('now','localtime')", "datetime('now','localtime')",
     "substr($1,1,$2)", "substr($1,$2,$3)", "||", "timestamp", "strftime('%Y-%m-%d',$1)",
     "strftime('%Y-%m-%d %H:%M:%S',$1)", "{call $1($2)}", "{call $1}"},
}};

const Forms& forms(SqlDialect d) { return kForms[static_cast<size_t>(d)]; }

// Makes one pass over the pattern and does not scan inserted text again, so a "$2" inside an
// argument stays as it is. "left($1,$2)" with "FName" and "3" gives "left(FName,3)".
std::string fill(std::string_view pattern, std::string_view a1, std::string_view a2 = {},
                 std::string_view a3 = {}) {
  std::string out;
  out.reserve(pattern.size() + a1.size() + a2.size() + a3.size());
  for (size_t i = 0; i < pattern.size(); ++i) {
    // A "$" that is not followed by 1, 2 or 3 is ordinary text and is copied.
    if (pattern[i] == '$' && i + 1 < pattern.size() && pattern[i + 1] >= '1' &&
        pattern[i + 1] <= '3') {
      const char n = pattern[++i];
      out += n == '1' ? a1 : n == '2' ? a2 : a3;
    } else {
      out += pattern[i];
    }
  }
  return out;
}

}  // namespace

const Dialect& Dialect::get(SqlDialect d) {
  // Built once, on the first call, in enum order, since the value is the index here too.
  static const Dialect all[] = {Dialect(SqlDialect::SqlServer), Dialect(SqlDialect::Firebird),
                                Dialect(SqlDialect::Access), Dialect(SqlDialect::Sqlite)};
  return all[static_cast<size_t>(d)];
}

const Dialect& Dialect::forKind(int kind) {
  if (kind == 1) return get(SqlDialect::Firebird);
  if (kind >= 100 && kind <= 102) return get(SqlDialect::Access);
  // A general ODBC connection (kind 1000) ends here as well and gets the SQL Server forms.
  return get(SqlDialect::SqlServer);
}

const Dialect& Dialect::forDatabaseType(std::string_view typeText) {
  return text::sameText(typeText, "FireBird") ? get(SqlDialect::Firebird)
                                                   : get(SqlDialect::SqlServer);
}

const char* Dialect::name() const { return forms(id_).name; }
std::string Dialect::serverTimeSql() const { return forms(id_).serverTime; }
std::string Dialect::now() const { return forms(id_).now; }
std::string Dialect::left(std::string_view expr, int n) const {
  return fill(forms(id_).left, expr, std::to_string(n));
}
std::string Dialect::substring(std::string_view expr, int start, int length) const {
  return fill(forms(id_).substring, expr, std::to_string(start), std::to_string(length));
}
std::string Dialect::concat(std::string_view a, std::string_view b) const {
  std::string out(a);
  out += forms(id_).concatOp;
  out += b;
  return out;
}
const char* Dialect::concatOperator() const { return forms(id_).concatOp; }
const char* Dialect::dateTimeType() const { return forms(id_).dateTimeType; }
std::string Dialect::castDateTime(std::string_view expr) const {
  return "cast(" + std::string(expr) + " as " + dateTimeType() + ")";
}
std::string Dialect::dateText(std::string_view expr) const { return fill(forms(id_).dateText, expr); }
std::string Dialect::dateTimeText(std::string_view expr) const {
  return fill(forms(id_).dateTimeText, expr);
}
std::string Dialect::procedureCall(std::string_view name, std::string_view arguments) const {
  // Argument text of nothing but white space counts as none. On Firebird, P with "1,'a'" gives
  // "select * from P(1,'a')" and P with " " gives "select * from P".
  const bool none = arguments.find_first_not_of(" \t\r\n") == std::string_view::npos;
  return none ? fill(forms(id_).procCallNoArgs, name) : fill(forms(id_).procCall, name, arguments);
}

std::string Dialect::quote(std::string_view text) {
  std::string out = "'";
  for (char c : text) {
    out += c;
    // The quote has just been copied, so this adds its double: it's becomes 'it''s'.
    if (c == '\'') out += '\'';
  }
  out += '\'';
  return out;
}

std::string Dialect::adjustFromFirebird(std::string_view sql) const {
  if (id_ != SqlDialect::SqlServer) return std::string(sql);
  // On SQL Server "cast(x as date)||y" becomes "cast(x as datetime)+y".
  return text::replaceAll(text::replaceAll(sql, "as date", "as datetime", true), "||", "+", true);
}

}  // namespace fis::dbx
