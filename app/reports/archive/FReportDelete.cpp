/*
 * Lists stored statements from the database, lets rows be ticked and deletes the ticked ones.
 * QuerySql turns the window's choices into a select, Query loads it into result_ and zeroes Fsel,
 * and DeleteGridModel shows that column as a check box, passing ticks back to the data underneath.
 * DeleteSelected reads the ticks from result_, sends all deletes in one batch and queries again.
 * The filling_ flag keeps the report combo from starting a query while code sets it. After a
 * change made directly to result_, model_ is refreshed so that the grid follows.
 */
#include "FReportDelete.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLabel>
#include <QSpinBox>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include "CdsTableModel.h"
#include "CheckListArgs.h"
#include "DataClient.h"
#include "FDangAn.h"
#include "FunctionId.h"
#include "Launcher.h"
#include "LinkGridModel.h"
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

namespace {

// These are the shown fields; the query also returns fnumber, fcompNumber and finterId, which
// DeleteSelected reads from result_ to address a statement.
const std::vector<ShownColumn>& deleteColumns() {
  static const std::vector<ShownColumn> c = {
      {"Fsel", "选择"}, {"fyear", "年"}, {"fperiod", "月"}, {"fname", "报表名称"}, {"fcompname", "公司名称"}};
  return c;
}

// An empty name, given for another model type, an inactive data set or a column past the last
// field, matches no field compared below, so such cells get no special treatment.
QString fieldAt(const QAbstractItemModel* m, int column) {
  auto* cds = dynamic_cast<const app::CdsTableModel*>(m);
  if (!cds || !cds->dataSet().active() || column >= cds->dataSet().fieldCount()) return {};
  return QString::fromStdString(cds->dataSet().field(column).fieldName());
}

// The result as the window shows it: Fsel as a check box ("1"/"0"), a report or company name
// left blank where it repeats the row above, the captions of the shown columns.
class DeleteGridModel : public QIdentityProxyModel {
 public:
  using QIdentityProxyModel::QIdentityProxyModel;

  QVariant data(const QModelIndex& index, int role) const override {
    const QString f = fieldAt(sourceModel(), index.column());
    if (f.compare("Fsel", Qt::CaseInsensitive) == 0) {
      if (role == Qt::CheckStateRole)
        return QIdentityProxyModel::data(index, Qt::DisplayRole).toString().trimmed() == "1" ? Qt::Checked
                                                                                            : Qt::Unchecked;
      // Blank text leaves the check box alone in the cell, without the 1 or 0 beside it.
      if (role == Qt::DisplayRole || role == Qt::EditRole) return {};
    }
    // Only DisplayRole is blanked, so the stored value stays readable through other roles. Company
    // 001 in October and November shows its name on the first row only; if 002 lies between them,
    // the name shows again.
    if (role == Qt::DisplayRole && index.row() > 0 &&
        (f.compare("fname", Qt::CaseInsensitive) == 0 || f.compare("fcompname", Qt::CaseInsensitive) == 0)) {
      const QString here = QIdentityProxyModel::data(index, role).toString();
      if (here == QIdentityProxyModel::data(index.siblingAtRow(index.row() - 1), role).toString()) return QString();
    }
    return QIdentityProxyModel::data(index, role);
  }
  bool setData(const QModelIndex& index, const QVariant& value, int role) override {
    // A tick arrives as Qt::Checked and is stored as 1 through EditRole; every other edit is
    // refused.
    if (role == Qt::CheckStateRole && fieldAt(sourceModel(), index.column()).compare("Fsel", Qt::CaseInsensitive) == 0)
      return QIdentityProxyModel::setData(index, value.toInt() == Qt::Checked ? 1 : 0, Qt::EditRole);
    return false;
  }
  Qt::ItemFlags flags(const QModelIndex& index) const override {
    Qt::ItemFlags fl = QIdentityProxyModel::flags(index) & ~Qt::ItemIsEditable;
    if (fieldAt(sourceModel(), index.column()).compare("Fsel", Qt::CaseInsensitive) == 0) fl |= Qt::ItemIsUserCheckable;
    return fl;
  }
  QVariant headerData(int section, Qt::Orientation o, int role) const override {
    if (o == Qt::Horizontal && role == Qt::DisplayRole) {
      const QString cap = captionOf(deleteColumns(), fieldAt(sourceModel(), section));
      if (!cap.isEmpty()) return cap;
    }
    return QIdentityProxyModel::headerData(section, o, role);
  }
};

QToolButton* button(QWidget* owner, const char* name, const char* caption) {
  auto* b = new QToolButton(owner);
  b->setObjectName(name);
  b->setText(caption);
  b->setToolButtonStyle(Qt::ToolButtonTextOnly);
  return b;
}

// A leading 0 makes a blank field read as 0 instead of throwing, and "12" becomes "012", still 12.
int intOf(dataset::ClientDataSet& ds, const char* field) {
  return std::stoi("0" + text::trim(ds.fieldByName(field).asString()));
}

}  // namespace

// The first statement finds its row by year, month, report and company, the second its entries by
// interId alone, so both keys must come from the same listed row.
std::vector<std::string> StatementDeleteSql(int year, int month, const std::string& report,
                                            const std::string& company, int interId) {
  return {"Delete From ZQ_FINANCEDATA Where Fyear=" + std::to_string(year) + " and Fperiod=" + std::to_string(month) +
              " and Fnumber=" + app::QuotedSql(report) + " and FcompNumber=" + app::QuotedSql(company),
          "Delete From ZQ_FINANCEDATAENTRY where finterid=" + std::to_string(interId)};
}

TFReportDelete::TFReportDelete(QWidget* parent) : TFS3Base(parent) {
  setObjectName("FReportDelete");
  setWindowTitle("报表删除");
  setHelpTopic("h1010.htm");

  companies_ = AddCheckList(pnLeft, "公司名称");
  attachCheckListMenu(companies_, 1);

  auto* top = new QHBoxLayout(PnTop);
  report_ = AddCaptionedCombo(top, PnTop, "报表名称：", "CbReport", 160);
  const PeriodRange range = AddPeriodRange(top, PnTop);
  year1 = range.year1;
  month1 = range.month1;
  year2 = range.year2;
  month2 = range.month2;
  PnTop->setMaximumHeight(60);

  auto* bottom = new QVBoxLayout(PnBottom);
  bottom->setContentsMargins(0, 0, 0, 0);
  grid_ = new QTableView(PnBottom);
  grid_->setObjectName("DBGrid1");
  bottom->addWidget(grid_);
  // Model and proxy are built once over result_, and later queries only refill that data set;
  // fieldAt needs model_ as the proxy's direct source.
  model_ = new app::CdsTableModel(result_, this);
  auto* proxy = new DeleteGridModel(this);
  proxy->setSourceModel(model_);
  grid_->setModel(proxy);
  grid_->verticalHeader()->hide();

  auto* btnQuery = button(ToolBar2, "BtnQuery", "查询");
  auto* btnAll = button(ToolBar2, "BtnSelAll", "全选");
  auto* btnNone = button(ToolBar2, "BtnClear", "全清");
  auto* btnDelete = button(ToolBar2, "BtnDelete", "删除");
  for (auto* b : {btnQuery, btnAll, btnNone, btnDelete}) ToolBar2->addWidget(b);
  connect(btnQuery, &QToolButton::clicked, this, [this] { app::guarded([this] { Query(); }); });
  connect(btnAll, &QToolButton::clicked, this, [this] { app::guarded([this] { SelectAll(true); }); });
  connect(btnNone, &QToolButton::clicked, this, [this] { app::guarded([this] { SelectAll(false); }); });
  connect(btnDelete, &QToolButton::clicked, this, [this] { app::guarded([this] { DeleteSelected(); }); });
  resize(900, 600);

  app::guarded([this] {
    filling_ = true;
    ClientDataSet ds;
    OpenCompanies(ds);
    FillCodeNameCheckList(ds, companies_);
    RemoveXCompanyFromList(companies_);
    // With HideConsolidated set, 000 is removed first and the top remaining company is ticked, so
    // a query works without a further choice.
    if (app::HideConsolidated) {
      RemoveCompany000FromList(companies_);
      if (companies_->count()) companies_->item(0)->setCheckState(Qt::Checked);
    }
    ClientDataSet reports;
    OpenReportList(reports, "1=1");
    FillCodeNameCombo(reports, report_);
    filling_ = false;
  });
  // Cleared again outside the block, since an exception in it skips the inner reset and a flag
  // left true would mute the combo.
  filling_ = false;
  // Connected after the combo is filled; from then on a new report is queried at once.
  connect(report_, &QComboBox::currentIndexChanged, this, [this] {
    if (!filling_) app::guarded([this] { Query(); });
  });
}

TFReportDelete::~TFReportDelete() = default;

// Fsel starts as a copy of the year just to give the result a column for ticks; Query overwrites
// it. The inner joins drop statements whose report or company has no row in its table.
std::string TFReportDelete::QuerySql(bool tell) const {
  std::vector<std::string> codes;
  for (const std::string& item : CheckedItems(companies_)) codes.push_back(app::QuotedSql(text::trim(ItemCodeOf(item))));
  if (codes.empty()) {
    if (tell) app::ShowInfoMsg("未选择公司");
    return {};
  }
  const std::string sql =
      "select * from (select a.fyear as Fsel,a.fyear,a.Fperiod,a.fnumber,b.fName,a.fcompNumber,c.fName as FcompName,"
      "a.finterId from zq_FinanceData as a join zq_TableManage as b on a.fnumber = b.fnumber join zq_Company as c "
      "on a.fcompNumber = c.fnumber where a.Fnumber =" + app::QuotedSql(CurrentItemCode(report_)) +
      " and a.FcompNumber in (" + text::join(codes, ",") + ")) x where " +
      PeriodRangeCondition("x.fyear", "x.Fperiod", year1->value(), month1->value(), year2->value(), month2->value()) +
      " order by fyear,fperiod,fcompNumber";
  return AdjustDateSql(sql);
}

bool TFReportDelete::Query() {
  const std::string sql = QuerySql();
  // Without a company the earlier listing stays in place.
  if (sql.empty()) return false;
  result_.setData(app::GetDataBySQL(sql, -1));
  if (result_.active()) {
    // Ticks are window state, so change logging goes off before the loop edits each row.
    result_.setLogChanges(false);
    for (result_.first(); !result_.eof(); result_.next()) {
      result_.edit();
      result_.fieldByName("Fsel").setValue(com::Variant(int32_t(0)));
      result_.post();
    }
    result_.first();
  }
  model_->refresh(true);
  const bool any = result_.active() && !result_.isEmpty();
  // An empty listing hides the grid yet still counts as success.
  grid_->setVisible(any);
  if (any) showColumns(grid_, deleteColumns());
  return true;
}

void TFReportDelete::SelectAll(bool on) {
  if (!result_.active() || result_.readOnly()) return;
  const auto mark = result_.bookmark();
  for (result_.first(); !result_.eof(); result_.next()) {
    result_.edit();
    result_.fieldByName("Fsel").setValue(com::Variant(int32_t(on ? 1 : 0)));
    result_.post();
  }
  if (result_.bookmarkValid(mark)) result_.gotoBookmark(mark);
  model_->refresh(true);
}

bool TFReportDelete::DeleteSelected() {
  if (!result_.active() || result_.isEmpty()) {
    app::ShowInfoMsg("没有可删除的报表");
    return false;
  }
  if (app::AskYesNo("确认吗?") == com::kIdNo) return false;
  // An edit still open on the current row is settled before the walk moves through the set.
  result_.checkBrowseMode();
  std::vector<std::string> statements;
  // Rows are taken from last to first: ticks on rows 1 and 3 give four statements, row 3's pair
  // and then row 1's.
  for (result_.last(); !result_.bof(); result_.prior()) {
    if (intOf(result_, "Fsel") != 1) continue;
    for (const std::string& s : StatementDeleteSql(intOf(result_, "fyear"), intOf(result_, "Fperiod"),
                                                   text::trim(result_.fieldByName("fnumber").asString()),
                                                   text::trim(result_.fieldByName("fcompNumber").asString()),
                                                   intOf(result_, "finterId")))
      statements.push_back(s);
  }
  if (statements.empty()) return false;
  // The rows leave the list only once the batch is stored: the list is read again.
  if (!app::ExecMultiSQL(com::Variant(text::join(statements, "\r\n")))) return false;
  app::ShowInfoMsg("删除成功");
  Query();
  return true;
}

void TFReportDelete::applyOpenArgs(const app::OpenArgs& args) {
  args.requireKnown({"report", "companies", "from", "to", "run"});
  // Choosing the report would otherwise query at once, before companies and period are in place.
  filling_ = true;
  try {
    if (const auto r = args.value("report")) SelectComboCode(report_, *r, "report");
    if (args.has("companies")) CheckListCodes(companies_, args.list("companies"), "companies");
  } catch (...) {
    // An unknown code throws; the flag must drop first or later combo changes would start no
    // query.
    filling_ = false;
    throw;
  }
  filling_ = false;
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

// Both windows are registered under the names given here, and each factory ignores its arguments
// and returns a new parentless widget.
void registerArchiveWindows() {
  app::registerBuiltinWindow("TFReportDelete", [](int, const std::string&) -> QWidget* { return new TFReportDelete; });
  app::registerBuiltinWindow("TDangAn", [](int, const std::string&) -> QWidget* { return new TDangAn; });
}

}  // namespace fis::reports
