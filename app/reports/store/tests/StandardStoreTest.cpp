// Standard values on a real account set: the same cell layout as reports, their own key.
#include <gtest/gtest.h>

#include "ReportStore.h"
#include "StandardStore.h"
#include "MessageService.h"
#include "StoreFixture.h"

namespace fis::reports {
namespace {

using testing::StoreTest;
using Rows = std::vector<std::string>;

// Reads the header id along with each entry, so the checks also show which standard the entries
// belong to.
constexpr const char* kEntries = "select FinterId, fentryid, Fposition, Fvalue from zq_LibStandardentry order by fentryid";

// The report saved first uses up id 1, so the standard gets 2 from the same counter. Its B3 is a
// formula and is stored as its result: 0.5*4 = 2, and 0.25*4 = 1 after the overwrite.
TEST_F(StoreTest, StandardsKeepTheirIdOnYesAndShareNoIdWithReports) {
  addAreas("T2", {{1, "B2", "B3"}});
  const StandardKey key{"0101", "A-001", "T2", "大型企业", "全国"};
  auto g = grid();
  g->setText(2, 2, "0.5");
  g->setText(3, 2, "=B2*4");
  ASSERT_TRUE(SaveReportData(2006, 12, "T2", "001", *g));  // takes id 1
  ASSERT_TRUE(SaveStandardData(key, *g));
  EXPECT_EQ(rows("select FvocationType, FtempNumber, Fnumber, FType, Finterid, FArea from zq_LibStandard"),
            Rows{"0101 A-001 T2 大型企业 2 全国"});
  EXPECT_EQ(rows(kEntries), (Rows{"2 1 B2 0.5", "2 2 B3 2"}));

  g->setText(2, 2, "0.25");
  messages->answers = {app::IDNO_};
  EXPECT_FALSE(SaveStandardData(key, *g));
  ASSERT_EQ(messages->shown.size(), 1u);
  EXPECT_EQ(messages->shown[0].text, "A-001模板、0101行业、企业规模是大型企业、T2、全国表已存在，是否覆盖？");
  // The grid already holds 0.25, but after No the database must still have the old pair.
  EXPECT_EQ(rows(kEntries), (Rows{"2 1 B2 0.5", "2 2 B3 2"}));

  messages->answers = {app::IDYES_};
  EXPECT_TRUE(SaveStandardData(key, *g));
  EXPECT_EQ(rows(kEntries), (Rows{"2 1 B2 0.25", "2 2 B3 1"}));
  // Two ids were handed out, one for the report and one for the standard; the overwrite took none.
  EXPECT_EQ(counter(), 3);

  // Another area is another key.
  const StandardKey other{"0101", "A-001", "T2", "大型企业", "北京"};
  // Four of the five key parts are equal, so the area alone must keep the two standards apart.
  EXPECT_FALSE(StandardDataExists(other));
  EXPECT_EQ(GetStandardDataId(other), -1);
  ASSERT_TRUE(SaveStandardData(other, *g));
  EXPECT_EQ(GetStandardDataId(other), 3);
}

// An empty stored value clears its cell, so "old" in B3 disappears, whereas loading a report would
// write 0 there. B4 has no entry and keeps its text.
TEST_F(StoreTest, StandardsLoadEmptyValuesAsEmptyTexts) {
  exec("insert into zq_LibStandard values ('0101', 'A-001', 'T2', '中型企业', 8, '全国')");
  exec("insert into zq_LibStandardentry values (8, 1, 'B2', 2, ' 1.5 ')");
  exec("insert into zq_LibStandardentry values (8, 2, 'B3', 3, '')");
  exec("insert into zq_LibStandardentry values (8, 3, 'B99', 99, '7')");
  auto g = grid();
  g->setText(3, 2, "old");
  g->setText(4, 2, "kept");
  // The template and report numbers are given in small letters and must still find the header
  // stored in capitals.
  LoadStandardData({"0101", "a-001", "t2", "中型企业", "全国"}, *g);
  EXPECT_EQ(g->cell(2, 2).text, "1.5");
  EXPECT_EQ(g->cell(3, 2).text, "");
  EXPECT_EQ(g->cell(4, 2).text, "kept");
  auto none = grid();
  // No header has this size, so the load returns before it touches the grid.
  LoadStandardData({"0101", "A-001", "T2", "小型企业", "全国"}, *none);
  EXPECT_TRUE(none->usedCells().empty());
}

}  // namespace
}  // namespace fis::reports
