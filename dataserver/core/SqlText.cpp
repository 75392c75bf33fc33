/*
 * Reads SQL text with a small word scanner instead of a parser. The scanner yields words with
 * their bracket depth, and the searches for FROM, ORDER BY, WITH and a table name run over that
 * word list; depth 0 marks the outer statement, which keeps subqueries apart. The row-count
 * statement stacks these steps: check for FROM, cut ORDER BY, split off a leading WITH, wrap the
 * rest. The other functions turn variants into literals and lists, and check names before they
 * enter SQL.
 */
#include "SqlText.h"

#include <cctype>
#include <stdexcept>

#include "Strings.h"

namespace fis::dsp {

namespace {

bool isWordChar(char c) {
  // std::isalnum is undefined for a negative char, hence the cast. Bytes from 0x80 up count as
  // word characters, so multi-byte names stay whole.
  auto u = static_cast<unsigned char>(c);
  return std::isalnum(u) || c == '_' || c == '$' || c == '#' || u >= 0x80;
}

// A word of the statement outside quotes and comments, with its bracket depth.
struct Word {
  // An offset into the scanned text, so a word list is only valid for the exact text it was made
  // from.
  size_t pos;
  size_t len;
  int depth;
};

// Splits the statement into words, skipping quoted texts, quoted names and comments.
std::vector<Word> topWords(std::string_view s) {
  std::vector<Word> out;
  int depth = 0;
  size_t i = 0;
  while (i < s.size()) {
    char c = s[i];
    if (c == '\'' || c == '"' || c == '[') {
      char close = c == '[' ? ']' : c;
      ++i;
      while (i < s.size()) {
        if (s[i] == close) {
          // A doubled quote is an escaped one: 'it''s' is skipped as a single text.
          if (close != ']' && i + 1 < s.size() && s[i + 1] == close) {
            i += 2;
            continue;
          }
          break;
        }
        ++i;
      }
      // Steps past the closing quote. After an unclosed quote i passes the end, which the outer
      // loop's "<" test accepts.
      ++i;
    } else if (c == '-' && i + 1 < s.size() && s[i + 1] == '-') {
      while (i < s.size() && s[i] != '\n') ++i;
    } else if (c == '/' && i + 1 < s.size() && s[i + 1] == '*') {
      size_t end = s.find("*/", i + 2);
      // An unclosed block comment runs to the end of the statement.
      i = end == std::string_view::npos ? s.size() : end + 2;
    } else if (c == '(') {
      ++depth;
      ++i;
    } else if (c == ')') {
      --depth;
      ++i;
    } else if (isWordChar(c)) {
      size_t start = i;
      while (i < s.size() && isWordChar(s[i])) ++i;
      out.push_back({start, i - start, depth});
    } else {
      ++i;
    }
  }
  return out;
}

bool wordIs(std::string_view s, const Word& w, std::string_view text) {
  return text::sameText(s.substr(w.pos, w.len), text);
}

std::string trimStatementEnd(std::string_view s) {
  std::string t = text::trim(s);
  // Loops because ";" and blanks can alternate, as in "select 1 ; ;".
  while (!t.empty() && t.back() == ';') {
    t.pop_back();
    t = text::trim(t);
  }
  return t;
}

}  // namespace

bool hasFromWord(std::string_view sql) {
  for (const auto& w : topWords(sql))
    if (wordIs(sql, w, "from")) return true;
  return false;
}

std::string withoutOrderBy(std::string_view sql) {
  std::string s = trimStatementEnd(sql);
  auto words = topWords(s);
  // Searches from the end, and stops at index 1 because each step also reads the word before. In
  // "select a from (select b from t order by b) x order by a" the inner ORDER BY has depth 1 and
  // stays; the outer one is cut.
  for (size_t i = words.size(); i-- > 1;) {
    if (words[i].depth == 0 && wordIs(s, words[i], "by") && words[i - 1].depth == 0 &&
        wordIs(s, words[i - 1], "order"))
      return text::trim(std::string_view(s).substr(0, words[i - 1].pos));
  }
  return s;
}

std::string countStatement(std::string_view sql, size_t columns) {
  if (!hasFromWord(sql)) return {};
  std::string names;
  for (size_t i = 1; i <= columns; ++i) names += (i > 1 ? ", c" : "c") + std::to_string(i);
  // A query with common table expressions keeps them in front: a derived table cannot hold them.
  std::string query = withoutOrderBy(sql), head;
  auto words = topWords(query);
  if (!words.empty() && wordIs(query, words[0], "with")) {
    // Table expressions keep their SELECTs in brackets, so the first one at depth 0 starts the
    // main query. With one column, "with a as (select x from t) select x from a" becomes "with a
    // as (select x from t) select count(*) from (select x from a) t (c1)".
    for (size_t i = 1; i < words.size(); ++i)
      if (words[i].depth == 0 && wordIs(query, words[i], "select")) {
        head = query.substr(0, words[i].pos);
        query = query.substr(words[i].pos);
        break;
      }
  }
  std::string out = head + "select count(*) from (" + query + ") t";
  if (columns > 0) out += " (" + names + ")";
  return out;
}

std::string tableOfStatement(std::string_view sql) {
  auto words = topWords(sql);
  for (size_t i = words.size(); i-- > 0;) {
    if (words[i].depth == 0 && wordIs(sql, words[i], "from")) {
      // The name after FROM, with its quotes and schema parts.
      size_t p = words[i].pos + words[i].len;
      while (p < sql.size() && std::isspace(static_cast<unsigned char>(sql[p]))) ++p;
      // When a bracket follows FROM, as for a derived table, the name ends at once and the result
      // is empty.
      size_t e = p;
      while (e < sql.size() && !std::isspace(static_cast<unsigned char>(sql[e])) && sql[e] != ',' &&
             sql[e] != '(' && sql[e] != ')' && sql[e] != ';')
        ++e;
      return std::string(sql.substr(p, e - p));
    }
  }
  return {};
}

std::string checkedIdentifier(std::string_view name) {
  std::string n = text::trim(name);
  // Throws, so the code after each check can rely on it: front() and back() below need a non-empty
  // part.
  auto bad = [&] { throw std::invalid_argument("Invalid object name: " + std::string(name)); };
  if (n.empty()) bad();
  // The split comes before quotes are looked at, so a dot inside them splits too: dbo.[my table]
  // passes, [a.b] is refused.
  for (const auto& part : text::split(n, ".")) {
    if (part.empty()) bad();
    std::string_view p = part;
    if ((p.front() == '[' && p.back() == ']') || (p.front() == '"' && p.back() == '"')) {
      // Needs at least one character between the quotes. This also stops a lone double quote,
      // which is its own front and back.
      if (p.size() < 3) bad();
      for (char c : p.substr(1, p.size() - 2))
        if (c == ']' || c == '"' || c == '\'' || c == ';' || static_cast<unsigned char>(c) < 0x20) bad();
      continue;
    }
    if (std::isdigit(static_cast<unsigned char>(p.front()))) bad();
    for (char c : p)
      if (!isWordChar(c)) bad();
  }
  return n;
}

std::string quoteText(std::string_view s) { return "'" + text::replaceAll(s, "'", "''") + "'"; }

std::string sqlLiteral(const com::Variant& v) {
  using com::VarKind;
  switch (v.kind()) {
    case VarKind::Empty:
    // Both become an empty text, not the SQL word NULL.
    case VarKind::Null:
      return "''";
    case VarKind::Bool:
      return v.toBool() ? "1" : "0";
    case VarKind::Int32:
    case VarKind::Int64:
      return std::to_string(v.toInt64());
    case VarKind::Double:
    case VarKind::Currency:
      return v.toString();
    default:
      break;
  }
  std::string t = v.toStringOr("");
  std::string trimmed = text::trim(t);
  // A text that reads as a plain number goes out unquoted: "12.5" gives 12.5, while " 12" with its
  // blank and "abc" are quoted. The character check holds whatever else parseFloat accepts.
  double d = 0;
  bool plainNumber = !trimmed.empty() && trimmed == t && com::parseFloat(trimmed, d) &&
                     trimmed.find_first_not_of("0123456789+-.eE") == std::string::npos;
  return plainNumber ? trimmed : quoteText(t);
}

std::span<const com::Variant> countedItems(const com::Variant& v) {
  const com::VarArray& a = v.arr();
  const int64_t n = a.high();
  if (n < 1) return {};
  if (static_cast<uint64_t>(n) > a.items.size())
    throw std::invalid_argument("Malformed list: its count " + std::to_string(n) + " passes its last item");
  // The span owns nothing, so the variant must outlive it.
  return std::span<const com::Variant>(a.items.data(), static_cast<size_t>(n));
}

std::vector<std::string> statementList(const com::Variant& v) {
  std::vector<std::string> out;
  if (v.isArray()) {
    for (const com::Variant& item : countedItems(v)) {
      std::string s = item.toStringOr("");
      // Blank items are dropped; the others keep their own leading and trailing blanks.
      if (!text::trim(s).empty()) out.push_back(s);
    }
    return out;
  }
  for (auto& line : text::splitLines(v.toStringOr("")))
    if (!text::trim(line).empty()) out.push_back(line);
  return out;
}

std::vector<std::string> nameList(std::string_view s) {
  std::vector<std::string> out;
  for (auto& part : text::split(s, ";")) {
    std::string t = text::trim(part);
    if (!t.empty()) out.push_back(t);
  }
  return out;
}

}  // namespace fis::dsp
