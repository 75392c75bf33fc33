/*
 * Builds and runs the window in which a report template is designed: a definition sheet, whose
 * first five rows describe its columns and whose body starts at row 6, and five display pages
 * sized from that body. Toolbar buttons, context menus and the formula bar lead to the same
 * command methods, which act on the active page or refuse when they belong to the definition page.
 * Edits reach the sheets, whose change signals refresh the key boxes and the data area list.
 * Saving gathers sheets and edit boxes into one ReportDesign and hands it on. Sheet cells count
 * from 1 while model indexes count from 0, hence the frequent plus or minus one.
 */
#include "FDfMain.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QFontInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QSplitter>
#include <QTabWidget>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "CdsTableModel.h"
#include "CellFormats.h"
#include "DataClient.h"
#include "DataSetHelpers.h"
#include "DisplayTemplates.h"
#include "FDBLink.h"
#include "FProof.h"
#include "FormatDialogs.h"
#include "FormulaContext.h"
#include "FormulaWizards.h"
#include "Gbk.h"
#include "GridFindDialog.h"
#include "Launcher.h"
#include "LocalCds.h"
#include "MessageService.h"
#include "ModalValue.h"
#include "ReportBrowser.h"
#include "ReportFormParts.h"
#include "ReportTemplate.h"
#include "SilentAbort.h"
#include "TextRoutines.h"
#include "ToolBarEx.h"
#include "Workbook.h"
#include "text/Strings.h"

namespace fis::reports {

using namespace design;
using sheet::SheetModel;
using sheet::SheetView;

namespace {
constexpr const char* kDefinitionPageOnly = "请切换到报表定义页";
constexpr const char* kNoFormulaHere = "报表定义区域,不允许录入公式";
constexpr const char* kNoRowHere = "定义区域，不允许增加行";
constexpr const char* kOneRowOnly = "超过两行，重选";
constexpr const char* kNamesFromBody = "报表定义区域,重选";
constexpr const char* kPageTitles[TFDfMain::kPages] = {"报表定义", "报表显示格式", "繁体显示格式",
                                                      "英文显示格式", "日文显示格式", "其它显示格式"};

// A text button on `bar`, before the action `before` (none: at the end).
QToolButton* toolButton(QToolBar* bar, const QString& name, const QString& caption, bool checkable = false,
                        QAction* before = nullptr) {
  // QToolBar::insertWidget appends when `before` is null, so one helper serves both the shared
  // toolbar and the bars filled from left to right.
  auto* b = new QToolButton(bar);
  b->setObjectName(name);
  b->setText(caption);
  b->setToolButtonStyle(Qt::ToolButtonTextOnly);
  b->setCheckable(checkable);
  bar->insertWidget(before, b);
  return b;
}

// In these rectangles x is the column and y the row. For a sheet of 9 rows and 4 columns the
// result spans columns 1 to 5 and rows 1 to 10, one past the end each way.
QRect wholeSheet(const SheetModel& m) { return QRect(1, 1, m.columnCount() + 1, m.rowCount() + 1); }

// Every cell, block and size of a sheet removed; the size stays.
void clearSheet(SheetModel& m) {
  ClearCellsAndBlocks(m);
  // Sizes and hidden flags are put back one by one, so a hidden or widened column of the old
  // content does not carry over to what is filled in next.
  for (int c = 1; c <= m.columnCount(); ++c) {
    m.setColumnWidth(c, m.defaultColumnWidth());
    m.setColumnHidden(c, false);
  }
  for (int r = 1; r <= m.rowCount(); ++r) {
    m.setRowHeight(r, m.defaultRowHeight());
    m.setRowHidden(r, false);
  }
}

// Without Arial the system's sans serif is taken through QFontInfo, which names the font really
// matched and not the one asked for.
QString defaultFontFamily(const QStringList& families) {
  if (families.contains(QStringLiteral("Arial"))) return QStringLiteral("Arial");
  QFont f;
  f.setStyleHint(QFont::SansSerif);
  return QFontInfo(f).family();
}
}  // namespace

// The order of construction matters: sheets first, then the widgets that show them, then the first
// fill, and the signal connections last, so that the handlers find the widgets they use and the
// first fill does not run them.
TFDfMain::TFDfMain(QWidget* parent) : TFTsBase(parent) {
  setObjectName("FDfMain");
  setWindowTitle("自定义报表");
  setHelpTopic("zq.chm::/dfmain.htm");
  SetFormulaPeriod(2006, 1);
  ResetCellFormat();
  // A new design: 5 columns and 10 rows with the fixed ones.
  definition_ = std::make_unique<DefinitionSheet>(9, 4);
  // Page 0 is the definition itself, so grids_[0] stays empty and loops over display sheets start
  // at 1. The 4 rows here are the 9 of the definition less its 5 definition rows.
  for (int t = 1; t < kPages; ++t) grids_[t] = std::make_unique<SheetModel>(4, 4);

  // Has to run before the connections below, because it creates copyButton_, which the copy check
  // box switches.
  QToolBar* edits = buildTools();

  auto* lay = new QVBoxLayout(workArea());
  lay->setContentsMargins(2, 2, 2, 2);
  lay->addWidget(edits);
  // The format bar.
  auto* fmt = new QToolBar(workArea());
  fmt->setObjectName("FormatBar");
  fontName_ = new QComboBox(fmt);
  fontName_->setObjectName("CbFontName");
  QStringList families = QFontDatabase::families();
  families.sort();
  fontName_->addItems(families);
  const QString family = defaultFontFamily(families);
  // The resolved family may be missing from the list, and setCurrentText on a combo box that is
  // not editable selects existing entries only, so it is added first.
  if (fontName_->findText(family) < 0) fontName_->addItem(family);
  fontName_->setCurrentText(family);
  fmt->addWidget(fontName_);
  fontSize_ = new QSpinBox(fmt);
  fontSize_->setObjectName("SeFontSize");
  fontSize_->setRange(4, 96);
  fontSize_->setValue(9);
  fmt->addWidget(fontSize_);
  const std::vector<std::tuple<int, const char*, bool>> tags{
      {1, "左对齐", true},   {2, "居中", true},    {3, "右对齐", true},   {4, "粗体", true},   {5, "斜体", true},
      {6, "下划线", true},   {7, "剪切", false},   {8, "复制", false},    {9, "粘贴", false},  {100, "清除内容", false},
      {200, "字体颜色", false}, {201, "背景颜色", false}, {300, "撤消", false}, {301, "重做", false},
      {400, "插入注释", false}, {401, "删除注释", false}};
  // The tag ties three things together: the argument of FormatCommand, the key in formatButtons_
  // and the button's object name. showCell relies on tags 1 to 6 being present and checkable.
  for (const auto& [tag, caption, checkable] : tags) {
    auto* b = toolButton(fmt, QString("BtnTag%1").arg(tag), caption, checkable);
    b->setProperty("tag", tag);
    formatButtons_[tag] = b;
    connect(b, &QToolButton::clicked, this, [this, t = tag] { app::guarded([&] { FormatCommand(t); }); });
  }
  lay->addWidget(fmt);

  // The formula bar.
  auto* barRow = new QHBoxLayout;
  cellLabel_ = new QLabel(workArea());
  cellLabel_->setObjectName("LbCell");
  cellLabel_->setMinimumWidth(50);
  bar_ = new QLineEdit(workArea());
  bar_->setObjectName("EdFormulaBar");
  barRow->addWidget(cellLabel_);
  barRow->addWidget(bar_);
  lay->addLayout(barRow);

  // The template's own values.
  auto* props = new QHBoxLayout;
  startRow_ = new QSpinBox(workArea());
  startRow_->setObjectName("SeStartRow");
  // The lower limit keeps the start row out of the definition rows.
  startRow_->setRange(kFirstBodyRow, 10000);
  startRow_->setValue(kFirstBodyRow);
  titleStart_ = new QLineEdit(workArea());
  titleStart_->setObjectName("EdTitleStart");
  titleEnd_ = new QLineEdit(workArea());
  titleEnd_->setObjectName("EdTitleEnd");
  for (QLineEdit* e : {titleStart_, titleEnd_}) e->setMaximumWidth(60);
  number_ = new QLineEdit(workArea());
  number_->setObjectName("EdNumber");
  name_ = new QLineEdit(workArea());
  name_->setObjectName("EdName");
  type_ = new QComboBox(workArea());
  type_->setObjectName("CbType");
  for (const char* t : tmpl::kDesignerTypes) type_->addItem(QString::fromUtf8(t));
  type_->setCurrentIndex(0);
  props->addWidget(new QLabel("项目起始行", workArea()));
  props->addWidget(startRow_);
  props->addWidget(new QLabel("表头范围", workArea()));
  props->addWidget(titleStart_);
  props->addWidget(new QLabel("-", workArea()));
  props->addWidget(titleEnd_);
  props->addWidget(new QLabel("报表编码", workArea()));
  props->addWidget(number_);
  props->addWidget(new QLabel("报表名称", workArea()));
  props->addWidget(name_, 1);
  props->addWidget(new QLabel("报表类型", workArea()));
  props->addWidget(type_);
  lay->addLayout(props);
  auto* checkRow = new QHBoxLayout;
  // Pages 0 and 1 have no check box, so checks_[0] and checks_[1] are not set here; code that
  // reads the boxes has to start at 2.
  for (int t = 2; t < kPages; ++t) {
    checks_[t] = new QCheckBox(kPageTitles[t], workArea());
    checks_[t]->setObjectName(QString("CkType%1").arg(t));
    checkRow->addWidget(checks_[t]);
  }
  copyCheck_ = new QCheckBox("复制基本表格式", workArea());
  copyCheck_->setObjectName("CkCopy");
  checkRow->addWidget(copyCheck_);
  checkRow->addStretch();
  lay->addLayout(checkRow);

  // The pages.
  tabs_ = new QTabWidget(workArea());
  tabs_->setObjectName("Pages");
  views_[0] = new SheetView(definition_.get());
  views_[0]->setObjectName("GdDefinition");
  // The drop-down asks for the list through a callback each time, so it sees what loadAttributes
  // fills in later in this constructor. A copy taken here would still be empty.
  views_[0]->setItemDelegate(new DefinitionDelegate([this] { return attributes_; },
                                                    [this] { app::ShowModalForm(new TFReportItem(this)); }, views_[0]));
  auto* split = new QSplitter(Qt::Horizontal);
  split->addWidget(views_[0]);
  auto* areaPane = new QWidget;
  auto* areaLay = new QVBoxLayout(areaPane);
  areaLay->setContentsMargins(0, 0, 0, 0);
  auto* areaTitle = new QPushButton("数据区域", areaPane);
  areaTitle->setObjectName("BtnAreas");
  areaTitle->setFlat(true);
  areaLay->addWidget(areaTitle);
  // The fields must be defined before createDataSet, and RebuildDataAreas appends its values in
  // this same order: number, group, start, end.
  areas_.fieldDefs() = {{.name = "Fxh", .type = dataset::FieldType::Integer},
                        {.name = "Fzb", .type = dataset::FieldType::Integer},
                        {.name = "FsPosition", .type = dataset::FieldType::String, .size = 10},
                        {.name = "FePosition", .type = dataset::FieldType::String, .size = 10}};
  areas_.createDataSet();
  areasModel_ = std::make_unique<app::CdsTableModel>(areas_);
  areasModel_->setCaptions({"序号", "组别", "起始位置", "结束位置"});
  areasModel_->setReadOnly(true);
  areasView_ = new QTableView(areaPane);
  areasView_->setObjectName("GdAreas");
  areasView_->setModel(areasModel_.get());
  areaLay->addWidget(areasView_);
  split->addWidget(areaPane);
  split->setSizes({760, 240});
  tabs_->addTab(split, kPageTitles[0]);
  for (int t = 1; t < kPages; ++t) {
    views_[t] = new SheetView(grids_[t].get());
    views_[t]->setObjectName(QString("GdType%1").arg(t));
    views_[t]->setItemDelegate(new GridLineDelegate(views_[t]));
    auto* page = new QWidget;
    auto* pl = new QVBoxLayout(page);
    pl->setContentsMargins(0, 0, 0, 0);
    pl->addWidget(views_[t]);
    // A display page from 2 on keeps its tab but shows an empty page until its check box is
    // ticked.
    views_[t]->setVisible(t == 1);
    tabs_->addTab(page, kPageTitles[t]);
  }
  lay->addWidget(tabs_, 1);
  for (SheetView* v : views_) {
    PrepareSheetGrid(*v);
    v->setContextMenuPolicy(Qt::ActionsContextMenu);
    // Every view gets the same menu. Commands that belong to the definition test the active page
    // themselves and refuse, so nothing has to be disabled here.
    for (const auto& [caption, run] : std::vector<std::pair<const char*, std::function<void()>>>{
             {"插入行", [this] { InsertRow(); }},       {"删除行", [this] { DeleteRow(); }},
             {"插入列", [this] { InsertColumn(); }},    {"删除列", [this] { DeleteColumn(); }},
             {"复制列名", [this] { CopyColumnNames(); }}, {"设置表头范围", [this] { SetTitleRange(); }},
             {"清除内容", [this] { FormatCommand(100); }}, {"插入注释", [this] { FormatCommand(400); }},
             {"删除注释", [this] { FormatCommand(401); }}}) {
      // With the ActionsContextMenu policy Qt builds the menu from the view's own actions, so
      // adding the action to the view is all it takes.
      auto* a = new QAction(caption, v);
      connect(a, &QAction::triggered, this, [run] { app::guarded(run); });
      v->addAction(a);
    }
    // The connection is to the selection model the view has now. Giving the view another model
    // would replace that object, and the formula bar would no longer follow the current cell.
    connect(v->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { showCell(); });
  }
  // Filled, sized and cached before dataChanged is connected, so the starting attributes count as
  // already seen and are not taken for edits.
  InitDefinitionRows(*definition_);
  resizeDisplays();
  syncAttributeCache();

  connect(definition_.get(), &QAbstractItemModel::dataChanged, this,
          [this](const QModelIndex& a, const QModelIndex&) {
            // An edit in another row leaves the areas alone here; kAttributeRow counts from 1 and
            // the index from 0.
            if (a.row() == kAttributeRow - 1) afterAttributeEdits();
          });
  connect(startRow_, &QSpinBox::valueChanged, this, [this] { RebuildDataAreas(); });
  connect(areaTitle, &QPushButton::clicked, this, [this] { RebuildDataAreas(); });
  connect(areasView_->horizontalHeader(), &QHeaderView::sectionClicked, this, [this] { RebuildDataAreas(); });
  connect(tabs_, &QTabWidget::currentChanged, this, [this](int page) {
    // The basic display page takes the definition's body anew whenever its tab is entered, while
    // pages 2 and up receive it only through the copy command.
    if (page == 1) CopyDesignBody(*definition_, *grids_[1]);
    showCell();
  });
  for (int t = 2; t < kPages; ++t)
    connect(checks_[t], &QCheckBox::toggled, this, [this, t](bool on) { views_[t]->setVisible(on); });
  connect(copyCheck_, &QCheckBox::toggled, copyButton_, &QToolButton::setEnabled);
  // editingFinished comes on Enter and also when the bar loses focus, often with nothing typed;
  // CommitFormulaBar drops the calls that change nothing.
  connect(bar_, &QLineEdit::editingFinished, this, [this] { app::guarded([this] { CommitFormulaBar(); }); });
  // textActivated is sent for a choice by the user and not for setCurrentText, so this needs no
  // guard like the one on the font size.
  connect(fontName_, &QComboBox::textActivated, this, [this](const QString& f) { SetFontName(f); });
  connect(fontSize_, &QSpinBox::valueChanged, this, [this](int s) {
    // valueChanged is also sent when showCell sets the box. Without this test, merely moving to
    // another cell would write that cell's size to the selection.
    if (!showing_) SetFontSize(s);
  });
  resize(1180, 760);

  RebuildDataAreas();
  app::guarded([this] {
    loadAttributes();
    if (LocalCds) {
      LocalCds->LoadAccountTypes();
      LocalCds->RefreshLookups();
      LocalCds->LoadRealCompanies();
    }
  });
  // Moves to the first body cell. The selection signal then runs showCell, which fills the formula
  // bar and the format buttons for the first time.
  views_[0]->setCurrentIndex(definition_->index(kFirstBodyRow - 1, 0));
}

// The sheets are members and are destroyed before the child widgets, which go with the QWidget
// base. Detaching the models first keeps the views from reaching sheets that are already gone.
TFDfMain::~TFDfMain() {
  for (SheetView* v : views_)
    if (v) v->setModel(nullptr);
  if (areasView_) areasView_->setModel(nullptr);
}

QToolBar* TFDfMain::buildTools() {
  QToolBar* bar = toolBar();
  // The new buttons go before the first action the toolbar already has, which leaves the existing
  // ones to their right in the order of the calls below.
  QAction* first = bar->actions().isEmpty() ? nullptr : bar->actions().first();
  auto* edits = new QToolBar(workArea());
  edits->setObjectName("EditBar");
  // The lambda holds `bar` by reference, so the assignment further down redirects later calls to
  // the second bar. There `before` is null and the buttons are appended.
  auto add = [&](const char* name, const char* caption, std::function<void()> run) {
    auto* b = toolButton(bar, name, caption, false, bar == toolBar() ? first : nullptr);
    connect(b, &QToolButton::clicked, this, [run] { app::guarded(run); });
    return b;
  };
  add("BtnNew", "新建", [this] { NewDesign(); });
  add("BtnOpen", "打开xls", [this] { OpenXls(); });
  add("BtnSave", "保存", [this] { Save(); });
  copyButton_ = add("BtnCopy", "复制", [this] { CopyToPage(); });
  // Starts disabled to match the unticked copy check box, whose toggled signal drives it from then
  // on.
  copyButton_->setEnabled(false);
  add("BtnProof", "校对公式", [this] { CheckFormulas(); });
  add("BtnLinks", "帐套连接", [this] { OpenLinks(); });
  add("BtnAcct", "Acct", [this] { AcctWizard(); });
  add("BtnGetT", "GetT", [this] { GetTWizard(); });
  add("BtnBrowse", "浏览报表", [this] { BrowseReports(); });
  add("BtnGridLines", "网格线", [this] { GridLines(); });
  add("BtnCellFormat", "单元属性", [this] { FormatDialog(1); });
  add("BtnRowFormat", "行属性", [this] { FormatDialog(2); });
  add("BtnColFormat", "列属性", [this] { FormatDialog(3); });
  bar = edits;  // the sheet's editing commands on a bar of their own
  add("BtnInsertRow", "插入行", [this] { InsertRow(); });
  add("BtnDeleteRow", "删除行", [this] { DeleteRow(); });
  add("BtnInsertCol", "插入列", [this] { InsertColumn(); });
  add("BtnDeleteCol", "删除列", [this] { DeleteColumn(); });
  add("BtnTitle", "设置表头范围", [this] { SetTitleRange(); });
  add("BtnColNames", "复制列名", [this] { CopyColumnNames(); });
  add("BtnFind", "查找", [this] { Find(); });
  add("BtnReplace", "替换", [this] { Replace(); });
  add("BtnExport", "引出xls数据", [this] { ExportXls(); });
  return edits;
}

// The list is stored as one GBK text with an attribute on each line. It is converted to UTF-8,
// carriage returns are dropped and blank lines skipped; if nothing is left, the item and data
// columns serve as the list.
void TFDfMain::loadAttributes() {
  attributes_.clear();
  dataset::ClientDataSet ds;
  ds.setData(app::GetDataBySQL("select Fimage from zq_FileList where Ftype=" + std::to_string(tmpl::kFieldTypeFileType) +
                                  " and fnumber=" + app::QuotedSql(tmpl::kFieldTypeFileNumber),
                              -1));
  if (ds.active() && !ds.isEmpty()) {
    ds.first();
    const std::string utf8 = text::gbkToUtf8(app::BlobFieldToStr(ds, "Fimage"), text::OnInvalid::Replace);
    for (const std::string& line : text::split(text::replaceAll(utf8, "\r", ""), "\n"))
      if (!text::trim(line).empty()) attributes_ << QString::fromStdString(text::trim(line));
  }
  if (attributes_.isEmpty()) attributes_ << QString::fromUtf8(tmpl::kItemColumn) << QString::fromUtf8(tmpl::kDataColumn);
}

// ---- state

int TFDfMain::activePage() const { return tabs_->currentIndex(); }
void TFDfMain::setActivePage(int page) { tabs_->setCurrentIndex(page); }
// QTabWidget reports -1 when it has no current page; the clamp turns that into the definition page
// and keeps the array index in range.
SheetView* TFDfMain::activeView() const { return views_[std::clamp(activePage(), 0, kPages - 1)]; }
QToolButton* TFDfMain::formatButton(int tag) const {
  const auto i = formatButtons_.find(tag);
  return i == formatButtons_.end() ? nullptr : i->second;
}

// The result points to the live sheets and does not copy them, so it must be used while the window
// exists and before further edits. Of the display pages only the ticked ones from 2 on are listed.
ReportDesign TFDfMain::design() const {
  ReportDesign d;
  d.definition = definition_.get();
  d.startRow = startRow_->value();
  d.titleStart = titleStart_->text().trimmed().toStdString();
  d.titleEnd = titleEnd_->text().trimmed().toStdString();
  d.number = number_->text().toStdString();
  d.name = name_->text().toStdString();
  d.typeName = type_->currentText().toStdString();
  for (int t = 2; t < kPages; ++t)
    if (checks_[t]->isChecked()) d.displays.push_back({t, grids_[t].get()});
  return d;
}

bool TFDfMain::needDefinitionPage() {
  if (activePage() == 0) return true;
  app::ShowInfoMsg(kDefinitionPageOnly);
  return false;
}

// Tests the current cell of the definition view whichever page is active, which is why the
// commands call needDefinitionPage first.
bool TFDfMain::needBodyRow(const char* refusal) {
  const QModelIndex i = views_[0]->currentIndex();
  if (i.isValid() && i.row() + 1 >= kFirstBodyRow) return true;
  app::ShowInfoMsg(refusal);
  return false;
}

// To be called after each change of the definition's row or column count, so that a display cell
// keeps lying under the definition cell it stands for.
void TFDfMain::resizeDisplays() {
  for (int t = 1; t < kPages; ++t)
    grids_[t]->setSize(DisplayRowCount(*definition_), definition_->columnCount());
}

// Takes the attributes as they are without acting on them. Used after a wholesale refill, where
// afterAttributeEdits would treat the refilled columns as edited and clear their key boxes.
void TFDfMain::syncAttributeCache() {
  attributeCache_.clear();
  for (int c = 1; c <= definition_->columnCount(); ++c) attributeCache_.push_back(definition_->cellText(kAttributeRow, c));
}

// Compares each column's attribute with the one last seen, so a signal covering several columns,
// or none that changed, is handled alike. If the cache holds two attributes and only the second
// differs, only column 2 has its key box reset, and the areas are rebuilt once at the end.
void TFDfMain::afterAttributeEdits() {
  // A column fewer changes the list even when the attributes left are the ones seen.
  bool changed = attributeCache_.size() != size_t(definition_->columnCount());
  // Columns added by the resize start with an empty text, so a new column that already has an
  // attribute counts as changed.
  attributeCache_.resize(definition_->columnCount());
  for (int c = 1; c <= definition_->columnCount(); ++c) {
    const QString now = definition_->cellText(kAttributeRow, c);
    if (now == attributeCache_[c - 1]) continue;
    // Stored before the key box is reset: a signal raised by the reset then finds this column
    // already up to date and does not reset it again.
    attributeCache_[c - 1] = now;
    ResetKeyBox(*definition_, c);
    changed = true;
  }
  if (changed) RebuildDataAreas();
}

// The list is derived from the sheet and the start row and holds nothing of its own, so it is
// emptied and filled from scratch each time.
void TFDfMain::RebuildDataAreas() {
  areas_.emptyDataSet();
  for (const DesignArea& a : DesignDataAreas(*definition_, startRow_->value()))
    areas_.appendRecord({com::Variant(int32_t(a.xh)), com::Variant(int32_t(a.group)), com::Variant(a.start),
                         com::Variant(a.end)});
  areasModel_->refresh(true);
}

void TFDfMain::showCell() {
  SheetView* v = activeView();
  const QModelIndex i = v->currentIndex();
  // Set while the controls are filled, so the font size box does not format the cell it is only
  // showing. Checking the buttons below needs no guard, as setChecked does not send clicked.
  showing_ = true;
  if (!i.isValid()) {
    cellLabel_->clear();
    bar_->clear();
  } else {
    const int r = i.row() + 1, c = i.column() + 1;
    const sheet::CellFormat& f = v->sheet()->cell(r, c).format;
    cellLabel_->setText(SheetModel::cellName(r, c));
    bar_->setText(v->sheet()->cellText(r, c));
    formatButtons_[1]->setChecked(f.hAlign == sheet::HAlign::Left);
    formatButtons_[2]->setChecked(f.hAlign == sheet::HAlign::Center);
    formatButtons_[3]->setChecked(f.hAlign == sheet::HAlign::Right);
    formatButtons_[4]->setChecked(f.bold);
    formatButtons_[5]->setChecked(f.italic);
    formatButtons_[6]->setChecked(f.underline);
    // A size of 0 means the cell sets none of its own; the size of the font the sheet uses for
    // that cell is shown instead.
    fontSize_->setValue(f.fontSize > 0 ? f.fontSize : v->sheet()->fontOf(r, c).pointSize());
  }
  showing_ = false;
}

void TFDfMain::CommitFormulaBar() {
  SheetView* v = activeView();
  const QModelIndex i = v->currentIndex();
  if (!i.isValid()) return;
  const int r = i.row() + 1, c = i.column() + 1;
  // On the definition page the bar edits the body (rows 6 on); the definition rows have their editors.
  if (activePage() == 0 && r < kFirstBodyRow) return;
  SheetModel& m = *v->sheet();
  // An unchanged text is not written back, so leaving the bar adds no edit to the sheet.
  if (m.cell(r, c).format.readOnly || m.cellText(r, c) == bar_->text()) return;
  m.editText(r, c, bar_->text());
}

// ---- commands

bool TFDfMain::NewDesign() {
  // The sheet keeps its row and column count and only the content goes. The undo history is
  // cleared with it, so undo cannot bring back pieces of the previous design.
  clearSheet(*definition_);
  definition_->undoStack()->clear();
  InitDefinitionRows(*definition_);
  resizeDisplays();
  for (int t = 1; t < kPages; ++t) clearSheet(*grids_[t]);
  syncAttributeCache();
  // Emptied after the definition rows are refilled, because that refill can raise dataChanged and
  // so rebuild the list.
  areas_.emptyDataSet();
  areasModel_->refresh(true);
  showCell();
  return true;
}

bool TFDfMain::OpenXls(const QString& chosen) {
  if (!needDefinitionPage()) return false;
  const QString file = chosen.isEmpty() ? chooseOpenName(this, "Excel文件 (*.xlsx *.xls)") : chosen;
  if (file.isEmpty()) return false;
  // The file is read into a sheet of its own, so a read that fails leaves the current design as it
  // was.
  SheetModel read(1, 1);
  try {
    office::readSheetFile(file, read, 0);
  } catch (const office::OfficeError& e) {
    app::ShowErrorMsg(e.what());
    return false;
  }
  // Codes and names of the columns stay; the file's sheet comes in from row 6.
  std::vector<std::pair<QString, QString>> kept;
  // Read before clearSheet wipes them. With 4 columns kept and a file of 3, the fourth code and
  // name are dropped; with a file of 6, columns 5 and 6 get none.
  for (int c = 1; c <= definition_->columnCount(); ++c)
    kept.emplace_back(definition_->cellText(kCodeRow, c), definition_->cellText(kNameRow, c));
  read.insertGridRows(1, tmpl::kDefinitionRows);
  // The design needs at least one column, the same floor DeleteColumn keeps.
  if (read.columnCount() < 1) read.setSize(read.rowCount(), 1);
  clearSheet(*definition_);  // no size of the old design stays beyond the file's
  office::copySheet(read, *definition_);
  for (int c = 1; c <= std::min<int>(kept.size(), definition_->columnCount()); ++c) {
    definition_->setText(kCodeRow, c, kept[c - 1].first);
    definition_->setText(kNameRow, c, kept[c - 1].second);
  }
  definition_->undoStack()->clear();
  PrepareSheetGrid(*views_[0]);
  resizeDisplays();
  // The rows inserted above came in blank, so the attributes and key boxes are set here; the codes
  // and names restored above are left alone.
  InitDefinitionRows(*definition_);
  syncAttributeCache();
  RebuildDataAreas();
  views_[0]->setCurrentIndex(definition_->index(kFirstBodyRow - 1, 0));
  showCell();
  return true;
}

bool TFDfMain::Save() {
  // An edit still open is part of the design; then the current row goes to 6.
  views_[0]->commitOpenEditor();
  const QModelIndex i = views_[0]->currentIndex();
  views_[0]->setCurrentIndex(definition_->index(kFirstBodyRow - 1, i.isValid() ? i.column() : 0));
  // The edit just committed may have changed an attribute, so the list is brought up to date
  // before the design is read.
  RebuildDataAreas();
  return SaveReportDesign(design());
}

bool TFDfMain::CopyToPage() {
  const int page = activePage();
  // The copy button is enabled on any page, so the page is tested here: the definition is the
  // source, and page 1 is filled when its tab is opened.
  if (!copyCheck_->isChecked() || page < 2) return false;
  CopyDesignBody(*definition_, *grids_[page]);
  return true;
}

// The verification window of the report, modal through the program's modal runner.
void TFDfMain::CheckFormulas() { app::ShowModalForm(new TFproof(this, text::trim(number_->text().toStdString()))); }

void TFDfMain::OpenLinks() { ShowLinkWindow(0, this); }

void TFDfMain::BrowseReports() { app::ShowModalForm(new TFRptBrows(this)); }

// Needs a valid current cell, which both callers ensure through needBodyRow. The wizard works on a
// copy of the text, and the cell is edited only if the wizard succeeds and the text differs.
void TFDfMain::runFormulaWizard(bool acct) {
  const QModelIndex i = views_[0]->currentIndex();
  const int r = i.row() + 1, c = i.column() + 1;
  std::string formula = definition_->cellText(r, c).toStdString();
  if (!RunFormulaWizard(acct, formula, this)) return;
  if (formula != definition_->cellText(r, c).toStdString()) definition_->editText(r, c, QString::fromStdString(formula));
  showCell();
}

bool TFDfMain::AcctWizard() {
  if (!needDefinitionPage() || !needBodyRow(kNoFormulaHere)) return false;
  runFormulaWizard(true);
  return true;
}

bool TFDfMain::GetTWizard() {
  if (!needDefinitionPage() || !needBodyRow(kNoFormulaHere)) return false;
  runFormulaWizard(false);
  return true;
}

bool TFDfMain::GridLines() {
  SheetView* v = activeView();
  const QColor was = v->property("gridLineColor").value<QColor>();
  QColor color = chooseColor(was.isValid() ? was : QColor(Qt::lightGray), QStringLiteral("网格线"));
  if (!color.isValid()) color = Qt::black;
  auto* ask = new QInputDialog(this);
  ask->setObjectName("GridLineWidth");
  ask->setWindowTitle("网格线");
  ask->setLabelText("线宽");
  ask->setComboBoxItems({"1", "2", "3"});
  int width = 1;
  // Connected after the list is filled, so a dialog accepted untouched sends nothing and width
  // keeps its starting 1, the first entry. The lambda holds a local by reference, which works
  // because the dialog runs modally inside this method.
  connect(ask, &QInputDialog::textValueChanged, this, [&width](const QString& t) { width = std::clamp(t.toInt(), 1, 3); });
  if (app::ShowModalForm(ask) != QDialog::Accepted) width = 1;
  SetGridLines(*v, color, width);
  return true;
}

bool TFDfMain::FormatDialog(int kind) {
  SheetView* v = activeView();
  const QRect area = v->selectionArea();
  // The record is shared with the format dialogs and the commands, so the selection must be
  // written to it before the dialog is created.
  TCellFormat& rec = CellFormatRecord();
  rec.firstRow = area.top(), rec.lastRow = area.bottom(), rec.column = area.left();
  TFrmGridFormat* dialog = kind == 2 ? static_cast<TFrmGridFormat*>(new TFormatRow(this))
                           : kind == 3 ? static_cast<TFrmGridFormat*>(new TFormatCol(this))
                                       : static_cast<TFrmGridFormat*>(new TFormatUnit(this));
  const int result = app::ShowModalForm(dialog);
  // The dialog's result, not `kind`, selects the command to apply; a value outside 1 to 3, such as
  // the 0 of a cancelled dialog, applies nothing.
  if (result < 1 || result > 3) return false;
  GridCommand(result);
  return true;
}

void TFDfMain::GridCommand(int kind) { ApplyFormatCommand(kind, *activeView()); }

bool TFDfMain::InsertRow() {
  if (!needDefinitionPage() || !needBodyRow(kNoRowHere)) return false;
  definition_->editInsertRows(views_[0]->currentIndex().row() + 1);
  resizeDisplays();
  return true;
}

bool TFDfMain::DeleteRow() {
  if (!needDefinitionPage() || !needBodyRow(kNoRowHere)) return false;
  if (definition_->rowCount() <= kFirstBodyRow) return false;  // the body keeps one row
  definition_->editRemoveRows(views_[0]->currentIndex().row() + 1);
  resizeDisplays();
  return true;
}

bool TFDfMain::InsertColumn() {
  if (!needDefinitionPage()) return false;
  const QModelIndex i = views_[0]->currentIndex();
  const int c = i.isValid() ? i.column() + 1 : 1;
  QRect all = wholeSheet(*definition_);
  // The step's area has to take in the column about to appear: for 4 columns wholeSheet gives a
  // width of 5, widened here to 6.
  all.setWidth(all.width() + 1);
  // Inserting and refilling the definition rows form one edit step. The refill covers every
  // column, not just the new one, so attributes chosen earlier go back to their starting value.
  definition_->editStep(QStringLiteral("插入列"), all, [&] {
    definition_->insertGridColumns(c);
    InitDefinitionRows(*definition_);
  });
  resizeDisplays();
  // The column count now differs from the cache's, so the areas are rebuilt even where no signal
  // came from the attribute row.
  afterAttributeEdits();
  return true;
}

bool TFDfMain::DeleteColumn() {
  if (!needDefinitionPage()) return false;
  // The last column stays, as the definition row handling and the display pages need one to work
  // on.
  if (definition_->columnCount() <= 1) return false;
  const QModelIndex i = views_[0]->currentIndex();
  const int c = i.isValid() ? i.column() + 1 : 1;
  definition_->editStep(QStringLiteral("删除列"), wholeSheet(*definition_), [&] {
    definition_->removeGridColumns(c);
    InitDefinitionRows(*definition_);
  });
  resizeDisplays();
  afterAttributeEdits();
  return true;
}

void TFDfMain::SetTitleRange() {
  const QRect area = activeView()->selectionArea();
  // The edits hold sheet cells: a display page's rows lie five below.
  const int shift = activePage() == 0 ? 0 : tmpl::kDefinitionRows;
  titleStart_->setText(SheetModel::cellName(area.top() + shift, area.left()));
  titleEnd_->setText(SheetModel::cellName(area.bottom() + shift, area.right()));
}

bool TFDfMain::CopyColumnNames() {
  if (!needDefinitionPage()) return false;
  const QRect area = views_[0]->selectionArea();
  if (area.height() > 1) {
    app::ShowInfoMsg(kOneRowOnly);
    return false;
  }
  if (!needBodyRow(kNamesFromBody)) return false;
  const int row = area.top();
  // The area covers just the name row of the selected columns, since that is all the step writes.
  // The selected body row is only read.
  definition_->editStep(QStringLiteral("复制列名"), QRect(area.left(), kNameRow, area.width(), 1), [&] {
    for (int c = area.left(); c <= area.right(); ++c) definition_->setText(kNameRow, c, definition_->cellText(row, c));
  });
  return true;
}

void TFDfMain::Find() { ShowFindDialog(1, *activeView()->sheet(), this); }
void TFDfMain::Replace() { ShowReplaceDialog(1, *activeView()->sheet(), this); }

// The definition is exported from row 6, leaving out the definition rows; a display page has none
// and starts at row 1.
bool TFDfMain::ExportXls() { return ExportGridToXls(*activeView()->sheet(), activePage() == 0 ? kFirstBodyRow : 1); }

bool TFDfMain::FormatCommand(int tag) {
  SheetView& v = *activeView();
  // Qt toggles a checkable button before it sends clicked, so the state read here is the one the
  // user wants and not the one before the click.
  auto down = [&](int t) { return formatButtons_[t]->isChecked(); };
  switch (tag) {
    // The three alignment buttons are independent toggles. showCell, called at the end, sets them
    // from the cell, so at most one stays down.
    case 1: AlignSelectionLeft(v); break;
    case 2: AlignSelectionCenter(v); break;
    case 3: AlignSelectionRight(v); break;
    case 4: SetSelectionBold(v, down(4)); break;
    case 5: SetSelectionItalic(v, down(5)); break;
    case 6: SetSelectionUnderline(v, down(6)); break;
    case 7: CutSelection(v); break;
    case 8: CopySelection(v); break;
    case 9: PasteSelection(v); break;
    case 100: ClearSelection(v); break;
    case 200: ChooseSelectionFontColor(v); break;
    case 201: ChooseSelectionBackColor(v); break;
    case 300: UndoGrid(v); break;
    case 301: RedoGrid(v); break;
    case 400:
    case 401:
      if (activePage() != 0) return false;  // comments belong to the definition
      tag == 400 ? AddCellComment(v) : RemoveCellComments(v);
      break;
    default: return false;
  }
  showCell();
  return true;
}

void TFDfMain::SetFontName(const QString& name) {
  // Definition rows keep their font. An invalid index has row -1 and gives 0 here, so having no
  // current cell is refused as well.
  if (activePage() == 0 && activeView()->currentIndex().row() + 1 < kFirstBodyRow) return;
  SetSelectionFontName(*activeView(), name);
}

void TFDfMain::SetFontSize(int size) {
  if (activePage() == 0 && activeView()->currentIndex().row() + 1 < kFirstBodyRow) return;
  SetSelectionFontSize(*activeView(), size);
}

void TFDfMain::applyOpenArgs(const app::OpenArgs& args) {
  args.requireKnown({"file"});
  if (const auto f = args.value("file")) {
    // OpenXls refuses to run on another page, so the definition page is brought up first.
    setActivePage(0);
    if (!OpenXls(QString::fromStdString(*f))) throw app::OpenArgError("file=" + *f + ": 文件打不开");
  }
}

void registerDesignerWindows() {
  // The factory ignores both arguments; a file to open reaches the window later through
  // applyOpenArgs.
  app::registerBuiltinWindow("TFDfMain", [](int, const std::string&) -> QWidget* { return new TFDfMain(); });
}

}  // namespace fis::reports
