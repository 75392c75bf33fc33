/*
 * Shows a list of data reports beside a sheet grid and saves the ticked report's display template
 * as a workbook. The list's itemChanged signal drives everything: ticking a report, by mouse or
 * through checkReport, unticks the others and loads its template into the grid. Export does not
 * read the grid; it takes the number of the ticked report and hands it on. Open arguments follow
 * the same path as the user's clicks.
 */
#include "FoutTemp.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QToolButton>

#include "DataSetHelpers.h"
#include "DisplayTemplates.h"
#include "Launcher.h"
#include "PickLists.h"
#include "SilentAbort.h"
#include "ToolBarEx.h"
#include "text/Strings.h"

namespace fis::analysis {

namespace {
constexpr int kChinese = 1;
constexpr int kEmptyRows = 40, kEmptyColumns = 10;

// List texts read "number|name", so "BALANCE|资产负债表" gives "BALANCE". Without a bar, find returns
// npos and the whole text is the number.
std::string numberOf(const QListWidgetItem* item) {
  const std::string t = item->text().toStdString();
  return t.substr(0, t.find('|'));
}
}  // namespace

TFoutTemp::TFoutTemp(QWidget* parent)
    : TFTsBase(parent), grid_(std::make_unique<sheet::SheetModel>(kEmptyRows, kEmptyColumns)) {
  setObjectName("FoutTemp");
  setWindowTitle("报表格式引出");
  setHelpTopic("h1005.htm");
  auto* bar = toolBar();
  QAction* first = bar->actions().isEmpty() ? nullptr : bar->actions().first();
  auto* btnExport = new QToolButton(bar);
  btnExport->setObjectName("BtnExport");
  btnExport->setText("导出");
  btnExport->setToolButtonStyle(Qt::ToolButtonTextOnly);
  bar->insertWidget(first, btnExport);

  auto* lay = new QHBoxLayout(workArea());
  lay->setContentsMargins(4, 4, 4, 4);
  list_ = new QListWidget(workArea());
  list_->setObjectName("LbReports");
  lay->addWidget(list_, 1);
  view_ = new sheet::SheetView(grid_.get(), workArea());
  view_->setObjectName("GridTemplate");
  lay->addWidget(view_, 4);
  grid_->setAutoRecalculate(false);
  // Connected once the grid and view exist and before the list is filled, since the handler uses
  // both.
  connect(list_, &QListWidget::itemChanged, this, [this](QListWidgetItem* i) { reportChecked(i); });
  connect(btnExport, &QToolButton::clicked, this, [this] { app::guarded([this] { Export(); }); });
  resize(1000, 640);
  app::guarded([this] { LoadList(); });
}

void TFoutTemp::LoadList() {
  dataset::ClientDataSet ds;
  reports::OpenReportList(ds, reports::DataReportsCondition());
  app::FillCodeNameCheckList(ds, list_);
}

void TFoutTemp::reportChecked(QListWidgetItem* item) {
  // Unticking the others below raises itemChanged again for each; checking_ turns those nested
  // calls away. A plain untick also ends here, leaving the grid as it is.
  if (checking_ || item->checkState() != Qt::Checked) return;
  checking_ = true;
  for (int i = 0; i < list_->count(); ++i)
    if (list_->item(i) != item) list_->item(i)->setCheckState(Qt::Unchecked);
  checking_ = false;
  // A report without a Chinese template shows an empty grid.
  grid_->setSize(0, 0);
  grid_->setSize(kEmptyRows, kEmptyColumns);
  reports::LoadDisplayTemplate(numberOf(item), kChinese, *grid_);
  view_->viewport()->update();
}

bool TFoutTemp::checkReport(const std::string& number) {
  for (int i = 0; i < list_->count(); ++i)
    if (text::sameText(numberOf(list_->item(i)), number)) {
      // The signal is handled before this call returns, so the template is already in the grid
      // when the caller sees true.
      list_->item(i)->setCheckState(Qt::Checked);
      return true;
    }
  return false;
}

std::string TFoutTemp::checkedReport() const {
  for (int i = 0; i < list_->count(); ++i)
    if (list_->item(i)->checkState() == Qt::Checked) return numberOf(list_->item(i));
  return {};
}

bool TFoutTemp::Export() {
  const std::string report = checkedReport();
  if (report.empty()) return false;
  return reports::ExportDisplayTemplate(report, kChinese);
}

void TFoutTemp::applyOpenArgs(const app::OpenArgs& args) {
  // An unknown key raises before a report is ticked or a file written.
  args.requireKnown({"report", "export"});
  if (const auto r = args.value("report"))
    if (!checkReport(*r)) throw app::OpenArgError("report: 没有报表 " + *r);
  if (const auto file = args.value("export")) {
    const QString name = QString::fromStdString(*file);
    reports::setSaveNameChooser([name](const QString&) { return name; });
    // Exports the report ticked above, which is why "report" is handled first. The chooser is
    // cleared afterwards so that a later export does not reuse this file name.
    const bool written = Export();
    reports::setSaveNameChooser(nullptr);
    if (!written) throw app::OpenArgError("export: 没有导出 " + *file);
  }
}

void registerFormatExportWindows() {
  app::registerBuiltinWindow("TFoutTemp", [](int, const std::string&) -> QWidget* { return new TFoutTemp; });
}

}  // namespace fis::analysis
