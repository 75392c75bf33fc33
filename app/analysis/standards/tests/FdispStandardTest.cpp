// The warning-standards window against the demo account set: the fresh warning-indicator table
// in edit mode, the empty show mode, and pages of stored standard values.
#include <gtest/gtest.h>

#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>

#include "../../indicators/tests/AnalysisFixture.h"
#include "FdispStandard.h"
#include "StandardStore.h"
#include "com/MessageService.h"

namespace fis::analysis {
namespace {

using testing::AnalysisDbTest;

// Starts each test with both standards tables empty and the four selection globals set, so what a
// window shows depends on the rows the test itself adds.
class StandardsWindowTest : public AnalysisDbTest {
 protected:
  void SetUp() override {
    AnalysisDbTest::SetUp();
    exec("delete from zq_LibStandardentry");
    exec("delete from zq_LibStandard");
    StdIndustry = "0101";
    StdSize = "中型";
    StdArea = "北京";
    StdTemplate = "T01";
  }
  // StdCaller has to be set before construction, because the constructor already reads it to build
  // the pages.
  static std::unique_ptr<TFdispStandard> open(int caller) {
    StdCaller = caller;
    auto w = std::make_unique<TFdispStandard>();
    // The unique_ptr owns the window here; deletion on close would free it a second time.
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    return w;
  }
};

// Follows the "NEW" path from the offered page through a declined save, an accepted save and a
// refused overwrite.
TEST_F(StandardsWindowTest, EditModeWithoutStandardsOffersTheWarningTable) {
  // The demo's own warning table gives way to this one.
  exec("delete from zq_DataArea where Fnumber='Tax-2005-cwzb'");
  exec("delete from zq_TableManage where Fnumber='Tax-2005-cwzb'");
  exec("insert into zq_TableManage values (98, 'Tax-2005-cwzb', '预警指标值表', 1, 0, '标准表')");
  exec("insert into zq_DataArea values ('Tax-2005-cwzb', 1, 1, 'C5', 'C6')");
  auto w = open(2);
  ASSERT_EQ(w->pages()->count(), 1);
  EXPECT_EQ(w->pages()->tabText(0).toStdString(), "预警指标值");
  EXPECT_EQ(w->pages()->widget(0)->objectName().toStdString(), "Tab1");
  EXPECT_EQ(w->modeText(), "NEW");
  EXPECT_EQ(w->status()->currentMessage().toStdString(), "没有录入预警值");
  EXPECT_FALSE(w->saveButton()->isHidden());
  // Row 5, column 3 is cell C5, which the zq_DataArea row above names, and the value is looked for
  // there after the save.
  w->grid(1)->setText(5, 3, "12.5");

  // No to the confirmation writes nothing.
  messages->answers = {com::kIdNo};
  EXPECT_FALSE(w->SaveChanges());
  // The order is industry, template, report, size, area, the same as in the key SaveChanges
  // builds.
  const reports::StandardKey key{"0101", "T01", "Tax-2005-cwzb", "中型", "北京"};
  EXPECT_FALSE(reports::StandardDataExists(key));

  messages->shown.clear();
  messages->answers = {com::kIdYes};
  ASSERT_TRUE(w->SaveChanges());
  EXPECT_EQ(shown(), (std::vector<std::string>{"确认要保存吗？", "保存成功"}));
  EXPECT_EQ(w->status()->currentMessage().toStdString(), "");
  ASSERT_TRUE(reports::StandardDataExists(key));
  // A separate 10 by 4 grid proves that the value comes from the store and not from the window's
  // own model.
  sheet::SheetModel back(10, 4);
  reports::LoadStandardData(key, back);
  EXPECT_EQ(back.cell(5, 3).text.toStdString(), "12.5");

  // A second save asks whether to overwrite; No keeps the stored values.
  w->grid(1)->setText(5, 3, "99");
  messages->shown.clear();
  // Two questions are expected: the first Yes answers the window's confirmation, and the No
  // answers the store's overwrite question, which makes SaveChanges return false.
  messages->answers = {com::kIdYes, com::kIdNo};
  EXPECT_FALSE(w->SaveChanges());
  ASSERT_EQ(shown().size(), 2u);
  EXPECT_EQ(shown()[1], reports::StandardOverwriteQuestion(key));
  reports::LoadStandardData(key, back);
  EXPECT_EQ(back.cell(5, 3).text.toStdString(), "12.5");
  exec("delete from zq_DataArea where Fnumber='Tax-2005-cwzb'");
  exec("delete from zq_TableManage where Fnumber='Tax-2005-cwzb'");
}

// With caller 1 the empty list adds no page and leaves the mode text empty.
TEST_F(StandardsWindowTest, ShowModeWithoutStandardsShowsOnlyTheLabels) {
  auto w = open(1);
  EXPECT_EQ(w->pages()->count(), 0);
  EXPECT_EQ(w->modeText(), "");
  EXPECT_TRUE(w->saveButton()->isHidden());
  EXPECT_EQ(w->headerTexts(), (std::vector<std::string>{"行业：0101     ", "企业规模：中型     ", "当前模板：T01     ",
                                                        "所属地区：北京     "}));
}

// Stored values must appear in both modes, and the mode text stays empty because the list has a
// row.
TEST_F(StandardsWindowTest, StoredStandardsGetAPagePerReport) {
  // The page query joins vx_testTemp, so without this template row the saved standard would give
  // no page.
  exec("insert into vx_testTemp (FVocationType, FtypeName, FtempNumber, FTempName) values ('0000', '纳税评估', 'T01', "
       "'评估模板')");
  sheet::SheetModel values(20, 4);
  values.setText(5, 3, "120000");
  values.setText(12, 3, "900000");
  const reports::StandardKey key{"0101", "T01", "BALANCE", "中型", "北京"};
  ASSERT_TRUE(reports::SaveStandardData(key, values));
  for (int caller : {1, 2}) {
    auto w = open(caller);
    ASSERT_EQ(w->pages()->count(), 1) << caller;
    EXPECT_EQ(w->pages()->tabText(0).toStdString(), "资产负债表");
    EXPECT_EQ(w->modeText(), "");
    EXPECT_EQ(w->grid(1)->cell(5, 1).text.toStdString(), "货币资金");  // laid out by the report
    EXPECT_EQ(w->grid(1)->cell(5, 3).text.toStdString(), "120000");
    EXPECT_EQ(w->grid(1)->cell(12, 3).text.toStdString(), "900000");
  }
  // Another area has none.
  StdArea = "上海";
  EXPECT_EQ(open(1)->pages()->count(), 0);
  exec("delete from vx_testTemp");
}

}  // namespace
}  // namespace fis::analysis
