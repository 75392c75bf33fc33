/*
 * Collects the data of one new link and inserts it as a zq_DBList row. The connection text comes
 * from the chooser for the product's system type: ChooseAccountSet passes the answer to
 * ApplyChooserAnswer, which fills the fields and keeps the full text in cnnText_. Save checks the
 * entries, joins them with the product values copied at construction and sends the insert. The
 * window closes only when the server has taken it.
 */
#include "FNewLink.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "ClientDataSet.h"
#include "DataClient.h"
#include "DataSetHelpers.h"
#include "LedgerLinks.h"
#include "LinkTexts.h"
#include "LocalCds.h"
#include "MessageService.h"
#include "PickLists.h"
#include "ServerWrite.h"
#include "SilentAbort.h"
#include "text/Strings.h"

namespace fis::reports {

namespace t = link_texts;

namespace {
// Text that is not a number gives 0, so a product without a readable system type still opens the
// window with type_ 0.
int toInt(const std::string& s) {
  try {
    return std::stoi(text::trim(s));
  } catch (const std::exception&) {
    return 0;
  }
}

// Compares trimmed and without regard to case, so "ab1" counts as used when the table holds "AB1
// ". The numbers are read afresh at each call, which lets Save see links stored since the window
// opened.
bool numberUsed(const std::string& number) {
  dataset::ClientDataSet ds;
  app::OpenDataSetBySQL(ds, "select Fnumber from zq_DBList");
  if (!ds.active()) return false;
  const QString n = QString::fromStdString(number);
  for (ds.first(); !ds.eof(); ds.next())
    if (QString::fromStdString(text::trim(ds.field(0).value().toStringOr(""))).compare(n, Qt::CaseInsensitive) == 0)
      return true;
  return false;
}

// One above the highest fid: 41 gives 42. On an empty table max() still returns a row, but with a
// null in it, and numbering starts at 1.
long long nextFid() {
  dataset::ClientDataSet ds;
  app::OpenDataSetBySQL(ds, "select max(fid) as FMAX from zq_DBList");
  if (!ds.active() || ds.isEmpty()) return 1;
  ds.first();
  const com::Variant v = ds.field(0).value();
  return v.isEmptyOrNull() ? 1 : v.toInt64() + 1;
}
}  // namespace

TFNewLink::TFNewLink(const VendorValues& product, QWidget* parent)
    : QDialog(parent), product_(product), type_(toInt(product.systemType)) {
  setObjectName("FNewLink");
  setWindowTitle(t::kNewLinkCaption);
  auto* lay = new QVBoxLayout(this);
  auto* g = new QGridLayout;
  edName = new QLineEdit(this);
  edName->setObjectName("EdName");
  btnChoose = new QPushButton("...", this);
  btnChoose->setObjectName("BtnChoose");
  btnChoose->setFixedWidth(32);
  auto* nameRow = new QHBoxLayout;
  nameRow->addWidget(edName);
  nameRow->addWidget(btnChoose);
  g->addWidget(new QLabel(t::kNameLabel, this), 0, 0);
  g->addLayout(nameRow, 0, 1);
  edEntity = new QLineEdit(this);
  edEntity->setObjectName("EdEntity");
  g->addWidget(new QLabel(t::kEntityLabel, this), 1, 0);
  g->addWidget(edEntity, 1, 1);
  edNumber = new QLineEdit(this);
  edNumber->setObjectName("EdNumber");
  g->addWidget(new QLabel(t::kNumberLabel, this), 2, 0);
  g->addWidget(edNumber, 2, 1);
  cbCompany = new QComboBox(this);
  cbCompany->setObjectName("CbCompany");
  g->addWidget(new QLabel(t::kCompanyLabel, this), 3, 0);
  g->addWidget(cbCompany, 3, 1);
  memoCnn = new QPlainTextEdit(this);
  memoCnn->setObjectName("MemoCnn");
  memoCnn->setReadOnly(true);  // the text is chosen, never typed; it shows the password masked
  g->addWidget(new QLabel(t::kCnnLabel, this), 4, 0, Qt::AlignTop);
  g->addWidget(memoCnn, 4, 1);
  lay->addLayout(g);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  btnSave = new QPushButton(t::kBtnSave, this);
  btnSave->setObjectName("BtnSave");
  buttons->addWidget(btnSave);
  lay->addLayout(buttons);
  connect(btnChoose, &QPushButton::clicked, this, [this] { app::guarded([this] { ChooseAccountSet(); }); });
  connect(btnSave, &QPushButton::clicked, this, [this] { app::guarded([this] { Save(); }); });
  resize(520, 380);

  // Runs after the widgets are built, since the query's rows go straight into cbCompany. The text
  // of the chosen entry is what Save stores as the company.
  app::guarded([this] {
    dataset::ClientDataSet companies;
    app::OpenDataSetBySQL(companies, lookup_sql::RealCompanies());
    FillCodeNameCombo(companies, cbCompany);
  });
}

// The reports:: prefix is needed: inside the class the bare name would find this member and not
// the free function.
void TFNewLink::ChooseAccountSet() { ApplyChooserAnswer(reports::ChooseAccountSet(type_, this)); }

// A cancelled chooser changes nothing, so an earlier choice stays in place. The memo gets the
// masked text, so the text to store must be taken from cnnText_ and never read back from the memo.
void TFNewLink::ApplyChooserAnswer(const std::string& answer) {
  const LinkChoice c = ApplyChoice(type_, answer);
  if (!c.ok) return;
  cnnText_ = c.cnnText;
  edName->setText(QString::fromStdString(c.name));
  edEntity->setText(QString::fromStdString(c.entity));
  memoCnn->setPlainText(QString::fromStdString(MaskedCnnText(c.cnnText)));
}

// Returns false in every case, so that Save can show the message, set the focus and leave in one
// statement.
bool TFNewLink::refuse(const char* message, QWidget* field) {
  app::ShowErrorMsg(message);
  field->setFocus();
  return false;
}

bool TFNewLink::Save() {
  const std::string number = text::trim(edNumber->text().toStdString());
  const std::string name = text::trim(edName->text().toStdString());
  if (number.empty()) return refuse(t::kNumberEmpty, edNumber);
  if (numberUsed(number)) return refuse(t::kNumberUsed, edNumber);
  if (name.empty()) return refuse(t::kNameEmpty, edName);
  // A name typed by hand is not enough, as only a chooser fills cnnText_. The focus goes to the
  // name field, which has the chooser button beside it.
  if (text::trim(cnnText_).empty()) return refuse(t::kNoAccountSet, edName);

  NewLinkRow row;
  // Taken after all checks, just before the insert, so a refused attempt uses up no number.
  row.fid = nextFid();
  row.number = number;
  row.entity = edEntity->text().toStdString();
  row.cnnText = cnnText_;
  row.name = name;
  row.vendor = product_.vendor;
  row.version = product_.version;
  row.type = product_.type;
  row.systemType = product_.systemType;
  row.db = product_.db;
  row.kmType = product_.kmType;
  row.cyName = product_.cyName;
  row.cybwb = product_.cybwb;
  row.y = product_.y;
  row.m = product_.m;
  row.dcdc = product_.dcdc;
  row.account = product_.account;
  row.xm = product_.xm;
  // An index of -1 means no company is selected and gives the empty compText.
  row.compText = cbCompany->currentIndex() >= 0 ? cbCompany->currentText().toStdString() : std::string();
  std::string refusal;
  if (!WriteOrRefusal("SQLCmd", {com::Variant(InsertLinkSql(row))}, refusal)) {
    app::ShowErrorMsg(t::kSaveFailed + refusal);
    return false;
  }
  accept();
  return true;
}

}  // namespace fis::reports
