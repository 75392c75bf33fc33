/*
 * Reads numbers, intervals, cell references and delimited pieces out of short texts, with no state
 * kept between calls. The integer parser is strict and throws on bad text, and the row half of a
 * cell reference relies on it. The interval test parses floating-point numbers instead and answers
 * 0 for what it cannot read.
 */
#include "TextFunctions.h"

#include <cctype>
#include <limits>
#include <vector>

#include "Variant.h"
#include "Gbk.h"
#include "Strings.h"

namespace fis::pellow {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

[[noreturn]] void notAnInteger(std::string_view text) {
  throw ConversionError("'" + std::string(text) + "' is not a valid integer value");
}

bool toNumber(const std::string& text, double& out) { return com::parseFloat(text, out); }

}  // namespace

int32_t strToInt(std::string_view text) {
  size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  // Catches an empty text and a lone sign, which the digit loop would otherwise turn into 0.
  if (i == text.size()) notAnInteger(text);
  int64_t v = 0;
  for (; i < text.size(); ++i) {
    if (!isDigit(text[i])) notAnInteger(text);
    v = v * 10 + (text[i] - '0');
    // Lets 2147483648 through because it is the magnitude of the smallest int32; the check after
    // the sign is applied rejects it when positive. Testing at each digit also keeps v from
    // overflowing on a long text.
    if (v > static_cast<int64_t>(std::numeric_limits<int32_t>::max()) + 1) notAnInteger(text);
  }
  if (negative) v = -v;
  if (v > std::numeric_limits<int32_t>::max()) notAnInteger(text);
  return static_cast<int32_t>(v);
}

std::string replaceText(std::string_view s, std::string_view from, std::string_view to) {
  return text::replaceAll(s, from, to);
}

int32_t judgeRange(std::string_view range, std::string_view value) {
  const std::string r = text::trim(range);
  const std::string v = text::trim(value);
  if (r.size() < 2) return 0;
  const char open = r.front(), close = r.back();
  if ((open != '[' && open != '(') || (close != ']' && close != ')')) return 0;
  const size_t comma = r.find(',', 1);
  if (comma == std::string::npos || comma >= r.size() - 1) return 0;
  // For "[10,20)" the comma is at index 3, so the low text is 2 characters from index 1 and the
  // high text 7 - 3 - 2 = 2 characters from index 4.
  const std::string lowText = text::trim(std::string_view(r).substr(1, comma - 1));
  const std::string highText = text::trim(std::string_view(r).substr(comma + 1, r.size() - comma - 2));
  const bool lowOpen = lowText == "~", highOpen = highText == "~";
  // Decided before the value is parsed, so "(~,~)" accepts even a value that is no number.
  if (lowOpen && highOpen) return 1;

  double x = 0, lo = 0, hi = 0;
  if (!toNumber(v, x)) return 0;
  if (!lowOpen && !toNumber(lowText, lo)) return 0;
  if (!highOpen && !toNumber(highText, hi)) return 0;
  if (highOpen) return (open == '[' ? x >= lo : x > lo) ? 1 : 0;
  if (lowOpen) return (close == ']' ? x <= hi : x < hi) ? 1 : 0;

  bool loIn = open == '[', hiIn = close == ']';
  // "[20,10)" becomes 10 excluded to 20 included, so 20 is inside and 10 is not.
  if (lo > hi) {  // written high to low: each number keeps its own bracket
    std::swap(lo, hi);
    std::swap(loIn, hiIn);
  }
  const bool aboveLow = loIn ? x >= lo : x > lo;
  const bool belowHigh = hiIn ? x <= hi : x < hi;
  return aboveLow && belowHigh ? 1 : 0;
}

int32_t xlsColumn(std::string_view cellCode) {
  // Letters count as bytes of the system code page, as the spreadsheet layer reads them.
  const std::string s = text::utf8ToGbk(cellCode, text::OnInvalid::Replace);
  if (s.empty()) return 0;
  size_t firstDigit = 0;
  while (firstDigit < s.size() && !isDigit(s[firstDigit])) ++firstDigit;
  // "A" gives 1 and "Z" 26. The cast to unsigned char is needed because toupper is undefined for
  // the negative values a plain char can hold.
  auto code = [](char c) {
    return static_cast<int32_t>(static_cast<unsigned char>(std::toupper(static_cast<unsigned char>(c)))) - 64;
  };
  // Only bytes followed by a digit reach the base-26 loop: "AB12" gives 1 * 26 + 2 = 28.
  if (firstDigit == 0 || firstDigit == s.size()) return code(s[0]);
  uint32_t col = 0;  // wraps like the 32-bit arithmetic it stands for
  for (size_t i = 0; i < firstDigit; ++i) col = col * 26u + static_cast<uint32_t>(code(s[i]));
  return static_cast<int32_t>(col);
}

int32_t xlsRow(std::string_view cellCode) {
  size_t firstDigit = 0;
  while (firstDigit < cellCode.size() && !isDigit(cellCode[firstDigit])) ++firstDigit;
  if (firstDigit == cellCode.size()) return 0;
  return strToInt(cellCode.substr(firstDigit));
}

std::string anyPiece(std::string_view s, std::string_view sep, int32_t order) {
  std::vector<std::string_view> pieces;
  // An empty separator would match without moving start forward and loop forever, so it yields no
  // pieces.
  if (!sep.empty()) {
    size_t start = 0;
    while (true) {
      size_t p = s.find(sep, start);
      if (p == std::string_view::npos) break;
      pieces.push_back(s.substr(start, p - start));
      start = p + sep.size();
    }
  }
  // The message shows the zero-based index, widened first so that subtracting 1 from the smallest
  // int32 cannot overflow.
  if (order < 1) throw ListIndexError("List index out of bounds (" + std::to_string(static_cast<int64_t>(order) - 1) + ")");
  if (static_cast<size_t>(order) > pieces.size()) return " ";
  return std::string(pieces[order - 1]);
}

}  // namespace fis::pellow
