/*
 * Splits CSV text into records in one pass over the characters, with a flag for being inside
 * quotes, then takes the first record as the header and holds every later one to its width.
 * endRecord closes a record at a line feed and once more at the end of the text, so the last line
 * needs no line break.
 */
#include "CsvRows.h"

#include <stdexcept>

namespace fis::pellow {

CsvTable parseCsv(const std::string& text) {
  std::vector<std::vector<std::string>> lines;
  std::vector<std::string> cur;
  std::string field;
  bool quoted = false, any = false;
  int line = 1;
  // `any` tells a line with content from a blank one: a line holding only "" gives one empty
  // field, while an empty line gives no record.
  auto endRecord = [&] {
    if (any || !field.empty() || !cur.empty()) {
      cur.push_back(field);
      lines.push_back(cur);
    }
    cur.clear();
    field.clear();
    any = false;
  };
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (quoted) {
      if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
        field += '"';
        // Steps over the second quote, which would otherwise be taken as the closing one.
        ++i;
      } else if (c == '"') {
        quoted = false;
      } else {
        if (c == '\n') ++line;
        field += c;
      }
      continue;
    }
    if (c == '"') {
      quoted = any = true;
    } else if (c == ',') {
      cur.push_back(field);
      field.clear();
      any = true;
    } else if (c == '\n') {
      endRecord();
      ++line;
    } else if (c != '\r') {
      // Outside quotes a carriage return is dropped, so CRLF files read like LF files.
      field += c;
    }
  }
  if (quoted) throw std::runtime_error("CSV line " + std::to_string(line) + ": unterminated quote");
  endRecord();
  if (lines.empty()) throw std::runtime_error("CSV file has no header line");
  CsvTable t;
  t.names = lines.front();
  if (!t.names.empty() && t.names[0].rfind("\xEF\xBB\xBF", 0) == 0) t.names[0].erase(0, 3);  // BOM
  for (size_t i = 1; i < lines.size(); ++i) {
    if (lines[i].size() != t.names.size())
      throw std::runtime_error("CSV row " + std::to_string(i + 1) + " has " + std::to_string(lines[i].size()) +
                               " fields, the header " + std::to_string(t.names.size()));
    t.rows.push_back(lines[i]);
  }
  return t;
}

}  // namespace fis::pellow
