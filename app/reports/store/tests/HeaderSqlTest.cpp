// The statement lists of the header routines, as the server receives them.
#include <gtest/gtest.h>

#include "ReportStore.h"
#include "StandardStore.h"

namespace fis::reports {
namespace {

using List = std::vector<std::string>;

// The texts are compared character by character, including the double blanks and the last select,
// which ends with a semicolon in the insert list and without one in the replace list. In the
// second case each quote in a value is doubled, so O'K becomes 'O''K' and the rest of that report
// number, with its semicolons and dashes, stays inside the literal.
TEST(HeaderStatements, ReportListsAsWritten) {
  struct Case {
    std::string report, company;
    List insert, replace;
  };
  const Case cases[] = {
      {"BALANCE", "001",
       {"Insert into ZQ_FINANCEDATA  values (2006,12,'BALANCE','001',7);", "select * from ZQ_FINANCEDATAENTRY where 1=2;"},
       {"delete from ZQ_FINANCEDATA where Fyear=2006 and Fperiod=12 and Fnumber='BALANCE' and FcompNumber='001';",
        "delete from  ZQ_FINANCEDATAENTRY where finterid=7;",
        "Insert into ZQ_FINANCEDATA values (2006,12,'BALANCE','001',7);", "select * from ZQ_FINANCEDATAENTRY where 1=2"}},
      {"O'K); drop table x;--", "0'1",
       {"Insert into ZQ_FINANCEDATA  values (2006,12,'O''K); drop table x;--','0''1',7);",
        "select * from ZQ_FINANCEDATAENTRY where 1=2;"},
       {"delete from ZQ_FINANCEDATA where Fyear=2006 and Fperiod=12 and Fnumber='O''K); drop table x;--' and "
        "FcompNumber='0''1';",
        "delete from  ZQ_FINANCEDATAENTRY where finterid=7;",
        "Insert into ZQ_FINANCEDATA values (2006,12,'O''K); drop table x;--','0''1',7);",
        "select * from ZQ_FINANCEDATAENTRY where 1=2"}},
  };
  for (const Case& c : cases) {
    // The insert list starts with an entry of its own to show that the routine appends and keeps
    // what is there.
    List ins{"first"}, rep;
    AddReportHeaderInsert(ins, 2006, 12, c.report, c.company, 7);
    AddReportHeaderReplace(rep, 2006, 12, c.report, c.company, 7);
    List want{"first"};
    want.insert(want.end(), c.insert.begin(), c.insert.end());
    EXPECT_EQ(ins, want) << c.report;
    EXPECT_EQ(rep, c.replace) << c.report;
  }
  EXPECT_EQ(ReportHeaderSql(2006, 3, "B'S", "001"),
            "select * from zq_FinanceData where Fyear=2006 and Fperiod=3 and Fnumber='B''S' and FcompNumber='001'");
  // The question is text for the user, so the report number appears in it without SQL quotes.
  EXPECT_EQ(ReportOverwriteQuestion(2006, 12, "BALANCE"), "2006年12月BALANCE已存在，是否覆盖？");
}

TEST(HeaderStatements, StandardListsAsWritten) {
  // The industry holds a quote, so each statement below must show it doubled as '01''01'.
  const StandardKey k{"01'01", "T1", "BALANCE", "大型", "全国"};
  List ins, rep;
  AddStandardHeaderInsert(ins, k, 9);
  AddStandardHeaderReplace(rep, k, 9);
  EXPECT_EQ(ins, (List{"Insert into zq_LibStandard  values ('01''01','T1','BALANCE','大型',9,'全国');",
                       "select * from zq_LibStandardentry where 1=2;"}));
  // The order matters: the old header and its entries go first, then the header comes back with
  // the same id 9.
  EXPECT_EQ(rep, (List{"delete from ZQ_LIBSTANDARD where FvocationType='01''01' and FtempNumber='T1' and "
                       "Fnumber='BALANCE' and FType='大型' and FArea='全国';",
                       "delete from  ZQ_LIBSTANDARDENTRY where finterid=9;",
                       "Insert into ZQ_LIBSTANDARD values ('01''01','T1','BALANCE','大型',9,'全国');",
                       "select * from ZQ_LIBSTANDARDENTRY where 1=2"}));
  // The two queries are compared separately because their texts are not interchangeable, although
  // they select by the same five values.
  EXPECT_EQ(StandardExistsSql(k), "select * from zq_LibStandard where FvocationType='01''01' and ftempNumber='T1' and "
                                  "Fnumber='BALANCE' and FType='大型'and farea='全国'");
  EXPECT_EQ(StandardIdSql(k), "select * from zq_LibStandard where FvocationType='01''01' and FtempNumber='T1' and "
                              "Fnumber='BALANCE' and FType='大型' and FArea='全国'");
}

// Follows a cell on its way into the database: first to a number, then from that number to the
// stored text. The text is therefore rebuilt and not copied, so "1e3" is stored as 1000 and
// "1,234.50" as 1234.5.
TEST(StoredCells, NumbersOfCellsAndTheirText) {
  struct Case {
    sheet::Cell cell;
    double number;
    const char* stored;
  };
  auto text = [](const char* t) {
    sheet::Cell c;
    c.text = QString::fromUtf8(t);
    return c;
  };
  // All formula cells share the same text, so a differing result can only come from the value
  // passed in.
  auto formula = [](sheet::CellValue v) {
    sheet::Cell c;
    c.text = "=A1*2";
    c.value = v;
    return c;
  };
  // Thousands commas are dropped, both in typed text and in a formula's text result. Text that is
  // no number, an empty cell, an error value and a formula without a value all count as 0. The
  // case with fifteen digits would lose its end in a format of six significant digits.
  const Case cases[] = {
      {text("1,234.50"), 1234.5, "1234.5"},
      {text("-1,234.50"), -1234.5, "-1234.5"},
      {text("abc"), 0, "0"},
      {text(""), 0, "0"},
      {text("1e3"), 1000, "1000"},
      {text("0.1"), 0.1, "0.1"},
      {text("123456789012.345"), 123456789012.345, "123456789012.345"},
      {formula(sheet::CellValue::ofNumber(2.5)), 2.5, "2.5"},
      {formula(sheet::CellValue::ofText("1,000")), 1000, "1000"},
      {formula(sheet::CellValue::ofError(2, 3)), 0, "0"},
      {formula(sheet::CellValue{}), 0, "0"},
  };
  for (const Case& c : cases) {
    EXPECT_DOUBLE_EQ(StoredCellNumber(c.cell), c.number) << c.cell.text.toStdString();
    EXPECT_EQ(StoredValueText(StoredCellNumber(c.cell)), c.stored) << c.cell.text.toStdString();
  }
}

}  // namespace
}  // namespace fis::reports
