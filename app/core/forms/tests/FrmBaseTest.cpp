// The base form of the working forms: rights, actions, the table statements, script tables,
// saving every changed table in one call, closing, undo and the copy back from a lookup.
#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QEvent>

#include "CdsSource.h"
#include "FrameBase.h"
#include "ListFormFixture.h"
#include "MessageService.h"
#include "SilentAbort.h"
#include "TableQuery.h"
#include "LinkedLookup.h"
#include <QApplication>
#include <QMenu>
#include <QSplitter>

namespace fis::app {
namespace {

using com::Variant;
using testing::makePacket;

// ---- rights ----

struct RightsCase {
  // Printed with each failed check, so the failing row can be told from the others in the shared
  // loop.
  const char* name;
  int ctrlType, subId;
  const char* funcMask;
  bool admin;
  const char* userMask;
  bool allowed;
  const char* rights;  // expected start of the rights mask
};

// The final mask is worked out bit by bit. A user mask of zeros, or none at all, refuses a normal
// user, while an administrator gets in with an empty mask. Masks only take bits away: four ones
// over a default starting 1010 still give 1010.
TEST(FrmBaseRights, ComputeRightsByTheTable) {
  const RightsCase cases[] = {
      {"only zeros refuse", 100, 101, "", false, "00000000000000000000", false, "0000"},
      {"no rights rows refuse", 100, 101, "", false, "", false, "0000"},
      {"ADMIN always", 100, 101, "", true, "", true, "11100000111111111000"},
      {"user mask ANDs the base", 100, 101, "", false, "10000000000000000000", true, "10000000000000000000"},
      {"func mask of four ones on a 1010 default", 100, 0, "1111", true, "", true, "10100000000000000000"},
      {"sub-id 110 replaces the kind", 100, 110, "", true, "", true, "101110001111100000001"},
      {"sub-id below 100 keeps FCtrlType", 300, 1, "", true, "", true, "10100000111110000000"},
  };
  for (const RightsCase& c : cases) {
    TFuncPrmDef out;
    int kind = 0, sub = 0;
    // The braces fill the request by position: control type, sub-id, function mask, admin flag,
    // user mask. Swapping the two masks would still compile, since both are strings.
    const bool ok = ComputeRights({c.ctrlType, c.subId, c.funcMask, c.admin, c.userMask}, out, kind, sub);
    EXPECT_EQ(ok, c.allowed) << c.name;
    // rfind with position 0 can match only at the start, so this is a prefix test. The mask may be
    // longer than the expected text, which is why a refusal needs only "0000".
    EXPECT_EQ(out.Rights.rfind(c.rights, 0), 0u) << c.name << ": " << out.Rights;
    // The level depends on the admin flag alone, so the refused rows expect 1 as well.
    EXPECT_EQ(out.AccessLevel, c.admin ? 999 : 1) << c.name;
  }
}

TEST(FrmBaseWindow, RestoreBounds) {
  struct Case {
    const char* name;
    // Each QRect is x, y, width, height. The expected one is what the form returns to from the
    // maximised state.
    QRect screen, main, expected;
  };
  // Centring goes by the screen, not by the main window: (1920 - 798) / 2 = 561 and (1080 - 598) /
  // 2 = 241. With the main window's height of 1040 the top would be 221. A width of exactly 900
  // still takes the main window's bounds.
  const Case cases[] = {
      {"small screen: the main window's bounds", QRect(0, 0, 800, 600), QRect(0, 0, 800, 560), QRect(0, 0, 800, 560)},
      {"900 wide is still small", QRect(0, 0, 900, 700), QRect(5, 5, 890, 690), QRect(5, 5, 890, 690)},
      {"wide screen: 798 x 598 centred", QRect(0, 0, 1920, 1080), QRect(0, 0, 1920, 1040), QRect(561, 241, 798, 598)},
  };
  for (const Case& c : cases) EXPECT_EQ(formRestoreBounds(c.screen, c.main), c.expected) << c.name;
}

// ---- statements ----

ScopeUser scopeUser(const std::string& groups = "3,4") {
  // The quote in o'neil is there to check escaping. The last two lists are already quoted and go
  // into an "in (...)" as they stand, whereas the single names get their quotes from the statement
  // builder.
  return {7, "o'neil", "Ann", groups, "'01','02'", "'A','B'"};
}

struct SqlCase {
  const char* name;
  const char* source;
  // Each column is a name, a type and a scope number. Type -1 keeps a column out of the select
  // list unless it is the first one. Scopes 1 to 3 compare with the user's id, code and name; 4 to
  // 6 test the group id, number and name lists.
  std::vector<QueryColumn> columns;
  const char* param;
  const char* condition;
  const char* sort;
  // The first two flags lift the user and group scopes, and the third changes only how an EXEC
  // source is written.
  bool noUser, noGroup, firebird;
  const char* groups;
  const char* expected;
};

// The parts go in a fixed order: select list, source, scopes, query part, sort keys. A query part
// that follows a scope is put in brackets, as in "FG in (3,4) And (FA=1)", so an "or" inside it
// cannot widen the scope. An empty group list becomes 1=0, because "in ()" is not valid SQL.
TEST(FrmBaseStatements, TableStatementByTheTable) {
  const std::vector<QueryColumn> ab{{"FA", 0, 0}, {"FB", 0, 0}};
  // For an EXEC source only the condition text is used, as the procedure's arguments; columns,
  // parameter text and sort keys are dropped. The blank after the source stays even with no
  // arguments, hence the expected "exec zq_P 'aB' ".
  const SqlCase cases[] = {
      {"plain", "zq_T", ab, "", "", "", false, false, false, "3", "SELECT FA,FB FROM zq_T"},
      {"sort keys", "zq_T", ab, "", "", "FA desc", false, false, false, "3", "SELECT FA,FB FROM zq_T Order by FA desc"},
      {"no columns: star", "zq_T", {}, "", "", "", false, false, false, "3", "SELECT * FROM zq_T"},
      {"type -1 left out but column 0 kept", "zq_T", {{"F0", -1, 0}, {"F1", -1, 0}, {"F2", 0, 0}}, "", "", "", false,
       false, false, "3", "SELECT F0,F2 FROM zq_T"},
      {"parameter text", "zq_T", ab, "FA=1", "", "", false, false, false, "3", "SELECT FA,FB FROM zq_T where FA=1"},
      {"leading where word goes", "zq_T", ab, "where FA=1", "", "", false, false, false, "3",
       "SELECT FA,FB FROM zq_T where FA=1"},
      {"where inside a literal stays", "zq_T", ab, "FName like '%Somewhere%'", "", "", false, false, false, "3",
       "SELECT FA,FB FROM zq_T where FName like '%Somewhere%'"},
      {"a field named FWhereID stays", "zq_T", ab, "FWhereID=2", "", "", false, false, false, "3",
       "SELECT FA,FB FROM zq_T where FWhereID=2"},
      {"leading And of the condition goes", "zq_T", ab, "", " And Not FA=1", "", false, false, false, "3",
       "SELECT FA,FB FROM zq_T where Not FA=1"},
      {"OrderNo is not a join word", "zq_T", ab, "OrderNo=5", "", "", false, false, false, "3",
       "SELECT FA,FB FROM zq_T where OrderNo=5"},
      {"Android is not a join word", "zq_T", ab, "", "Android=1", "", false, false, false, "3",
       "SELECT FA,FB FROM zq_T where Android=1"},
      {"leading or goes", "zq_T", ab, "", "or FB=2", "", false, false, false, "3", "SELECT FA,FB FROM zq_T where FB=2"},
      {"group scope alone", "zq_T", {{"FA", 0, 0}, {"FG", 0, 4}}, "", "", "", false, false, false, "3,4",
       "SELECT FA,FG FROM zq_T where FG in (3,4)"},
      {"group scope and a query part", "zq_T", {{"FA", 0, 0}, {"FG", 0, 4}}, "", " and FA=1", "", false, false, false,
       "3,4", "SELECT FA,FG FROM zq_T where FG in (3,4) And (FA=1)"},
      {"empty group list matches no row", "zq_T", {{"FA", 0, 0}, {"FG", 0, 4}}, "", "", "", false, false, false, "",
       "SELECT FA,FG FROM zq_T where 1=0"},
      {"group number and name lists", "zq_T", {{"FN", 0, 5}, {"FM", 0, 6}}, "", "", "", false, false, false, "3",
       "SELECT FN,FM FROM zq_T where FN in ('01','02') And FM in ('A','B')"},
      {"mask 12 lifts the group scope", "zq_T", {{"FA", 0, 0}, {"FG", 0, 4}}, "", "", "", false, true, false, "3",
       "SELECT FA,FG FROM zq_T"},
      {"user scopes, quote doubled", "zq_T", {{"FU", 0, 1}, {"FC", 0, 2}, {"FN", 0, 3}}, "", "", "", false, false,
       false, "3", "SELECT FU,FC,FN FROM zq_T where FU=7 And FC='o''neil' And FN='Ann'"},
      {"mask 11 lifts the user scope", "zq_T", {{"FU", 0, 1}, {"FC", 0, 2}}, "", "", "", true, false, false, "3",
       "SELECT FU,FC FROM zq_T"},
      {"quoted literal of the source kept", "(select * from zq_Company where Fnumber<>'xCompany') c", ab, "", "", "",
       false, false, false, "3", "SELECT FA,FB FROM (select * from zq_Company where Fnumber<>'xCompany') c"},
      {"EXEC on SQL Server: condition after a blank, nothing else", "EXEC zq_P", ab, "FA=1", "'001','x'", "FA", false,
       false, false, "3", "EXEC zq_P '001','x'"},
      {"exec in any case keeps its arguments' case", "exec zq_P 'aB'", ab, "", "", "FA", false, false, false, "3",
       "exec zq_P 'aB' "},
      {"EXEC on Firebird selects from the procedure", "EXEC zq_P", ab, "", "'001','x'", "FA", false, false, true, "3",
       "select * from zq_P('001','x')"},
      {"EXEC on Firebird without arguments", "EXEC zq_P", ab, "", "", "", false, false, true, "3",
       "select * from zq_P"},
  };
  for (const SqlCase& c : cases) {
    // A fresh query for each row, so no flag or text carries over from the row before.
    TableQuery q;
    q.Source = c.source;
    q.Columns = c.columns;
    q.ParamText = c.param;
    q.ConditionText = c.condition;
    q.SortKeys = c.sort;
    q.NoUserScope = c.noUser;
    q.NoGroupScope = c.noGroup;
    q.Firebird = c.firebird;
    q.User = scopeUser(c.groups);
    EXPECT_EQ(TableStatement(q), c.expected) << c.name;
  }
}

// The two texts are joined with a blank, which gives two blanks when the condition brings its own.
// Without parameter text the leading "and" is cut but the blank after it stays: " and FB=2"
// becomes " FB=2".
TEST(FrmBaseStatements, ScriptCondition) {
  EXPECT_EQ(ScriptCondition("FA=1", " and FB=2"), "FA=1  and FB=2");
  EXPECT_EQ(ScriptCondition("", " and FB=2"), " FB=2");
  EXPECT_EQ(ScriptCondition("", ""), "");
}

// ---- forms over the fake data object ----

class FrmBaseTest : public testing::ListFormTest {
 protected:
  // Form 50: two top tables (pages) and one bottom grid.
  void twoTables(const std::string& mask = "") {
    // After the control type come the frame codes for the left, top and bottom regions; 0 leaves a
    // region without a frame.
    addForm(50, 100, 0, 100, 100, mask);
    // The number after the table's index picks its region: 100 is top and 200 is bottom, so zq_A
    // becomes TopTables[0] and zq_B becomes BottomTables[0].
    addTable(50, 1, 100, "zq_A", "A", {{"FDataTable", Variant("zq_A")}, {"FKeyField", Variant("FID")}});
    addTable(50, 2, 200, "zq_B", "B", {{"FDataTable", Variant("zq_B")}, {"FKeyField", Variant("FID")}});
    addField(50, 1, 0, "FID");
    addField(50, 1, 1, "FName");
    addField(50, 2, 0, "FID");
    addField(50, 2, 1, "FName");
    // The tests count on these rows: two at the top named a and b, and one at the bottom named x.
    // Changing them shifts the expected counts and copied values.
    tables["zq_A"] = makePacket({"i:FID", "FName"}, {{Variant(1), Variant("a")}, {Variant(2), Variant("b")}});
    tables["zq_B"] = makePacket({"i:FID", "FName"}, {{Variant(1), Variant("x")}});
  }
  // Dereferenced without a check, so the form must be open and its region must have a table.
  dataset::ClientDataSet& top(TFrmBase* f) { return *f->FormSet.TopTables[0].DataSet; }
  dataset::ClientDataSet& bottom(TFrmBase* f) { return *f->FormSet.BottomTables[0].DataSet; }
  // The call log grows for the whole test and failed calls are in it too, so a test that saves
  // more than once has to compare with an earlier count.
  std::vector<std::string> alterCalls() {
    std::vector<std::string> out;
    for (const auto& c : data->calls)
      if (c.method == "AlterMultiData") out.push_back(c.args[1].debugString());
    return out;
  }
};

TEST_F(FrmBaseTest, AUserWithoutRightsCannotOpenTheForm) {
  twoTables();
  UserInfo.UserCode = "clerk";
  UserInfo.UserID = 7;
  meta.add("V_S_UserFuncPrmDef", {{"FormID", Variant(50)}, {"FUserID", Variant(7)}, {"FPrmMask", Variant("0000000000")}});
  // The number holds the form and the sub-id: form * 100000 + sub-id, so 5000101 is form 50 with
  // sub-id 101.
  EXPECT_THROW(open(5000101), SilentAbort);
  EXPECT_EQ(messages->texts(), std::vector<std::string>{"对不起,你没有访问权限."});
}

// The row is for the right form and user, so only the missing FPrmMask column stands in the way.
// The user sees the same message as for a plain refusal.
TEST_F(FrmBaseTest, AnErrorReadingTheRightsRefuses) {
  twoTables();
  UserInfo.UserCode = "clerk";
  UserInfo.UserID = 7;
  dm->LoadForm(50, 7);
  // The rights dataset lacks its mask column: reading it fails.
  dm->CS_FuncPrm.setData(makePacket({"i:FormID", "i:FUserID"}, {{Variant(50), Variant(7)}}));
  EXPECT_THROW(open(5000101), SilentAbort);
  EXPECT_EQ(messages->texts(), std::vector<std::string>{"对不起,你没有访问权限."});
}

TEST_F(FrmBaseTest, HiddenActionsAreDisabledAndLoseTheirShortcuts) {
  // Positions in the mask count from 1, so the second character is the one for saving.
  twoTables("10100000111110000000");  // save (2) off, insert (14) and delete (15) off
  TFrmStruts* f = open(5000100);
  struct Expect {
    const char* action;
    bool visible;
    const char* shortcut;
  };
  const Expect cases[] = {{"ActSearch", true, "F3"},  {"ActSave", false, ""},     {"DBActIns", false, ""},
                          {"DBActDel", false, ""},    {"ActExport", true, "Ctrl+E"}, {"ActClose", true, "Alt+F4"},
                          {"ActSelect", false, ""}};
  for (const Expect& e : cases) {
    QAction* a = f->action(e.action);
    EXPECT_EQ(a->isVisible(), e.visible) << e.action;
    // Hiding alone is not enough: the action must also be disabled and its key cleared, so that it
    // cannot be reached from the keyboard.
    EXPECT_EQ(a->isEnabled(), e.visible) << e.action;
    EXPECT_EQ(a->shortcut().toString().toStdString(), e.shortcut) << e.action;
  }
  EXPECT_TRUE(f->GridReadOnly);
  // The Tag ties the action to its position in the rights mask, here 2 for saving.
  EXPECT_EQ(f->action("ActSave")->property("Tag").toInt(), 2);
}

TEST_F(FrmBaseTest, LanguageCaptions) {
  twoTables();
  TFrmStruts* f = open(5000101);
  // The choice is also written to the shared UserInfo, so it outlives this form; the last check of
  // the test reads it there.
  f->SetLanguage(1033);
  EXPECT_EQ(f->action("ActSave")->text().toStdString(), "Save");
  EXPECT_EQ(f->action("ActFuncLink")->text().toStdString(), "Func Link");
  f->SetLanguage(2052);
  EXPECT_EQ(f->action("ActSelectAll")->text().toStdString(), "全选");
  EXPECT_EQ(UserInfo.LangID, 2052);
}

TEST_F(FrmBaseTest, ShowingTheFormLoadsTheFirstTableOfEachRegion) {
  twoTables();
  UserInfo.UserCode = "ADMIN";
  TFrmStruts* f = open(5000101, "FID>0");
  // The parameter text given at opening applies to the first table of both regions, and the top
  // one is loaded first.
  EXPECT_EQ(sqls, (std::vector<std::string>{"SELECT FID,FName FROM zq_A where FID>0",
                                             "SELECT FID,FName FROM zq_B where FID>0"}));
  EXPECT_EQ(top(f).recordCount(), 2);
  // Open tables are not loaded again unless the reload flag is set.
  f->OpenTable(rgTop, 0, "");
  EXPECT_EQ(sqls.size(), 2u);
  f->QryInfo.Reload = true;
  // The last argument is the sort key list. It has no effect on a table that is already open, so
  // the flag has to be set before the call.
  f->OpenTable(rgTop, 0, "FName");
  EXPECT_EQ(sqls.back(), "SELECT FID,FName FROM zq_A where FID>0 Order by FName");
}

TEST_F(FrmBaseTest, ScriptTablesRunTheirScriptWithConditionAndSource) {
  addForm(51, 100, 0, 100, 0);
  // The blanks around the name are deliberate: the script must receive the source trimmed and in
  // upper case.
  addTable(51, 1, 100, " zq_Scripted ", "S", {{"FScriptID", Variant(9)}});
  addField(51, 1, 0, "FID");
  meta.add("S_FormScripts", {{"FormID", Variant(51)}, {"FType", Variant(0)}, {"FScriptID", Variant(9)},
                             {"FScript", Variant("begin Result := 1; end.")}});
  auto host = std::make_shared<testing::FakeDataObj>("Script");
  // The script's rows come back through argument 4, not through the return value, so the fake
  // writes its packet there.
  host->on("ExecScript", [](com::VariantList& a) {
    a[4] = makePacket({"i:FID"}, {{Variant(5)}});
    return Variant();
  });
  // Queued before the form exists, so that the form gets this fake when it asks for the script
  // host.
  queueObject(progid::kScriptHost, host);
  // Built by hand because the condition must be set after FormCreate and before show, which loads
  // the tables.
  TFrmStruts* f = new TFrmStruts(5100101, "");
  opened.emplace_back(f);
  f->FormCreate();
  f->QryInfo.ConditionText = " and FID=5";
  f->show();
  ASSERT_EQ(host->count("ExecScript"), 1);
  const Variant& params = host->calls[0].args[3];
  const Variant& user = params.at(1);
  // Without parameter text the condition loses its leading "and" but keeps one blank, as
  // ScriptCondition does.
  EXPECT_EQ(user.at(0).toStringOr(), " FID=5");
  EXPECT_EQ(user.at(1).toStringOr(), "ZQ_SCRIPTED");
  EXPECT_EQ(f->FormSet.TopTables[0].DataSet->fieldByName("FID").asInteger(), 5);
  // A script table gets its rows from the host alone; no select may run beside it.
  EXPECT_TRUE(sqls.empty());
}

// The table names script 4 but no such script is stored. The form still opens, and the user gets
// one message.
TEST_F(FrmBaseTest, AScriptTableWithoutItsScriptSaysSo) {
  addForm(52, 100, 0, 100, 0);
  addTable(52, 1, 100, "zq_Scripted", "S", {{"FScriptID", Variant(4)}});
  addField(52, 1, 0, "FID");
  open(5200101);
  EXPECT_EQ(messages->texts(), std::vector<std::string>{"表对应的脚本未找到."});
}

TEST_F(FrmBaseTest, SaveSendsEveryChangedTableInOneCall) {
  twoTables();
  TFrmStruts* f = open(5000101);
  // False here means there was nothing to send, not that saving failed; a failure leaves by an
  // exception.
  EXPECT_FALSE(f->ActSave(true));  // nothing changed: no call
  EXPECT_TRUE(alterCalls().empty());
  top(f).edit();
  top(f).fieldByName("FName").setAsString("a2");
  top(f).post();
  bottom(f).append();
  bottom(f).fieldByName("FID").setAsInteger(9);
  bottom(f).post();
  EXPECT_TRUE(f->ActSave(true));
  const auto calls = alterCalls();
  ASSERT_EQ(calls.size(), 1u);
  // Takes the last call of any kind, so it relies on the save making no further data call
  // afterwards. Each item holds the table name at 1 and the key field at 2, with the top table
  // ahead of the bottom one.
  const Variant& items = data->calls.back().args[1];
  ASSERT_EQ(items.countedSize(), 2);
  EXPECT_EQ(items.at(0).at(1).toStringOr(), "zq_A");
  EXPECT_EQ(items.at(0).at(2).toStringOr(), "FID");
  EXPECT_EQ(items.at(1).at(1).toStringOr(), "zq_B");
  // The logs are emptied only after the server has accepted the call; otherwise the same changes
  // would be sent again.
  EXPECT_EQ(top(f).changeCount(), 0);
  EXPECT_EQ(bottom(f).changeCount(), 0);
  EXPECT_EQ(static_cast<TFrmBaseEx*>(f)->statusText(), "数据保存成功");
}

TEST_F(FrmBaseTest, AFailedSaveKeepsTheChangeLogs) {
  twoTables();
  TFrmStruts* f = open(5000101);
  top(f).edit();
  top(f).fieldByName("FName").setAsString("a2");
  top(f).post();
  data->failNext(-1, "deadlock", "AlterMultiData");
  // The lambda drops the result of ActSave, so false from guarded means that an exception ended
  // the save. The change stays in the log and can be sent again.
  EXPECT_FALSE(guarded([&] { f->ActSave(true); }));
  EXPECT_EQ(top(f).changeCount(), 1);
  EXPECT_NE(static_cast<TFrmBaseEx*>(f)->statusText(), "数据保存成功");
}

TEST_F(FrmBaseTest, ADeclinedRepeatKeepsTheChangeLogs) {
  twoTables();
  TFrmStruts* f = open(5000101);
  UserInfo.IsRemote = true;
  top(f).edit();
  top(f).fieldByName("FName").setAsString("a2");
  top(f).post();
  // For a remote user this code leads to a question whether to repeat the call. Answering No must
  // end like any failed save, with the change kept.
  data->failNext(-301, "session expired", "AlterMultiData");
  messages->answers = {IDNO_};
  EXPECT_FALSE(guarded([&] { f->ActSave(true); }));
  EXPECT_EQ(top(f).changeCount(), 1);
  EXPECT_NE(static_cast<TFrmBaseEx*>(f)->statusText(), "数据保存成功");
}

TEST_F(FrmBaseTest, ClosingAsksAndNoClosesWithoutSaving) {
  twoTables();
  struct Case {
    const char* name;
    int answer;
    size_t calls;
  };
  size_t before = 0;
  for (const Case& c : {Case{"No", IDNO_, 0}, Case{"Yes", IDYES_, 1}}) {
    TFrmStruts* f = open(5000101);
    // Turns null when the form is destroyed, so the last check can prove that without touching
    // freed memory.
    QPointer<TFrmStruts> alive(f);
    top(f).edit();
    top(f).fieldByName("FName").setAsString("a2");
    top(f).post();
    // Drops the messages of the previous round, so that only the closing question is compared.
    messages->shown.clear();
    messages->answers = {c.answer};
    f->ActClose();
    // The form is destroyed by a deferred delete, and no event loop runs here to carry it out.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(messages->texts(), std::vector<std::string>{"有数据修改了,是否保存?"}) << c.name;
    // The log covers both rounds, so only the calls added by this one count.
    EXPECT_EQ(alterCalls().size() - before, c.calls) << c.name;
    before = alterCalls().size();
    EXPECT_TRUE(alive.isNull()) << c.name;
  }
}

TEST_F(FrmBaseTest, ThePanesOfTheListFormFollowItsFrames) {
  struct Case {
    const char* name;
    int left, top, bottom;
    bool leftShown, topShown, bottomShown, rightShown;
  };
  // The numbers are frame codes for left, top and bottom. Code 412 has no frame class, so the
  // bottom pane stays hidden and its frame is null, just as with 0.
  const Case cases[] = {
      {"top grid only", 0, 100, 0, false, true, false, true},
      {"top and bottom", 0, 100, 100, false, true, true, true},
      {"a code without a frame class", 0, 100, 412, false, true, false, true},
      {"a detail on the left", 20, 100, 0, true, true, false, true},
  };
  int formId = 90;
  for (const Case& c : cases) {
    addForm(formId, 100, c.left, c.top, c.bottom);
    addTable(formId, 1, 100, "zq_A", "A");
    addTable(formId, 2, 200, "zq_B", "B");
    addTable(formId, 3, 300, "zq_A", "L");
    for (int t = 1; t <= 3; ++t) addField(formId, t, 0, "FID");
    tables["zq_A"] = makePacket({"i:FID"}, {{Variant(1)}});
    tables["zq_B"] = makePacket({"i:FID"}, {{Variant(1)}});
    TFrmStruts* f = open(formId * 100000 + 101);
    f->resize(1000, 600);
    QApplication::processEvents();
    // isHidden reports whether the pane itself was hidden, while isVisible would also depend on
    // its parents being shown.
    EXPECT_EQ(!f->PnlLeft->isHidden(), c.leftShown) << c.name;
    EXPECT_EQ(!f->PnlTop->isHidden(), c.topShown) << c.name;
    EXPECT_EQ(!f->PnlBottom->isHidden(), c.bottomShown) << c.name;
    EXPECT_EQ(!f->SplitV->isHidden(), c.rightShown) << c.name;
    EXPECT_EQ(f->frame(rgBottom) != nullptr, c.bottomShown) << c.name;
    // A new form number for each row keeps the definitions already added from mixing with the next
    // ones.
    ++formId;
  }
}

TEST_F(FrmBaseTest, DocumentDeleteDeletesTheRowsAndSaves) {
  twoTables();
  TFrmStruts* f = open(5000101);
  struct Case {
    const char* name;
    int answer;
    bool fails;
    int topRows;
    const char* status;
  };
  const Case cases[] = {{"No keeps everything", IDNO_, false, 2, ""},
                        {"a failed save says so", IDYES_, true, 1, "删除单据操作失败."},
                        {"Yes deletes and saves", IDYES_, false, 1, "删除单据操作成功."}};
  for (const Case& c : cases) {
    // Brings back the rows deleted in the round before. After the failed save the deletion is
    // still only in the change log, so it can be cancelled; after a successful save it cannot, so
    // that case has to come last.
    top(f).cancelUpdates();
    bottom(f).cancelUpdates();
    f->SetStatusText("");
    messages->answers = {c.answer};
    if (c.fails) data->failNext(-1, "locked", "AlterMultiData");
    guarded([&] { f->ActDocDelExecute(); });
    EXPECT_EQ(top(f).recordCount(), c.topRows) << c.name;
    EXPECT_EQ(static_cast<TFrmBaseEx*>(f)->statusText(), c.status) << c.name;
  }
  EXPECT_EQ(alterCalls().size(), 2u);  // the failed one and the one that went through
  EXPECT_EQ(bottom(f).recordCount(), 0);  // the bottom grid's current row went too
}

TEST_F(FrmBaseTest, SelectOnALookupCopiesBackAndCloses) {
  registerListForms();
  twoTables();
  addForm(53, 100, 0, 100, 0);
  addTable(53, 1, 100, "zq_C", "C");
  addField(53, 1, 0, "FCode");
  addField(53, 1, 1, "FText");
  tables["zq_C"] = makePacket({"FCode", "FText"}, {{Variant("k1"), Variant("t1")}, {Variant("k2"), Variant("t2")}});
  TFrmStruts* f = open(5000101);
  TFormField* col = nullptr;
  ASSERT_TRUE(FindFormField(f->FormSet.TopTables[0], "FName", col));
  col->FRefForm = 53;
  col->FRefType = 100;
  col->FSeekGroup = "FName";
  col->FRefGroup = "FText";
  TDataCopy& link = f->DataCopy;
  link.OpenerInstance = f->Instance;
  link.TargetTable = &f->FormSet.TopTables[0];
  // The value must land in this row, wherever the cursor of the target table happens to be.
  link.TargetRecNo = 2;
  QPointer<TFrmBase> lookup;
  // Takes the user's place in the lookup: goes to the second row and triggers the select action,
  // which copies the value back and closes the form.
  setLookupRunner([&](TFrmBase* l) {
    lookup = l;
    EXPECT_TRUE(l->action("ActSelect")->isVisible());
    EXPECT_FALSE(l->action("ActSelectAll")->isVisible());
    l->FormSet.TopTables[0].DataSet->setRecNo(2);
    l->action("ActSelect")->trigger();
  });
  // Sets the field whose descriptor OpenLinkedLookup then reads, so it has to run first.
  FindLinkField(link, "FName");
  OpenLinkedLookup(link);
  // The runner captures local variables by reference and must not outlive this test.
  setLookupRunner(nullptr);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(lookup.isNull());
  // The copy may leave the row in edit, so that is finished before the cursor moves.
  top(f).checkBrowseMode();
  top(f).setRecNo(2);
  EXPECT_EQ(top(f).fieldByName("FName").asString(), "t2");
  // No descriptor, or an id of 0: nothing opens.
  col->FRefForm = 0;
  col->FRefType = 0;
  EXPECT_THROW(OpenLinkedLookup(link), SilentAbort);
  EXPECT_THROW(FindLinkField(link, "FNoSuch"), SilentAbort);
}

// Text between a pair of & signs is removed together with the signs, and a single & stays. Blanks
// around a segment are kept, so "a=1 &x& and b=2 &y&" ends up with two blanks in the middle and
// one at the end.
TEST(FrmBaseLinks, StripLinkSegments) {
  const std::pair<const char*, const char*> cases[] = {
      {"FTaxType='增值税'&只看增值税&", "FTaxType='增值税'"},
      {"a=1 &x& and b=2 &y&", "a=1  and b=2 "},
      {"no segments", "no segments"},
      {"one & alone", "one & alone"},
      {"&&", ""},
  };
  for (auto [in, out] : cases) EXPECT_EQ(StripLinkSegments(in), out) << in;
}

TEST_F(FrmBaseTest, FunctionLinksOfTheSubIdOpenTheirTargets) {
  registerListForms();
  twoTables();
  addForm(54, 100, 0, 100, 0);
  addTable(54, 1, 100, "zq_L", "L");
  addField(54, 1, 0, "FID");
  tables["zq_L"] = makePacket({"i:FID"}, {{Variant(1)}});
  // The first argument is the sub-id the link belongs to, and the index becomes part of the
  // action's name, as in FuncLink1. A seek group makes it a link that copies values back.
  auto link = [&](int ctrl, int index, const char* desc, const char* key, int ref, int refCtrl, const char* filter,
                  const char* seek) {
    meta.add("S_FormLink", {{"FormID", Variant(50)}, {"FCtrlType", Variant(ctrl)}, {"FIndexID", Variant(index)},
                            {"FDesc", Variant(desc)}, {"FHotKey", Variant(key)}, {"FRefFormID", Variant(ref)},
                            {"FRefCtrlType", Variant(refCtrl)}, {"FilterE", Variant(filter)},
                            {"FSeekGroup", Variant(seek)}, {"FRefGroup", Variant(seek)}});
  };
  link(101, 1, "只看一号", "F7", 54, 1, "FID=1&第一&", "");
  link(101, 2, "带回", "", 54, 1, "", "FID");
  link(110, 3, "别的子号", "F8", 54, 1, "", "");
  TFrmStruts* f = open(5000101);
  EXPECT_TRUE(f->action("ActFuncLink")->isVisible());
  QAction* first = f->action("FuncLink1");
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->text().toStdString(), "只看一号");
  EXPECT_EQ(first->property("Tag").toInt(), -1);
  EXPECT_EQ(first->shortcut().toString().toStdString(), "F7");
  EXPECT_EQ(f->action("FuncLink3"), nullptr);  // another sub-id's link
  // Three links are stored, but the one for sub-id 110 stays out of the menu.
  EXPECT_EQ(f->pmLink->actions().size(), 2);
  auto* target = dynamic_cast<TFrmStruts*>(f->RunFuncLink(1));
  ASSERT_NE(target, nullptr);
  opened.emplace_back(target);
  // The segment between the & signs is stripped from the filter before it becomes the target's
  // parameter text.
  EXPECT_EQ(target->QryInfo.ParamText, "FID=1");
  EXPECT_EQ(sqls.back(), "SELECT FID FROM zq_L where FID=1");
  EXPECT_FALSE(f->action("ActSelect")->isVisible());
  delete target;
  auto* back = dynamic_cast<TFrmBase*>(f->RunFuncLink(2));
  ASSERT_NE(back, nullptr);
  opened.emplace_back(back);
  EXPECT_EQ(back->DataCopy.OpenerInstance, f->Instance);
  // Only the link with a seek group makes the select action appear; after the plain link above it
  // was still hidden.
  EXPECT_TRUE(f->action("ActSelect")->isVisible());
  // A form without links of its sub-id hides the link action.
  TFrmStruts* plain = open(5000100);
  EXPECT_FALSE(plain->action("ActFuncLink")->isVisible());
  EXPECT_FALSE(plain->action("ActFuncLink")->isEnabled());
}

TEST_F(FrmBaseTest, UndoCancelsAnEditOrAsksAboutAllChanges) {
  twoTables();
  TFrmStruts* f = open(5000101);
  // Undo works on the current table, so it has to be chosen first.
  f->setCurrentTable(&f->FormSet.TopTables[0]);
  dataset::ClientDataSet& ds = top(f);
  ds.edit();
  ds.fieldByName("FName").setAsString("pending");
  // An edit that is not yet posted is cancelled without a question, so no answer is prepared.
  f->DBActUndo();
  EXPECT_EQ(ds.state(), dataset::DataSetState::Browse);
  EXPECT_EQ(ds.fieldByName("FName").asString(), "a");
  // Two posted changes to the same row show that the log keeps each step: No goes back from "two"
  // to "one", and Yes goes back to the loaded "a".
  for (const char* v : {"one", "two"}) {
    ds.edit();
    ds.fieldByName("FName").setAsString(v);
    ds.post();
  }
  messages->answers = {IDNO_};  // undo only the last change
  f->DBActUndo();
  EXPECT_EQ(ds.fieldByName("FName").asString(), "one");
  messages->answers = {IDYES_};  // cancel them all
  f->DBActUndo();
  EXPECT_EQ(ds.fieldByName("FName").asString(), "a");
  EXPECT_EQ(ds.changeCount(), 0);
}

TEST_F(FrmBaseTest, ApplyRefValuesCopiesThePairsIntoTheTargetRow) {
  twoTables();
  TFrmStruts* f = open(5000101);
  TFormTable& target = f->FormSet.TopTables[0];
  TFormTable& source = f->FormSet.BottomTables[0];
  TFormField* col = nullptr;
  ASSERT_TRUE(FindFormField(target, "FName", col));
  // The field lists are split at ";;" and paired by position. The second source name is empty, so
  // the target's name FID is used on the source side as well.
  col->FSeekGroup = "FName;;FID";
  col->FRefGroup = "FName;;";
  f->DataCopy.TargetTable = &target;
  f->DataCopy.TargetField = col;
  f->DataCopy.TargetRecNo = 2;
  f->DataCopy.SourceTable = &source;
  // Puts the cursor on row 1 while the target is row 2, so a copy into the current row would be
  // noticed.
  top(f).first();
  f->ApplyRefValues();
  top(f).checkBrowseMode();
  top(f).setRecNo(2);
  EXPECT_EQ(top(f).fieldByName("FName").asString(), "x");
  // Row 2 held 2 before, so the 1 can only have come from the source row.
  EXPECT_EQ(top(f).fieldByName("FID").asInteger(), 1);  // the empty source name takes the target's
  EXPECT_EQ(f->DataCopy.TargetField, nullptr);
}

}  // namespace
}  // namespace fis::app
