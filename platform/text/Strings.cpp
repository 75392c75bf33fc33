/*
 * Byte-wise text helpers and a guard for the thread's number locale. Case folding changes ASCII
 * letters only, so multi-byte UTF-8 characters pass through untouched and a text keeps its length,
 * which replaceAll relies on. The guards share one "C" locale, made on first use and kept until
 * the process ends.
 */
#include "Strings.h"

#include <locale.h>

#include <cctype>

namespace fis::text {

std::string trim(std::string_view s) {
  // Every byte up to the space counts as blank, tabs, line ends and NUL included. The casts keep
  // bytes from 0x80 up, negative where char is signed, from being trimmed as well.
  size_t b = 0, e = s.size();
  while (b < e && static_cast<unsigned char>(s[b]) <= ' ') ++b;
  while (e > b && static_cast<unsigned char>(s[e - 1]) <= ' ') --e;
  return std::string(s.substr(b, e - b));
}

std::string upperAscii(std::string_view s) {
  std::string o(s);
  for (char& c : o)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return o;
}

std::string lowerAscii(std::string_view s) {
  std::string o(s);
  for (char& c : o)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return o;
}

// Comparing the sizes first avoids two lowered copies for most unequal texts.
bool sameText(std::string_view a, std::string_view b) { return a.size() == b.size() && lowerAscii(a) == lowerAscii(b); }

bool startsWithText(std::string_view s, std::string_view prefix) {
  return s.size() >= prefix.size() && sameText(s.substr(0, prefix.size()), prefix);
}

std::vector<std::string> split(std::string_view s, std::string_view sep) {
  std::vector<std::string> out;
  // An empty separator would be found at every position without moving on, so the text comes back
  // whole.
  if (sep.empty()) {
    out.emplace_back(s);
    return out;
  }
  size_t start = 0;
  while (true) {
    size_t p = s.find(sep, start);
    // The rest is added even when empty: "a,,b," split at "," gives "a", "", "b" and "", and an
    // empty text gives one empty piece.
    if (p == std::string_view::npos) {
      out.emplace_back(s.substr(start));
      return out;
    }
    out.emplace_back(s.substr(start, p - start));
    start = p + sep.size();
  }
}

std::string htmlEscape(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  // One pass over the source, so the "&" of a reference just written is not escaped again.
  for (char ch : s) switch (ch) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out += ch;
    }
  return out;
}

std::string join(const std::vector<std::string>& parts, std::string_view sep) {
  std::string out;
  for (size_t i = 0; i < parts.size(); ++i) {
    if (i) out += sep;
    out += parts[i];
  }
  return out;
}

std::string replaceAll(std::string_view s, std::string_view from, std::string_view to, bool ignoreCase) {
  if (from.empty()) return std::string(s);
  // The search runs on the lowered copy, but the pieces are taken from s at the same offsets, so
  // the kept text retains its case.
  std::string hay = ignoreCase ? lowerAscii(s) : std::string(s);
  std::string needle = ignoreCase ? lowerAscii(from) : std::string(from);
  std::string out;
  size_t start = 0;
  while (true) {
    size_t p = hay.find(needle, start);
    if (p == std::string::npos) break;
    out.append(s.substr(start, p - start));
    out.append(to);
    // The search goes on behind the match in the source, so inserted text is not searched: "aaa"
    // with "aa" replaced by "b" gives "ba".
    start = p + from.size();
  }
  out.append(s.substr(start));
  return out;
}

std::vector<std::string> splitLines(std::string_view s) {
  std::vector<std::string> out;
  std::string cur;
  for (size_t i = 0; i < s.size(); ++i) {
    char c = s[i];
    if (c == '\r' || c == '\n') {
      out.push_back(cur);
      cur.clear();
      // CR LF counts as one break; without this step it would add an empty line.
      if (c == '\r' && i + 1 < s.size() && s[i + 1] == '\n') ++i;
    } else {
      cur += c;
    }
  }
  // A break at the very end adds no further line: "a\n\n" gives "a" and "".
  if (!cur.empty()) out.push_back(cur);
  return out;
}

// The lead byte tells the length and each later byte carries six bits: 0x4E2D becomes E4 B8 AD.
void appendUtf8(std::string& out, uint32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

namespace {
locale_t cLocale() {
  // The locale is never freed, since a guard on any thread may still have it in use.
  static const locale_t c = ::newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  return c;
}
}  // namespace

// A null locale (newlocale failed) makes uselocale only report the current one.
CNumericLocale::CNumericLocale() : previous_(::uselocale(cLocale())) {}
// Putting back the saved locale lets guards nest. uselocale acts on the calling thread, so a guard
// must end on the thread that made it.
CNumericLocale::~CNumericLocale() { ::uselocale(static_cast<locale_t>(previous_)); }

}  // namespace fis::text
