/*
 * Checks the item texts, the widgets filled from queries and the answers about ledger links. The
 * queries run against a fake data object that gives the same two rows whatever it is asked and
 * records the statement, so a filter is judged by its SQL text and not by the rows. The link and
 * detail-node tests need no session: they load a hand-made packet straight into a data set.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QListWidget>

#include "DataPacket.h"
#include "PickLists.h"
#include "../../../core/tests/FakeData.h"

namespace fis::reports {
namespace {

using com::Variant;
using dataset::DataPacket;
using dataset::FieldType;

TEST(PickListItems, CodesAndNames) {
  struct Case {
    const char* item;
    const char* code;
    const char* name;
  };
  // The odd shapes matter: no bar gives an empty code, a leading bar too, and bars after the first
  // stay in the name, even a closing one.
  for (const auto& c : std::vector<Case>{{"001|演示公司甲", "001", "演示公司甲"},
                                        {"无分隔", "", "无分隔"},
                                        {"a|b|c", "a", "b|c"},
                                        {"|x", "", "x"},
                                        {"QM|期末数|", "QM", "期末数|"}}) {
    SCOPED_TRACE(c.item);
    EXPECT_EQ(ItemCodeOf(c.item), c.code);
    EXPECT_EQ(ItemNameOf(c.item), c.name);
  }
  EXPECT_EQ(TextBefore("0101 制造业", " "), "0101");
  EXPECT_EQ(TextBefore("制造业", " "), "");
}

class PickListWidgets : public app::testing::SessionTest {
 protected:
  // Qt allows no widget before its application object exists, so it is made before a test builds a
  // list or combo.
  void SetUp() override {
    SessionTest::SetUp();
    app::testing::ensureQtApp();
  }
  // The caller owns the list and the list owns its items, so deleting the list frees them all.
  static QListWidget* checkList(const std::vector<std::pair<const char*, bool>>& items) {
    auto* l = new QListWidget;
    for (const auto& [text, checked] : items) {
      auto* it = new QListWidgetItem(QString::fromUtf8(text), l);
      it->setFlags(it->flags() | Qt::ItemIsUserCheckable);
      it->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
    }
    return l;
  }
};

TEST_F(PickListWidgets, CheckedItemsAndRemovals) {
  std::unique_ptr<QListWidget> l(checkList({{"000|合并报表", true}, {"001|甲", false}, {"000|合并报表", true}, {"xCompany|x", true}}));
  EXPECT_EQ(GetCheckedItem(l.get(), 1), "000|合并报表");
  // The third checked item is the fourth of the list, as the unchecked "001" is not counted.
  EXPECT_EQ(GetCheckedItem(l.get(), 3), "xCompany|x");
  EXPECT_EQ(GetCheckedItem(l.get(), 4), "");
  RemoveCompany000FromList(l.get());
  ASSERT_EQ(l->count(), 3);  // only the first "000" goes
  // The second "000" was at index 2 and has moved up by one.
  EXPECT_EQ(l->item(1)->text().toStdString(), "000|合并报表");
  RemoveXCompanyFromList(l.get());
  EXPECT_EQ(l->count(), 2);

  QComboBox combo;
  for (const char* t : {"xCompany|x", "000|合并报表", "001|甲"}) combo.addItem(QString::fromUtf8(t));
  RemoveXCompanyFromCombo(&combo);
  RemoveCompany000FromCombo(&combo);
  ASSERT_EQ(combo.count(), 1);
  // These items were added without data, so the code comes from the text "001|甲".
  EXPECT_EQ(CurrentItemCode(&combo), "001");
}

TEST_F(PickListWidgets, FillsFromTheAccountSet) {
  auto obj = std::make_shared<app::testing::FakeDataObj>();
  std::vector<std::string> sql;
  // The statement is the second argument of the call.
  obj->on("GetDataBySQL", [&](com::VariantList& a) {
    sql.push_back(a[1].toStringOr(""));
    DataPacket p;
    p.fields = {{.name = "FNumber", .type = FieldType::String, .size = 20}, {.name = "Fname", .type = FieldType::String, .size = 40}};
    p.rows = {{Variant("BALANCE"), Variant("资产负债表")}, {Variant("PROFIT"), Variant("利润表")}};
    return p.toVariant();
  });
  app::session().DataObj = obj;
  ClientDataSet ds;
  OpenReportList(ds, DataReportsCondition());
  QComboBox combo;
  FillCodeNameCombo(ds, &combo);
  ASSERT_EQ(combo.count(), 2);
  EXPECT_EQ(combo.currentIndex(), 0);
  EXPECT_EQ(combo.itemText(1).toStdString(), "PROFIT|利润表");
  // Here the code comes from the item data that FillCodeNameCombo stored.
  EXPECT_EQ(CurrentItemCode(&combo), "BALANCE");
  EXPECT_EQ(sql.back(), "select * from zq_TableManage where FTypeName='数据报表'");

  // The fake rows have no fgroup column, so only the statement is of interest; the apostrophe in
  // the report must arrive doubled.
  FillGroupCombo("O'Brien", &combo);
  EXPECT_EQ(sql.back(), "select fgroup from zq_ColProperty where fnumber='O''Brien' group by Fgroup ");
  FillDataColumnCombo("BALANCE", &combo, "1");
  EXPECT_EQ(sql.back(),
            "select * from zq_ColProperty where fgroup=1 and ftype='项目数据' and fnumber='BALANCE' order by fgroup");
  const size_t before = sql.size();
  FillDataColumnCombo("BALANCE", &combo, "1 or 1=1");
  EXPECT_EQ(sql.size(), before);  // a group that is no number queries nothing
  // The combo held two items from the fill before, so this also shows that a refused group clears
  // it.
  EXPECT_EQ(combo.count(), 0);
}

// Spaces around the names and the value are dropped before the statement is built. The semicolon
// in the second call is no character of a name, so it throws and no statement comes out.
TEST_F(PickListWidgets, RecordExistsQuotesTheValue) {
  EXPECT_EQ(RecordExistsSql(" zq_Company ", "Fnumber ", " a'b "),
            "select count(*) as Fcount From zq_Company where Fnumber = 'a''b'");
  EXPECT_THROW(RecordExistsSql("zq_Company; drop table x", "Fnumber", "1"), std::invalid_argument);
}

// Values are matched to fields by position, so the tuple order has to stay that of the field list:
// number, company, used, system type, connection text.
DataPacket links(const std::vector<std::tuple<const char*, const char*, int, int, const char*>>& rows) {
  DataPacket p;
  p.fields = {{.name = "FNumber", .type = FieldType::String, .size = 20},
              {.name = "FcompNumber", .type = FieldType::String, .size = 20},
              {.name = "Fused", .type = FieldType::Integer},
              {.name = "FsystemType", .type = FieldType::Integer},
              {.name = "FcnStr", .type = FieldType::String, .size = 200}};
  for (const auto& [n, c, used, type, cnn] : rows) p.rows.push_back({Variant(n), Variant(c), Variant(used), Variant(type), Variant(cnn)});
  return p;
}

TEST(PickListLinks, DefaultLinkCodes) {
  struct Case {
    const char* name;
    DataPacket rows;
    const char* company;
    const char* expected;
  };
  // In the second case company 001 has its own used link and still gets "-200", because of the
  // Access link of company 002. In the third the other company's link comes first, so taking the
  // first used row would give "cnn2".
  std::vector<Case> cases = {
      {"none in use", links({{"L001", "001", 0, 6, "cnn1"}}), "001", "-100"},
      {"an Access link in use", links({{"L001", "001", 1, 6, "cnn1"}, {"A1", "002", 1, 800, "mdb"}}), "001", "-200"},
      {"the company's link", links({{"L002", "002", 1, 6, "cnn2"}, {"L001", "001", 1, 6, "cnn1"}}), "001", "cnn1"},
      {"in use but not the company's", links({{"L002", "002", 1, 6, "cnn2"}}), "001", ""},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    ClientDataSet ds;
    ds.loadFromPacket(c.rows);
    EXPECT_EQ(DefaultLinkConnStr(c.company, ds), c.expected);
  }
  ClientDataSet ds;
  // The stored number has spaces around it and must still be found. The link is not in use, which
  // GetLinkConnStr does not ask about.
  ds.loadFromPacket(links({{" L001 ", "001", 0, 6, "cnn1"}}));
  EXPECT_EQ(GetLinkConnStr("L001", ds), "cnn1");
  EXPECT_EQ(GetLinkConnStr("L009", ds), "");
}

// "01" exists but has Fdetail 0, "02" does not exist; both give false, so the answer does not tell
// them apart.
TEST(PickListLookups, DetailNodes) {
  DataPacket p;
  p.fields = {{.name = "Fnumber", .type = FieldType::String, .size = 20}, {.name = "Fdetail", .type = FieldType::Integer}};
  p.rows = {{Variant("01"), Variant(0)}, {Variant("0101"), Variant(1)}};
  ClientDataSet ds;
  ds.loadFromPacket(p);
  EXPECT_TRUE(IsDetailNode(ds, " 0101 "));
  EXPECT_FALSE(IsDetailNode(ds, "01"));
  EXPECT_FALSE(IsDetailNode(ds, "02"));
  EXPECT_FALSE(IsOleAppRunning("Word.Application"));
}

}  // namespace
}  // namespace fis::reports
