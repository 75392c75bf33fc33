/*
 * Turns the year and month pairs stored for a company into marks on a calendar-like grid, one tab
 * per checked report. The constructor builds the panels and loads the choices; Query then rebuilds
 * the tabs from scratch, running one MonthsSql query per report. Page and grid names carry a
 * number from 1, by which pageGrid finds a grid again. applyOpenArgs sets the same controls as the
 * user and may end in the same Query.
 */
#include "FDangAn.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "CheckListArgs.h"
#include "ClientDataSet.h"
#include "DataClient.h"
#include "MessageService.h"
#include "PanelParts.h"
#include "PeriodSql.h"
#include "PickLists.h"
#include "ReportOpenArgs.h"
#include "SilentAbort.h"
#include "TextRoutines.h"
#include "ToolBarEx.h"
#include "text/Strings.h"

namespace fis::reports {

TDangAn::TDangAn(QWidget* parent) : TFS3Base(parent) {
  setObjectName("DangAn");
  setWindowTitle("报表档案");
  setHelpTopic("h1008.htm");

  reports_ = AddCheckList(pnLeft, "报表名称");
  attachCheckListMenu(reports_, 1);

  auto* top = new QHBoxLayout(PnTop);
  company_ = AddCaptionedCombo(top, PnTop, "公司名称：", "CbCompany", 160);
  const PeriodRange range = AddPeriodRange(top, PnTop);
  year1 = range.year1;
  month1 = range.month1;
  year2 = range.year2;
  month2 = range.month2;
  PnTop->setMaximumHeight(60);

  auto* bottom = new QVBoxLayout(PnBottom);
  bottom->setContentsMargins(0, 0, 0, 0);
  pages_ = new QTabWidget(PnBottom);
  pages_->setObjectName("PageControl1");
  bottom->addWidget(pages_);

  auto* btnQuery = new QToolButton(ToolBar2);
  btnQuery->setObjectName("BtnQuery");
  btnQuery->setText("查询");
  ToolBar2->addWidget(btnQuery);
  connect(btnQuery, &QToolButton::clicked, this, [this] { app::guarded([this] { Query(); }); });
  resize(900, 600);

  app::guarded([this] {
    ClientDataSet reports;
    OpenReportList(reports, DataReportsCondition());
    FillCodeNameCheckList(reports, reports_);
    ClientDataSet companies;
    OpenCompanies(companies);
    FillCodeNameCombo(companies, company_);
    // Both removals come before index 0 is picked, so the initial choice is one that stays in the
    // combo.
    RemoveCompany000FromCombo(company_);
    RemoveXCompanyFromCombo(company_);
    if (company_->count()) company_->setCurrentIndex(0);
  });
}

QTableWidget* TDangAn::pageGrid(int n) const {
  // The tab index is n - 1 since pages count from 1; with two pages, 0 and 3 both give null.
  if (n < 1 || n > pages_->count()) return nullptr;
  return pages_->widget(n - 1)->findChild<QTableWidget*>("Gd" + QString::number(n));
}

std::string TDangAn::MonthsSql(const std::string& report) const {
  std::string sql = AdjustDateSql("select FYear,FPeriod from zq_FinanceData where /abcd/ and fcompNumber=" +
                                  app::QuotedSql(CurrentItemCode(company_)) + " and " +
                                  PeriodRangeCondition("FYear", "FPeriod", year1->value(), month1->value(),
                                                       year2->value(), month2->value()));
  // The report goes in after AdjustDateSql has run, so a code containing || keeps it on every
  // database; the placeholder stands before the company code, so the first match is the right one.
  const std::string token = "/abcd/";
  sql.replace(sql.find(token), token.size(), "fnumber=" + app::QuotedSql(report));
  return sql;
}

bool TDangAn::Query() {
  const std::vector<std::string> checked = CheckedItems(reports_);
  if (checked.empty()) {
    app::ShowInfoMsg("未选择报表");
    return false;
  }
  // removeTab only detaches a page, so the widget must be deleted too; its layout and grid go with
  // it as children.
  while (pages_->count()) {
    QWidget* w = pages_->widget(0);
    pages_->removeTab(0);
    delete w;
  }
  const int y1 = year1->value(), y2 = year2->value();
  // 2005 to 2006 gives 2 rows; a reversed range such as 2007 to 2005 gives -1, held at 0 rows.
  const int years = std::max(0, y2 - y1 + 1);
  for (size_t i = 0; i < checked.size(); ++i) {
    const int n = static_cast<int>(i) + 1;
    auto* page = new QWidget;
    page->setObjectName("Tab" + QString::number(n));
    page->setProperty("tag", n);
    auto* lay = new QVBoxLayout(page);
    lay->setContentsMargins(0, 0, 0, 0);
    // Column 0 holds the year, so a month number is its own column index.
    auto* g = new QTableWidget(years, 13, page);
    g->setObjectName("Gd" + QString::number(n));
    g->setProperty("tag", n);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->verticalHeader()->hide();
    QStringList captions{""};
    for (int m = 1; m <= 12; ++m) captions << QString::number(m) + "月";
    g->setHorizontalHeaderLabels(captions);
    for (int m = 1; m <= 12; ++m) g->setColumnWidth(m, 40);
    for (int r = 0; r < years; ++r) g->setItem(r, 0, new QTableWidgetItem(QString::number(y1 + r)));
    lay->addWidget(g);
    pages_->addTab(page, QString::fromStdString(ItemNameOf(checked[i])));

    dataset::ClientDataSet ds;
    ds.setData(app::GetDataBySQL(MonthsSql(text::trim(ItemCodeOf(checked[i]))), -1));
    // Without an active result the page stays, with years but no marks.
    if (!ds.active()) continue;
    for (ds.first(); !ds.eof(); ds.next()) {
      // The leading 0 keeps stoi from throwing on a blank field; a blank month thus becomes 0 and
      // fails the range check below.
      const int year = std::stoi("0" + text::trim(ds.field(0).asString()));
      const int month = std::stoi("0" + text::trim(ds.field(1).asString()));
      const int row = year - y1;
      if (row < 0 || row >= years || month < 1 || month > 12) continue;
      g->setItem(row, month, new QTableWidgetItem("ok"));
    }
  }
  return true;
}

// An argument left out keeps the control's present value, and run comes last so that the query
// sees every new choice.
void TDangAn::applyOpenArgs(const app::OpenArgs& args) {
  args.requireKnown({"reports", "company", "from", "to", "run"});
  if (args.has("reports")) CheckListCodes(reports_, args.list("reports"), "reports");
  if (const auto c = args.value("company")) SelectComboCode(company_, *c, "company");
  if (const auto p = args.period("from")) {
    year1->setValue(p->first);
    month1->setValue(p->second);
  }
  if (const auto p = args.period("to")) {
    year2->setValue(p->first);
    month2->setValue(p->second);
  }
  if (args.has("run")) Query();
}

}  // namespace fis::reports
