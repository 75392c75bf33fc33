/*
 * Builds the window that backs up, restores and clears report data and lists these operations in a
 * grid. Each toolbar button calls one command method, which works through TDataFile inside
 * runShowingErrors and then reloads log_, the dataset behind the grid's model. The status bar
 * alternates between the hint of the button under the mouse and the company name read from the
 * database. The buttons must exist before the signals are connected, because the constructor finds
 * them by object name.
 */
#include "FDataFileDr.h"

#include <QDate>
#include <QEvent>
#include <QFileDialog>
#include <QHeaderView>
#include <QStatusBar>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include "CdsTableModel.h"
#include "DataClient.h"
#include "DataFile.h"
#include "FileDialogs.h"
#include "Launcher.h"
#include "MessageService.h"
#include "SilentAbort.h"
#include "TextRoutines.h"
#include "ToolBarEx.h"

namespace fis::reports {
namespace {

std::string today() { return QDate::currentDate().toString("yyyy-MM-dd").toStdString(); }

// A package error is the user's to read; the operation then ends.
void runShowingErrors(const std::function<void()>& f) {
  // Only PackageError becomes a message here; anything else f throws leaves the try block and
  // reaches app::guarded.
  app::guarded([&] {
    try {
      f();
    } catch (const PackageError& e) {
      app::ShowErrorMsg(e.what());
    }
  });
}

}  // namespace

TFDataFileDr::TFDataFileDr(QWidget* parent) : TFTsBase(parent) {
  setObjectName("FDataFileDr");
  setWindowTitle("数据文件备份恢复");
  setHelpTopic("h1001.htm");
  auto* bar = toolBar();
  // Each button is inserted before this same action, so the four keep their list order in front of
  // it; with a null action insertWidget appends instead.
  QAction* first = bar->actions().isEmpty() ? nullptr : bar->actions().first();
  for (auto* b : {addButton("BtnBackup", "备份文件", "将所有的报表数据备份成一个数据文件"),
                  addButton("BtnRestore", "恢复文件", "从一个数据备份文件中恢复报表数据"),
                  addButton("BtnClear", "清除数据", "清除数据库中所有的报表数据"),
                  addButton("BtnDelLog", "删除记录", "清除操作记录")})
    bar->insertWidget(first, b);

  auto* lay = new QVBoxLayout(workArea());
  lay->setContentsMargins(4, 4, 4, 4);
  grid_ = new QTableView(workArea());
  grid_->setObjectName("DBGrid1");
  grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
  grid_->verticalHeader()->setDefaultSectionSize(22);
  lay->addWidget(grid_);
  model_ = new app::CdsTableModel(log_, this);
  model_->setReadOnly(true);
  model_->setCaptions({"序号", "日期", "操作", "文件名"});
  grid_->setModel(model_);

  // The lambdas pass no path, so a click makes BackupTo and RestoreFrom ask with a dialog, while
  // other callers can name the folder or file.
  connect(findChild<QToolButton*>("BtnBackup"), &QToolButton::clicked, this, [this] { BackupTo(); });
  connect(findChild<QToolButton*>("BtnRestore"), &QToolButton::clicked, this, [this] { RestoreFrom(); });
  connect(findChild<QToolButton*>("BtnClear"), &QToolButton::clicked, this, [this] { ClearData(); });
  connect(findChild<QToolButton*>("BtnDelLog"), &QToolButton::clicked, this, [this] { DeleteLog(); });
  resize(760, 480);
  app::guarded([this] {
    LoadLog();
    showCompany();
  });
}

QToolButton* TFDataFileDr::addButton(const char* name, const QString& caption, const QString& hint) {
  auto* b = new QToolButton(toolBar());
  b->setObjectName(name);
  b->setText(caption);
  b->setToolButtonStyle(Qt::ToolButtonTextOnly);
  b->setProperty("fisHint", hint);
  b->installEventFilter(this);
  return b;
}

bool TFDataFileDr::eventFilter(QObject* o, QEvent* e) {
  if (e->type() == QEvent::Enter) {
    // The dynamic property set in addButton marks the objects that have a hint; events of any
    // other object change nothing here.
    const QVariant hint = o->property("fisHint");
    if (hint.isValid()) statusBar()->showMessage(hint.toString());
  } else if (e->type() == QEvent::Leave && o->property("fisHint").isValid()) {
    showCompany();
  }
  // The event is passed on even after a hint was shown, so the button still gets its own enter and
  // leave handling.
  return TFTsBase::eventFilter(o, e);
}

void TFDataFileDr::showCompany() {
  dataset::ClientDataSet c;
  c.setData(app::GetDataBySQL("select Fname from zq_Company where Fnumber='001'", -1));
  // Stays empty when there is no company 001, and the empty message then clears the status bar.
  QString name;
  if (c.active() && !c.isEmpty()) {
    c.first();
    name = QString::fromStdString(c.field(0).value().toStringOr(""));
  }
  statusBar()->showMessage(name);
}

void TFDataFileDr::LoadLog() {
  log_.setData(app::GetDataBySQL(TDataFile::LogListSql(), -1));
  model_->refresh(true);
  // Runs after the refresh, so the widths come from the rows just loaded.
  grid_->resizeColumnsToContents();
  grid_->horizontalHeader()->setStretchLastSection(true);
}

int TFDataFileDr::logRows() const { return log_.active() ? log_.recordCount() : 0; }

void TFDataFileDr::BackupTo(const std::string& chosen) {
  std::string folder = chosen;
  if (folder.empty()) {
    folder = QFileDialog::getExistingDirectory(this, "选择备份文件夹", QString::fromStdString(app::WorkFolder()))
                 .toStdString();
    // A cancelled dialog gives an empty path: the command ends without work or message.
    if (folder.empty()) return;
  }
  runShowingErrors([&] {
    TDataFile f;
    f.SetWorkFolder(folder);
    f.Backup(today());
    LoadLog();
    app::ShowInfoMsg("完成备份");
  });
}

void TFDataFileDr::RestoreFrom(const std::string& chosen) {
  std::string file = chosen;
  if (file.empty()) {
    file = QFileDialog::getOpenFileName(this, "恢复文件", QString::fromStdString(app::WorkFolder()), "数据文件 (*.bak)")
               .toStdString();
    if (file.empty()) return;
  }
  runShowingErrors([&] {
    TDataFile f;
    f.OpenPackage(file);
    // The kinds can be read only once the package is open, and are compared before Restore so that
    // a package of another kind leaves the database alone.
    if (f.TemplateKind() != kDataTemplateKind || f.DataKind() != kReportDataKind) {
      app::ShowInfoMsg(kWrongKindMessage);
      return;
    }
    f.Restore(today());
    LoadLog();
    // Restoring replaces the companies, so the name in the status bar may have changed.
    showCompany();
    app::ShowInfoMsg("完成恢复");
  });
}

void TFDataFileDr::ClearData() {
  runShowingErrors([&] {
    if (app::AskYesNo("清除报表数据前请务必到帐套管理中备份帐套，确认清除报表数据吗？") != com::kIdYes) return;
    TDataFile::ClearReportData(today());
    LoadLog();
    app::ShowInfoMsg("数据清除成功！");
  });
}

void TFDataFileDr::DeleteLog() {
  runShowingErrors([&] {
    if (app::AskYesNo("确认删除操作记录吗？") != com::kIdYes) return;
    TDataFile::DeleteLog();
    LoadLog();
  });
}

void registerBackupWindows() {
  app::registerBuiltinWindow("TFDataFileDr", [](int, const std::string&) -> QWidget* { return new TFDataFileDr; });
}

}  // namespace fis::reports
