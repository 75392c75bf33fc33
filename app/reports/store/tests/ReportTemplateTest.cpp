// Templates read from a real account set into one value.
#include <gtest/gtest.h>

#include "ReportTemplate.h"
#include "StoreFixture.h"

namespace fis::reports {
namespace {

using testing::StoreTest;

// The expected counts follow from the groups: each one has four columns, two data areas and two
// column codes, so BALANCE with 2 groups has 8 columns and 4 areas, and profit with 1 group has 4
// and 2.
TEST_F(StoreTest, TheSeededTemplatesLoadWhole) {
  struct Case {
    const char* number;
    const char* name;
    std::vector<std::string> codes;
    std::string lastArea, titleArea;
    int groups;
    std::vector<std::string> items;
  };
  const Case cases[] = {
      // 资产 | 负债和所有者权益: each group has 项目, 行次, 年初数 and 期末数.
      {"BALANCE", "资产负债表", {"QC", "QM", "QC", "QM"}, "H20", "A1:H3", 2,
       {"货币资金", "应收账款", "存货", "资产总计", "负债合计", "所有者权益合计"}},
      {"profit", "利润表", {"BQ", "LJ"}, "D19", "A1:D3", 1, {"主营业务收入", "主营业务成本", "利润总额", "净利润"}},
  };
  for (const Case& c : cases) {
    const auto t = LoadReportTemplate(c.number);
    // Must stop the test here, since the checks below read through the optional.
    ASSERT_TRUE(t.has_value()) << c.number;
    EXPECT_EQ(t->name, c.name);
    EXPECT_EQ(t->groupCount, c.groups);
    EXPECT_EQ(t->typeName, tmpl::kDataReport);
    ASSERT_EQ(t->columns.size(), 4u * c.groups);
    EXPECT_EQ(t->columns[0].attribute, tmpl::kItemColumn);
    EXPECT_TRUE(t->columns[0].isKey);
    EXPECT_EQ(t->columns[2].attribute, tmpl::kDataColumn);
    EXPECT_EQ(t->columns[2].titlePosition, "C3");
    std::vector<std::string> codes;
    for (const auto& cc : t->columnCodes) codes.push_back(cc.code);
    EXPECT_EQ(codes, c.codes);
    EXPECT_EQ(t->columnCodes[1].letters, "D");
    ASSERT_EQ(t->dataAreas.size(), 2u * c.groups);
    EXPECT_EQ(t->dataAreas[0].start, "C4");
    EXPECT_EQ(t->dataAreas.back().end, c.lastArea);
    ASSERT_TRUE(t->titleArea.has_value());
    EXPECT_EQ(t->titleArea->start + ":" + t->titleArea->end, c.titleArea);
    for (const auto& item : c.items) {
      const TemplateKeyItem* k = t->keyItemByName(item);
      ASSERT_NE(k, nullptr) << item;
      // The first group fills columns A to D, so the items of the second start in E: an item of
      // group 2 in row 5 has the position E5.
      EXPECT_EQ(k->position, (k->group == 2 ? "E" : "A") + std::to_string(k->row));
      EXPECT_GE(k->row, 4);  // below the title area
    }
    // The codes are stored in capitals and asked for in small letters, so the lookup must ignore
    // case.
    ASSERT_NE(t->columnByCode(c.codes[1] == "QM" ? "qm" : "lj"), nullptr);
  }
  // An unknown number gives an empty optional and no exception.
  EXPECT_FALSE(LoadReportTemplate("NOSUCH").has_value());
}

// The rows are stored under cash7, Cash7 and CASH7, and a load by CASH7 must gather all of them.
// The template keeps the number as its own row has it, here cash7.
TEST_F(StoreTest, AnUpperCasedNumberFindsATemplateStoredInLowerCase) {
  exec("insert into zq_TableManage values (7, 'cash7', '现金表', 1, 0, '标准表')");
  exec("insert into zq_ColProperty values ('cash7', 1, 'xm', '项目', '报表项目', 'A1', 1, 1)");
  // The blanks around B2 must be gone after the load, or the start would not compare equal to a
  // plain cell name.
  exec("insert into zq_DataArea values ('Cash7', 1, 1, ' B2 ', 'B9')");
  exec("insert into ZQ_TABLEFORMULARTEMP values ('0', 'cash7', 1, 1, 'JE', '金额', 'B2', '=ACCT(\"1001,01,0,0,1,12,001\")')");
  // Differs from the row above in its first value, 001 instead of 0. Only the row with 0 may
  // appear among the preset formulas, which is why one formula is expected below.
  exec("insert into ZQ_TABLEFORMULARTEMP values ('001', 'cash7', 1, 1, 'JE', '金额', 'B2', '=1')");
  exec("insert into zq_TableDispTemp (Fnumber, FtypeId, Fname) values ('cash7', 3, '英文  English')");
  exec("insert into zq_TableVerify values ('CASH7', 1, 1, 'check', 'B2=B3')");
  const auto t = LoadReportTemplate("CASH7");
  ASSERT_TRUE(t.has_value());
  EXPECT_EQ(t->number, "cash7");
  EXPECT_EQ(t->typeName, tmpl::kStandardTable);
  ASSERT_EQ(t->dataAreas.size(), 1u);
  EXPECT_EQ(t->dataAreas[0].start, "B2");
  ASSERT_EQ(t->presetFormulas.size(), 1u);
  EXPECT_EQ(t->presetFormulas[0].formula, "=ACCT(\"1001,01,0,0,1,12,001\")");
  ASSERT_EQ(t->displays.size(), 1u);
  // The stored display name must equal the one in the program's own list, including its two
  // blanks.
  EXPECT_EQ(t->displays[0].name, tmpl::DisplayTypeName(3));
  ASSERT_EQ(t->checks.size(), 1u);
  EXPECT_EQ(t->checks[0].expression, "B2=B3");
  // This template was given no title area, so the optional stays empty and a caller has to test it
  // before use.
  EXPECT_FALSE(t->titleArea.has_value());
}

}  // namespace
}  // namespace fis::reports
