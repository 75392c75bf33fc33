// The SQL dialect switch. Statements of the system are written for SQL Server; where a
// construct differs, the dialect gives the form the connected database understands.
#pragma once

#include <string>
#include <string_view>

namespace fis::dbx {

enum class SqlDialect : uint8_t { SqlServer, Firebird, Access, Sqlite };

class Dialect {
 public:
  static const Dialect& get(SqlDialect d);
  // By connection kind (0 SQL Server, 1 FireBird, 100-102 Access); other kinds: SQL Server.
  static const Dialect& forKind(int connectionKind);
  // By the account-set type text: "FireBird" in any case is Firebird, anything else SQL Server.
  static const Dialect& forDatabaseType(std::string_view typeText);

  SqlDialect id() const { return id_; }
  bool isFirebird() const { return id_ == SqlDialect::Firebird; }
  const char* name() const;

  // A statement giving one row with the server's date and time to the second.
  std::string serverTimeSql() const;
  // The current date and time as an expression (getdate()).
  std::string now() const;
  // The first n characters of a text (left(x, n)).
  std::string left(std::string_view expr, int n) const;
  // Characters from 1-based position `start`, at most `length` of them.
  std::string substring(std::string_view expr, int start, int length) const;
  // Text concatenation ("a + b").
  std::string concat(std::string_view a, std::string_view b) const;
  // The operator that joins texts: "+" or "||".
  const char* concatOperator() const;
  // The type name of a date-and-time column or cast ("datetime").
  const char* dateTimeType() const;
  // cast(expr as datetime)
  std::string castDateTime(std::string_view expr) const;
  // The text "yyyy-mm-dd" of a date (convert(char(10), expr, 120)).
  std::string dateText(std::string_view expr) const;
  // The text "yyyy-mm-dd hh:nn:ss" of a date-time (convert(char(19), expr, 120)).
  std::string dateTimeText(std::string_view expr) const;
  // A call of a stored procedure with an argument list as written ("exec P 1,'a'").
  // Firebird reads the rows of a selectable procedure.
  std::string procedureCall(std::string_view name, std::string_view arguments) const;
  // A text as an SQL literal, every "'" doubled.
  static std::string quote(std::string_view text);
  // Statements written in the Firebird dialect, adjusted for this dialect: for SQL Server every
  // "as date" becomes "as datetime" and every "||" becomes "+", without regard to case; the
  // other dialects keep the text.
  std::string adjustFromFirebird(std::string_view firebirdSql) const;

 private:
  explicit Dialect(SqlDialect id) : id_(id) {}
  SqlDialect id_;
};

}  // namespace fis::dbx
