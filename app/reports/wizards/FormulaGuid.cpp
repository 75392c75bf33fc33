// The ACCT wizard "公式向导".
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include "ClientDataSet.h"
#include "DataClient.h"
#include "EvaluateFormula.h"
#include "FcompanyList.h"
#include "FormulaContext.h"
#include "FormulaWizards.h"
#include "LedgerLinks.h"
#include "LocalCds.h"
#include "MessageService.h"
#include "ModalValue.h"
#include "SilentAbort.h"
#include "text/Strings.h"

namespace fis::reports {

namespace {
// Editable, so values outside the list can be typed. The initial text is set after the items,
// since adding the first item would put its own text in the field.
QComboBox* choices(QWidget* parent, const QStringList& items, const QString& initial) {
  auto* c = new QComboBox(parent);
  c->setEditable(true);
  c->addItems(items);
  c->setEditText(initial);
  return c;
}
QStringList months() {
  QStringList l;
  for (int i = 1; i <= 12; ++i) l << QString::number(i);
  return l;
}
// The part of a chosen text before its first "-", empty without one.
std::string codeBeforeDash(const QString& t) {
  const int i = t.indexOf(u'-');
  // For example "0---(本位币)" gives "0".
  return i < 0 ? std::string() : text::trim(t.left(i).toStdString());
}
// A chosen "code---name" gives its code; a typed code without "-" stands as it is.
std::string codeOfChoice(const QString& t) {
  // Not fit for periods: "-1" starts with the dash and would give an empty code. Arguments cuts
  // those at the first space instead.
  return t.contains(u'-') ? codeBeforeDash(t) : text::trim(t.toStdString());
}
std::string trimmed(const QString& t) { return text::trim(t.toStdString()); }
bool isEnter(QEvent* e) {
  if (e->type() != QEvent::KeyPress) return false;
  const int k = static_cast<QKeyEvent*>(e)->key();
  return k == Qt::Key_Return || k == Qt::Key_Enter;
}
}  // namespace

// Lays out the seven arguments and the result, sends the keys and focus changes of the arguments
// through eventFilter, and loads the data types from the database last, when all the widgets
// exist.
TFFormulaGuid::TFFormulaGuid(QWidget* parent) : QDialog(parent) {
  setObjectName("FFormulaGuid");
  setWindowTitle("公式向导");
  auto* g = new QGridLayout(this);
  g->addWidget(new QLabel("函数表达式：Acct(    ", this), 0, 0, 1, 3);
  account_ = new QLineEdit(this);
  kind_ = choices(this, {}, {});
  currency_ = choices(this, {"0---(本位币)"}, "0---(本位币)");
  year_ = choices(this, months() << "0" << "-1" << "-2" << "-3", "0");
  // Some entries carry a caption after the number; Arguments keeps only what stands before the
  // first space, so "-1    上期" counts as "-1".
  start_ = choices(this,
                   months() << "0" << "-1" << "-2" << "-3" << "-1    上期" << "-2    前期 " << "-3    ..."
                            << "-4    ..." << "-5    ..." << "-6    ...",
                   "0");
  end_ = choices(this, months() << "0" << "-1" << "-2" << "-3", "0");
  company_ = new QLineEdit(this);
  result_ = new QLineEdit(this);
  result_->setReadOnly(true);
  account_->setObjectName("EdAccount");
  company_->setObjectName("EdCompany");
  auto* bAccount = new QPushButton("...", this);
  auto* bCompany = new QPushButton("...", this);
  const std::pair<const char*, QWidget*> rows[] = {{"科目:", account_},        {"取数类型:", kind_},
                                                   {"货币:", currency_},       {"年份:", year_},
                                                   {"起始期间:", start_},      {"结束期间:", end_},
                                                   {"公司:", company_},        {"计算结果:", result_}};
  // Row 0 holds the heading, so the fields start at row 1. The two pick buttons are placed by
  // fixed numbers, 1 for the account and 7 for the company, and have to follow if this table is
  // reordered.
  int r = 1;
  for (const auto& [caption, w] : rows) {
    g->addWidget(new QLabel(caption, this), r, 0);
    g->addWidget(w, r++, 1);
  }
  g->addWidget(bAccount, 1, 2);
  g->addWidget(bCompany, 7, 2);
  auto* memo = new QPlainTextEdit(this);
  memo->setReadOnly(true);
  memo->setPlainText(
      "总帐科目取数公式: \n         该公式共6个取数参数，科目、类型、币别、年度、起始期间和结束期间。取数出错显示空值\n。");
  memo->setMaximumHeight(80);
  g->addWidget(memo, r++, 0, 1, 3);
  ok_ = new QPushButton("确认", this);
  auto* cancel = new QPushButton("取消", this);
  // Keeps Enter free for eventFilter, which uses it to step from field to field.
  for (auto* b : {bAccount, bCompany, ok_, cancel}) b->setAutoDefault(false);
  g->addWidget(ok_, r, 1, Qt::AlignRight);
  g->addWidget(cancel, r, 2);
  for (QWidget* w : {static_cast<QWidget*>(account_), static_cast<QWidget*>(kind_), static_cast<QWidget*>(currency_),
                     static_cast<QWidget*>(year_), static_cast<QWidget*>(start_), static_cast<QWidget*>(end_),
                     static_cast<QWidget*>(company_)})
    w->installEventFilter(this);
  connect(bAccount, &QPushButton::clicked, this, [this] { app::guarded([this] { PickAccountRange(); }); });
  connect(bCompany, &QPushButton::clicked, this, [this] { app::guarded([this] { PickCompanyNumber(); }); });
  connect(ok_, &QPushButton::clicked, this, [this] { Confirm(); });
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  app::guarded([this] {
    dataset::ClientDataSet kinds;
    kinds.setData(app::GetDataBySQL("select FgetType,FName from zq_GetAcctDataType", -1));
    if (kinds.active())
      for (kinds.first(); !kinds.eof(); kinds.next())
        kind_->addItem(QString::fromStdString(text::trim(kinds.field(0).asString()) + "---" +
                                              text::trim(kinds.field(1).asString())));
    // Only the code of the first type is shown, without its name; codeOfChoice passes such a bare
    // code through unchanged.
    if (kind_->count() > 0) kind_->setEditText(QString::fromStdString(codeBeforeDash(kind_->itemText(0))));
  });
}

// Gathers the fields in the fixed order account, type, currency, year, start, end, company.
// Evaluate and Confirm both use it, so the result shown is computed from the same arguments that
// go into the formula.
std::string TFFormulaGuid::Arguments() const {
  // Periods such as "-1    上期" keep their number.
  auto period = [](const QComboBox* c) { return trimmed(c->currentText().trimmed().section(u' ', 0, 0)); };
  return text::join({trimmed(account_->text()), codeOfChoice(kind_->currentText()),
                     codeOfChoice(currency_->currentText()), period(year_), period(start_), period(end_),
                     trimmed(company_->text())},
                    ",");
}

bool TFFormulaGuid::Evaluate() {
  // A company of its own is read as named; XCOMPANY stands for the formula context's company,
  // which the caller sets to the company it works for.
  try {
    // The arguments are passed bare here, while Confirm puts them into the cell formula as one
    // quoted text.
    result_->setText(QString::fromStdString(EvaluateFormula("ACCT(" + Arguments() + ")")));
    return true;
  } catch (const std::exception& e) {
    // Clears the old result, so that it does not stand beside arguments it was not computed from.
    result_->clear();
    app::ShowErrorMsg(e.what());
    return false;
  }
}

// Sets formula before closing, and without evaluating it first. When the dialog is cancelled this
// does not run, and formula keeps the text it was given.
void TFFormulaGuid::Confirm() {
  formula = "=Acct(\"" + Arguments() + "\")";
  accept();
}

// The range dialog leaves a code or "from:to" in AccountText, which outlives it and can be read
// after the delete.
void TFFormulaGuid::PickAccountRange() {
  auto* d = new TfGetAccount(this);
  app::runModal(d);
  delete d;
  account_->setText(QString::fromStdString(AccountText()));
}

// An empty pick keeps the company chosen before, and the field then shows that one.
void TFFormulaGuid::PickCompanyNumber() {
  const std::string c = PickCompany(this);
  if (!c.empty()) ChosenCompany() = c;
  company_->setText(QString::fromStdString(ChosenCompany()));
}

// Leaving the company field computes the result; the event still goes on to the base class. Enter
// opens the picker in an empty account or company field and otherwise moves on, and is swallowed
// in each case.
bool TFFormulaGuid::eventFilter(QObject* o, QEvent* e) {
  if (o == company_ && e->type() == QEvent::FocusOut) Evaluate();
  if (!isEnter(e)) return QDialog::eventFilter(o, e);
  if (o == account_ && account_->text().trimmed().isEmpty()) {
    app::guarded([this] { PickAccountRange(); });
    return true;
  }
  if (o == company_ && company_->text().trimmed().isEmpty()) {
    app::guarded([this] { PickCompanyNumber(); });
    return true;
  }
  // Moving to the confirm button takes the focus from the company field, which triggers Evaluate,
  // so the result is visible before the user confirms.
  if (o == company_)
    ok_->setFocus();
  else
    focusNextChild();
  return true;
}

// Returns false with formula untouched when there is no default link or its connection fails the
// check. True means the wizard was shown, whether or not it was confirmed.
bool RunAcctWizardOnDefaultLink(std::string& formula, QWidget* parent) {
  dataset::ClientDataSet own;
  if (CheckDefaultLink(FreshLinks(own)) == 0) return false;
  const std::string cnn = GetDefaultConnStr();
  if (!app::CheckCnt(cnn)) {
    app::ShowInfoMsg("连接不正确");
    return false;
  }
  // Has to be set before the wizard opens, because the account tree and the account lookup query
  // the ledger over this connection.
  app::session().CurCnnStr = cnn;
  RunAcctWizard(formula, parent);
  return true;
}

// The answer can be false only for the ACCT wizard, which needs a working ledger link; the other
// one is opened directly.
bool RunFormulaWizard(bool acct, std::string& formula, QWidget* parent) {
  if (acct) return RunAcctWizardOnDefaultLink(formula, parent);
  RunGettWizard(formula, parent);
  return true;
}

// formula goes in and comes out through the dialog's field, so a cancelled wizard hands back the
// text it received. It is copied before the dialog is deleted.
void RunAcctWizard(std::string& formula, QWidget* parent) {
  auto* d = new TFFormulaGuid(parent);
  d->formula = formula;
  app::runModal(d);
  formula = d->formula;
  delete d;
}

}  // namespace fis::reports
