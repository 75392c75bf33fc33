/*
 * Lists a ledger product's account sets in a grid and turns the chosen row into a connection text.
 * The rows come either from the data-access server's own list or from a query over a product
 * server's text, and both ways end in setRows, which fills the dataset behind the grid. Pick reads
 * the chosen record from that dataset, builds the text for the product type and accepts the
 * dialog, so the caller takes the text only after an accepted run.
 */
#include "GetAcctList.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include "CdsTableModel.h"
#include "ConnText.h"
#include "DataClient.h"
#include "FLinkTo.h"
#include "LedgerLinks.h"
#include "LinkTexts.h"
#include "ModalValue.h"
#include "SilentAbort.h"
#include "text/Strings.h"

namespace fis::reports {

namespace t = link_texts;

namespace {
struct Column {
  const char* field;
  const char* caption;
};
constexpr Column kColumns[] = {{"FAcctNumber", "帐套编号"}, {"FAcctName", "帐套名称"}, {"FDBName", "对应数据库"}};

std::string fieldText(dataset::ClientDataSet& ds, const char* name) {
  dataset::Field* f = ds.findField(name);
  return f ? f->value().toStringOr("") : "";
}
}  // namespace

TGetAcctList::TGetAcctList(int systemType, QWidget* parent) : QDialog(parent), type_(systemType) {
  setObjectName("GetAcctList");
  setWindowTitle(t::kAcctListCaption);
  auto* lay = new QVBoxLayout(this);
  grid_ = new QTableView(this);
  grid_->setObjectName("DBGrid1");
  grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
  grid_->setSelectionMode(QAbstractItemView::SingleSelection);
  grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid_->verticalHeader()->setDefaultSectionSize(22);
  model_ = new app::CdsTableModel(rows_, this);
  model_->setReadOnly(true);
  grid_->setModel(model_);
  lay->addWidget(grid_);
  auto* buttons = new QHBoxLayout;
  btnFetch_ = new QPushButton(t::kBtnFetch, this);
  btnFetch_->setObjectName("BtnFetch");
  // Only these two types are read over a server text; the K3Listed list loads without one, so it
  // has nothing to ask for.
  btnFetch_->setVisible(systemType == ledger_type::K3Sql || systemType == ledger_type::U8);
  btnPick_ = new QPushButton(t::kBtnPick, this);
  btnPick_->setObjectName("BtnPick");
  buttons->addWidget(btnFetch_);
  buttons->addStretch();
  buttons->addWidget(btnPick_);
  lay->addLayout(buttons);
  connect(btnFetch_, &QPushButton::clicked, this, [this] { app::guarded([this] { FetchAccountSets(); }); });
  connect(btnPick_, &QPushButton::clicked, this, [this] { app::guarded([this] { Pick(); }); });
  connect(grid_, &QTableView::doubleClicked, this, [this] { app::guarded([this] { Pick(); }); });
  resize(560, 360);
}

// Only the first showing loads, so showing the dialog again keeps its rows. K3Listed is fetched at
// once, K3Sql only when a server text is remembered, and U8 waits for the button.
void TGetAcctList::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  if (shownOnce_) return;
  shownOnce_ = true;
  app::guarded([this] {
    if (type_ == ledger_type::K3Listed) LoadK3Info();
    else if (type_ == ledger_type::K3Sql && !LastK3ServerText().empty()) LoadFromServer(LastK3ServerText());
  });
}

void TGetAcctList::setRows(const com::Variant& packet) {
  rows_.close();
  rows_.setData(packet);
  loaded_ = rows_.active();
  model_->refresh(true);
  if (!rows_.active()) return;
  QStringList captions;
  for (int c = 0; c < rows_.fieldCount(); ++c) {
    QString cap;
    for (const Column& k : kColumns)
      if (text::sameText(rows_.field(c).fieldName(), k.field)) cap = k.caption;
    captions << cap;
    // A field without a caption is hidden, not dropped: Pick still reads FServer, FSysUser and
    // FSysPwd from the dataset.
    grid_->setColumnHidden(c, cap.isEmpty());
  }
  model_->setCaptions(captions);
  model_->refresh(true);
  grid_->horizontalHeader()->setStretchLastSection(true);
  if (model_->rowCount() > 0) grid_->selectRow(0);
}

void TGetAcctList::LoadK3Info() { setRows(app::GetK3Info()); }

void TGetAcctList::LoadFromServer(const std::string& serverText) {
  // Kept because Pick builds the K3Sql and U8 texts from it; only the K3Sql text is also
  // remembered for later dialogs.
  serverText_ = serverText;
  if (type_ == ledger_type::K3Sql) LastK3ServerText() = serverText;
  setRows(app::GetDataWithCnn(serverText, type_ == ledger_type::K3Sql ? t::kK3ListSql : t::kU8ListSql));
}

void TGetAcctList::FetchAccountSets() {
  auto* dlg = new TFLinkTo(type_, this);
  const bool ok = app::runModal(dlg) == QDialog::Accepted;
  // Read before the dialog is deleted. A cancelled dialog leaves the present list as it was.
  const std::string text = dlg->ServerText();
  delete dlg;
  if (ok) LoadFromServer(text);
}

int TGetAcctList::rowCount() const { return rows_.active() ? rows_.recordCount() : 0; }

void TGetAcctList::Pick() {
  if (!loaded_) return;
  if (rows_.isEmpty()) return;
  const QModelIndex cur = grid_->currentIndex();
  // Grid rows count from 0 and records from 1, so row 2 is record 3; with no current cell the
  // first record is taken.
  rows_.setRecNo(cur.isValid() ? cur.row() + 1 : 1);
  const std::string db = fieldText(rows_, "FDBName"), acct = fieldText(rows_, "FAcctName");
  switch (type_) {
    case ledger_type::K3Listed:
      chosen_ = K3ListedCnnText({fieldText(rows_, "FServer"), db, fieldText(rows_, "FSysUser"),
                                 fieldText(rows_, "FSysPwd"), acct});
      break;
    case ledger_type::K3Sql: chosen_ = K3SqlCnnText(serverText_, db, acct); break;
    default: chosen_ = U8CnnText(serverText_, db, acct); break;
  }
  accept();
}

}  // namespace fis::reports
