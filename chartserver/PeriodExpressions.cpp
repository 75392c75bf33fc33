#include "PeriodExpressions.h"

#include <vector>

#include "TextFunctions.h"

namespace fis::pellow {

namespace {

const char* const kYear = "年";
const char* const kMonth = "月";
const char* const kQuarterShort = "季";
const char* const kQuarterLong = "季度";
const char* const kQuarterNames[] = {"一季度", "二季度", "三季度", "四季度"};

std::string num(int64_t v) { return std::to_string(v); }

// The pieces of `s` cut at every "_"; a "_" at the very end adds no piece.
std::vector<std::string_view> underscorePieces(std::string_view s) {
  std::vector<std::string_view> out;
  size_t start = 0;
  while (true) {
    size_t p = s.find('_', start);
    if (p == std::string_view::npos) break;
    out.push_back(s.substr(start, p - start));
    start = p + 1;
  }
  if (start < s.size()) out.push_back(s.substr(start));
  return out;
}

bool isOffsetText(std::string_view s) {
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] >= '0' && s[i] <= '9') continue;
    if (s[i] == '-' && i == 0) continue;
    return false;
  }
  return true;
}

}  // namespace

YearPeriod shiftBack(int64_t year, int64_t period, int64_t k, int periodsPerYear) {
  // Closed form of "add a year's periods while at or below 0, subtract while above the
  // count", so that wild inputs cost no loop.
  const int64_t n = periodsPerYear;
  int64_t m = period - k;
  int64_t q = (m - 1) >= 0 ? (m - 1) / n : -((-(m - 1) + n - 1) / n);
  return {year + q, m - q * n};
}

std::string quarterName(int64_t quarter) {
  if (quarter < 1 || quarter > 4) return {};
  return kQuarterNames[quarter - 1];
}

std::string PeriodExpressions::monthText(int64_t k) const {
  YearPeriod p = shiftBack(year, month, k, 12);
  return num(p.year) + kYear + num(p.period) + kMonth;
}

std::string PeriodExpressions::quarterText(int64_t k) const {
  YearPeriod p = shiftBack(year, season, k, 4);
  return num(p.year) + kYear + num(p.period) + kQuarterShort;
}

std::string PeriodExpressions::valueMonth(std::string_view ym) const {
  std::vector<std::string_view> pieces = underscorePieces(ym);
  if (pieces.size() < 2) return {};
  std::string_view offset = pieces[1];
  if (!isOffsetText(offset)) return {};
  // The offset counts periods back: "_3" is three periods before the current one. An empty
  // offset or a second minus sign is a conversion error of the text "-<offset>".
  const int64_t k = -static_cast<int64_t>(strToInt("-" + std::string(offset)));
  switch (dataType) {
    case kMonthPeriod: return monthText(k);
    case kQuarterPeriod: return quarterText(k);
    case kYearPeriod: return num(static_cast<int64_t>(year) - k) + kYear;
    default: return {};
  }
}

std::string PeriodExpressions::upPmonth() const { return month == 1 ? "12" : num(static_cast<int64_t>(month) - 1); }

std::string PeriodExpressions::upPyear() const {
  return num(month == 1 ? static_cast<int64_t>(year) - 1 : static_cast<int64_t>(year));
}

std::string PeriodExpressions::timeRepl(std::string_view text) const {
  std::string s = replaceText(text, "<year>", num(year));
  s = replaceText(s, "<month>", num(month));
  s = replaceText(s, "<season>", quarterName(season));
  std::string now, before;
  switch (dataType) {
    case kMonthPeriod:
      now = num(year) + kYear + num(month) + kMonth;
      before = monthText(1);
      break;
    case kQuarterPeriod: {
      now = num(year) + kYear + quarterName(season);
      YearPeriod p = shiftBack(year, season, 1, 4);
      before = num(p.year) + kYear + num(p.period) + kQuarterLong;
      break;
    }
    case kYearPeriod:
      now = num(year) + kYear;
      before = num(static_cast<int64_t>(year) - 1) + kYear;
      break;
    default: break;
  }
  s = replaceText(s, "<time>", now);
  return replaceText(s, "<time_1>", before);
}

}  // namespace fis::pellow
