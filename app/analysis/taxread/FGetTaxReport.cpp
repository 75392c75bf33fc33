/*
 * Turns a checked report, a year and a month into a filled grid, and that grid into stored report
 * data. Reading checks the default link, keeps its connection text in the session, runs the
 * report's interface script and writes the answer over the display template; saving compares the
 * grid's title area with a newly loaded copy of that template before storing. Reading, saving and
 * deleting take the report number from the check list, so nothing happens while no item is
 * checked. Saving takes grid_ as it stands, so a read has to come first. The buttons work through
 * app::guarded, while applyOpenArgs calls the methods directly and turns a false answer into an
 * OpenArgError.
 */
#include "FGetTaxReport.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QSpinBox>
#include <QSplitter>
#include <QToolButton>
#include <QVBoxLayout>

#include "DataClient.h"
#include "DataSetHelpers.h"
#include "DisplayTemplates.h"
#include "FDBLink.h"
#include "Launcher.h"
#include "LedgerLinks.h"
#include "LocalCds.h"
#include "MessageService.h"
#include "ReportFormulas.h"
#include "ReportStore.h"
#include "SilentAbort.h"
#include "TaxRead.h"
#include "TempInOut.h"
#include "TextRoutines.h"
#include "ToolBarEx.h"
#include "text/Strings.h"

namespace fis::analysis {

namespace {
constexpr const char* kOwnCompany = "001";
// The lowest system type ReadReport accepts: a link of type 801 is read, one of type 5 is refused
// with a message.
constexpr int kFirstTaxSystemType = 800;

const std::vector<PackageTable>& interfaceTables() {
  static const std::vector<PackageTable> t{{"zq_TaxTableInterface", "Fnumber"}, {"zq_TaxTableInterfaceEntry", "FID"}};
  return t;
}
}  // namespace

TFGetTaxReport::TFGetTaxReport(QWidget* parent)
    : TFTsBase(parent), grid_(std::make_unique<sheet::SheetModel>(40, 10)),
      header_(std::make_unique<sheet::SheetModel>(40, 10)) {
  setObjectName("FGetTaxReport");
  setWindowTitle("读取税务报表");
  setHelpTopic("readtax.htm");
  auto* bar = toolBar();
  // Inserting each button before the same action keeps the loop's order and puts all five ahead of
  // the inherited ones. With an empty bar the null pointer makes insertWidget append.
  QAction* first = bar->actions().isEmpty() ? nullptr : bar->actions().first();
  auto* btnRead = addButton("BtnRead", "读取");
  auto* btnSave = addButton("BtnSave", "保存");
  auto* btnLinks = addButton("BtnLinks", "连接设置");
  auto* btnImport = addButton("BtnImport", "接口模板导入");
  auto* btnDelete = addButton("BtnDelete", "接口模板删除");
  for (auto* b : {btnRead, btnSave, btnLinks, btnImport, btnDelete}) bar->insertWidget(first, b);

  auto* lay = new QHBoxLayout(workArea());
  lay->setContentsMargins(4, 4, 4, 4);
  auto* left = new QVBoxLayout;
  auto* period = new QHBoxLayout;
  year_ = new QSpinBox(workArea());
  year_->setObjectName("SeYear");
  year_->setRange(2000, 2050);
  year_->setValue(2006);
  month_ = new QSpinBox(workArea());
  month_->setObjectName("SeMonth");
  month_->setRange(1, 12);
  month_->setValue(1);
  period->addWidget(new QLabel("年", workArea()));
  period->addWidget(year_);
  period->addWidget(new QLabel("月", workArea()));
  period->addWidget(month_);
  left->addLayout(period);
  list_ = new QListWidget(workArea());
  list_->setObjectName("LbReports");
  left->addWidget(list_);
  lay->addLayout(left, 1);
  view_ = new sheet::SheetView(grid_.get(), workArea());
  view_->setObjectName("GridReport");
  lay->addWidget(view_, 4);
  grid_->setAutoRecalculate(false);
  header_->setAutoRecalculate(false);

  connect(list_, &QListWidget::itemChanged, this, [this](QListWidgetItem* i) { keepOneChecked(i); });
  connect(btnRead, &QToolButton::clicked, this, [this] { app::guarded([this] { ReadReport(); }); });
  connect(btnSave, &QToolButton::clicked, this, [this] { app::guarded([this] { SaveReport(); }); });
  connect(btnLinks, &QToolButton::clicked, this, [this] { app::guarded([this] { OpenLinks(); }); });
  connect(btnImport, &QToolButton::clicked, this, [this] { app::guarded([this] { ImportTemplates(); }); });
  connect(btnDelete, &QToolButton::clicked, this, [this] { app::guarded([this] { DeleteTemplate(); }); });
  resize(1000, 640);
  app::guarded([this] {
    LoadList();
    if (reports::LocalCds) {
      reports::LocalCds->RefreshLookups();
      reports::LocalCds->LoadRealCompanies();
    }
  });
}

QToolButton* TFGetTaxReport::addButton(const char* name, const QString& caption) {
  auto* b = new QToolButton(toolBar());
  b->setObjectName(name);
  b->setText(caption);
  b->setToolButtonStyle(Qt::ToolButtonTextOnly);
  return b;
}

// The query gives a row per interface, so a number with scripts for products 801 and 802 comes
// from it twice.
void TFGetTaxReport::LoadList() {
  dataset::ClientDataSet ds;
  app::OpenDataSetBySQL(ds, "select fnumber,fname from zq_taxtableinterface order by fid");
  app::FillCodeNameCheckList(ds, list_);
}

void TFGetTaxReport::keepOneChecked(QListWidgetItem* changed) {
  if (checking_ || changed->checkState() != Qt::Checked) return;
  // Each setCheckState below emits itemChanged and re-enters this method; the flag makes those
  // nested calls return at once.
  checking_ = true;
  for (int i = 0; i < list_->count(); ++i)
    if (list_->item(i) != changed) list_->item(i)->setCheckState(Qt::Unchecked);
  checking_ = false;
}

std::string TFGetTaxReport::checkedReport() const {
  for (int i = 0; i < list_->count(); ++i)
    if (list_->item(i)->checkState() == Qt::Checked) {
      const std::string t = list_->item(i)->text().toStdString();
      // "ZZS|接口ZZS" gives "ZZS". Without a '|' find answers npos and the whole text is taken as
      // the number.
      return t.substr(0, t.find('|'));
    }
  return {};
}

bool TFGetTaxReport::checkReport(const std::string& number) {
  for (int i = 0; i < list_->count(); ++i) {
    const std::string t = list_->item(i)->text().toStdString();
    if (text::sameText(t.substr(0, t.find('|')), number)) {
      // The change signal runs keepOneChecked, which clears the other items. With duplicate
      // numbers the first one listed is taken.
      list_->item(i)->setCheckState(Qt::Checked);
      return true;
    }
  }
  return false;
}

bool TFGetTaxReport::ReadReport() {
  // The lookup module's links, read again; a window made without the module reads its own.
  dataset::ClientDataSet own;
  // The reference may point at own, so own has to live as long as links is used.
  dataset::ClientDataSet* links = &reports::FreshLinks(own);
  const int systemType = reports::CheckDefaultLink(*links);
  // CheckDefaultLink has already told the user that no default link is set, so no second message
  // follows.
  if (systemType == 0) return false;
  if (systemType < kFirstTaxSystemType) {
    app::ShowInfoMsg("该连接不支持直接读取！");
    return false;
  }
  dataset::ClientDataSet used;
  app::OpenDataSetBySQL(used, "select FcnStr from zq_DbList where fused = 1");
  std::string cnn;
  if (used.active() && !used.isEmpty()) {
    used.first();
    // Only the first used link counts: if it does not connect, reading ends without trying
    // another. With no row cnn stays empty and goes through the same check.
    cnn = app::BlobFieldToStr(used, "FcnStr");
  }
  if (!app::CheckCnt(cnn)) {
    app::ShowInfoMsg("连接不正确");
    return false;
  }
  // Set as soon as the connection is accepted, so it stays changed in the session even when a
  // later step answers false.
  app::session().CurCnnStr = cnn;
  const std::string report = checkedReport();
  if (report.empty()) return false;
  const TaxInterface f = FindTaxInterface(report, DefaultLinkProduct());
  const com::Variant packet = app::RunScript(app::session().DataObj, f.script,
                                             TaxReportVector(year_->value(), month_->value(), f.id, cnn), false,
                                             false, 0);
  // Closed before the packet is examined, so an empty answer does not leave the previous read's
  // rows in result().
  result_.close();
  if (packet.isEmptyOrNull()) return false;  // the wrappers showed the failure
  result_.setData(packet);
  // The template must be in place before the values, because WriteTaxResult skips positions
  // outside the grid it is given. Up to here grid_ is untouched, so the refusals above keep what
  // was shown.
  if (!reports::LoadDisplayTemplate(report, 1, *grid_)) return false;
  WriteTaxResult(result_, *grid_);
  view_->viewport()->update();
  return true;
}

bool TFGetTaxReport::SaveReport() {
  const int year = year_->value(), month = month_->value();
  const std::string report = checkedReport();
  if (report.empty()) return false;
  if (!reports::LoadDisplayTemplate(report, 1, *header_)) return false;
  // Automatic recalculation is off for header_, so its formulas are worked out here, before the
  // titles are compared.
  header_->recalculate();
  if (!reports::CheckTitleArea(report, *grid_, *header_)) {
    app::ShowInfoMsg("表头检查不通过,可能是报表选择的不正确,请对照模板");
    return false;
  }
  // The year and month are those in the boxes now, not those of the last read. A No to the
  // overwrite question also ends here, without a further message.
  if (!reports::SaveReportData(year, month, report, kOwnCompany, *grid_)) return false;
  app::ShowInfoMsg("保存成功");
  return true;
}

void TFGetTaxReport::OpenLinks() { reports::ShowLinkWindow(reports::link_purpose::TaxFetch, this); }

bool TFGetTaxReport::ImportTemplates(const std::string& file) {
  const auto ok = ImportTemplatePackage(file, kTaxInterfaceKind, interfaceTables(), "接口模板导入", "模板文件 (*.bak)");
  // An empty answer means no import took place, as with a package of another kind; the list stays
  // as it is.
  if (!ok) return false;
  LoadList();
  app::ShowInfoMsg("模板导入完成");
  return *ok;
}

bool TFGetTaxReport::DeleteTemplate() {
  const std::string number = checkedReport();
  if (number.empty()) return false;
  if (app::AskYesNo("确认要删除" + number + "模板码?") != app::IDYES_) return false;
  dataset::ClientDataSet ds;
  app::OpenDataSetBySQL(ds, "select * from zq_taxtableinterface Where Fnumber=" + app::QuotedSql(number));
  // Only decides whether the entry rows get a statement of their own; the interface statement runs
  // either way.
  const bool any = ds.active() && !ds.isEmpty();
  app::ExecMultiSQL(com::Variant(text::join(DeleteInterfaceStatements(number, any), "\r\n")));
  LoadList();
  return true;
}

// The order is fixed whatever the order of the arguments: report and period are set before run,
// and run comes before save. An error leaves the earlier settings applied.
void TFGetTaxReport::applyOpenArgs(const app::OpenArgs& args) {
  args.requireKnown({"report", "period", "run", "save"});
  if (const auto r = args.value("report"))
    if (!checkReport(*r)) throw app::OpenArgError("report: 没有接口 " + *r);
  if (const auto p = args.period("period")) {
    year_->setValue(p->first);
    month_->setValue(p->second);
  }
  if (args.has("run") && !ReadReport()) throw app::OpenArgError("run: 读取没有完成");
  if (args.has("save") && !SaveReport()) throw app::OpenArgError("save: 保存没有完成");
}

void registerTaxReadWindows() {
  app::registerBuiltinWindow("TFGetTaxReport", [](int, const std::string&) -> QWidget* { return new TFGetTaxReport; });
}

}  // namespace fis::analysis
