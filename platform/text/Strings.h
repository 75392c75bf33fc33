// Small string helpers shared by every area.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace fis::text {

std::string trim(std::string_view s);
std::string upperAscii(std::string_view s);
std::string lowerAscii(std::string_view s);
bool sameText(std::string_view a, std::string_view b);  // ASCII case-insensitive
bool startsWithText(std::string_view s, std::string_view prefix);  // case-insensitive
std::vector<std::string> split(std::string_view s, std::string_view sep);
std::string join(const std::vector<std::string>& parts, std::string_view sep);
// The text with & < > " and ' written as HTML character references.
std::string htmlEscape(std::string_view s);
// Replaces every occurrence; with ignoreCase, ASCII letters match either case.
std::string replaceAll(std::string_view s, std::string_view from, std::string_view to, bool ignoreCase = false);
// Splits a connection text or memo into lines on CR LF, LF or CR.
std::vector<std::string> splitLines(std::string_view s);
// Appends Unicode code point `cp` to `out` as UTF-8.
void appendUtf8(std::string& out, uint32_t cp);

// While alive, the calling thread reads and writes numbers (strtod, printf) in the "C" locale,
// with "." as the decimal point, whatever locale the process took from its environment (a Qt
// program takes the user's).
class CNumericLocale {
 public:
  CNumericLocale();
  ~CNumericLocale();
  CNumericLocale(const CNumericLocale&) = delete;
  CNumericLocale& operator=(const CNumericLocale&) = delete;

 private:
  void* previous_;  // the thread's locale before
};

}  // namespace fis::text
