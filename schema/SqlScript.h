// SQL scripts as files hold them: statements ended by the current terminator (";", or the one
// a "SET TERM" line chooses), "GO" lines ending a batch, comments, and {{NAME}} placeholders
// that become bound parameters.
#pragma once

#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "DbConnection.h"

namespace fis::schema {

struct ScriptStatement {
  std::string sql;                  // placeholders replaced by "?"
  std::vector<std::string> params;  // the placeholder names, in order
  int line = 0;                     // where the statement starts in the script
};

class ScriptError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Splits a script; raises ScriptError for an unterminated string, comment or placeholder.
std::vector<ScriptStatement> splitScript(std::string_view script);

// Runs every statement of a script, each committed on its own (Firebird makes new tables
// usable only after their creation is committed). `values` supplies the placeholders.
// A failing statement raises ScriptError naming the script, its line and the driver's message.
void runScript(dbx::Connection& conn, std::string_view scriptName, std::string_view script,
               const std::map<std::string, dbx::Variant>& values);

}  // namespace fis::schema
