// The new-link window, the choosers, the account-set list and the server dialog: what a save
// stores or refuses, what a person sees of the password, and pictures of each window.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>

#include "ClientDataSet.h"
#include "ConnText.h"
#include "DataClient.h"
#include "FDBLink.h"
#include "FLinkTo.h"
#include "FNewLink.h"
#include "GetAcctList.h"
#include "LedgerLinks.h"
#include "LinkFixture.h"
#include "LinkTexts.h"
#include "ModalValue.h"
#include "text/IniFile.h"
#include "ClientSettings.h"
#include "text/Strings.h"
#include <QDir>

namespace fis::reports {
namespace {

namespace t = link_texts;
using testing::LinkTest;

// A product of system type 6, the demo ledger, whose account sets are the .FDB files of DBlib. The
// tests change single values of this copy, such as systemType "4" for a database server.
VendorValues demoProduct() {
  VendorValues v;
  v.vendor = "演示";
  v.version = "演示账务";
  v.type = "总账";
  v.systemType = "6";
  v.db = "firebird";
  v.kmType = 1;
  v.cybwb = "1=1";
  v.y = "FYear";
  v.m = "FPeriod";
  v.account = "FAccountID";
  v.xm = "0";
  return v;
}

// Save stops at the first check that fails, in the order blank number, number already used, blank
// name, no account set chosen. Each case passes the checks before its own: " L003 " is free once
// trimmed, so the blank name is what stops it. The first case fails several checks and still shows
// one box.
TEST_F(LinkTest, SaveRefusalsInOrder) {
  addLink(1, "L001", "001", 6, goodLedger(), 1);
  struct Case {
    const char* number;
    const char* name;
    bool chosen;
    const char* box;
    const char* focus;
  } cases[] = {
      {"  ", "", false, t::kNumberEmpty, "EdNumber"},
      {"l001", "", false, t::kNumberUsed, "EdNumber"},  // case does not matter
      {" L003 ", " ", false, t::kNameEmpty, "EdName"},
      {"L003", "帐套三", false, t::kNoAccountSet, "EdName"},
  };
  // A new window per case, so neither texts nor focus carry over from the one before.
  for (const Case& c : cases) {
    TFNewLink w(demoProduct());
    w.show();
    w.edNumber->setText(QString::fromUtf8(c.number));
    w.edName->setText(QString::fromUtf8(c.name));
    messages->shown.clear();
    EXPECT_FALSE(w.Save()) << c.box;
    EXPECT_EQ(messages->texts(), std::vector<std::string>{c.box});
    // The focus goes to the field to be corrected. For the missing account set that is the name,
    // although it is filled.
    EXPECT_EQ(w.focusWidget() ? w.focusWidget()->objectName().toStdString() : "", c.focus)
        << c.box;
    // Still the one row of addLink: a refused save has written nothing.
    EXPECT_EQ(scalar("select count(*) from zq_DBList"), "1") << c.box;
  }
}

// Nearly every text carries an apostrophe, so a value put into the statement without doubling it
// would break the insert or be stored changed. The existing link has fid 4, which makes the new
// row fid 5.
TEST_F(LinkTest, SaveStoresTheTwentyOneValuesWithQuotes) {
  exec("update zq_Company set FName='O''Neil 甲' where Fnumber='001'");
  VendorValues p = demoProduct();
  p.vendor = "Ven'dor";
  p.version = "v'1";
  p.type = "t'";
  p.db = "d'b";
  p.kmType = 3;
  p.cyName = "c'y";
  p.cybwb = "FCyID='RMB'";
  p.y = "y'";
  p.m = "m'";
  p.dcdc = "d'c";
  p.account = "a'c";
  p.xm = "x'm";
  addLink(4, "L001", "001", 6, goodLedger(), 1);
  TFNewLink w(p);
  ASSERT_GE(w.cbCompany->count(), 2);
  EXPECT_EQ(w.cbCompany->currentText().toStdString(), "001|O'Neil 甲");  // the first company
  // The codes "000" and "xCompany" stand for no company a link can belong to, so the combo must
  // leave them out. rfind at position 0 gives 0 just when the text starts with the prefix.
  for (int i = 0; i < w.cbCompany->count(); ++i) {
    const std::string code = w.cbCompany->itemText(i).toStdString();
    EXPECT_NE(code.rfind("000|", 0), 0u) << code;
    EXPECT_NE(code.rfind("xCompany|", 0), 0u) << code;
  }
  // A chooser answers the connection text, a "|" and the name of the account set. Cut there, the
  // first part goes to FcnStr with its line breaks and the second, "O'B", to the name field.
  const std::string cnn = ".\r\nO'B\r\n\r\nu'\r\np'w\r\n1\r\nO'B\r\n";
  w.ApplyChooserAnswer(cnn + "|O'B");
  w.edNumber->setText("L'2");
  w.edEntity->setText("ent'ity");
  EXPECT_TRUE(w.Save());
  EXPECT_EQ(w.result(), QDialog::Accepted);
  dataset::ClientDataSet ds;
  ds.setData(app::GetDataBySQL("select * from zq_DBList where fid=5", -1));
  ASSERT_TRUE(ds.active() && !ds.isEmpty());
  ds.first();
  const std::vector<std::pair<const char*, std::string>> expected = {
      {"fid", "5"},          {"Fnumber", "L'2"},    {"Fentity", "ent'ity"}, {"FcnStr", cnn},
      {"fname", "O'B"},      {"Fused", "0"},        {"Fvendor", "Ven'dor"}, {"Fversion", "v'1"},
      {"FType", "t'"},       {"FsystemType", "6"},  {"Fdb", "d'b"},         {"FkmType", "3"},
      {"FcyName", "c'y"},    {"Fcybwb", "FCyID='RMB'"}, {"Fy", "y'"},      {"Fm", "m'"},
      {"Fdcdc", "d'c"},      {"Faccount", "a'c"},   {"Fxm", "x'm"},         {"FcompText", "001|O'Neil 甲"},
      {"Fcompnumber", "001"}};
  // The count ties the list above to the table: a column added to zq_DBList fails here until its
  // expected value is listed too.
  ASSERT_EQ(ds.fieldCount(), 21);
  for (const auto& [field, value] : expected) EXPECT_EQ(ds.fieldByName(field).asString(), value) << field;
}

// With the two special companies left, the combo has no item and no current text, and the link
// must still be saved.
TEST_F(LinkTest, NoCompanyStoresEmptyCompanyTexts) {
  exec("delete from zq_Company where Fnumber not in ('000', 'xCompany')");
  TFNewLink w(demoProduct());
  EXPECT_EQ(w.cbCompany->count(), 0);
  w.ApplyChooserAnswer(goodLedger() + "|LEDGER001");
  w.edNumber->setText("L009");
  ASSERT_TRUE(w.Save());
  // In SQL a text joined with null gives null, so "[][]" shows that both columns hold empty texts
  // and not nulls.
  EXPECT_EQ(scalar("select '[' || FcompText || '][' || Fcompnumber || ']' from zq_DBList where Fnumber='L009'"),
            "[][]");
}

// The number passes the window's own checks and is refused by the database. The window must then
// stay open with its input, and the box must give a reason after the fixed opening words, hence
// the test on the length.
TEST_F(LinkTest, ServerRefusalKeepsTheWindowOpen) {
  TFNewLink w(demoProduct());
  w.ApplyChooserAnswer(goodLedger() + "|LEDGER001");
  w.edNumber->setText(QString(60, 'N'));  // longer than the column
  messages->shown.clear();
  EXPECT_FALSE(w.Save());
  EXPECT_NE(w.result(), QDialog::Accepted);
  ASSERT_EQ(messages->texts().size(), 1u);
  EXPECT_EQ(messages->texts()[0].rfind(t::kSaveFailed, 0), 0u) << messages->texts()[0];
  EXPECT_GT(messages->texts()[0].size(), std::string(t::kSaveFailed).size());
  EXPECT_EQ(scalar("select count(*) from zq_DBList"), "0");
}

// The password is masked for display and kept whole in the data: the memo and the grid show
// "******", while cnnText() and the stored row keep the real text, since a masked one could not
// open the ledger. This answer has no "|", so the name "AIS01" has to come out of the text itself.
TEST_F(LinkTest, PasswordIsMaskedWhereverItShows) {
  const std::string cnn = "srv\r\nAIS01\r\n\r\nsa\r\nTopSecret9\r\n0\r\n\r\n\r\n账套一\r\nAIS01";
  TFNewLink k4([] {
    VendorValues v = demoProduct();
    v.systemType = "4";
    return v;
  }());
  k4.ApplyChooserAnswer(cnn);
  EXPECT_EQ(k4.cnnText(), cnn);
  EXPECT_EQ(k4.memoCnn->toPlainText().toStdString().find("TopSecret9"), std::string::npos);
  EXPECT_NE(k4.memoCnn->toPlainText().toStdString().find("******"), std::string::npos);
  EXPECT_EQ(k4.edName->text().toStdString(), "AIS01");
  k4.edNumber->setText("K4");
  ASSERT_TRUE(k4.Save());
  EXPECT_EQ(scalar("select FcnStr from zq_DBList where Fnumber='K4'"), text::trim(cnn));  // stored as is
  // Built after the save, so that the new link is row 0 of its grid.
  TFDBLink links;
  const QAbstractItemModel* m = links.linkGrid()->model();
  // Looks through all columns, as the password could show in any of them. `seen` asks for the mask
  // in at least one, or a grid without the connection text would pass too.
  bool seen = false;
  for (int c = 0; c < m->columnCount(); ++c) {
    const std::string shown = m->index(0, c).data().toString().toStdString();
    EXPECT_EQ(shown.find("TopSecret9"), std::string::npos) << c;
    seen = seen || shown.find("******") != std::string::npos;
  }
  EXPECT_TRUE(seen);
}

TEST_F(LinkTest, ChoosersBuildTheirAnswers) {
  {
    // Written before a chooser runs: the expected texts below hold these users and passwords.
    // Access has a password entry alone, its user being "Admin".
    text::IniFile ini(app::clientIniPath(folder));
    ini.load();
    ini.writeString("LedgerFiles", "KisUser", "kisu");
    ini.writeString("LedgerFiles", "KisPassword", "kispw");
    ini.writeString("LedgerFiles", "AccessPassword", "mdbpw");
    ini.save();
  }
  std::string askedStart, askedFilter, answer;
  // Takes the place of the file dialog: it notes what it was asked and picks the file of the
  // current case, an empty text meaning cancelled.
  linkDialogs().openFile = [&](const std::string&, const std::string& start, const std::string& filter) {
    askedStart = start;
    askedFilter = filter;
    return answer;
  };
  const std::string dblib = folder + "/DBlib";
  // A cancelled dialog (type 3) answers empty without a box. Type 6 takes a file of DBlib with its
  // exact name: the same name one folder higher and "ledger001.fdb" in lower case are both refused
  // with a box. Type 99 has no chooser at all.
  struct Case {
    int type;
    std::string picked;
    std::string result;
    std::string filter;
    std::vector<std::string> boxes;
  } cases[] = {
      {2, "D:\\Data\\ABC.AIS", FileCnnText("D:\\Data\\ABC.AIS", "kisu", "kispw", false) + "|D:\\Data\\ABC.AIS",
       t::kKisFilter, {}},
      {3, "", "", t::kKisFilter, {}},
      {800, "/x/税.mdb", FileCnnText("/x/税.mdb", "Admin", "mdbpw", true) + "|/x/税.mdb", t::kAccessFilter, {}},
      {6, dblib + "/LEDGER001.FDB", DemoLedgerCnnText("LEDGER001") + "|LEDGER001", t::kDemoLedgerFilter, {}},
      {6, folder + "/LEDGER001.FDB", "", t::kDemoLedgerFilter, {t::kDemoLedgerOutside}},
      {6, dblib + "/ledger001.fdb", "", t::kDemoLedgerFilter, {t::kDemoLedgerOutside}},
      {99, "/x", "", "", {}},
  };
  for (const Case& c : cases) {
    answer = c.picked;
    // Cleared so that an empty filter after the call proves that no dialog was opened, as for type
    // 99.
    askedFilter.clear();
    messages->shown.clear();
    EXPECT_EQ(ChooseAccountSet(c.type), c.result) << c.type << " " << c.picked;
    EXPECT_EQ(askedFilter, c.filter) << c.type;
    EXPECT_EQ(messages->texts(), c.boxes) << c.type << " " << c.picked;
  }
  // The start folder depends on the chooser: the home folder for files that may lie anywhere,
  // DBlib for the demo ledgers, which are refused elsewhere.
  ChooseKisFile();
  EXPECT_EQ(askedStart, QDir::homePath().toStdString());
  ChooseDemoLedgerFile();
  EXPECT_EQ(askedStart, dblib);
}

// The whole path of a link: product chosen, window opened, file picked, row saved, link made the
// default. The two hooks play the person, so they must be set before NewLink runs its modal
// window.
TEST_F(LinkTest, DemoLedgerLinkEndToEnd) {
  addProducts();
  linkDialogs().openFile = [&](const std::string&, const std::string&, const std::string&) {
    return folder + "/DBlib/LEDGER001.FDB";
  };
  // Runs inside NewLink. A dialog of another kind is cancelled, and a failed Save is answered as a
  // cancel, so that an error ends in a missing row and not in a hanging test.
  onModal = [&](QDialog* d) {
    auto* w = dynamic_cast<TFNewLink*>(d);
    if (!w) return int(QDialog::Rejected);
    w->ChooseAccountSet();
    w->edNumber->setText("L001");
    screenshot(w, "TFNewLink");
    return w->Save() ? int(QDialog::Accepted) : int(QDialog::Rejected);
  };
  SetLinkPurpose(link_purpose::FormulaFetch);
  TFDBLink w;
  ASSERT_TRUE(w.selectProduct(6));
  w.NewLink();
  // Name and entity were not typed: both come from the picked file LEDGER001. The company is 001,
  // the combo's first.
  EXPECT_EQ(rows("select Fnumber, fname, Fentity, FsystemType, Fcompnumber from zq_DBList"),
            std::vector<std::string>{"L001 LEDGER001 LEDGER001 6 001"});
  ASSERT_TRUE(w.selectLink(0));
  w.SetDefault();
  EXPECT_EQ(usedFlags(), "L001=1");
  // The default must also be found through the lookup module's data set, not just in the window.
  // The answer 6 equals the link's FsystemType.
  EXPECT_EQ(CheckDefaultLink(lookups->CdsDBLIst), 6);
  EXPECT_TRUE(messages->texts().empty());
  const QAbstractItemModel* m = w.linkGrid()->model();
  EXPECT_EQ(m->index(0, 5).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));  // Fused is the sixth column
  screenshot(&w, "TFDBLink");
}

// Both refusals are tried on one dialog, since a failed Confirm leaves it open for another try.
// ServerText stays empty until a connection has worked, so a caller cannot pick up a server that
// failed.
TEST_F(LinkTest, ServerDialogChecksServerAndConnection) {
  TFLinkTo d(ledger_type::K3Sql);
  d.show();
  EXPECT_TRUE(d.sqlAuth->isChecked());
  EXPECT_EQ(d.user->text().toStdString(), "sa");
  EXPECT_EQ(d.password->echoMode(), QLineEdit::Password);
  screenshot(&d, "TFLinkTo");
  struct Case {
    const char* server;
    const char* box;
  } cases[] = {{"  ", t::kServerEmpty}, {"127.0.0.1,1", t::kServerFails}};
  for (const Case& c : cases) {
    d.server->setText(c.server);
    messages->shown.clear();
    d.Confirm();
    EXPECT_EQ(messages->texts(), std::vector<std::string>{c.box});
    EXPECT_TRUE(d.isVisible());
    EXPECT_TRUE(d.ServerText().empty());
  }
}

// The account-set list over a data-access object that answers like a product's server.
class AcctListTest : public app::testing::SessionTest {
 protected:
  // The base comes first, as the session must exist before its data object is replaced. The Qt
  // application must exist before the first window.
  void SetUp() override {
    SessionTest::SetUp();
    app::testing::ensureQtApp();
    obj = std::make_shared<app::testing::FakeDataObj>();
    // The first argument is the connection text, the third the statement; both are kept for the
    // tests. rowsToGive is read at each call, so a test can change it between two windows.
    obj->on("GetDataWithCnn", [this](com::VariantList& a) {
      sqls.push_back(a[2].toStringOr(""));
      texts.push_back(a[0].toStringOr(""));
      return packet(rowsToGive);
    });
    obj->on("CheckCnt", [](com::VariantList&) { return com::Variant(int32_t{1}); });
    obj->on("GetK3Info", [this](com::VariantList&) { return k3Packet(); });
    app::session().DataObj = obj;
    // Fills in and confirms the server dialog that a fetch opens; CheckCnt answers 1, so the
    // connection counts as working.
    app::setModalRunner([this](QDialog* d) {
      if (auto* s = dynamic_cast<TFLinkTo*>(d)) {
        s->server->setText("srv");
        s->password->setText("pw");
        s->Confirm();
        return s->result();
      }
      return int(QDialog::Rejected);
    });
    // The kept server text outlives a window. Left from an earlier test, it would make a type 4
    // list load on showing.
    LastK3ServerText().clear();
  }
  // The runner holds `this`, so it goes before the fixture does.
  void TearDown() override {
    app::setModalRunner(nullptr);
    SessionTest::TearDown();
  }
  // Rows counted from 1: packet(2) gives 001/账套1/AIS01 and 002/账套2/AIS02. The change log is merged
  // so that the rows travel as plain data and not as pending inserts.
  static com::Variant packet(int n) {
    dataset::ClientDataSet ds;
    for (const char* f : {"FAcctNumber", "FAcctName", "FConnectString", "FDBName"})
      ds.fieldDefs().push_back({f, dataset::FieldType::String, 100});
    ds.createDataSet();
    for (int i = 1; i <= n; ++i)
      ds.appendRecord({com::Variant("00" + std::to_string(i)), com::Variant("账套" + std::to_string(i)),
                       com::Variant("x"), com::Variant("AIS0" + std::to_string(i))});
    ds.mergeChangeLog();
    return ds.data();
  }
  static com::Variant k3Packet() {
    dataset::ClientDataSet ds;
    for (const char* f : {"FAcctNumber", "FAcctName", "FServer", "FDBName", "FSysUser", "FSysPwd"})
      ds.fieldDefs().push_back({f, dataset::FieldType::String, 100});
    ds.createDataSet();
    ds.appendRecord({com::Variant("01"), com::Variant("总账"), com::Variant("k3host"), com::Variant("AIS2006"),
                     com::Variant("sys"), com::Variant("spw")});
    ds.mergeChangeLog();
    return ds.data();
  }
  std::shared_ptr<app::testing::FakeDataObj> obj;
  int rowsToGive = 2;
  std::vector<std::string> sqls, texts;
};

// Types 4 and 5 ask for a server and load on the fetch button; type 1 has no such button and lists
// by itself. Type 4 keeps its server afterwards, so a second case of that type would start loaded
// and fail the first Pick.
TEST_F(AcctListTest, PickBuildsTheTextOfEachType) {
  const std::string k4 = ServerCnnText(4, "srv", false, "sa", "pw");
  const std::string u8 = ServerCnnText(5, "srv", false, "sa", "pw");
  struct Case {
    int type;
    bool fetch;
    std::string sql;
    std::string chosen;
  } cases[] = {
      {4, true, t::kK3ListSql, K3SqlCnnText(k4, "AIS02", "账套2")},
      {5, true, t::kU8ListSql, U8CnnText(u8, "AIS02", "账套2")},
      {1, false, "", K3ListedCnnText({"k3host", "AIS2006", "sys", "spw", "总账"})},
  };
  for (const Case& c : cases) {
    sqls.clear();
    TGetAcctList w(c.type);
    w.show();
    EXPECT_EQ(w.fetchButton()->isVisible(), c.fetch);
    if (c.fetch) {
      w.Pick();  // never loaded: nothing
      EXPECT_NE(w.result(), QDialog::Accepted);
      w.FetchAccountSets();
      EXPECT_EQ(sqls, std::vector<std::string>{c.sql});
      // The second row, so that an answer taken from the first one by default would be noticed.
      w.grid()->setCurrentIndex(w.grid()->model()->index(1, 0));
    }
    ASSERT_TRUE(w.loaded()) << c.type;
    if (c.type == 4) testing::saveScreenshot(&w, "TGetAcctList");
    w.Pick();
    EXPECT_EQ(w.result(), QDialog::Accepted) << c.type;
    EXPECT_EQ(w.ChosenCnnText(), c.chosen) << c.type;
  }
}

// A list that was read but has no rows is loaded, yet Pick has nothing to answer and must not
// close the window.
TEST_F(AcctListTest, EmptyListStaysOpenAndTheLastServerIsReadAgain) {
  rowsToGive = 0;
  {
    TGetAcctList w(4);
    w.show();
    EXPECT_TRUE(sqls.empty());  // no server kept yet
    w.FetchAccountSets();
    ASSERT_TRUE(w.loaded());
    w.Pick();
    EXPECT_NE(w.result(), QDialog::Accepted);
  }
  rowsToGive = 1;
  TGetAcctList again(4);
  again.show();
  // One statement from the fetch of the first window, one from showing this one, which did not ask
  // for a server again.
  ASSERT_EQ(sqls.size(), 2u);  // read on showing with the kept server text
  EXPECT_EQ(texts.back(), ServerCnnText(4, "srv", false, "sa", "pw"));
  EXPECT_EQ(again.rowCount(), 1);
  TGetAcctList u8(5);
  u8.show();
  EXPECT_EQ(sqls.size(), 2u);  // only type 4 keeps its server
}

}  // namespace
}  // namespace fis::reports
