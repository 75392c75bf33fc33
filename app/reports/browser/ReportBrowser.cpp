/*
 * Lets the user delete a report or replace its display template, and browse the report-item
 * dictionary. TFRptBrows takes the report number from the current grid row, asks for confirmation
 * and hands the number to TemplateDeleteStatements or ImportDisplayTemplate. TFReportItem shows
 * the dictionary dataset of LocalCds through a filter model. In both windows the grid only borrows
 * its model, so it is detached before the model is destroyed.
 */
#include "ReportBrowser.h"

#include <QComboBox>
#include <QEvent>
#include <QFile>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QRegularExpression>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include "CdsTableModel.h"
#include "DataClient.h"
#include "DataSetHelpers.h"
#include "FReportInput.h"
#include "LocalCds.h"
#include "MessageService.h"
#include "SilentAbort.h"
#include "TextRoutines.h"
#include "ToolBarEx.h"
#include "Workbook.h"
#include "text/Strings.h"

namespace fis::reports {

using app::QuotedSql;

// Gives eleven statements in running order. The entries must go before the headers: with the
// headers gone, the subquery would find nothing and the entries would remain.
std::vector<std::string> TemplateDeleteStatements(const std::string& report) {
  const std::string q = QuotedSql(report);
  // The cells go by the headers they belong to, in the same statement, so that a statement saved
  // between reading the headers and deleting them leaves no cells behind.
  std::vector<std::string> out{
      "delete from ZQ_FINANCEDATAENTRY where Finterid in (select Finterid from ZQ_FINANCEDATA where Fnumber=" + q + ")",
      "delete from ZQ_FINANCEDATA where Fnumber=" + q};
  for (const char* t : {"ZQ_TABLEMANAGE", "ZQ_COLPROPERTY", "ZQ_COLCODE", "ZQ_DATAAREA", "ZQ_KEYITEMTABLE",
                        "ZQ_TABLEDISPTEMP", "ZQ_TABLEFORMULARTEMP"})
    out.push_back(std::string("Delete From ") + t + " where Fnumber=" + q + ";");
  out.push_back("delete from ZQ_TITLEAREA where fnumber=" + q + ";");
  out.push_back("delete from ZQ_TABLEVERIFY where fnumber=" + q + ";");
  return out;
}

bool IsWorkbookBytes(const QByteArray& bytes) {
  const bool zip = bytes.startsWith("PK\x03\x04");
  const bool ole = bytes.startsWith("\xD0\xCF\x11\xE0");
  // Other kinds of document share these two container signatures, so a match only earns the full
  // read below; empty input fails here.
  if (!zip && !ole) return false;
  try {
    office::readWorkbook(bytes);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

bool ImportDisplayTemplate(const std::string& report, const QByteArray& bytes) {
  if (!IsWorkbookBytes(bytes)) {
    app::ShowInfoMsg("文件不是Excel工作簿，模版没有导入");
    return false;
  }
  dataset::ClientDataSet ds;
  ds.setData(app::GetDataBySQL("select * from zq_TableDispTemp where fnumber=" + QuotedSql(report) +
                                   " order by FtypeId",
                               -1));
  // Only the record with the lowest FtypeId gets the new file; further templates of the report
  // stay as they are. A report without one gets a record of type 1.
  if (ds.isEmpty()) {
    ds.append();
    ds.fieldByName("Fnumber").setValue(com::Variant(report));
    ds.fieldByName("FtypeId").setValue(com::Variant(int32_t(1)));
    ds.fieldByName("Fname").setValue(com::Variant(std::string("中文  Chinese")));
  } else {
    ds.first();
    ds.edit();
  }
  ds.fieldByName("FsFile").setValue(com::Variant(com::Bytes(bytes.begin(), bytes.end())));
  ds.post();
  // The condition 1=2 matches no row, so this select brings no data; what is to be written is the
  // record posted in ds.
  return app::UpdateData("select * from zq_TableDispTemp where 1=2", ds);
}

namespace {
QToolButton* toolButton(app::TToolBarEx* bar, QAction* before, const char* name, const QString& caption) {
  auto* b = new QToolButton(bar);
  b->setObjectName(name);
  b->setText(caption);
  b->setToolButtonStyle(Qt::ToolButtonTextOnly);
  bar->insertWidget(before, b);
  return b;
}
}  // namespace

TFRptBrows::TFRptBrows(QWidget* parent) : TFTsBase(parent) {
  setObjectName("FRptBrows");
  setWindowTitle("报表浏览");
  // Both buttons go before the same action, which puts delete left of import and both ahead of the
  // existing ones. On an empty bar they are appended.
  QAction* first = toolBar()->actions().isEmpty() ? nullptr : toolBar()->actions().first();
  auto* del = toolButton(toolBar(), first, "BtnDelete", "删除");
  auto* imp = toolButton(toolBar(), first, "BtnImport", "导入模版");
  auto* lay = new QVBoxLayout(workArea());
  grid_ = new QTableView(workArea());
  grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
  grid_->horizontalHeader()->setStretchLastSection(true);
  lay->addWidget(grid_);
  connect(del, &QToolButton::clicked, this, [this] { app::guarded([this] { DeleteCurrent(); }); });
  connect(imp, &QToolButton::clicked, this, [this] { app::guarded([this] { ImportCurrent(); }); });
  resize(560, 420);
  app::guarded([this] { Reload(); });
}

// Members are destroyed before the base class deletes its child widgets, so without this the grid
// would outlive its model while still attached.
TFRptBrows::~TFRptBrows() { grid_->setModel(nullptr); }

void TFRptBrows::Reload() {
  // The model reads list_, so grid and model let go before the data is replaced. If the query
  // throws, model_ stays null, which currentReport and selectReport allow for.
  grid_->setModel(nullptr);
  model_.reset();
  list_.setData(app::GetDataBySQL("select Fnumber,Fname,Fsystem from zq_tablemanage order by Fnumber", -1));
  model_ = std::make_unique<app::CdsTableModel>(list_);
  grid_->setModel(model_.get());
  if (model_->rowCount() > 0) grid_->selectRow(0);
}

std::string TFRptBrows::currentReport() const {
  const QModelIndex i = grid_->currentIndex();
  if (!i.isValid() || !model_) return {};
  // Column 0 is Fnumber, the first in Reload's select.
  return text::trim(model_->index(i.row(), 0).data().toString().toStdString());
}

// Only the grid's value is trimmed, and case counts, so the number must be passed without blanks
// around it.
bool TFRptBrows::selectReport(const std::string& number) {
  for (int r = 0; model_ && r < model_->rowCount(); ++r)
    if (text::trim(model_->index(r, 0).data().toString().toStdString()) == number) {
      grid_->setCurrentIndex(model_->index(r, 0));
      return true;
    }
  return false;
}

bool TFRptBrows::DeleteCurrent() {
  const std::string report = currentReport();
  if (report.empty()) return false;
  if (app::AskYesNo("删除报表将删除该报表所有的数据，确认吗？") != app::IDYES_) return false;
  const bool done = app::ExecMultiSQL(com::Variant(text::join(TemplateDeleteStatements(report), "\r\n")));
  // The list is read again after a reported failure too, so it shows what the database then holds.
  Reload();
  return done;
}

bool TFRptBrows::ImportCurrent(const QString& chosen) {
  const std::string report = currentReport();
  if (report.empty()) return false;
  if (app::AskYesNo("确实要导入该报表模版，确认吗？") != app::IDYES_) return false;
  // A given name skips the dialog; an empty choice ends without a message.
  const QString file = chosen.isEmpty() ? chooseOpenName(this, "Excel文件 (*.xlsx *.xls)") : chosen;
  if (file.isEmpty()) return false;
  QFile f(file);
  if (!f.open(QIODevice::ReadOnly)) {
    app::ShowInfoMsg("文件不能打开：" + file.toStdString());
    return false;
  }
  if (!ImportDisplayTemplate(report, f.readAll())) return false;
  app::ShowInfoMsg(report + " 模版导入成功");
  return true;
}

// ---- the item dictionary ----

TFReportItem::TFReportItem(QWidget* parent) : TFTsBase(parent) {
  setObjectName("FReportItem");
  setWindowTitle("报表项目");
  auto* lay = new QVBoxLayout(workArea());
  filter_ = new QComboBox(workArea());
  filter_->setObjectName("CbNote");
  lay->addWidget(filter_);
  grid_ = new QTableView(workArea());
  grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
  grid_->installEventFilter(this);
  lay->addWidget(grid_);
  resize(560, 420);
  app::guarded([this] {
    // Without the module the window stays empty and notes_ null, which ApplyFilter checks.
    if (!LocalCds) return;
    LocalCds->LoadReportItems();
    model_ = std::make_unique<app::CdsTableModel>(LocalCds->Cds_ReportItem);
    notes_ = std::make_unique<QSortFilterProxyModel>();
    notes_->setSourceModel(model_.get());
    // Counted from 0, column 3 is Fnote.
    notes_->setFilterKeyColumn(3);
    grid_->setModel(notes_.get());
    filter_->addItem("全部");
    dataset::ClientDataSet notes;
    notes.setData(app::GetDataBySQL("select Fnote from zq_itemDiction group by fnote", -1));
    if (notes.active())
      for (notes.first(); !notes.eof(); notes.next()) filter_->addItem(QString::fromStdString(notes.field(0).asString()));
    filter_->setCurrentIndex(0);
    ApplyFilter("全部");
  });
  // Connected after the filling, since adding the first item already changes the current text.
  connect(filter_, &QComboBox::currentTextChanged, this, [this](const QString& t) { ApplyFilter(t); });
}

TFReportItem::~TFReportItem() { grid_->setModel(nullptr); }

// The position decides whether to filter: "全部" is index 0 and no selection is -1, and both give an
// empty pattern that lets every row pass. From index 1 on, the note "A" shows rows with A but not
// AB.
void TFReportItem::ApplyFilter(const QString& note) {
  if (!notes_) return;
  // The note as it stands, quotes and all: a fixed text matched whole.
  if (filter_->currentIndex() <= 0)
    notes_->setFilterRegularExpression(QRegularExpression());
  else
    notes_->setFilterRegularExpression(
        QRegularExpression(QRegularExpression::anchoredPattern(QRegularExpression::escape(note))));
}

// Main and keypad Enter both accept the window; returning true keeps the key from the grid.
bool TFReportItem::eventFilter(QObject* o, QEvent* e) {
  if (o == grid_ && e->type() == QEvent::KeyPress) {
    const int k = static_cast<QKeyEvent*>(e)->key();
    if (k == Qt::Key_Return || k == Qt::Key_Enter) {
      accept();
      return true;
    }
  }
  return TFTsBase::eventFilter(o, e);
}

}  // namespace fis::reports
