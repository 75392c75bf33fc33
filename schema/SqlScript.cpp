/*
 * Cuts a script into statements in one pass over its characters and runs them in order with their
 * values bound. At each line start splitScript first looks for a GO or SET TERM line; otherwise it
 * copies characters, skipping comments and turning placeholders into "?", until the current
 * terminator ends the statement. runScript splits the whole script before it executes anything, so
 * a malformed script runs no statement, while a failure during execution leaves the earlier
 * statements done.
 */
#include "SqlScript.h"

#include <cctype>

#include "Strings.h"

namespace fis::schema {
namespace {

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The line starting at `i` (without its end of line), and where the next one starts.
std::string_view lineAt(std::string_view s, size_t i, size_t& next) {
  // A last line without a line feed ends at the end of the text, and `next` is then s.size(),
  // which ends the caller's loop.
  size_t e = s.find('\n', i);
  next = e == std::string_view::npos ? s.size() : e + 1;
  std::string_view line = s.substr(i, (e == std::string_view::npos ? s.size() : e) - i);
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return line;
}

// "SET TERM x" (optionally followed by the old terminator): the new terminator, or empty.
std::string setTermOf(std::string_view line, std::string_view terminator) {
  std::string t = text::trim(line);
  if (!text::startsWithText(t, "set term")) return {};
  std::string rest = text::trim(std::string_view(t).substr(8));
  // The empty test comes first: a rest that is not empty proves t[8] exists. The blank test then
  // turns down a longer word such as "SET TERMINAL".
  if (rest.empty() || !isBlank(t[8])) return {};
  // With ";" in force, "SET TERM ^ ;" leaves "^ ;" and gives "^"; later, with "^" in force, "SET
  // TERM ; ^" gives ";" back.
  if (rest.size() >= terminator.size() && rest.compare(rest.size() - terminator.size(), terminator.size(), terminator) == 0)
    rest = text::trim(std::string_view(rest).substr(0, rest.size() - terminator.size()));
  return rest;
}

bool isGoLine(std::string_view line) { return text::sameText(text::trim(line), "go"); }

}  // namespace

std::vector<ScriptStatement> splitScript(std::string_view s) {
  std::vector<ScriptStatement> out;
  std::string terminator = ";";
  ScriptStatement cur;
  bool started = false;  // the statement has a character that is no blank
  int line = 1;
  bool atLineStart = true;
  // Stores the statement if anything is left after trimming, so ";;" or a comment alone adds none.
  // The reset also drops the collected parameters; the terminator stays in force.
  auto flush = [&] {
    std::string sql = text::trim(cur.sql);
    if (!sql.empty()) {
      cur.sql = std::move(sql);
      out.push_back(std::move(cur));
    }
    cur = ScriptStatement{};
    started = false;
  };
  size_t i = 0;
  while (i < s.size()) {
    if (atLineStart) {
      size_t next;
      const std::string_view l = lineAt(s, i, next);
      const bool pending = started;
      // GO ends a statement even when it has begun, whereas SET TERM counts only between
      // statements. Quoted text and block comments are consumed whole below, so a GO line inside
      // them is not seen here.
      if (isGoLine(l)) {
        flush();
        i = next;
        ++line;
        continue;
      }
      if (!pending) {
        const std::string t = setTermOf(l, terminator);
        if (!t.empty()) {
          terminator = t;
          i = next;
          ++line;
          continue;
        }
      }
      atLineStart = false;
    }
    const char c = s[i];
    // Comments and bare terminators do not start a statement, so cur.line points at its first real
    // character and a SET TERM line may follow a comment.
    if (!started && !isBlank(c) && s.compare(i, 2, "--") != 0 && s.compare(i, 2, "/*") != 0 &&
        s.compare(i, terminator.size(), terminator) != 0) {
      started = true;
      cur.line = line;
    }
    if (c == '\n') {
      ++line;
      atLineStart = true;
      cur.sql += c;
      ++i;
    } else if (c == '-' && i + 1 < s.size() && s[i + 1] == '-') {
      while (i < s.size() && s[i] != '\n') ++i;
    } else if (c == '/' && i + 1 < s.size() && s[i + 1] == '*') {
      const size_t e = s.find("*/", i + 2);
      if (e == std::string_view::npos) throw ScriptError("Unterminated comment at line " + std::to_string(line));
      for (size_t k = i; k < e; ++k)
        if (s[k] == '\n') ++line;
      cur.sql += ' ';
      i = e + 2;
    } else if (c == '\'' || c == '"') {
      size_t k = i + 1;
      for (;;) {
        if (k >= s.size()) throw ScriptError("Unterminated quoted text at line " + std::to_string(line));
        if (s[k] == c) {
          // A doubled quote is an escaped one and does not end the text, as in 'it''s'.
          if (k + 1 < s.size() && s[k + 1] == c) {
            k += 2;
            continue;
          }
          break;
        }
        if (s[k] == '\n') ++line;
        ++k;
      }
      // Copied unchanged with its quotes, so a terminator, "--" or "{{" inside has no effect.
      cur.sql.append(s.substr(i, k + 1 - i));
      i = k + 1;
    } else if (c == '{' && i + 1 < s.size() && s[i + 1] == '{') {
      const size_t e = s.find("}}", i + 2);
      if (e == std::string_view::npos) throw ScriptError("Unterminated placeholder at line " + std::to_string(line));
      const std::string name = text::trim(s.substr(i + 2, e - i - 2));
      if (name.empty()) throw ScriptError("Empty placeholder at line " + std::to_string(line));
      // A name used twice is listed twice, which keeps one entry for each "?".
      cur.params.push_back(name);
      cur.sql += '?';
      i = e + 2;
    } else if (s.compare(i, terminator.size(), terminator) == 0) {
      flush();
      i += terminator.size();
    } else {
      cur.sql += c;
      ++i;
    }
  }
  // The last statement needs no terminator.
  flush();
  return out;
}

void runScript(dbx::Connection& conn, std::string_view scriptName, std::string_view script,
               const std::map<std::string, dbx::Variant>& values) {
  for (const ScriptStatement& st : splitScript(script)) {
    std::vector<dbx::Variant> args;
    for (const std::string& p : st.params) {
      auto it = values.find(p);
      if (it == values.end())
        throw ScriptError(std::string(scriptName) + ", line " + std::to_string(st.line) + ": no value for " + p);
      args.push_back(it->second);
    }
    try {
      conn.execute(st.sql, args);
    } catch (const dbx::DbError& e) {
      throw ScriptError(std::string(scriptName) + ", line " + std::to_string(st.line) + ": " + e.what());
    }
  }
}

}  // namespace fis::schema
