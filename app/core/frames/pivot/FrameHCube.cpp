/*
 * Turns the open table of a form region into a pivot grid and keeps its tool bar, page filters,
 * tags and chart in step. BuildFrame opens the table, BuildCube loads its rows and fields into the
 * engine CubeData, and showTable hands the engine's result to the grid. Later actions change the
 * engine, which recomputes itself while active, and then call showTable, because the grid does not
 * follow the engine by itself. TaggedLabels and TaggedLevel are shared by the grid model and the
 * chart data. While the engine is inactive, swapping, charting and exporting do nothing.
 */
#include "FrameHCube.h"

#include <QAction>
#include <QHBoxLayout>
#include <QMenu>
#include <QMouseEvent>
#include <QToolBar>
#include <QVBoxLayout>
#include <filesystem>

#include "DataSetHelpers.h"
#include "FrmBase.h"
#include "PivotExport.h"
#include "PivotSetup.h"
#include "PivotTable.h"
#include "SilentAbort.h"
#include "UserInfo.h"
#include "forms/ImageLists.h"

namespace fis::app {

using pivot::PivotTextId;

// The hook runs before the base call, so the list that opens already holds the refreshed entries.
// Calling an empty std::function would throw, hence the test.
void MeasureBox::showPopup() {
  if (beforePopup) beforePopup();
  QComboBox::showPopup();
}

namespace {

// The file name without its extension (a dot in a folder name is no extension).
}  // namespace

TFrameHCube::TFrameHCube(TFrmBase* form) : TFrameBase(form) {
  CubeGrid = new pivot::PivotView(RzPnlFrameD);
  CubeGrid->setObjectName("CubeGrid");
  RzPnlFrameD->layout()->addWidget(CubeGrid);
  // Mouse presses on an item view are delivered to its viewport, so the filter must sit there and
  // not on CubeGrid itself.
  CubeGrid->viewport()->installEventFilter(this);
  // The model gets the address of the member set, so the tags are edited in place and the set must
  // live as long as the model uses it.
  CubeGrid->pivotModel()->setTags(&TaggedLabels, TaggedLevel);

  TbCube = new QToolBar(PnlFrameB);
  TbCube->setObjectName("TbCube");
  TbCube->setIconSize(QSize(24, 24));
  TbCube->setStyleSheet(
      "QToolBar { border: none; background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #ffffff, stop:1 #c9daf2); }");
  struct Btn {
    QAction** action;
    const char* name;
    int picture;
    int tag;
    void (TFrameHCube::*click)();
  };
  const Btn buttons[] = {{&tbSwap, "tbSwap", toolbar::kSwap, 1, &TFrameHCube::tbSwapClick},
                         {&tbExpand, "tbExpand", toolbar::kExpand, 2, &TFrameHCube::tbExpandClick},
                         {&tbCollapse, "tbCollapse", toolbar::kCollapse, 3, &TFrameHCube::tbCollapseClick},
                         {&tbChart, "tbChart", toolbar::kChart, 4, &TFrameHCube::tbChartClick}};
  // The member pointer is copied into a local before the capture: b refers to an array that is
  // gone once the constructor returns, while the click handler lives on.
  for (const Btn& b : buttons) {
    QAction* a = TbCube->addAction(ToolbarIcon(b.picture), QString::fromUtf8(b.name));
    a->setObjectName(b.name);
    a->setProperty("Tag", b.tag);
    auto click = b.click;
    connect(a, &QAction::triggered, this, [this, click] { guarded([this, click] { (this->*click)(); }); });
    *b.action = a;
  }
  measureBox = new MeasureBox(TbCube);
  measureBox->setObjectName("measureBox");
  measureBox->setMinimumWidth(160);
  measureBox->view()->setMinimumWidth(120);
  measureBox->beforePopup = [this] { guarded([this] { FillMeasureBox(); }); };
  TbCube->addWidget(measureBox);
  // The cast is unchecked, so the layout of PnlFrameB has to be a QHBoxLayout. Index 0 puts the
  // tool bar before whatever the panel already holds.
  static_cast<QHBoxLayout*>(PnlFrameB->layout())->insertWidget(0, TbCube);
  // The pop-up menu of a member label: expand or collapse the member.
  CubeGrid->setContextMenuPolicy(Qt::CustomContextMenu);
  // Only one of the two entries is enabled, according to the member's present state. Any chosen
  // action therefore means "toggle", and the result of exec is tested only for null, which is a
  // dismissed menu.
  connect(CubeGrid, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) {
    const QModelIndex i = CubeGrid->indexAt(p);
    bool expanded = false;
    if (!i.isValid() || !MemberExpandable(i.row(), i.column(), expanded)) return;
    QMenu menu(CubeGrid);
    QAction* expand = menu.addAction(QString::fromStdString(pivot::PivotText(PivotTextId::ExpandNode, langId_)));
    QAction* collapse = menu.addAction(QString::fromStdString(pivot::PivotText(PivotTextId::CollapseNode, langId_)));
    expand->setEnabled(!expanded);
    collapse->setEnabled(expanded);
    if (menu.exec(CubeGrid->viewport()->mapToGlobal(p))) guarded([this, i] { ToggleMember(i.row(), i.column()); });
  });
}

TFrameHCube::~TFrameHCube() = default;

// The frame has a single data control, made in the constructor, so each index yields the same
// grid.
QWidget* TFrameHCube::CreateDataControl(int index) {
  (void)index;
  return CubeGrid;
}

void TFrameHCube::localise(int langId) {
  // Kept for the texts made later: the pop-up menu, the page filter entries and the captions of
  // the cube configuration.
  langId_ = langId;
  tbSwap->setToolTip(QString::fromStdString(pivot::PivotText(PivotTextId::HintSwap, langId)));
  tbExpand->setToolTip(QString::fromStdString(pivot::PivotText(PivotTextId::HintExpand, langId)));
  tbCollapse->setToolTip(QString::fromStdString(pivot::PivotText(PivotTextId::HintCollapse, langId)));
  tbChart->setToolTip(QString::fromStdString(pivot::PivotText(PivotTextId::HintChart, langId)));
  measureBox->setToolTip(QString::fromStdString(pivot::PivotText(PivotTextId::HintMeasure, langId)));
}

// The order matters: the language must be known before BuildCube makes its captions, the table
// must be prepared and opened before its rows are read, and the measure list comes from the
// configuration that BuildCube sets. Old tags go first, as they name labels of the previous cube.
void TFrameHCube::BuildFrame(int region) {
  Region = region;
  switch (region) {
    case rgTop: FrameCode = Form->FormSet.FTopCtrl; break;
    case rgBottom: FrameCode = Form->FormSet.FBottomCtrl; break;
    case rgLeft: FrameCode = Form->FormSet.FLeftCtrl; break;
    default: FrameCode = 0;
  }
  TaggedLevel = -1;
  TaggedLabels.clear();
  localise(UserInfo.LangID);
  if (!PrepareTable(region, 0)) return;
  Controls.assign(1, CubeGrid);
  Form->OpenTable(region, 0, "");
  BuildCube();
  FillMeasureBox();
}

// Deactivating first means that the early exit and the failed build both show an inactive cube
// rather than the figures of the previous table.
void TFrameHCube::BuildCube() {
  CubeData.deactivate();
  if (!CurTable || !CurTable->DataSet || !CurTable->DataSet->active()) {
    showTable();
    return;
  }
  auto rows = std::make_shared<pivot::PivotRows>(pivot::PivotRowsFromDataSet(*CurTable->DataSet));
  std::vector<int> expanded;
  pivot::PivotConfig cfg = pivot::PivotConfigFromFields(CurTable->Fields, *rows, &expanded);
  pivot::LocaliseConfig(cfg, langId_);
  // A fresh engine drops the expansion state and page filters of the former cube; RefreshView
  // keeps them by reusing the engine.
  CubeData = pivot::PivotEngine();
  CubeData.setRows(rows);
  CubeData.config() = std::move(cfg);
  // Must follow the configuration, because expandDimension looks up the dimension's area there.
  // The engine is still inactive, so these calls only set flags and the single build comes
  // afterwards.
  for (int d : expanded) CubeData.expandDimension(d, true);
  try {
    CubeData.build();
  } catch (const pivot::PivotError&) {
    // The grid is brought in line with the inactive engine before the error travels on to the
    // caller.
    showTable();
    throw;
  }
  showTable();
  FillPageFilters();
}

// Rebuilds the boxes from the engine's page dimensions. PageBoxes holds plain pointers, so it is
// emptied together with the actions that own the boxes.
void TFrameHCube::FillPageFilters() {
  for (QAction* a : pageActions_) {
    TbCube->removeAction(a);
    a->deleteLater();  // with its box
  }
  pageActions_.clear();
  PageBoxes.clear();
  if (!CubeData.active()) return;
  for (int d : CubeData.areaDimensions(pivot::PivotArea::Page)) {
    const pivot::PivotDimension& dim = CubeData.config().dimensions[d];
    auto* box = new QComboBox(TbCube);
    box->setObjectName(QString("PageFilter%1").arg(d));
    box->setToolTip(QString::fromStdString(dim.name));
    // The first entry carries an empty key, which SetPageFilter takes as "no filter"; the entries
    // after it carry their member key as item data.
    box->addItem(QString::fromStdString(dim.name + " " + pivot::PivotText(PivotTextId::AllMembers, langId_)), QString());
    for (const auto& [key, caption] : CubeData.members(d)) {
      box->addItem(QString::fromStdString(caption), QString::fromStdString(key));
      // Restores the choice after a rebuild. A box can show just one entry, so only a filter of
      // exactly one member is selected here.
      if (dim.pageFilter.size() == 1 && dim.pageFilter.count(key)) box->setCurrentIndex(box->count() - 1);
    }
    pageActions_.push_back(TbCube->addWidget(box));
    // The activated signal comes from a choice by the user and not from setCurrentIndex, so
    // filling a box does not start a rebuild.
    connect(box, &QComboBox::activated, this, [this, d, box](int i) {
      guarded([this, d, box, i] { SetPageFilter(d, box->itemData(i).toString().toStdString()); });
    });
    PageBoxes.push_back(box);
  }
}

// Replaces the dimension's filter by one member or by none. The choice is stored even while the
// cube is inactive. The boxes need no refill, since the engine lists the members before it applies
// the filters.
void TFrameHCube::SetPageFilter(int dimension, const std::string& memberKey) {
  if (dimension < 0 || dimension >= static_cast<int>(CubeData.config().dimensions.size())) return;
  pivot::PivotDimension& d = CubeData.config().dimensions[dimension];
  if (d.area != pivot::PivotArea::Page) return;
  d.pageFilter.clear();
  if (!memberKey.empty()) d.pageFilter.insert(memberKey);
  if (!CubeData.active()) return;
  CubeData.build();
  showTable();
}

void TFrameHCube::showTable() {
  CubeGrid->setTable(pivot::MakePivotTable(CubeData));
  CubeGrid->pivotModel()->setTags(&TaggedLabels, TaggedLevel);
}

// Reads the rows again but keeps configuration, filters and expansion. If the dataset has been
// closed, the cube stays inactive and the grid shows that. The boxes are refilled because new rows
// can bring new members.
void TFrameHCube::RefreshView() {
  if (!CubeData.active()) return;
  CubeData.deactivate();
  if (CurTable && CurTable->DataSet && CurTable->DataSet->active()) {
    CubeData.setRows(std::make_shared<pivot::PivotRows>(pivot::PivotRowsFromDataSet(*CurTable->DataSet)));
    CubeData.build();
  }
  showTable();
  FillPageFilters();
  FillMeasureBox();
}

void TFrameHCube::FillMeasureBox() {
  PnlFrameB->show();
  // The choice is remembered by its text, since clearing the box loses the index. If that measure
  // is gone the first one is taken, and with no measures the index is -1.
  const QString previous = measureBox->currentText();
  measureBox->clear();
  for (const std::string& m : pivot::MeasureList(CubeData.config())) measureBox->addItem(QString::fromStdString(m));
  const int at = measureBox->findText(previous);
  measureBox->setCurrentIndex(at >= 0 ? at : (measureBox->count() ? 0 : -1));
}

void TFrameHCube::tbSwapClick() {
  if (!CubeData.active()) return;
  CubeData.swap();
  showTable();
}

void TFrameHCube::tbExpandClick() {
  // Expanding drops the tags, as ToggleMember does too; collapsing leaves them in place.
  TaggedLabels.clear();
  CubeData.expandAll(true);
  showTable();
}

void TFrameHCube::tbCollapseClick() {
  CubeData.expandAll(false);
  showTable();
}

// Makes one record per chart row: field 0 is the name and value i goes to field i + 1, so three
// chart columns give FName, F1, F2 and F3. On false, neither out nor captions has been touched.
bool TFrameHCube::BuildChartData(dataset::ClientDataSet& out, std::string& captions) {
  const std::string measure = measureBox->currentText().toStdString();
  if (!CubeData.active() || measure.empty()) return false;
  const pivot::PivotChartData data = pivot::MakeChartData(CubeData, measure, TaggedLabels, TaggedLevel);
  dataset::FieldDefs defs;
  defs.push_back({.name = "FName", .type = dataset::FieldType::String, .size = 200});
  for (size_t i = 0; i < data.columns.size(); ++i)
    defs.push_back({.name = "F" + std::to_string(i + 1), .type = dataset::FieldType::FMTBcd, .size = 4,
                    .precision = 32, .scale = 4});
  MakeCdsFromDefs(out, defs, false, "");
  for (const auto& row : data.rows) {
    out.append();
    out.field(0).setAsString(row.name);
    for (size_t i = 0; i < row.values.size(); ++i) out.field(static_cast<int>(i) + 1).setAsFloat(row.values[i]);
    out.post();
  }
  out.first();
  captions = data.captionText();
  return true;
}

// Fills a new dataset while the chart frames may still be using the one in chartData_. Fewer than
// two fields means there is a name but no value column, so nothing is sent.
void TFrameHCube::tbChartClick() {
  auto ds = std::make_unique<dataset::ClientDataSet>();
  std::string captions;
  if (!BuildChartData(*ds, captions)) return;
  if (!ds->active() || ds->fieldCount() < 2) return;
  Form->SyncFrames(ds.get(), 0, captions, 0);
  chartData_.swap(ds);  // the previous dataset goes only after the chart frames took the new one
}

void TFrameHCube::ToggleTag(int row, int column) {
  const pivot::PivotTable& t = CubeGrid->table();
  if (row < 0 || column < 0 || row >= t.rows || column >= t.columns) return;
  const pivot::TableCell& c = t.at(row, column);
  if (c.kind != pivot::CellKind::RowLabel && c.kind != pivot::CellKind::Data) return;
  if (c.line < 0 || c.line >= static_cast<int>(CubeData.rowLines().size())) return;
  const pivot::PivotLine& line = CubeData.rowLines()[c.line];
  if (line.total || line.path.empty()) return;
  // A data cell stands for the innermost label of its line: with the path 2023, North that is
  // level 1, North. A label cell carries its own level.
  int level = c.kind == pivot::CellKind::RowLabel ? c.level : static_cast<int>(line.path.size()) - 1;
  if (level < 0 || level >= static_cast<int>(line.path.size())) return;
  const std::string& label = line.path[level];
  // Tags belong to one level at a time, so tagging a label of another level starts a new set.
  if (TaggedLevel != level) TaggedLabels.clear();
  TaggedLevel = level;
  // erase returns 0 when the label was not tagged, and only then is it inserted. The set holds the
  // caption alone, without the labels above it.
  if (!TaggedLabels.erase(label)) TaggedLabels.insert(label);
  tbChartClick();
  CubeGrid->pivotModel()->setTags(&TaggedLabels, TaggedLevel);
}

// Presses are handled in pairs: at X 40, 41, 41 the second press starts a new pair and the third
// toggles the cell beneath it. Clearing clicked_ makes a further press count as a first one.
void TFrameHCube::GridMouseDown(const QPoint& pos) {
  if (!clicked_ || pos.x() != lastX_) {
    clicked_ = true;
    lastX_ = pos.x();
    return;
  }
  clicked_ = false;
  const QModelIndex i = CubeGrid->indexAt(pos);
  if (i.isValid()) ToggleTag(i.row(), i.column());
}

// Writes expanded only when it returns true, so callers must test the result first. Total and data
// cells fail the kind test unless the table marks them as row or column labels.
bool TFrameHCube::MemberExpandable(int row, int column, bool& expanded) const {
  const pivot::PivotTable& t = CubeGrid->table();
  if (row < 0 || column < 0 || row >= t.rows || column >= t.columns) return false;
  const pivot::TableCell& c = t.at(row, column);
  const bool isRow = c.kind == pivot::CellKind::RowLabel;
  if (!isRow && c.kind != pivot::CellKind::ColumnLabel) return false;
  const auto& lines = isRow ? CubeData.rowLines() : CubeData.columnLines();
  if (c.line < 0 || c.line >= static_cast<int>(lines.size()) || c.level < 0) return false;
  const pivot::PivotLine& l = lines[c.line];
  const size_t level = static_cast<size_t>(c.level);
  if (level >= l.keys.size()) return false;
  // A member with a further dimension beneath it; expanded when the line lies below it.
  const auto dims = CubeData.areaDimensions(isRow ? pivot::PivotArea::Rows : pivot::PivotArea::Columns);
  if (level + 1 >= dims.size()) return false;
  expanded = level + 1 < l.keys.size() || (l.total && l.keys.size() == level + 1);
  return true;
}

void TFrameHCube::ToggleMember(int row, int column) {
  bool expanded = false;
  if (!MemberExpandable(row, column, expanded)) return;
  const pivot::TableCell& c = CubeGrid->table().at(row, column);
  const bool isRow = c.kind == pivot::CellKind::RowLabel;
  const pivot::PivotLine& l = (isRow ? CubeData.rowLines() : CubeData.columnLines())[c.line];
  // A copy is needed: expandMember rebuilds the cube, which clears the lines that l refers to. The
  // first level + 1 keys name the member, so level 0 of 2023, North gives just 2023.
  const std::vector<std::string> keys(l.keys.begin(), l.keys.begin() + c.level + 1);
  if (!expanded) TaggedLabels.clear();
  CubeData.expandMember(isRow ? pivot::PivotArea::Rows : pivot::PivotArea::Columns, keys, !expanded);
  showTable();
}

// The press is passed on to the base class after handling, so the tagging does not swallow it.
bool TFrameHCube::eventFilter(QObject* watched, QEvent* event) {
  if (watched == CubeGrid->viewport() && event->type() == QEvent::MouseButtonPress) {
    const QPoint p = static_cast<QMouseEvent*>(event)->position().toPoint();
    guarded([this, p] { GridMouseDown(p); });
  }
  return TFrameBase::eventFilter(watched, event);
}

// The table is made anew from the engine and not taken from the grid. Without last, the picture
// name stays empty for both formats.
bool TFrameHCube::ExportToFile(const std::string& fileName, int filterIndex, bool last) {
  if (!CubeData.active() || (filterIndex != 1 && filterIndex != 2)) return false;
  const pivot::PivotTable table = pivot::MakePivotTable(CubeData);
  const std::string title = Form->FormSet.FormName;
  if (filterIndex == 1) {
    std::string src;
    // The page refers to the picture by bare name, so out/sales.html looks for sales.jpg beside
    // it. The workbook branch keeps the folder and passes out/sales.jpg.
    if (last) src = std::filesystem::path(fileName).stem().string() + ".jpg";
    pivot::WritePivotHtml(table, fileName, title, src);
    return true;
  }
  std::string pictureFile;
  if (last) pictureFile = std::filesystem::path(fileName).replace_extension(".jpg").string();
  pivot::WritePivotXlsx(table, pivot::XlsxFileName(fileName), title, pictureFile);
  return true;
}

void TFrameHCube::ReleaseControls() {
  // Once inactive, the cube makes a later RefreshView, swap or export return at once.
  CubeData.deactivate();
  TFrameBase::ReleaseControls();
}

// Gives the factory the function that makes this frame for FrameKind::Pivot, so it has to run
// before a form asks for one.
void registerPivotFrames() {
  registerFrameKind(FrameKind::Pivot, [](TFrmBase* form) -> TFrameBase* { return new TFrameHCube(form); });
}

}  // namespace fis::app
