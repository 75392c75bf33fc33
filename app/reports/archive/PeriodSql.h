// The period SQL of the deletion and archive windows: the two dialects of the account sets and
// the period range compared as year x 100 + month.
#pragma once

#include <string>

namespace fis::reports {

// The FireBird text for the session's account set: unless it is a FireBird database, every
// "as date" becomes "as datetime" and every "||" becomes "+", in any case.
std::string AdjustDateSql(const std::string& sql);
std::string AdjustDateSql(const std::string& sql, bool isFireBird);

// "<year>*100+<period> between" the two bounds, written as two comparisons.
std::string PeriodRangeCondition(const std::string& yearField, const std::string& periodField, int year1, int month1,
                                 int year2, int month2);

}  // namespace fis::reports
