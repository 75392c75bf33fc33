/*
 * Shows the deleted account sets in a grid and lets the user restore one or remove it for good.
 * reload() copies the catalogue's rows into the grid, and the two action buttons pass the selected
 * row's record number to AccountSetOps and then reload. With nothing selected they do nothing.
 */
#include <QHBoxLayout>
#include <QHeaderView>
#include <QVBoxLayout>

#include "ManagerWindows.h"

namespace fis::manager {

namespace {
QString q(const std::string& s) { return QString::fromStdString(s); }
}  // namespace

TFReturn::TFReturn(AccountSetOps& ops, QWidget* parent) : QDialog(parent), ops_(ops) {
  setWindowTitle("帐套回收站");
  auto* v = new QVBoxLayout(this);
  grid_ = new QTableWidget(0, 8);
  grid_->setHorizontalHeaderLabels({"帐套代号", "帐套名称", "数据实体", "帐套类型", "备份时间", "版本", "服务器", "数据库类型"});
  const int widths[] = {89, 161, 112};
  for (int c = 0; c < 3; ++c) grid_->setColumnWidth(c, widths[c]);
  // Columns 3 to 7 are filled but hidden. The three visible ones take 89 + 161 + 112 = 362 pixels
  // of the 420-pixel window.
  for (int c = 3; c < 8; ++c) grid_->setColumnHidden(c, true);
  grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
  grid_->setSelectionMode(QAbstractItemView::SingleSelection);
  grid_->verticalHeader()->setDefaultSectionSize(18);
  grid_->verticalHeader()->hide();
  v->addWidget(grid_);
  auto* b = new QHBoxLayout;
  auto* drop = new QPushButton("永 久 删 除");
  auto* undo = new QPushButton("撤 销 删 除");
  auto* close = new QPushButton("关闭");
  for (auto* x : {drop, undo, close}) {
    x->setAutoDefault(false);
    b->addWidget(x);
  }
  v->addLayout(b);
  connect(drop, &QPushButton::clicked, this, &TFReturn::dropClicked);
  connect(undo, &QPushButton::clicked, this, &TFReturn::undoClicked);
  connect(close, &QPushButton::clicked, this, &QDialog::accept);
  resize(420, 320);
}

void TFReturn::reload() {
  grid_->setRowCount(0);
  for (const SetRow& r : ops_.catalogue().rows(false)) {
    const int row = grid_->rowCount();
    grid_->insertRow(row);
    const QString cells[] = {q(r.number), q(r.set), q(r.dataEntry), q(r.setType), QString::number(r.backupDate),
                             q(r.edition), q(r.server), q(r.databaseType)};
    for (int c = 0; c < 8; ++c) {
      auto* it = new QTableWidgetItem(cells[c]);
      // Each cell carries the record number, so selectedRecNo() can read it from column 0
      // whichever cell was clicked.
      it->setData(Qt::UserRole, r.recNo);
      it->setForeground(stateColours(r.state).first);
      grid_->setItem(row, c, it);
    }
  }
  // Gives the action buttons a target straight after loading.
  if (grid_->rowCount() > 0) grid_->selectRow(0);
}

int32_t TFReturn::selectedRecNo() const {
  const int row = grid_->currentRow();
  if (row < 0 || !grid_->item(row, 0)) return -1;
  return grid_->item(row, 0)->data(Qt::UserRole).toInt();
}

void TFReturn::undoClicked() {
  const int32_t rec = selectedRecNo();
  if (rec < 0) return;
  ops_.undoDelete(rec);
  // Runs whatever the outcome of the call, so the grid follows the catalogue and not an assumed
  // result.
  reload();
}

void TFReturn::dropClicked() {
  const int32_t rec = selectedRecNo();
  if (rec < 0) return;
  ops_.dropForever(rec);
  reload();
}

}  // namespace fis::manager
