// The demo account set's forms through the data-access server: every form loads and builds
// its descriptors without a warning, its row sources open, and the sample documents number on.
#include <gtest/gtest.h>

#include <QProcess>
#include <cstdio>
#include <cstdlib>

#include "DataClient.h"
#include "DmMain.h"
#include "FakeData.h"
#include "PreDefine.h"
#include "SilentAbort.h"
#include "UserInfo.h"

namespace fis::app {
namespace {

using com::Variant;

constexpr const char* kAdminPassword = "Forms-Pass.3";
const int kDemoForms[] = {10, 12, 13, 20, 21, 22, 23, 24};

std::string bin(const char* name) { return std::string(std::getenv("FISCANA_BIN")) + "/" + name; }

// One demo folder serves the whole suite, while each test logs in again and gets its own data
// module. Rows that a test adds therefore stay for the tests after it.
class DemoFormsTest : public testing::SessionTest {
 protected:
  static void SetUpTestSuite() {
    testing::ensureQtApp();
    // An exception while building the folder only leaves `made` false; SetUp then reports it as a
    // failed assertion in each test.
    try {
      folder = new std::string(testing::demoTemplate(kAdminPassword));
      made = true;
    } catch (const std::exception&) {
    }
  }
  static void TearDownTestSuite() {
    delete folder;
  }
  void SetUp() override {
    ASSERT_TRUE(made) << "fiscana-demo failed";
    SessionTest::SetUp();
    session().factory = nullptr;
    ASSERT_TRUE(testing::logInToDemo(*folder, "ADMIN", kAdminPassword, "001"))
        << ::testing::PrintToString(messages->texts());
    dm = std::make_unique<TDmMain>();
  }
  void TearDown() override {
    // The data module goes first, while the session is still open.
    dm.reset();
    CloseSession();
    SessionTest::TearDown();
  }
  int count(const std::string& sql) {
    dataset::ClientDataSet ds;
    ds.setData(GetDataBySQL(sql, -1));
    return ds.recordCount();
  }
  // Answers the first field of the first row, or -1 without a row. That keeps a missing row apart
  // from a counter that stands at 0.
  int64_t number(const std::string& sql) {
    dataset::ClientDataSet ds;
    ds.setData(GetDataBySQL(sql, -1));
    return ds.isEmpty() ? -1 : ds.field(0).asLargeInt();
  }
  static std::string* folder;
  static bool made;
  std::unique_ptr<TDmMain> dm;
};

std::string* DemoFormsTest::folder = nullptr;
bool DemoFormsTest::made = false;

TEST_F(DemoFormsTest, EveryFormLoadsBuildsAndOpensItsRowSources) {
  for (int id : kDemoForms) {
    dm->LoadForm(id, UserInfo.UserID);
    TFormSet fs;
    dm->BuildFormSet(id, fs);
    EXPECT_TRUE(messages->shown.empty()) << id << ": " << ::testing::PrintToString(messages->texts());
    EXPECT_FALSE(fs.FormName.empty()) << id;
    EXPECT_GE(fs.TopCount(), 1) << id;
    for (auto* list : {&fs.TopTables, &fs.BottomTables, &fs.LeftTables})
      for (const TFormTable& t : *list) {
        // The prefix test is case-sensitive, unlike IsProcedureSource.
        if (t.FTabName.rfind("EXEC ", 0) == 0) continue;  // a procedure takes its parameters first
        // The row source opens, and every column of the descriptors is one of its columns.
        dataset::ClientDataSet ds;
        // The condition 1=2 fetches the columns without any rows. An abort is turned into a test
        // failure here, so the remaining tables and forms are still checked.
        try {
          ds.setData(GetDataBySQL("select * from " + t.FTabName + " where 1=2", -1));
        } catch (const SilentAbort&) {
          ADD_FAILURE() << id << ": " << t.FTabName << ": " << ::testing::PrintToString(messages->texts());
          // Without clearing, the messages of this table would also fail the check of the next
          // form.
          messages->shown.clear();
          continue;
        }
        // Fields of data type -1 are not expected among the columns of the source.
        for (const TFormField& f : t.Fields)
          if (f.FDataType != -1) EXPECT_NE(ds.findField(f.FFieldID), nullptr) << id << ": " << f.FFieldID;
      }
  }
  EXPECT_TRUE(messages->shown.empty()) << ::testing::PrintToString(messages->texts());
  // A few things each form is made for.
  TFormSet fs;
  dm->LoadForm(20, UserInfo.UserID);
  dm->BuildFormSet(20, fs);
  EXPECT_TRUE(fs.HasDocNumber);
  EXPECT_EQ(fs.TopTables[0].FDataTable, "zq_DemoTaxBill");
  EXPECT_EQ(dm->CS_FuncLink.recordCount(), 2);
  dm->LoadForm(13, UserInfo.UserID);
  dm->BuildFormSet(13, fs);
  ASSERT_EQ(fs.LeftCount(), 1);
  EXPECT_EQ(fs.LeftTables[0].FTreeKey, "公司分组,FFullNumber,FFullNumber,FName");
  dm->LoadForm(22, UserInfo.UserID);
  dm->BuildFormSet(22, fs);
  EXPECT_EQ(fs.FormKind, 300);
  EXPECT_EQ(fs.FBottomCtrl, 402);
  dm->LoadForm(24, UserInfo.UserID);
  dm->BuildFormSet(24, fs);
  EXPECT_EQ(fs.FQryCtrl, 3);
  EXPECT_EQ(fs.TopTables[0].FTabName, "EXEC zq_DemoTaxByPeriod");
}

TEST_F(DemoFormsTest, ValueListsAndSampleData) {
  std::vector<std::string> caps, vals;
  dm->FillValueList(2, caps, vals);
  EXPECT_EQ(caps, (std::vector<std::string>{"增值税", "企业所得税", "个人所得税", "印花税"}));
  EXPECT_EQ(vals, caps) << "the values are empty: the captions stand for them";
  // The vectors still hold the four entries of list 2; three captions afterwards mean that the
  // call replaces the contents and does not append.
  dm->FillValueList(1, caps, vals);
  EXPECT_EQ(caps.size(), 3u);
  // These 56 bills, the last one numbered SB000056, are what the numbering test continues from.
  EXPECT_EQ(count("select * from zq_DemoTaxBill"), 56);
  EXPECT_EQ(count("select * from zq_DemoTaxBill where FBillNo = 'SB000056'"), 1);
  EXPECT_EQ(count("select * from zq_DemoTaxYear"), 2);
  EXPECT_EQ(count("select * from zq_DemoTaxByPeriod('001', '增值税')"), 12);
  EXPECT_EQ(count("select * from zq_DemoTaxByPeriod('002', '企业所得税')"), 4);
  EXPECT_EQ(count("select * from S_CORPGROUP"), 8);
  // The companies of the company list: the pseudo companies left out, the own company named.
  dataset::ClientDataSet companies;
  companies.setData(GetDataBySQL(
      "select * from (select * from zq_Company where Fnumber not in ('000','xCompany')) c order by Fnumber", -1));
  ASSERT_EQ(companies.recordCount(), 2);
  // The expected rows stand in Fnumber order, matching the query's "order by", because the loop
  // below steps through both side by side.
  const struct {
    const char *number, *name, *province, *size;
  } rows[] = {{"001", "演示公司甲", "北京市", "大型企业"}, {"002", "演示公司乙", "广东省", "中型企业"}};
  companies.first();
  for (const auto& r : rows) {
    EXPECT_EQ(companies.fieldByName("Fnumber").asString(), r.number);
    EXPECT_EQ(companies.fieldByName("FName").asString(), r.name);
    EXPECT_EQ(companies.fieldByName("Fsheng").asString(), r.province);
    EXPECT_EQ(companies.fieldByName("FType").asString(), r.size);
    companies.next();
  }
  EXPECT_EQ(count("select * from S_QueryList where FormID = 23 and FName = 'RECENT'"), 1);
}

TEST_F(DemoFormsTest, TheTaxBillsNumberOnAndAFormWithoutARowUsesNoNumber) {
  // No form object is passed; the form number 20 alone picks the numbering rows.
  TPreDefine bills(nullptr, 20);
  bills.LoadRows();
  // The preview counter goes from 0 to 1, so the number shown is one step past the stored 56.
  bills.PreviewNext();
  Variant v;
  // Kind 101 asks for the prefix and the padded number, 100 is the table type, and false takes the
  // preview counter instead of the reserved one: "SB" and 57 padded to six digits.
  ASSERT_TRUE(bills.NumberValue(101, 100, false, v));
  EXPECT_EQ(v, Variant("SB000057"));

  // The row has to be missing at the start, otherwise the loads below would not show that the
  // server makes it.
  ASSERT_EQ(count("select * from S_UNCenter where FormID = 23"), 0);
  TPreDefine query(nullptr, 23);
  query.LoadRows();
  query.LoadRows();
  // 0 means that the row was made and its counter left alone; -1 would mean that there is no row.
  EXPECT_EQ(number("select FCurCode from S_UNCenter where FormID = 23 and FType = 100"), 0)
      << "showing a form twice used no number";
  EXPECT_TRUE(messages->shown.empty()) << ::testing::PrintToString(messages->texts());
}

TEST_F(DemoFormsTest, DspcallListsTheForms) {
  // Error output is merged into the normal output, so a failing call shows its reason in the
  // assertion text.
  const std::string cmd = bin("dspcall") + " --config " + *folder +
                          " --token 0 GetDataBySQL @token \"s:select FormID from S_FormSet order by FormID\" -1 2>&1";
  std::string out;
  FILE* p = popen(cmd.c_str(), "r");
  ASSERT_NE(p, nullptr);
  char buf[512];
  while (fgets(buf, sizeof buf, p)) out += buf;
  EXPECT_EQ(WEXITSTATUS(pclose(p)), 0) << out;
  // Each search starts at the previous match, so the ids have to appear in the ascending order of
  // both the query and kDemoForms. A missing id leaves the position alone, and the later ones are
  // still looked for.
  size_t at = 0;
  for (int id : kDemoForms) {
    const size_t found = out.find(std::to_string(id), at);
    EXPECT_NE(found, std::string::npos) << id << "\n" << out;
    if (found != std::string::npos) at = found;
  }
}

}  // namespace
}  // namespace fis::app
