// The wizards on the demo: the ACCT text, its 计算结果 against fiscana-formula, the account picker
// and tree on the demo ledger, the GETT lookups and checks.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QTableWidget>
#include <QTreeWidget>

#include "ClientDataSet.h"
#include "DataClient.h"
#include "FormulaContext.h"
#include "FormulaWizards.h"
#include "LedgerLinks.h"
#include "ReportsDemoFixture.h"

namespace fis::reports::testing {
namespace {

class Wizards : public ReportsDemoTest {
 protected:
  // The default link has to be found before its connection text can be asked for, and the pickers
  // read the ledger through that text in CurCnnStr. AccountText is shared by the whole program, so
  // it is emptied here lest one test see the pick of another.
  void SetUp() override {
    ReportsDemoTest::SetUp();
    dataset::ClientDataSet links;
    links.setData(app::GetDataBySQL("select * from zq_DBList", -1));
    ASSERT_EQ(CheckDefaultLink(links), 6);
    app::session().CurCnnStr = GetDefaultConnStr();
    FormulaCompany = "001";
    SetFormulaPeriod(2006, 12);
    AccountText().clear();
  }
  // Runs the command-line evaluator on the same demo folder, with the period fixed to the 2006-12
  // that SetUp gives the wizards. Standard output is all it reads, so a program that does not
  // start yields an empty string; callers have to check for that.
  std::string fiscanaFormula(const std::string& company, const std::string& f) {
    QProcess p;
    p.start(QString::fromStdString(std::string(std::getenv("FISCANA_BIN")) + "/fiscana-formula"),
            {"--config", QString::fromStdString(folder), "--company", QString::fromStdString(company), "--year",
             "2006", "--month", "12", QString::fromStdString(f)});
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed().toStdString();
  }
  // The kind is found by the start of its entry, so "05" is enough whatever note follows the code.
  // It returns void because gtest's ASSERT macros need that, and a failed one leaves only this
  // helper, not the test that called it.
  static void fill(TFFormulaGuid& w, const char* account, const char* kind, const char* year, const char* p1,
                   const char* p2, const char* company) {
    w.account()->setText(account);
    const int k = w.kind()->findText(kind, Qt::MatchStartsWith);
    ASSERT_GE(k, 0) << kind;
    w.kind()->setCurrentIndex(k);
    w.year()->setEditText(year);
    w.startPeriod()->setEditText(p1);
    w.endPeriod()->setEditText(p2);
    w.company()->setText(company);
  }
};

TEST_F(Wizards, AcctTextFromTheChosenParts) {
  TFFormulaGuid w;
  EXPECT_EQ(w.kind()->currentText().toStdString(), "01");  // the first code
  // An entry carries its note after the code; only the "0" before the dashes may reach the
  // formula, as its third part shows below.
  EXPECT_EQ(w.currency()->currentText().toStdString(), "0---(本位币)");
  fill(w, "1001", "01---", "0", "1", "12", "001");
  w.Confirm();
  EXPECT_EQ(w.formula, "=Acct(\"1001,01,0,0,1,12,001\")");
  // Parts are trimmed; a period chosen with its note keeps the number.
  fill(w, " 1001:1012 ", "05", "-1", "-1    上期", "-1", " XCOMPANY ");
  // The parts stand in the order account, kind, currency, year, first period, last period,
  // company. The currency was not touched and still gives "0".
  EXPECT_EQ(w.Arguments(), "1001:1012,05,0,-1,-1,-1,XCOMPANY");
}

// The hook changes the account in the open dialog and then rejects it, so a wizard that wrote its
// fields back without 确认 would be caught. The cast holds because the runner gets the very dialog
// that RunAcctWizard opened.
TEST_F(Wizards, CancelledAcctWizardLeavesTheText) {
  std::string formula = "=Acct(\"1002,05,0,0,0,0,001\")";
  onModal = [](QDialog* d) {
    static_cast<TFFormulaGuid*>(d)->account()->setText("9999");
    return int(QDialog::Rejected);
  };
  RunAcctWizard(formula, nullptr);
  EXPECT_EQ(formula, "=Acct(\"1002,05,0,0,0,0,001\")");
  EXPECT_EQ(modalShown, std::vector<std::string>{"FFormulaGuid"});
}

// Sends the same arguments down two routes, the wizard and the separate program, and compares the
// figures as text. In the fourth case XCOMPANY stands for the window's company, so both routes
// must use 002, which the program is told through --company.
TEST_F(Wizards, ResultEqualsFiscanaFormula) {
  struct Case {
    const char *account, *kind, *company, *windowCompany;
  };
  for (const Case& c : std::vector<Case>{{"1001:1012", "05", "001", "001"},
                                        {"1122", "05", "001", "001"},
                                        {"1001:1012", "05", "002", "001"},
                                        {"1001:1012", "05", "XCOMPANY", "002"},
                                        {"6001", "0", "001", "001"}}) {
    SCOPED_TRACE(std::string(c.account) + " " + c.kind + " " + c.company);
    FormulaCompany = c.windowCompany;
    TFFormulaGuid w;
    fill(w, c.account, c.kind, "0", "0", "0", c.company);
    ASSERT_TRUE(w.Evaluate());
    const std::string expected = fiscanaFormula(c.windowCompany, "ACCT(\"" + w.Arguments() + "\")");
    // Without this, two empty answers would count as a match and the comparison would prove
    // nothing.
    EXPECT_FALSE(expected.empty());
    EXPECT_EQ(w.result()->text().toStdString(), expected);
  }
  // The demo's figure: 货币资金 of 002 at 2006-12.
  FormulaCompany = "002";
  // The comparison above shows only that both routes agree; this fixed figure also ties the wizard
  // to the demo's data.
  TFFormulaGuid w;
  fill(w, "1001:1012", "05", "0", "0", "0", "XCOMPANY");
  ASSERT_TRUE(w.Evaluate());
  EXPECT_EQ(w.result()->text().toStdString(), "50000");
}

// An unknown company makes the evaluation fail. Evaluate has to turn that into a message and a
// false answer with an empty result, and let no exception out.
TEST_F(Wizards, AFailedEvaluationIsReportedAndTheWizardStays) {
  TFFormulaGuid w;
  fill(w, "1001", "05", "0", "0", "0", "NOSUCH");
  EXPECT_FALSE(w.Evaluate());
  EXPECT_FALSE(shownTexts().empty());
  EXPECT_TRUE(w.result()->text().isEmpty());
}

TEST_F(Wizards, RangePickerOnTheDemoLedger) {
  dataset::ClientDataSet second;
  // The second-level code is taken from the ledger itself, so the test does not depend on how the
  // demo numbers the accounts below 1002.
  second.setData(app::GetDataWithCnn(app::session().CurCnnStr,
                                     "select FNumber from t_Account where FLevel = 2 and FNumber like '1002%' order by FNumber"));
  ASSERT_TRUE(second.active() && !second.eof());
  const std::string child = second.field(0).asString();
  struct Case {
    std::string from, to;
    bool ok;
    std::string text;
  };
  // In the last row the code contains a quote. It has to reach the ledger as plain text and come
  // back as an unknown account, not break the query.
  for (const Case& c : std::vector<Case>{{"1002", "1001", true, "1001:1002"},
                                        {"1001", "", true, "1001"},
                                        {"1001", "1001", true, "1001"},
                                        {"", "1001", false, "科目代码不允许为空。"},
                                        {"1999", "1001", false, "起始科目代码不存在。"},
                                        {"1001", "1999", false, "终止科目代码不存在。"},
                                        {"1001", child, false, "科目不为同级"},
                                        {"1'01", "1001", false, "起始科目代码不存在。"}}) {
    SCOPED_TRACE(c.from + " .. " + c.to);
    // Messages pile up over the test, so they are cleared for each case; otherwise the exact
    // comparison below would also see those of earlier rows.
    messages->shown.clear();
    // The marker tells a refused range, which must leave the last answer standing, from one that
    // empties it.
    AccountText() = "<before>";
    TfGetAccount p;
    p.fromCode()->setText(QString::fromStdString(c.from));
    p.toCode()->setText(QString::fromStdString(c.to));
    EXPECT_EQ(p.Confirm(), c.ok);
    if (c.ok) {
      EXPECT_EQ(AccountText(), c.text);
      EXPECT_TRUE(shownTexts().empty());
    } else {
      EXPECT_EQ(AccountText(), "<before>");
      EXPECT_EQ(shownTexts(), std::vector<std::string>{c.text});
    }
  }
}

TEST_F(Wizards, AccountTreeOfTheDemoLedger) {
  TFAcount_h t;
  ASSERT_EQ(t.pages()->count(), 6);
  EXPECT_EQ(t.pages()->tabText(0).toStdString(), "资产");
  QTreeWidgetItem* root = t.tree()->topLevelItem(0);
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->text(0).toStdString(), "资产");
  EXPECT_TRUE(root->isExpanded());
  QTreeWidgetItem* cash = nullptr;
  // The blank after 1001 belongs to the search: captions are code, blank, name, so it keeps out
  // longer codes such as 100101.
  for (int i = 0; i < root->childCount(); ++i)
    if (root->child(i)->text(0).startsWith("1001 ")) cash = root->child(i);
  ASSERT_NE(cash, nullptr);
  EXPECT_EQ(cash->text(0).toStdString(), "1001 库存现金");
  screenshot(&t, "wizard_account_tree");
  t.tree()->setCurrentItem(cash);
  // The item's caption is "1001 库存现金", but only the code may arrive in AccountText.
  t.Take();
  EXPECT_EQ(AccountText(), "1001");
  TFAcount_h again;
  // Changing the page has to fill the tree for that account class before tree() is asked again;
  // the next lines read it straight away.
  again.pages()->setCurrentIndex(1);  // 负债
  ASSERT_NE(again.tree()->topLevelItem(0), nullptr);
  EXPECT_GT(again.tree()->topLevelItem(0)->childCount(), 0);
  // AccountText still holds "1001" from the first dialog. Cancelling empties it, unlike a refused
  // range in the picker, which keeps the old answer.
  again.Cancel();
  EXPECT_EQ(AccountText(), "");
}

TEST_F(Wizards, GettChecksTheLoadedLists) {
  TFGetTguid w;
  w.field(TFGetTguid::Tables)->setText("BALANCE");
  EXPECT_FALSE(w.Confirm());  // typed by hand, the table list never loaded
  EXPECT_EQ(shownTexts(), std::vector<std::string>{"报表选择错误"});
  // A list whose prerequisite is empty moves the focus there.
  w.field(TFGetTguid::Tables)->clear();
  w.show();
  // Columns needs the table and the item; both are empty, and the focus goes to the first of them.
  EXPECT_FALSE(w.Lookup(TFGetTguid::Columns));
  EXPECT_EQ(w.focusWidget(), w.field(TFGetTguid::Tables));
  // Each list in turn.
  ASSERT_TRUE(w.Lookup(TFGetTguid::Tables));
  EXPECT_EQ(w.status()->text().toStdString(), "数据表   ");
  EXPECT_EQ(w.grid()->horizontalHeaderItem(0)->text().toStdString(), "表代码");
  int balance = -1;
  // The query names no order, so the row of BALANCE is searched for instead of being assumed.
  for (int r = 0; r < w.grid()->rowCount(); ++r)
    if (w.grid()->item(r, 0)->text() == "BALANCE") balance = r;
  ASSERT_GE(balance, 0);
  w.PickRow(balance);
  EXPECT_EQ(w.field(TFGetTguid::Tables)->text().toStdString(), "BALANCE");
  ASSERT_TRUE(w.Lookup(TFGetTguid::Items));
  ASSERT_GT(w.grid()->rowCount(), 0);
  w.PickRow(0);
  ASSERT_TRUE(w.Lookup(TFGetTguid::Columns));
  EXPECT_EQ(w.status()->text().toStdString(), "类型表   ");
  ASSERT_GT(w.grid()->rowCount(), 0);
  // BALANCE was picked as a "数据报表", and the added row "xTime" belongs to the type "预算表" alone.
  for (int r = 0; r < w.grid()->rowCount(); ++r) EXPECT_NE(w.grid()->item(r, 0)->text(), "xTime");
  w.PickRow(0);
  ASSERT_TRUE(w.Lookup(TFGetTguid::Companies));
  EXPECT_EQ(w.grid()->horizontalHeaderItem(1)->text().toStdString(), "公司名称");
  for (int r = 0; r < w.grid()->rowCount(); ++r) EXPECT_NE(w.grid()->item(r, 0)->text(), "000");
  // The company is typed, not picked: once its list is loaded, Confirm compares only the text.
  w.field(TFGetTguid::Companies)->setText("001");
  screenshot(&w, "wizard_gett");
  const std::string item = w.field(TFGetTguid::Items)->text().toStdString();
  const std::string column = w.field(TFGetTguid::Columns)->text().toStdString();
  // Checks ignore case; a company not in the list is refused.
  w.field(TFGetTguid::Tables)->setText("balance");
  w.field(TFGetTguid::Companies)->setText("009");
  messages->shown.clear();
  EXPECT_FALSE(w.Confirm());
  // The lists are checked in enum order and Companies is last, so this message also shows that the
  // lower-case "balance" got through the table check.
  EXPECT_EQ(shownTexts(), std::vector<std::string>{"公司选择错误"});
  w.field(TFGetTguid::Companies)->setText(" 001 ");
  w.month()->setEditText("12");
  EXPECT_TRUE(w.Confirm());
  // The text keeps the typed "balance" while the blanks around 001 are gone. The year was never
  // set and gives its starting "0".
  EXPECT_EQ(w.formula, "gett(\"balance," + item + "," + column + ",001,0,12\")");
}

// The opposite of the ACCT wizard: cancelling here wipes the caller's formula instead of keeping
// it.
TEST_F(Wizards, CancelledGettEmptiesTheFormula) {
  std::string formula = "=gett(\"BALANCE,1,QM,001,0,0\")";
  onModal = [](QDialog* d) {
    // Cancel is called as the button would call it; the hook must still return Rejected, since
    // RunGettWizard goes by the runner's answer.
    static_cast<TFGetTguid*>(d)->Cancel();
    return int(QDialog::Rejected);
  };
  RunGettWizard(formula, nullptr);
  EXPECT_EQ(formula, "");
}

TEST_F(Wizards, Pictures) {
  TFFormulaGuid a;
  fill(a, "1001:1012", "05", "0", "0", "0", "001");
  a.Evaluate();
  screenshot(&a, "wizard_acct");
  TfGetAccount p;
  p.fromCode()->setText("1001");
  p.toCode()->setText("1012");
  screenshot(&p, "wizard_account_range");
  // The figure of 1001:1012 for company 001 at 2006-12, the period set by SetUp; it confirms that
  // the picture saved above shows a computed result.
  EXPECT_EQ(a.result()->text().toStdString(), "120000");
}

}  // namespace
}  // namespace fis::reports::testing
