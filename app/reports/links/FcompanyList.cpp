/*
 * Lets the user pick one company from the shared list in LocalCds and returns its number. The
 * button, a double click and Enter all lead to Take, which copies the number into chosen_ and
 * accepts. PickCompany runs the dialog and reads the choice before it deletes the window.
 */
#include "FcompanyList.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include "CdsTableModel.h"
#include "LinkTexts.h"
#include "LocalCds.h"
#include "ModalValue.h"
#include "SilentAbort.h"

namespace fis::reports {

TFcompanyList::TFcompanyList(QWidget* parent) : QDialog(parent) {
  setObjectName("FcompanyList");
  setWindowTitle(link_texts::kCompanyListCaption);
  // Tested before the model is built, because the model is bound directly to a data set inside
  // LocalCds.
  if (!LocalCds) throw std::runtime_error("the lookup data module is not made");
  auto* lay = new QVBoxLayout(this);
  grid_ = new QTableView(this);
  grid_->setObjectName("DBGrid1");
  grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
  grid_->setSelectionMode(QAbstractItemView::SingleSelection);
  grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid_->verticalHeader()->setDefaultSectionSize(22);
  grid_->horizontalHeader()->setStretchLastSection(true);
  model_ = new app::CdsTableModel(LocalCds->cds_Comp, this);
  model_->setReadOnly(true);
  model_->setCaptions({"公司代码", "公司名称"});
  grid_->setModel(model_);
  lay->addWidget(grid_);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  auto* ok = new QPushButton("OK", this);
  ok->setObjectName("BtnOk");
  buttons->addWidget(ok);
  lay->addLayout(buttons);
  connect(ok, &QPushButton::clicked, this, [this] { app::guarded([this] { Take(); }); });
  connect(grid_, &QTableView::doubleClicked, this, [this] { app::guarded([this] { Take(); }); });
  // Makes the first row current, so Enter works at once without a click.
  if (model_->rowCount() > 0) grid_->selectRow(0);
  resize(360, 420);
}

void TFcompanyList::Take() {
  const QModelIndex cur = grid_->currentIndex();
  if (cur.isValid()) {
    dataset::ClientDataSet& c = LocalCds->cds_Comp;
    // Grid rows count from 0 and records from 1: row 0 is record 1. Without a current row chosen_
    // stays empty, yet the dialog is still accepted.
    c.setRecNo(cur.row() + 1);
    chosen_ = c.field(0).value().toStringOr("");
  }
  accept();
}

// Enter is not passed on, since QDialog would answer it by clicking its default button as well.
void TFcompanyList::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
    app::guarded([this] { Take(); });
    return;
  }
  QDialog::keyPressEvent(e);
}

std::string PickCompany(QWidget* parent) {
  auto* w = new TFcompanyList(parent);
  std::string chosen;
  if (app::runModal(w) == QDialog::Accepted) chosen = w->chosenCompany();
  delete w;
  return chosen;
}

}  // namespace fis::reports
