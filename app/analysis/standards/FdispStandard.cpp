/*
 * Shows the stored standard values of one evaluation template in a tabbed window and writes edits
 * back. The constructor turns the Std* globals into header labels and calls BuildPages, which runs
 * the page query and gives each row a tab, a grid model and the values stored under that row's
 * key. SaveChanges walks the same list again and pairs rows with grids by position, so list_ and
 * grids_ must stay in step. When edit mode finds no standards, one warning-table page is offered
 * instead, and mode_ "NEW" makes the save build its key from the globals.
 */
#include "FdispStandard.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include "DataSetHelpers.h"
#include "MessageService.h"
#include "ReportCalcGrid.h"
#include "ReportTemplate.h"
#include "SheetView.h"
#include "SilentAbort.h"
#include "StandardStore.h"
#include "text/Strings.h"

namespace fis::analysis {

int StdCaller = 1;
std::string StdIndustry, StdSize, StdArea, StdTemplate;

namespace {
// Doubles each single quote so the value stays one SQL literal: a'b becomes 'a''b', and an empty
// string becomes ''.
std::string quoted(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("''") : std::string(1, c);
  return q + "'";
}
std::string field(dataset::ClientDataSet& ds, const char* name) { return text::trim(ds.fieldByName(name).asString()); }
// The report's layout when it has a template; a blank grid otherwise.
void layoutIfKnown(const std::string& report, sheet::SheetModel& grid) {
  if (reports::LoadReportTemplate(report)) LayoutReportGrid(report, grid);
}
}  // namespace

// The joins are inner joins, so a standard whose industry, template or table row is missing yields
// no page. The order by decides the order of the tabs.
std::string StandardPagesSql(const std::string& industry, const std::string& templateNumber, const std::string& size,
                             const std::string& area) {
  return "select a.FvocationType,a.Ftype,b.Fname as FvocaName,a.Farea,a.FtempNumber,c.FtempName,d.Fnumber as "
         "FtableNumber,d.fname as FtableName from zq_LibStandard as a Join vx_vocation as b on "
         "a.FvocationType=b.Fnumber Join vx_testTemp as c on a.FtempNumber = c.Ftempnumber Join zq_TableManage as d "
         "on a.Fnumber=d.fnumber where a.FVocationType=" +
         quoted(industry) + " and a.FtempNumber=" + quoted(templateNumber) + " and a.Ftype=" + quoted(size) +
         " and a.Farea=" + quoted(area) + " order by d.fnumber";
}

TFdispStandard::TFdispStandard(QWidget* parent) : QDialog(parent) {
  setObjectName("FdispStandard");
  setWindowTitle("标准");
  setAttribute(Qt::WA_DeleteOnClose);
  auto* lay = new QVBoxLayout(this);
  auto* head = new QHBoxLayout;
  for (auto*& l : labels_) {
    l = new QLabel(this);
    head->addWidget(l);
  }
  head->addStretch(1);
  save_ = new QPushButton("保存修改", this);
  save_->setObjectName("BtnSave");
  auto* exit = new QPushButton("退出", this);
  head->addWidget(save_);
  head->addWidget(exit);
  lay->addLayout(head);
  pages_ = new QTabWidget(this);
  lay->addWidget(pages_, 1);
  status_ = new QStatusBar(this);
  lay->addWidget(status_);
  connect(save_, &QPushButton::clicked, this, [this] { app::guarded([this] { SaveChanges(); }); });
  connect(exit, &QPushButton::clicked, this, &QDialog::close);
  resize(820, 560);

  // The five trailing spaces are part of the label text, so headerTexts returns them too.
  const std::string blanks = "     ";
  labels_[0]->setText(QString::fromStdString("行业：" + StdIndustry + blanks));
  labels_[1]->setText(QString::fromStdString("企业规模：" + StdSize + blanks));
  labels_[2]->setText(QString::fromStdString("当前模板：" + StdTemplate + blanks));
  labels_[3]->setText(QString::fromStdString("所属地区：" + StdArea + blanks));
  save_->setVisible(StdCaller == 2);
  app::guarded([this] { BuildPages(); });
}

TFdispStandard::~TFdispStandard() = default;

std::vector<std::string> TFdispStandard::headerTexts() const {
  std::vector<std::string> out;
  for (auto* l : labels_) out.push_back(l->text().toStdString());
  return out;
}

// With two pages, grid(2) gives grids_[1], while grid(0) and grid(3) give null.
sheet::SheetModel* TFdispStandard::grid(int page) const {
  return page >= 1 && page <= static_cast<int>(grids_.size()) ? grids_[page - 1].get() : nullptr;
}

// The model belongs to grids_ and the view to the tab page. Holding the models through unique_ptr
// keeps the raw pointer in the view valid when the vector grows.
sheet::SheetModel* TFdispStandard::addPage(int index, const QString& caption) {
  grids_.push_back(std::make_unique<sheet::SheetModel>(20, 6));
  auto* model = grids_.back().get();
  auto* page = new QWidget;
  page->setObjectName("Tab" + QString::number(index));
  page->setProperty("tag", index);
  auto* pl = new QVBoxLayout(page);
  pl->setContentsMargins(0, 0, 0, 0);
  auto* view = new sheet::SheetView(model, page);
  view->setObjectName("Gd" + QString::number(index));
  view->setProperty("tag", index);
  if (StdCaller != 2) view->setEditTriggers(QAbstractItemView::NoEditTriggers);
  pl->addWidget(view);
  pages_->addTab(page, caption);
  return model;
}

void TFdispStandard::BuildPages() {
  app::OpenDataSetBySQL(list_, StandardPagesSql(StdIndustry, StdTemplate, StdSize, StdArea));
  // removeTab does not delete the page, so that is done by hand. The views go before
  // grids_.clear() because they point at those models.
  while (pages_->count() > 0) {
    QWidget* w = pages_->widget(0);
    pages_->removeTab(0);
    delete w;
  }
  grids_.clear();
  mode_.clear();
  int i = 0;
  if (list_.active())
    for (list_.first(); !list_.eof(); list_.next()) {
      auto* grid = addPage(++i, QString::fromStdString(field(list_, "FtableName")));
      const reports::StandardKey key{field(list_, "FVocationType"), field(list_, "FtempNumber"),
                                     field(list_, "FtableNumber"), field(list_, "Ftype"), field(list_, "Farea")};
      // The layout comes first and the values are loaded onto it. A row without stored data keeps
      // its tab with an untouched grid, so the positions still match the list.
      if (reports::StandardDataExists(key)) {
        layoutIfKnown(key.reportNumber, *grid);
        reports::LoadStandardData(key, *grid);
      }
    }
  if (pages_->count() > 0) pages_->setCurrentIndex(0);
  // A list with no rows, or one that did not open, leaves i at 0. Show mode then has no tabs at
  // all.
  if (StdCaller == 2 && i == 0) {
    status_->showMessage("没有录入预警值");
    mode_ = "NEW";
    layoutIfKnown(kWarningTable, *addPage(1, "预警指标值"));
  }
}

bool TFdispStandard::SaveChanges() {
  if (app::AskYesNo("确认要保存吗？") != app::IDYES_) return false;
  bool all = true;
  // There is no list row to take a key from here, so the globals and kWarningTable form it, and
  // grids_[0] is the single page that BuildPages added.
  if (mode_ == "NEW") {
    all = reports::SaveStandardData({StdIndustry, StdTemplate, kWarningTable, StdSize, StdArea}, *grids_.at(0));
    status_->clearMessage();
  } else {
    int i = 0;
    if (list_.active())
      for (list_.first(); !list_.eof(); list_.next()) {
        const reports::StandardKey key{field(list_, "FVocationType"), field(list_, "FtempNumber"),
                                       field(list_, "FtableNumber"), field(list_, "Ftype"), field(list_, "Farea")};
        // The first row saves grids_[0], the second grids_[1], and so on in tab order. A refused
        // page clears the result but does not stop the pages after it.
        if (!reports::SaveStandardData(key, *grids_.at(i++))) all = false;
      }
  }
  if (all) app::ShowInfoMsg("保存成功");
  return all;
}

}  // namespace fis::analysis
