// Period arithmetic on a current period (year, month, quarter, period type) and the period
// texts that report scripts put into captions: "2005年11月", "2006年一季度", "2005年4季度".
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace fis::pellow {

// Period types of CurrentDataType.
enum : int32_t { kMonthPeriod = 0, kQuarterPeriod = 1, kYearPeriod = 2 };

struct YearPeriod {
  int64_t year = 0;
  int64_t period = 0;  // month 1-12 or quarter 1-4
  bool operator==(const YearPeriod&) const = default;
};

// Shifts (year, period) back by k periods of a year of `periodsPerYear`, then normalises the
// period into 1..periodsPerYear moving the year along. k = 0 only normalises.
YearPeriod shiftBack(int64_t year, int64_t period, int64_t k, int periodsPerYear);

// "一季度" .. "四季度"; any other quarter gives an empty text.
std::string quarterName(int64_t quarter);

class PeriodExpressions {
 public:
  int32_t year = 0;
  int32_t month = 0;
  int32_t season = 0;
  int32_t dataType = 0;

  // "<anything>_<k>[_...]": the period k periods before the current one as text; empty when
  // there is no offset piece or it is not made of digits. An empty offset or one with a
  // leading minus raises ConversionError.
  std::string valueMonth(std::string_view ym) const;
  std::string upPyear() const;   // the year of the month before the current one
  std::string upPmonth() const;  // the month before the current one
  // Replaces "<year>", "<month>", "<season>", "<time>" and "<time_1>".
  std::string timeRepl(std::string_view text) const;

 private:
  std::string monthText(int64_t k) const;
  std::string quarterText(int64_t k) const;
};

}  // namespace fis::pellow
