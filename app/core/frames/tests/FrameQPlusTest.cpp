// The query frame on a list form: rows per query column, the saved query "RECENT" found or
// made, the stored rows restored at the next opening, OK storing the rows and handing the
// condition to the form, and the parameter rows of a procedure.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "FrameQPlus.h"
#include "ListFormFixture.h"
#include "SilentAbort.h"
#include "UserInfo.h"
#include "text/Strings.h"

namespace fis::app {
namespace {

using com::Variant;
using testing::makePacket;

// Drives the query frame against a data layer held in memory. SetUp answers the frame's calls from
// `list` and `plus` and records the statements in listSqls, typeSqls and cmds. A test describes
// form 75 with queryForm, opens it, takes the frame with qframe, then compares the frame's rows
// with the recorded SQL. Saved queries and stored rows have to be in the vectors before the form
// is opened, because the frame reads them while it is being built.
class FrameQPlusTest : public testing::ListFormTest {
 protected:
  void SetUp() override {
    ListFormTest::SetUp();
    UserInfo.UserCode = "ADMIN";
    data->on("GetDataBySQL", [this](com::VariantList& a) -> Variant {
      const std::string sql = a[1].toString();
      // The order of these checks decides who answers: saved queries first, then stored rows, then
      // table data, and whatever is left goes to the form's metadata.
      if (sql.find("S_QueryList") != std::string::npos) {
        listSqls.push_back(sql);
        return list.empty() ? Variant() : makePacket({"i:FInterID", "i:FormID", "FName", "i:FType", "FUserID"}, list);
      }
      if (sql.find("S_QueryPlus") != std::string::npos) {
        std::vector<std::vector<Variant>> rows;
        // The whole statement is compared, so a row with id 7 comes back only for exactly "...
        // where FormID = 7 order by FieldID"; a changed blank would make the rows disappear
        // without an error. The rows leave in the order of `plus`, as nothing here sorts them.
        for (const auto& r : plus)
          if ("select * from S_QueryPlus where FormID = " + r[0].toString() + " order by FieldID" == sql) rows.push_back(r);
        return rows.empty() ? Variant()
                            : makePacket({"i:FormID", "FJoinFlg", "FieldID", "i:FConfID", "FQryCon1", "FQryCon2"}, rows);
      }
      // Only statements answered from `tables` reach `sqls`, so a test can tell data reads from
      // metadata reads. The match needs " FROM " in capitals.
      for (const auto& [name, packet] : tables)
        if (sql.find(" FROM " + name) != std::string::npos) {
          sqls.push_back(sql);
          return packet;
        }
      return meta.answerSql(sql);
    });
    // Type codes go by position in the asked select: FName, FNo, FDate. The second one, 3, has to
    // arrive in the row as FieldType::Integer.
    data->on("GetFieldsType", [this](com::VariantList& a) {
      typeSqls.push_back(a[1].toString());
      return Variant::counted({Variant(1), Variant(3), Variant(9)});
    });
    // Both codes are the text type here, so the procedure test expects '2025' in quotes even
    // though the column is FNo. The third parameter gets no code.
    data->on("GetSPFieldsType", [this](com::VariantList& a) {
      typeSqls.push_back(a[1].toString());
      return Variant::counted({Variant(1), Variant(1)});
    });
    // The new saved query is expected under 42, one above the answer given here.
    data->on("GetMaxID", [](com::VariantList&) { return Variant(41); });
    data->on("SQLCmd", [this](com::VariantList& a) {
      cmds.push_back(a[1].toString());
      // The insert of a saved query adds its row, as the database would.
      if (cmds.back().find("insert into S_QueryList") != std::string::npos)
        list.push_back({Variant(42), Variant(75), Variant("RECENT"), Variant(0), Variant(UserInfo.UserCode)});
      // The delete empties `plus` whatever id it names, while inserts into S_QueryPlus are just
      // recorded. A test that wants stored rows at the next opening fills `plus` itself.
      if (cmds.back().find("delete from S_QueryPlus") != std::string::npos) plus.clear();
      return Variant();
    });
  }
  void TearDown() override {
        ListFormTest::TearDown();
  }
  // Form 75 (query first): FName text, FNo integer, FDate date; `source` the table.
  void queryForm(int qryCtrl = 1, const std::string& source = "zq_Q") {
    meta.add("S_FormSet", {{"FormID", Variant(75)}, {"FormName", Variant("q")}, {"FCtrlType", Variant(100)},
                           {"FLeftCtrl", Variant(0)}, {"FTopCtrl", Variant(100)}, {"FBottomCtrl", Variant(0)},
                           {"FQryCtrl", Variant(qryCtrl)}, {"FuncMask", Variant("")}});
    addTable(75, 1, 100, source, "Q");
    // FQryFlag makes a column a query row. FNote below goes without it, which is why three rows
    // are expected from four fields.
    addField(75, 1, 0, "FName", {{"FQryFlag", Variant(1)}, {"FFieldName", Variant("名称")}});
    addField(75, 1, 1, "FNo", {{"FQryFlag", Variant(1)}, {"FFieldName", Variant("序号")}});
    addField(75, 1, 2, "FDate", {{"FQryFlag", Variant(1)}, {"FFieldName", Variant("日期")}, {"FDataType", Variant(5)}});
    addField(75, 1, 3, "FNote");
    tables["zq_Q"] = makePacket({"FName", "i:FNo", "FDate", "FNote"}, {{Variant("a"), Variant(1), Variant("2025-01-01"), Variant("")}});
  }
  // Null when the main region holds some other frame, hence the ASSERT_NE after most calls.
  TFrameQPlus* qframe(TFrmStruts* f) { return dynamic_cast<TFrameQPlus*>(f->frame(rgMain)); }
  int inserts() const {
    int n = 0;
    for (const auto& c : cmds) n += c.find("insert into S_QueryList") != std::string::npos;
    return n;
  }

  // Column order follows the packets in SetUp: `list` is id, form, name, type, user; `plus` is
  // FormID, join, field, operator, two values. FormID in `plus` holds the id of the saved query,
  // such as 7, and not the form number 75.
  std::vector<std::vector<Variant>> list, plus;
  std::vector<std::string> listSqls, typeSqls, cmds;
};

TEST_F(FrameQPlusTest, RowsPerQueryColumnWithTheirTypes) {
  queryForm();
  TFrmStruts* f = open(7500100);
  TFrameQPlus* q = qframe(f);
  ASSERT_NE(q, nullptr);
  ASSERT_EQ(q->Rows.size(), 3u);
  // The condition 1=2 matches no row, so the statement serves for the column types alone. FNote is
  // missing from it because it is no query column.
  EXPECT_EQ(typeSqls, std::vector<std::string>{"select FName,FNo,FDate from zq_Q where 1=2"});
  EXPECT_EQ(q->Rows[1].FieldType, dataset::FieldType::Integer);
  EXPECT_EQ(q->QryList->count(), 3);
  EXPECT_EQ(q->BtQryAdd->text().toStdString(), "添加");
  ASSERT_NE(qobject_cast<QLineEdit*>(q->Rows[2].Edit1), nullptr);  // the date editor
  EXPECT_FALSE(q->Rows[0].Edit2->isEnabled());
  // Setting the index is enough for the frame to react. A range needs two values, so the second
  // editor opens with it and closes again for item 1.
  q->Rows[0].OpCombo->setCurrentIndex(5);  // 之间
  EXPECT_TRUE(q->Rows[0].Edit2->isEnabled());
  q->Rows[0].OpCombo->setCurrentIndex(1);
  EXPECT_FALSE(q->Rows[0].Edit2->isEnabled());
  // 添加 copies the chosen column's row.
  q->QryList->setCurrentIndex(1);
  // Item 1 of the list is FNo. The copy goes to the end as row 3 and is not put beside the
  // original.
  q->QryAddClick();
  ASSERT_EQ(q->Rows.size(), 4u);
  EXPECT_EQ(q->Rows[3].FFieldID, "FNo");
  EXPECT_EQ(q->Rows[3].OpCombo->y(), 3 * 22);
  // 隐藏 hides the row and the rows below move up.
  q->Rows[1].JoinCombo->setCurrentIndex(5);
  // The handler takes the row's index. Row 1 stays in Rows with Active off, so row 3 keeps its
  // index while its position falls from 66 to 44 pixels.
  q->QryLogicChange(1);
  EXPECT_FALSE(q->Rows[1].Active);
  EXPECT_EQ(q->Rows[3].OpCombo->y(), 2 * 22);
}

TEST_F(FrameQPlusTest, TheSavedQueryIsFoundWhateverTheCaseOfTheUserCode) {
  struct Case {
    const char* name;
    std::vector<std::vector<Variant>> rows;
    int inserts;
    int id;
  };
  // The lower-case "admin" row belongs to ADMIN, so id 7 is used and nothing is inserted. In the
  // other two cases ADMIN has no row of his own, and one is made with id 42.
  const Case cases[] = {
      {"stored in lower case", {{Variant(7), Variant(75), Variant("RECENT"), Variant(0), Variant("admin")}}, 0, 7},
      {"another user's row only", {{Variant(8), Variant(75), Variant("RECENT"), Variant(1), Variant("boss")}}, 1, 42},
      {"none", {}, 1, 42},
  };
  for (const Case& c : cases) {
    list = c.rows;
    // The cases share one fixture. Without clearing, cmds[0] and listSqls[0] below would still be
    // statements of the case before.
    cmds.clear();
    listSqls.clear();
    queryForm();
    TFrmStruts* f = open(7500100);
    TFrameQPlus* q = qframe(f);
    ASSERT_NE(q, nullptr) << c.name;
    EXPECT_EQ(inserts(), c.inserts) << c.name;
    EXPECT_EQ(q->SavedQueryId, c.id) << c.name;
    ASSERT_FALSE(listSqls.empty());
    // The statement names the form but no user, so the choice of the user's row happens in the
    // frame, after the read.
    EXPECT_EQ(listSqls[0], "select * from S_QueryList where  formid = 75") << c.name;
    if (c.inserts)
      EXPECT_EQ(cmds[0], "insert into S_QueryList (FInterID,FormID,FName,FType,FUserID) values (42,75,'RECENT',0,'ADMIN' ) ")
          << c.name;
    delete f;
  }
}

TEST_F(FrameQPlusTest, AnIdTakenByAnotherOpeningUsesTheRowNowThere) {
  // The other opening inserted id 42 between our read and our insert: the key is violated.
  data->on("SQLCmd", [this](com::VariantList& a) -> Variant {
    cmds.push_back(a[1].toString());
    // The row is put in place before the throw, so a second read after the failed insert finds it.
    // The command was recorded first, which lets inserts() count the failed attempt.
    list = {{Variant(42), Variant(75), Variant("RECENT"), Variant(0), Variant("ADMIN")}};
    throw com::OleError(-1, "violation of PRIMARY or UNIQUE KEY constraint \"PK_S_QUERYLIST\"");
  });
  queryForm();
  TFrmStruts* f = open(7500100);
  TFrameQPlus* q = qframe(f);
  ASSERT_NE(q, nullptr);
  EXPECT_EQ(q->SavedQueryId, 42);
  // One attempt means the frame did not try again with another id after the key violation.
  EXPECT_EQ(inserts(), 1);
}

TEST_F(FrameQPlusTest, OkStoresTheRowsAndTheNextOpeningRestoresThem) {
  list = {{Variant(7), Variant(75), Variant("RECENT"), Variant(0), Variant("ADMIN")}};
  queryForm();
  TFrmStruts* f = open(7500100);
  TFrameQPlus* q = qframe(f);
  ASSERT_NE(q, nullptr);
  TFrameQPlus::setEditorText(q->Rows[0].Edit1, "O'Neil");
  q->Rows[0].OpCombo->setCurrentIndex(1);
  q->Rows[1].JoinCombo->setCurrentIndex(2);  // 或
  TFrameQPlus::setEditorText(q->Rows[1].Edit1, "12");
  q->Rows[1].OpCombo->setCurrentIndex(2);
  // guarded answers true when the click ran to its end; a click broken off by a warning gives
  // false, as in the test on letters in an integer.
  ASSERT_TRUE(guarded([&] { q->BtOkClick(); }));
  EXPECT_FALSE(f->QryInfo.Cancelled);
  // An empty join on the first row becomes And, the quote in O'Neil is doubled, and 12 stays bare
  // because FNo is an integer. The empty date row adds no term.
  EXPECT_EQ(f->QryInfo.ConditionText, " And FName = 'O''Neil'  Or  FNo >= 12");
  EXPECT_TRUE(f->framesBuilt());
  ASSERT_EQ(plus.size(), 0u);  // the fake drops rows at the delete; the inserts are in cmds
  std::vector<std::string> stored;
  for (const auto& c : cmds)
    if (c.find("S_QueryPlus") != std::string::npos) stored.push_back(c);
  // One delete and two inserts: the empty date row is not stored. The delete has to come first, or
  // it would remove the rows just written.
  ASSERT_EQ(stored.size(), 3u);
  EXPECT_EQ(stored[0], "delete from S_QueryPlus where FormID = 7");
  // An empty join is stored as Null but an empty second value as ''. The values are kept as text,
  // so the integer 12 is quoted in the next statement too.
  EXPECT_EQ(stored[1], "insert into S_QueryPlus (FormID,FJoinFlg,FieldID,FConfID,FQryCon1,FQryCon2) values (7,Null,'FName',1,'O''Neil','')");
  EXPECT_EQ(stored[2], "insert into S_QueryPlus (FormID,FJoinFlg,FieldID,FConfID,FQryCon1,FQryCon2) values (7,' Or ','FNo',2,'12','')");
  // The database now holds those rows: the next opening shows them.
  plus = {{Variant(7), Variant(""), Variant("FName"), Variant(1), Variant("O'Neil"), Variant("")},
          {Variant(7), Variant(" Or "), Variant("FNo"), Variant(2), Variant("12"), Variant("")},
          {Variant(7), Variant(" Or "), Variant("FNo"), Variant(1), Variant("15"), Variant("")},
          {Variant(7), Variant("And"), Variant("FGone"), Variant(1), Variant("x"), Variant("")}};
  delete f;
  TFrmStruts* g = open(7500100);
  TFrameQPlus* r = qframe(g);
  ASSERT_NE(r, nullptr);
  // Three query columns give three rows, and the second stored FNo adds a fourth at index 3.
  ASSERT_EQ(r->Rows.size(), 4u);  // the second FNo row is a copy; FGone is skipped
  EXPECT_EQ(TFrameQPlus::editorText(r->Rows[0].Edit1), "O'Neil");
  EXPECT_EQ(r->Rows[1].OpCombo->currentIndex(), 2);
  EXPECT_EQ(TFrameQPlus::editorText(r->Rows[3].Edit1), "15");
  // The condition is ready from the restored rows without a click on OK. The copied row's term
  // comes last, and the dropped column leaves no trace in the text.
  EXPECT_EQ(r->InitialCondition, " And FName = 'O''Neil'  Or  FNo >= 12  Or  FNo = 15");
}

TEST_F(FrameQPlusTest, LettersInAnIntegerWarnAndNothingIsQueried) {
  list = {{Variant(7), Variant(75), Variant("RECENT"), Variant(0), Variant("ADMIN")}};
  queryForm();
  TFrmStruts* f = open(7500100);
  TFrameQPlus* q = qframe(f);
  // Integers go into the statement without quotes, so this text would change the condition itself
  // if it were not checked as a number.
  TFrameQPlus::setEditorText(q->Rows[1].Edit1, "1) or (1=1");
  // Cleared after the opening, which sends statements of its own; what is found below comes from
  // the click.
  sqls.clear();
  cmds.clear();
  EXPECT_FALSE(guarded([&] { q->BtOkClick(); }));
  EXPECT_EQ(messages->texts(), std::vector<std::string>{"序号内容需输入整数类型！"});
  EXPECT_TRUE(sqls.empty());
  // The check runs before the stored rows are deleted, so a wrong entry leaves the last saved
  // query as it was.
  EXPECT_TRUE(cmds.empty());
  EXPECT_FALSE(f->framesBuilt());
}

TEST_F(FrameQPlusTest, ProcedureParametersByTheProcedureName) {
  list = {{Variant(7), Variant(75), Variant("RECENT"), Variant(0), Variant("ADMIN")}};
  queryForm(3, "EXEC zq_P");
  TFrmStruts* f = open(7500100);
  TFrameQPlus* q = qframe(f);
  ASSERT_NE(q, nullptr);
  EXPECT_TRUE(q->ProcMode);
  // The types are asked by the bare procedure name, with "EXEC " cut off, and not through a
  // select.
  EXPECT_EQ(typeSqls, std::vector<std::string>{"zq_P"});
  // Arguments go by position, so an operator or an added row would have no meaning here.
  EXPECT_TRUE(q->Rows[0].OpCombo->isHidden());
  EXPECT_TRUE(q->BtQryAdd->isHidden());
  TFrameQPlus::setEditorText(q->Rows[0].Edit1, "001");
  TFrameQPlus::setEditorText(q->Rows[1].Edit1, "2025");
  const QryCondResult c = BuildQryCondition(q->conditionRows(), true, dbx::Dialect::get(dbx::SqlDialect::Firebird));
  // The date editor was left empty; NULL holds its place so that the argument count stays right.
  EXPECT_EQ(c.text, "'001','2025',NULL");
}

}  // namespace
}  // namespace fis::app
