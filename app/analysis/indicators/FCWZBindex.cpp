/*
 * Runs the window for financial indicators: choosing an industry, editing its formulas and
 * scripts, computing them for a period and company, and saving, printing or exporting the result.
 * Ticking an industry loads its indicators into cds_, the dataset behind the formula table, the
 * memo and the script page, which all work on its current record. Compute first puts period,
 * company and time mode in shared globals, then evaluates cds_ and copies the results to the sheet
 * report_. Report saving, preview and export read report_, so they show the last successful
 * computation and not later edits. Code that changes cds_ refreshes model_ afterwards so that the
 * table follows.
 */
#include "FCWZBindex.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QHeaderView>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

#include "CdsTableModel.h"
#include "DataClient.h"
#include "DataSetHelpers.h"
#include "DisplayTemplates.h"
#include "PrintDialogs.h"
#include "FileDialogs.h"
#include "FormulaWizards.h"
#include "EvaluateFormula.h"
#include "FormulaContext.h"
#include "IndicatorRun.h"
#include "Launcher.h"
#include "LocalCds.h"
#include "MessageService.h"
#include "PickLists.h"
#include "ReportCalcGrid.h"
#include "ReportStore.h"
#include "SheetClipboard.h"
#include "SheetPrinter.h"
#include "SilentAbort.h"
#include "TextRoutines.h"
#include "ToolBarEx.h"
#include "com/MessageService.h"
#include "text/Strings.h"

namespace fis::analysis {

// The mode is 0 for month, 1 for quarter and 2 for year, the same numbers as the radio button ids.
// The quarter is updated only while the mode is 1, so in other modes it may differ from the spin
// box.
int IndicatorTimeMode = 0;
int IndicatorQuarter = 1;

namespace {
constexpr const char* kNoIndicators = "没有已打开的模板或记录为空";
constexpr int kFormulaPage = 1;  // 指标公式
// The order red, yellow, green follows the grades 1 to 3, which gradeColour turns into an index by
// subtracting 1.
const QColor kGradeColours[] = {QColor(255, 0, 0), QColor(255, 255, 0), QColor(0, 0x80, 0)};

// A grade outside 1 to 3 has no colour of its own and is shown light gray, which also keeps the
// array index in range.
QColor gradeColour(int grade) { return grade >= 1 && grade <= 3 ? kGradeColours[grade - 1] : QColor(Qt::lightGray); }

// Texts of a value in the report grid: "0" is left empty.
QString figureText(const dataset::Field& f) {
  // The text is compared after trimming, not the number, so " 0 " becomes empty while "0.00" would
  // stay.
  const QString t = QString::fromStdString(text::trim(f.asString()));
  return t == "0" ? QString() : t;
}
}  // namespace

// Draws the light and the deviation bar for the rows listed in marks and leaves all other cells to
// the base delegate. fillReportGrid fills marks for indicator rows only, so the title rows keep
// their normal look.
void TIndicatorDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  // Model indexes count from 0, sheet rows and columns from 1. The keys of marks are sheet rows.
  const int row = index.row() + 1, column = index.column() + 1;
  const auto it = marks.find(row);
  if (it == marks.end() || (column != kLightColumn && column != kDeviationColumn)) {
    SheetDelegate::paint(painter, option, index);
    return;
  }
  painter->save();
  painter->fillRect(option.rect, Qt::white);
  painter->setPen(QColor(0xD0, 0xD0, 0xD0));
  painter->drawRect(option.rect.adjusted(0, 0, -1, -1));
  painter->setRenderHint(QPainter::Antialiasing);
  const QColor colour = gradeColour(it->second.grade);
  if (column == kLightColumn) {
    // The circle takes the shorter side less 6 pixels, so it stays round and inside the cell: a
    // cell 80 wide and 30 high gives a diameter of 24.
    const int d = std::min(option.rect.height(), option.rect.width()) - 6;
    const QRect light(option.rect.center().x() - d / 2, option.rect.center().y() - d / 2, d, d);
    painter->setPen(QColor(0x40, 0x40, 0x40));
    painter->setBrush(colour);
    painter->drawEllipse(light);
  } else {
    // The fraction is cut off, not rounded, just as in the cell text set by fillReportGrid, so
    // -12.7 reads -12 in both.
    const int whole = static_cast<int>(std::trunc(it->second.deviation));
    const QRect bar = option.rect.adjusted(3, 4, -3, -4);
    // The length uses the size of the deviation without its sign and stops at 100. In a bar 74
    // pixels wide, 45 fills 74 * 45 / 100 = 33 pixels, and 250 fills all of it though the text
    // still says 250%.
    const int filled = bar.width() * std::min(100, std::abs(whole)) / 100;
    painter->setPen(Qt::NoPen);
    painter->setBrush(colour);
    painter->drawRect(QRect(bar.left(), bar.top(), filled, bar.height()));
    // The outline and the text come after the filled part, or the fill would cover them.
    painter->setPen(QColor(0x40, 0x40, 0x40));
    painter->setBrush(Qt::NoBrush);
    painter->drawRect(bar);
    painter->setPen(Qt::black);
    painter->drawText(bar, Qt::AlignCenter, QString::number(whole) + "%");
  }
  painter->restore();
}

// Stacks three coloured blocks whose heights are the segment counts as shares of kMeterSegments.
// The counts come from IndicatorClicked.
void TIndicatorMeter::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const QRect r = rect().adjusted(2, 2, -3, -3);
  // From the minimum (bottom) up: higher is better red, yellow, green; lower is better the reverse.
  const std::pair<int, QColor> parts[3] = {
      lowerIsBetter ? std::pair{segments.green, kGradeColours[2]} : std::pair{segments.red, kGradeColours[0]},
      {segments.yellow, kGradeColours[1]},
      lowerIsBetter ? std::pair{segments.red, kGradeColours[0]} : std::pair{segments.green, kGradeColours[2]},
  };
  // Widget coordinates grow downwards, so y starts at the bottom edge and each block is drawn
  // above the one before.
  double y = r.bottom();
  for (const auto& [count, colour] : parts) {
    // The division is done in floating point, so the blocks meet without the gaps that whole
    // pixels would leave.
    const double h = r.height() * count / double(kMeterSegments);
    p.fillRect(QRectF(r.left(), y - h, r.width(), h), colour);
    y -= h;
  }
  p.setPen(Qt::darkGray);
  p.drawRect(r);
}

// report_ is created in the initialiser list because the sheet view further down takes a raw
// pointer to it. The body builds the widgets, then connects them, then loads the lists.
TFCWZBindex::TFCWZBindex(QWidget* parent) : TFS3Base(parent), report_(std::make_unique<sheet::SheetModel>(4, 7)) {
  setObjectName("FCWZBindex");
  setWindowTitle("财务指标分析");
  auto* bar = toolBar();
  // New buttons go in front of the action that was first before any was added, so they keep the
  // order in which they are created. With no action there, insertWidget gets nullptr and appends.
  QAction* first = bar->actions().isEmpty() ? nullptr : bar->actions().first();
  auto button = [&](const char* name, const QString& caption) {
    auto* b = new QToolButton(bar);
    b->setObjectName(name);
    b->setText(caption);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    bar->insertWidget(first, b);
    return b;
  };
  auto* btnCalc = button("BtnCalc", "计算");
  auto* btnSaveReport = button("BtnSaveReport", "保存指标报表");
  auto* btnPrint = button("BtnPrint", "打印");
  auto* btnGett = button("BtnGett", "GetT");
  auto* btnAcct = button("BtnAcct", "Acct");
  QAction* actHtml = PopupMenuTool->addAction("导出HTMl");
  btnPrint->setMenu(PopupMenuTool);
  btnPrint->setPopupMode(QToolButton::InstantPopup);

  // The left pane: industries, report, company, time and period.
  auto* left = new QVBoxLayout(pnLeft);
  left->setContentsMargins(2, 2, 2, 2);
  left->addWidget(new QLabel("行业", pnLeft));
  industries_ = new QListWidget(pnLeft);
  industries_->setObjectName("ClbVocation");
  left->addWidget(industries_, 1);
  left->addWidget(new QLabel("报表", pnLeft));
  reportBox_ = new QComboBox(pnLeft);
  reportBox_->setObjectName("CbReport");
  left->addWidget(reportBox_);
  left->addWidget(new QLabel("公司", pnLeft));
  companyBox_ = new QComboBox(pnLeft);
  companyBox_->setObjectName("CbCompany");
  left->addWidget(companyBox_);
  auto* timeBox = new QWidget(pnLeft);
  auto* timeLay = new QHBoxLayout(timeBox);
  timeLay->setContentsMargins(0, 0, 0, 0);
  timeLay->addWidget(new QLabel("时间", timeBox));
  // The group ids 0 to 2 are the values SetTimeChoice expects and IndicatorTimeMode stores, so the
  // order of the names must not change alone.
  auto* group = new QButtonGroup(this);
  const char* timeNames[] = {"月", "季", "年"};
  for (int i = 0; i < 3; ++i) {
    time_[i] = new QRadioButton(timeNames[i], timeBox);
    group->addButton(time_[i], i);
    timeLay->addWidget(time_[i]);
  }
  time_[0]->setChecked(true);
  left->addWidget(timeBox);
  auto* periodBox = new QWidget(pnLeft);
  auto* periodLay = new QHBoxLayout(periodBox);
  periodLay->setContentsMargins(0, 0, 0, 0);
  year_ = new QSpinBox(periodBox);
  year_->setRange(2000, 2050);
  year_->setValue(2006);
  month_ = new QSpinBox(periodBox);
  month_->setRange(1, 12);
  quarter_ = new QSpinBox(periodBox);
  quarter_->setRange(1, 4);
  quarter_->hide();
  for (QWidget* w : std::initializer_list<QWidget*>{year_, month_, quarter_}) periodLay->addWidget(w);
  left->addWidget(periodBox);

  // The pages.
  auto* pagesLay = new QVBoxLayout(PnTop);
  pagesLay->setContentsMargins(0, 0, 0, 0);
  pages_ = new QTabWidget(PnTop);
  pagesLay->addWidget(pages_);
  reportView_ = new sheet::SheetView(report_.get());
  // A view does not take ownership of its item delegate, so the view is passed as the parent that
  // deletes it.
  delegate_ = new TIndicatorDelegate(reportView_);
  reportView_->setItemDelegate(delegate_);
  reportView_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  pages_->addTab(reportView_, "报表");

  auto* formulaPage = new QWidget;
  auto* fl = new QGridLayout(formulaPage);
  model_ = new app::CdsTableModel(cds_, this);
  formulaGrid_ = new QTableView(formulaPage);
  formulaGrid_->setObjectName("GridIndicators");
  formulaGrid_->setModel(model_);
  formulaGrid_->setSelectionBehavior(QAbstractItemView::SelectRows);
  memo_ = new QPlainTextEdit(formulaPage);
  memo_->setObjectName("MemoFormula");
  memo_->setMaximumHeight(70);
  meter_ = new TIndicatorMeter(formulaPage);
  meter_->setFixedWidth(28);
  meterMax_ = new QLabel(formulaPage);
  meterMin_ = new QLabel(formulaPage);
  auto* btnRow = new QHBoxLayout;
  auto pageButton = [&](const char* name, const QString& caption) {
    auto* b = new QPushButton(caption, formulaPage);
    b->setObjectName(name);
    btnRow->addWidget(b);
    return b;
  };
  auto* btnAdd = pageButton("BtnAdd", "增加");
  auto* btnDelete = pageButton("BtnDelete", "删除");
  auto* btnSaveFormulas = pageButton("BtnSaveFormulas", "保存公式表");
  btnRow->addStretch(1);
  fl->addLayout(btnRow, 0, 0, 1, 2);
  fl->addWidget(formulaGrid_, 1, 0, 3, 1);
  fl->addWidget(meterMax_, 1, 1);
  fl->addWidget(meter_, 2, 1);
  fl->addWidget(meterMin_, 3, 1);
  fl->addWidget(memo_, 4, 0, 1, 2);
  pages_->addTab(formulaPage, "指标公式");

  auto* scriptPage = new QWidget;
  auto* sl = new QVBoxLayout(scriptPage);
  auto* sRow = new QHBoxLayout;
  auto* btnPlay = new QPushButton("Play", scriptPage);
  auto* btnScriptSave = new QPushButton("Save", scriptPage);
  sRow->addWidget(btnPlay);
  sRow->addWidget(btnScriptSave);
  sRow->addStretch(1);
  sl->addLayout(sRow);
  script_ = new QPlainTextEdit(scriptPage);
  script_->setObjectName("ScriptEditor");
  sl->addWidget(script_, 1);
  pages_->addTab(scriptPage, "脚本支持");

  auto* importPage = new QWidget;
  auto* il = new QHBoxLayout(importPage);
  auto* btnExportTpl = new QPushButton("模板导出", importPage);
  auto* btnImportTpl = new QPushButton("模板导入", importPage);
  auto* btnTplInfo = new QPushButton("模板管理", importPage);
  for (auto* b : {btnExportTpl, btnImportTpl, btnTplInfo}) il->addWidget(b);
  il->addStretch(1);
  pages_->addTab(importPage, "导入模板");
  PnBottom->hide();

  // Qt sends itemChanged for ticks set by code as well. ticking_ keeps TickIndustry and the list
  // loading from calling back into this handler. Removing a tick is ignored, so the loaded
  // indicators stay.
  connect(industries_, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
    if (ticking_ || item->checkState() != Qt::Checked) return;
    app::guarded([&] { TickIndustry(reports::ItemCodeOf(item->text().toStdString())); });
  });
  connect(group, &QButtonGroup::idClicked, this, [this](int id) { SetTimeChoice(id); });
  for (QSpinBox* s : {year_, month_})
    connect(s, &QSpinBox::valueChanged, this, [this] { reports::SetFormulaPeriod(year_->value(), month_->value()); });
  // A new quarter reaches the shared value only in quarter mode. SetTimeChoice copies the spin box
  // when that mode is chosen later.
  connect(quarter_, &QSpinBox::valueChanged, this, [this](int q) {
    if (IndicatorTimeMode == 1) IndicatorQuarter = q;
  });
  connect(btnCalc, &QToolButton::clicked, this, [this] { app::guarded([this] { Compute(); }); });
  connect(btnSaveReport, &QToolButton::clicked, this, [this] { app::guarded([this] { SaveIndicatorReport(); }); });
  connect(btnGett, &QToolButton::clicked, this, [this] { app::guarded([this] { GetTWizard(); }); });
  connect(btnAcct, &QToolButton::clicked, this, [this] { app::guarded([this] { AcctWizard(); }); });
  QAction* actPageSetup = PopupMenuTool->addAction("页面设置");
  connect(actPrint, &QAction::triggered, this, [this] { app::guarded([this] { PreviewReport(); }); });
  connect(actPageSetup, &QAction::triggered, this, [this] { app::guarded([this] { reports::ShowSheetPrintSettings(*reportView_); }); });
  connect(actPrinterSetup, &QAction::triggered, this, [] { app::guarded([] { reports::ShowPrinterSetup(); }); });
  connect(actExport, &QAction::triggered, this, [this] { app::guarded([this] { ExportReport(); }); });
  connect(actHtml, &QAction::triggered, this, [this] {
    app::guarded([this] {
      std::string name = app::WorkFolder() + "/indicators.htm";
      // An empty file name counts as a cancel even when the dialog returns true.
      if (app::SaveFileDialog("", name, "htm", "HTML文件|*.htm") && !name.empty()) ExportHtml(name);
    });
  });
  connect(btnAdd, &QPushButton::clicked, this, [this] { app::guarded([this] { AddIndicator(); }); });
  connect(btnDelete, &QPushButton::clicked, this, [this] { app::guarded([this] { DeleteIndicator(); }); });
  connect(btnSaveFormulas, &QPushButton::clicked, this, [this] { app::guarded([this] { SaveFormulas(); }); });
  connect(formulaGrid_, &QTableView::clicked, this, [this](const QModelIndex& i) {
    app::guarded([&] {
      // Table rows count from 0 and records from 1. The record has to move first, because
      // IndicatorClicked reads and edits the current one.
      cds_.setRecNo(i.row() + 1);
      IndicatorClicked();
    });
  });
  memo_->installEventFilter(this);
  // Page 2 is the script page. Each time it is opened, the script of the current record replaces
  // the editor's text, so text not yet stored with SaveScript is lost on a change of page.
  connect(pages_, &QTabWidget::currentChanged, this, [this](int page) {
    if (page == 2 && cds_.active() && !cds_.isEmpty())
      script_->setPlainText(QString::fromStdString(cds_.fieldByName("Fscripter").asString()));
  });
  connect(btnPlay, &QPushButton::clicked, this, [this] { app::guarded([this] { PlayScript(); }); });
  connect(btnScriptSave, &QPushButton::clicked, this, [this] { app::guarded([this] { SaveScript(); }); });
  connect(btnExportTpl, &QPushButton::clicked, this, [this] {
    app::guarded([this] {
      std::string name = app::WorkFolder() + "/indicators.cds";
      if (app::SaveFileDialog("", name, "cds", "指标模板(*.cds)|*.cds") && !name.empty()) ExportTemplate(name);
    });
  });
  connect(btnImportTpl, &QPushButton::clicked, this, [this] {
    app::guarded([this] {
      std::string name = app::WorkFolder() + "/indicators.cds";
      if (app::OpenFileDialog("", name, "cds", "指标模板(*.cds)|*.cds") && !name.empty()) ImportTemplate(name);
    });
  });
  connect(btnTplInfo, &QPushButton::clicked, this, [] {
    app::ShowInfoMsg(std::to_string(IndicatorTimeMode) + "-" + std::to_string(IndicatorQuarter));
  });
  resize(1000, 620);

  app::guarded([this] {
    // Setting the check state of the new items would otherwise trigger the tick handler for the
    // list being built.
    ticking_ = true;
    dataset::ClientDataSet v;
    app::OpenDataSetBySQL(v, "select * from vx_vocation");
    if (v.active())
      for (v.first(); !v.eof(); v.next()) {
        auto* item = new QListWidgetItem(QString::fromStdString(text::trim(v.fieldByName("FNumber").asString()) + "|" +
                                                                text::trim(v.fieldByName("FName").asString())),
                                         industries_);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
      }
    ticking_ = false;
    dataset::ClientDataSet r;
    reports::OpenReportList(r, reports::DataReportsCondition());
    reports::FillCodeNameCombo(r, reportBox_);
    // No report is preselected, and SaveIndicatorReport relies on this to see that none was
    // chosen.
    reportBox_->setCurrentIndex(-1);
    dataset::ClientDataSet c;
    reports::OpenCompanies(c);
    reports::FillCodeNameCombo(c, companyBox_);
    // Goes from the last entry to the first, because removing one shifts those after it, and a
    // forward loop would skip an entry.
    for (int i = companyBox_->count() - 1; i >= 0; --i)
      if (text::sameText(reports::ItemCodeOf(companyBox_->itemText(i).toStdString()), "xCompany") ||
          text::sameText(companyBox_->itemData(i).toString().toStdString(), "xCompany"))
        companyBox_->removeItem(i);
    reports::SetFormulaPeriod(year_->value(), month_->value());
    // Puts the shared mode back to month for the new window and hides the quarter box.
    SetTimeChoice(0);
  });
  // Stands outside the guarded block, as the headings need nothing from the database.
  layoutReportGrid();
}

TFCWZBindex::~TFCWZBindex() = default;

// Returns the code of the first ticked industry, taken from the item text "number|name", or an
// empty string when none is ticked.
std::string TFCWZBindex::tickedIndustry() const {
  for (int i = 0; i < industries_->count(); ++i)
    if (industries_->item(i)->checkState() == Qt::Checked)
      return reports::ItemCodeOf(industries_->item(i)->text().toStdString());
  return {};
}

int TFCWZBindex::timeChoice() const {
  for (int i = 0; i < 3; ++i)
    if (time_[i]->isChecked()) return i;
  return 0;
}

// Tells the user when no indicator table is open, so callers simply return. A table with fields
// but no rows passes, which lets AddIndicator create the first row; callers that need a record
// also test isEmpty.
bool TFCWZBindex::requireIndicators() const {
  if (cds_.active() && cds_.fieldCount() > 0) return true;
  app::ShowInfoMsg(kNoIndicators);
  return false;
}

// Makes the check boxes act as a single choice and loads the indicators of the ticked industry. It
// returns false, with the old industry still loaded, if the user cancels or saving fails.
bool TFCWZBindex::TickIndustry(const std::string& code) {
  const std::string current = tickedIndustry();
  // Sets every tick again from the code to keep, with ticking_ raised so that these changes do not
  // start another load.
  auto tickOnly = [&](const std::string& keep) {
    ticking_ = true;
    for (int i = 0; i < industries_->count(); ++i) {
      auto* item = industries_->item(i);
      item->setCheckState(reports::ItemCodeOf(item->text().toStdString()) == keep ? Qt::Checked : Qt::Unchecked);
    }
    ticking_ = false;
  };
  // The question appears only when another industry is to replace one with unsaved changes.
  if (cds_.active() && cds_.changeCount() > 0 && loadedIndustry_ != code) {
    com::MessageRequest r;
    r.text = "指标有未保存的修改，是否先保存？";
    r.caption = app::GetMsgCaption();
    r.icon = com::MsgIcon::Question;
    r.buttons = com::MsgButtons::YesNoCancel;
    r.defaultButton = com::kIdCancel;
    const int answer = com::messageService().show(r);
    if (answer == com::kIdCancel) {
      // The user's click has already moved the tick, so it goes back to the industry whose rows
      // are still in cds_.
      tickOnly(loadedIndustry_);
      return false;
    }
    if (answer == com::kIdYes && !SaveFormulas()) {
      tickOnly(loadedIndustry_);
      return false;
    }
  }
  (void)current;
  // Reached after a successful save, after the answer No, or when there was nothing to ask.
  // Reloading replaces cds_, so No drops the pending changes here.
  tickOnly(code);
  loadIndicators(code);
  return true;
}

void TFCWZBindex::loadIndicators(const std::string& code) {
  app::OpenDataSetBySQL(cds_, IndicatorLibrarySql(code));
  // The index has to be set again for the newly opened data. It puts the indicators in the order
  // of their number Fxh, which table and report both follow.
  if (cds_.active()) cds_.setIndexFieldNames("Fxh");
  loadedIndustry_ = code;
  model_->refresh(true);
}

// Keeps the radio button, the visible period box and the shared globals in step. idClicked comes
// only from user clicks, so setting the button here does not call this method again.
void TFCWZBindex::SetTimeChoice(int choice) {
  choice = std::clamp(choice, 0, 2);
  time_[choice]->setChecked(true);
  month_->setVisible(choice == 0);
  quarter_->setVisible(choice == 1);
  IndicatorTimeMode = choice;
  // The spin box may have changed while another mode was active, so its value is taken over on
  // entering quarter mode.
  if (choice == 1) IndicatorQuarter = quarter_->value();
}

// A month or quarter below 1 means "leave as it is"; applyOpenArgs passes month 0 to change the
// quarter only. The spin boxes clamp values outside their range, for example a year before 2000.
void TFCWZBindex::SetPeriod(int year, int month, int quarter) {
  year_->setValue(year);
  if (month >= 1) month_->setValue(month);
  if (quarter >= 1) quarter_->setValue(quarter);
}

// Matches the number without regard to case against the code in the text and the data stored with
// the item. If nothing matches, the selection stays and the result is false.
bool TFCWZBindex::SelectReport(const std::string& number) {
  for (int i = 0; i < reportBox_->count(); ++i)
    if (text::sameText(reports::ItemCodeOf(reportBox_->itemText(i).toStdString()), number) ||
        text::sameText(reportBox_->itemData(i).toString().toStdString(), number)) {
      reportBox_->setCurrentIndex(i);
      return true;
    }
  return false;
}

bool TFCWZBindex::SelectCompany(const std::string& number) {
  for (int i = 0; i < companyBox_->count(); ++i)
    if (text::sameText(reports::ItemCodeOf(companyBox_->itemText(i).toStdString()), number) ||
        text::sameText(companyBox_->itemData(i).toString().toStdString(), number)) {
      companyBox_->setCurrentIndex(i);
      return true;
    }
  return false;
}

// Evaluates the indicators for the period, company and time mode on screen, then rebuilds the
// report and shows it. The result is false when no table is open or a script fails.
bool TFCWZBindex::Compute() {
  if (!requireIndicators()) return false;
  // The evaluation callback receives only the formula text, so period and company must be in these
  // globals before the first formula runs.
  reports::FormulaYear = year_->value();
  reports::FormulaMonth = month_->value();
  reports::FormulaCompany = reports::CurrentItemCode(companyBox_);
  // Looks redundant, but writes mode and quarter to the shared globals again, which may have been
  // set from another window since.
  SetTimeChoice(timeChoice());
  try {
    ComputeIndicators(cds_, [](const std::string& f) { return reports::EvaluateFormula(f); });
  } catch (const IndicatorScriptFailure& e) {
    // The table is refreshed after a failure too, but fillReportGrid is not reached, so the report
    // keeps the figures of the last complete run.
    model_->refresh(true);
    app::ShowErrorMsg(e.what());
    return false;
  }
  model_->refresh(true);
  fillReportGrid();
  pages_->setCurrentIndex(0);
  return true;
}

// Builds the fixed head of the report: the title in row 1 and two heading rows below. The first
// five headings span both rows, while 结果 covers the two columns 红黄绿 and 比标准.
void TFCWZBindex::layoutReportGrid() {
  auto& g = *report_;
  g.setSize(kReportTitleRows, 7);
  g.setText(1, 1, "财务指标分析");
  g.mergeCells(1, 1, 1, 7);
  sheet::CellFormat title;
  title.fontSize = 16;
  title.hAlign = sheet::HAlign::Center;
  g.setFormat(1, 1, title);
  g.setRowHeight(1, 30);
  g.setRowHeight(2, 30);
  g.setRowHeight(3, 30);
  const struct {
    int column;
    const char* text;
    int width;
  } heads[] = {{1, "指标类别名称", 180}, {2, "指标名称", 180}, {3, "序号", 60}, {4, "计算值", 80}, {5, "标准值", 80}};
  sheet::CellFormat head;
  head.fontSize = 11;
  head.fontColor = QColor(0xFF, 0xFF, 0xFF);
  head.background = QColor(0x00, 0x00, 0xFF);  // $FF0000 is blue in BGR order
  head.backgroundEnd = QColor(0x00, 0xFF, 0xFF);
  head.hAlign = sheet::HAlign::Center;
  for (const auto& h : heads) {
    g.setText(2, h.column, h.text);
    // The last two arguments are the row and column counts, so this merges rows 2 and 3 of one
    // column; the title above merges 1 row by 7 columns.
    g.mergeCells(2, h.column, 2, 1);
    g.setFormat(2, h.column, head);
    g.setColumnWidth(h.column, h.width);
  }
  g.setText(2, 6, "结果");
  g.mergeCells(2, 6, 1, 2);
  g.setText(3, 6, "红黄绿");
  g.setText(3, 7, "比标准");
  for (const auto& [r, c] : {std::pair{2, 6}, {3, 6}, {3, 7}}) g.setFormat(r, c, head);
  g.setColumnWidth(6, 80);
  g.setColumnWidth(7, 80);
}

// Copies the computed records to the sheet, record i to row kReportTitleRows + i, and gives the
// delegate a grade and deviation for each of those rows.
void TFCWZBindex::fillReportGrid() {
  auto& g = *report_;
  const int n = cds_.recordCount();
  // The size is set for every run, so rows of a longer earlier result disappear. The marks are
  // cleared for the same reason, as they are keyed by row.
  g.setSize(kReportTitleRows + n, 7);
  delegate_->marks.clear();
  sheet::CellFormat right;
  right.hAlign = sheet::HAlign::Right;
  for (int i = 1; i <= n; ++i) {
    cds_.setRecNo(i);
    const int row = kReportTitleRows + i;
    g.setText(row, 1, QString::fromStdString(cds_.fieldByName("FkindName").asString()));
    g.setText(row, 2, QString::fromStdString(cds_.fieldByName("FName").asString()));
    g.setText(row, 3, QString::fromStdString(cds_.fieldByName("Fxh").asString()));
    g.setText(row, 4, figureText(cds_.fieldByName("FValue")));
    g.setText(row, 5, figureText(cds_.fieldByName("Fstandard")));
    g.setFormat(row, 4, right);
    g.setFormat(row, 5, right);
    const double deviation = cds_.fieldByName("fdegreen").asFloat();
    g.setText(row, 7, QString::number(static_cast<int>(std::trunc(deviation))));
    static const char* gradeNames[] = {"", "红", "黄", "绿"};
    const int grade = cds_.fieldByName("fResult").asInteger();
    // The delegate paints a light in the view, but the word is stored as well, so that whatever
    // reads the sheet itself, such as the HTML export, has a grade to show.
    g.setText(row, kLightColumn, grade >= 1 && grade <= 3 ? gradeNames[grade] : "");
    delegate_->marks[row] = {cds_.fieldByName("fResult").asInteger(), deviation};
  }
  // The loop has moved the current record to the last row, so it is put back to the first for the
  // memo, script and wizard.
  if (n > 0) cds_.first();
  reportView_->viewport()->update();
}

void TFCWZBindex::AddIndicator() {
  if (!requireIndicators()) return;
  cds_.append();
  cds_.fieldByName("FvocationNumber").setAsString(tickedIndustry());
  // The stored time type counts from 1, the radio buttons from 0, so 季 is stored as 2.
  // IndicatorClicked uses the same shift.
  cds_.fieldByName("FtimeType").setAsInteger(timeChoice() + 1);
  cds_.fieldByName("Fid").setAsInteger(-100);
  cds_.fieldByName("Fxh").setAsInteger(cds_.recordCount() + 1);
  cds_.fieldByName("Fscripter").setAsString(DefaultIndicatorScript());
  cds_.post();
  model_->refresh(true);
}

void TFCWZBindex::DeleteIndicator() {
  if (!requireIndicators() || cds_.isEmpty()) return;
  // Removes the record from cds_ only. The database changes when SaveFormulas sends the table.
  cds_.deleteRecord();
  model_->refresh(true);
}

// Sends all pending indicator changes to the database. On failure it returns false with the
// changes still pending, and TickIndustry then stays on the current industry.
bool TFCWZBindex::SaveFormulas() {
  if (!requireIndicators()) return false;
  // Numbering comes before the update so that the new Fxh values are saved with the rows.
  RenumberIndicators(cds_);
  if (!app::UpdateData(kIndicatorTargetSql, cds_)) return false;
  // Merging empties the log of pending changes, so TickIndustry no longer asks about rows that are
  // already stored. It must follow a successful update, or failed changes could not be sent again.
  if (cds_.changeCount() > 0) cds_.mergeChangeLog();
  model_->refresh(true);
  app::ShowInfoMsg("保存成功");
  return true;
}

// Shows the formula and the meter of the current record. It also writes the ticked industry and
// time choice into that record, so selecting a row is itself an edit.
void TFCWZBindex::IndicatorClicked() {
  if (!requireIndicators() || cds_.isEmpty()) return;
  memo_->setPlainText(QString::fromStdString(cds_.fieldByName("Fformular").asString()));
  cds_.edit();
  cds_.fieldByName("FvocationNumber").setAsString(tickedIndustry());
  cds_.fieldByName("FtimeType").setAsInteger(timeChoice() + 1);
  cds_.fieldByName("Fid").setAsInteger(-100);
  cds_.post();
  const double fmin = cds_.fieldByName("FMin").asFloat(), fmax = cds_.fieldByName("FMax").asFloat();
  const double ry = cds_.fieldByName("fRedYellow").asFloat(), yg = cds_.fieldByName("fYellowGreen").asFloat();
  meterMax_->setText(QString::number(fmax));
  meterMin_->setText(QString::number(fmin));
  statusBar()->showMessage(QString::fromStdString(MeterStatusText(fmin, fmax)));
  // When no segments can be worked out from the limits, the meter keeps its earlier picture,
  // though the labels and status text already show the new range.
  if (const auto m = IndicatorMeter(fmin, fmax, ry, yg)) {
    meter_->segments = *m;
    // The order of the two limits tells the direction. With fRedYellow 80 and fYellowGreen 40, red
    // lies above 80 and green below 40, so lower is better.
    meter_->lowerIsBetter = ry > yg;
    meter_->update();
  }
  model_->refresh(true);
}

// Saves the last computed sheet as data of the chosen report for the year, month and company on
// screen. The layout is loaded first, and the indicator texts are laid over it.
bool TFCWZBindex::SaveIndicatorReport() {
  if (!requireIndicators()) return false;
  const std::string report = reports::CurrentItemCode(reportBox_);
  if (reportBox_->currentIndex() < 0 || report.empty()) {
    app::ShowInfoMsg("未选择报表");
    return false;
  }
  // The report's layout, with the indicator grid copied over it cell by cell in memory.
  sheet::SheetModel hidden(report_->rowCount(), report_->columnCount());
  LoadReportLayout(report, hidden, true);
  // The layout may be smaller or larger than the sheet, so the larger of both is used: a layout of
  // 20 rows by 5 columns and a sheet of 13 by 7 give 20 by 7. No cell of either is cut off.
  hidden.setSize(std::max(hidden.rowCount(), report_->rowCount()), std::max(hidden.columnCount(), report_->columnCount()));
  for (int r = 1; r <= report_->rowCount(); ++r)
    for (int c = 1; c <= report_->columnCount(); ++c) {
      const QString t = report_->cell(r, c).text;
      // Empty cells do not overwrite, so the layout's text remains there, including where
      // figureText left a "0" empty.
      if (!t.isEmpty()) hidden.setText(r, c, t);
    }
  if (!reports::SaveReportData(year_->value(), month_->value(), report, reports::CurrentItemCode(companyBox_), hidden))
    return false;
  app::ShowInfoMsg("保存成功");
  return true;
}

void TFCWZBindex::PreviewReport() { reports::ShowSheetPreview(*reportView_); }

bool TFCWZBindex::ExportReport() { return reports::ExportGridToXls(*report_, 1); }

// Uses the HTML form of the cell copy for the whole sheet. If the file cannot be opened it throws,
// so false is not returned here.
bool TFCWZBindex::ExportHtml(const std::string& file) {
  std::unique_ptr<QMimeData> mime(
      sheet::copyCells(*report_, QRect(1, 1, report_->columnCount(), report_->rowCount())));
  QFile out(QString::fromStdString(file));
  if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) throw std::runtime_error("不能写入文件" + file);
  // The charset must agree with toUtf8 below, or the Chinese texts would be read wrongly.
  out.write("<html><head><meta charset=\"utf-8\"></head><body>");
  out.write(mime->html().toUtf8());
  out.write("</body></html>");
  return true;
}

bool TFCWZBindex::ExportTemplate(const std::string& file) {
  if (!requireIndicators()) return false;
  cds_.saveToFile(file);
  app::ShowInfoMsg("导出成功");
  return true;
}

bool TFCWZBindex::ImportTemplate(const std::string& file) {
  cds_.close();
  cds_.loadFromFile(file);
  // Loading replaces the data, so the order by Fxh is set again as in loadIndicators.
  if (cds_.active()) cds_.setIndexFieldNames("Fxh");
  model_->refresh(true);
  return cds_.active();
}

// Runs the text in the editor and not the stored Fscripter, so a script can be tried before it is
// saved. The table is refreshed even after a failure, as the script may have changed values by
// then.
void TFCWZBindex::PlayScript() {
  if (!requireIndicators() || cds_.isEmpty()) return;
  try {
    RunIndicatorScript(cds_, script_->toPlainText().toStdString(), [](const std::string& f) { return reports::EvaluateFormula(f); });
  } catch (const IndicatorScriptFailure& e) {
    app::ShowErrorMsg(e.what());
  }
  model_->refresh(true);
}

bool TFCWZBindex::SaveScript() {
  if (!requireIndicators() || cds_.isEmpty()) return false;
  cds_.edit();
  cds_.fieldByName("Fscripter").setAsString(script_->toPlainText().toStdString());
  cds_.post();
  // Saves the whole indicator table and not just this script, so other pending changes go along.
  return SaveFormulas();
}

// Applies the opening arguments in a fixed order: industry, report, company and period are set
// before run computes, and save comes last because it stores what run put in the sheet. A value
// that cannot be applied throws and ends the sequence there.
void TFCWZBindex::applyOpenArgs(const app::OpenArgs& args) {
  args.requireKnown({"industry", "report", "company", "time", "period", "quarter", "run", "save"});
  if (const auto v = args.value("industry"); v && !TickIndustry(*v))
    throw app::OpenArgError("industry: " + *v + " was not ticked");
  if (const auto v = args.value("report"); v && !SelectReport(*v)) throw app::OpenArgError("report: no report " + *v);
  if (const auto v = args.value("company"); v && !SelectCompany(*v)) throw app::OpenArgError("company: no company " + *v);
  if (const auto v = args.value("time")) {
    static const char* names[] = {"月", "季", "年"};
    int choice = -1;
    for (int i = 0; i < 3; ++i)
      if (*v == names[i]) choice = i;
    if (choice < 0) throw app::OpenArgError("time: 月, 季 or 年");
    SetTimeChoice(choice);
  }
  if (const auto p = args.period("period")) SetPeriod(p->first, p->second);
  if (const auto q = args.value("quarter")) {
    // atoi gives 0 for text that is not a number, so the range check below rejects that as well.
    const int n = std::atoi(q->c_str());
    if (n < 1 || n > 4) throw app::OpenArgError("quarter: 1 .. 4");
    SetPeriod(year_->value(), 0, n);
    // A spin box sends no change signal when it already holds the value, so the shared quarter is
    // set directly.
    if (timeChoice() == 1) IndicatorQuarter = n;
  }
  if (args.has("run")) Compute();
  if (args.has("save")) SaveIndicatorReport();
}

bool TFCWZBindex::GetTWizard() { return runWizard(false); }
bool TFCWZBindex::AcctWizard() { return runWizard(true); }

// Lets a wizard edit the formula of the current indicator. It returns false if there is no
// indicator or the wizard is not completed.
bool TFCWZBindex::runWizard(bool acct) {
  if (!requireIndicators() || cds_.isEmpty()) return false;
  pages_->setCurrentIndex(kFormulaPage);
  const std::string was = cds_.fieldByName("Fformular").asString();
  std::string formula = was;
  if (!reports::RunFormulaWizard(acct, formula, this)) return false;
  // An unchanged formula counts as success but is not written, so no pending change arises.
  if (formula == was) return true;
  cds_.edit();
  cds_.fieldByName("Fformular").setAsString(formula);
  cds_.post();
  memo_->setPlainText(QString::fromStdString(formula));
  model_->refresh(true);
  return true;
}

// A double click on the memo writes its text back into the indicator's formula.
bool TFCWZBindex::eventFilter(QObject* watched, QEvent* event) {
  if (watched == memo_ && event->type() == QEvent::MouseButtonDblClick && cds_.active() && !cds_.isEmpty()) {
    cds_.edit();
    cds_.fieldByName("Fformular").setAsString(memo_->toPlainText().toStdString());
    cds_.post();
    model_->refresh(true);
  }
  return TFS3Base::eventFilter(watched, event);
}

void registerIndicatorWindow() {
  // The factory ignores both arguments and creates a new window without a parent on each call.
  app::registerBuiltinWindow("TFCWZBindex", [](int, const std::string&) -> QWidget* { return new TFCWZBindex; });
}

}  // namespace fis::analysis
