// The dialect rewrite of the period SQL and the period range condition.
#include <gtest/gtest.h>

#include "PeriodSql.h"

namespace fis::reports {
namespace {

// With the FireBird flag set the text comes back unchanged. Otherwise each || becomes + and "as
// date" becomes "as datetime". The match ignores case and writes lower case, and it takes whole
// words only, so "as dated" and an existing "as datetime" stay as they are.
TEST(PeriodSql, TheFireBirdTextIsRewrittenOnlyForOtherDatabases) {
  const std::string deletion =
      "select * from (select a.fyear as Fsel,a.finterId ,cast( cast(a.FYear as char(4))||'-'||cast(a.Fperiod as "
      "char(2))||'-01' as date) FDate  from zq_FinanceData  as a) x where fdate>='2006-1-01'";
  const std::string archive =
      "select FYear,FPeriod from (select FYear,FPeriod,cast( cast(FYear as char(4))||'-'||cast(Fperiod as "
      "char(2))||'-01' as date) FDate from zq_FinanceData where /abcd/ and fcompNumber='001') a ";
  struct Case {
    std::string in;
    bool fireBird;
    std::string out;
  } cases[] = {
      {deletion, true, deletion},
      {deletion, false,
       "select * from (select a.fyear as Fsel,a.finterId ,cast( cast(a.FYear as char(4))+'-'+cast(a.Fperiod as "
       "char(2))+'-01' as datetime) FDate  from zq_FinanceData  as a) x where fdate>='2006-1-01'"},
      {archive, true, archive},
      {archive, false,
       "select FYear,FPeriod from (select FYear,FPeriod,cast( cast(FYear as char(4))+'-'+cast(Fperiod as "
       "char(2))+'-01' as datetime) FDate from zq_FinanceData where /abcd/ and fcompNumber='001') a "},
      {"x AS DATE, y As Date)", false, "x as datetime, y as datetime)"},
      {"cast(x as datetime) || 'a'", false, "cast(x as datetime) + 'a'"},  // no second rewrite
      {"a||b||c", false, "a+b+c"},
      {"as dated", false, "as dated"},
  };
  for (const Case& c : cases) {
    // The flag is part of the trace because the same input text appears in two cases.
    SCOPED_TRACE(c.in + (c.fireBird ? " (FireBird)" : " (SQL Server)"));
    EXPECT_EQ(AdjustDateSql(c.in, c.fireBird), c.out);
  }
}

// Year times hundred plus month gives one number that sorts by time: 2005-11 becomes 200511 and
// 2006-02 becomes 200602, so a range over the year's end needs no special case. Both bounds are
// inclusive.
TEST(PeriodSql, TheRangeComparesYearTimesHundredPlusMonth) {
  EXPECT_EQ(PeriodRangeCondition("Fyear", "Fperiod", 2006, 3, 2006, 10),
            "(Fyear*100+Fperiod)>=200603 and (Fyear*100+Fperiod)<=200610");
  // Column names go into the text as passed, alias and letter case included.
  EXPECT_EQ(PeriodRangeCondition("x.fyear", "x.Fperiod", 2005, 11, 2006, 2),
            "(x.fyear*100+x.Fperiod)>=200511 and (x.fyear*100+x.Fperiod)<=200602");
}

}  // namespace
}  // namespace fis::reports
