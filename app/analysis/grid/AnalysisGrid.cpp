/*
 * Shows a client dataset as a grid whose columns are chosen by field name and may carry titles
 * stacked in levels. Data runs from the dataset through a read-only table model and a proxy that
 * adds ticks, number formats, colours and hidden repeats. A model column is a dataset field index,
 * and applyColumns rebuilds the map from grid columns to these indexes, which painting, lookups
 * and clicks all read. So each change to the column list must end in applyColumns. The free
 * functions below fill that list for the different layouts and do so themselves.
 */
#include "AnalysisGrid.h"

#include <QMouseEvent>
#include <QPainter>

#include "AnalysisData.h"
#include "CdsTableModel.h"
#include "PickLists.h"
#include "text/NumberFormat.h"
#include "text/Strings.h"

namespace fis::analysis {

// ---- header ----

StackedHeader::StackedHeader(AnalysisGrid* grid) : QHeaderView(Qt::Horizontal, grid), grid_(grid) {
  setSectionsClickable(true);
  setDefaultAlignment(Qt::AlignCenter);
}

void StackedHeader::setTitleColors(QColor text, QColor back) {
  text_ = text;
  back_ = back;
  viewport()->update();
}

QSize StackedHeader::sizeHint() const {
  QSize s = QHeaderView::sizeHint();
  // The height follows the deepest title: with "a|b" among the titles there are two levels, so the
  // header is two text lines high, each with 6 pixels of padding.
  const int levels = StackTitles(grid_->titles()).levels;
  s.setHeight(levels * (fontMetrics().height() + 6));
  return s;
}

void StackedHeader::paintEvent(QPaintEvent*) {
  QPainter p(viewport());
  const StackedTitles st = StackTitles(grid_->titles());
  // The inner max avoids a division by zero when there are no titles; the outer one keeps a level
  // at least one pixel high.
  const int levelHeight = std::max(1, height() / std::max(1, st.levels));
  // Until setTitleColors has been given valid colours, the palette's button colours are used.
  const QColor back = back_.isValid() ? back_ : palette().button().color();
  const QColor fore = text_.isValid() ? text_ : palette().buttonText().color();
  for (const TitleCell& c : st.cells) {
    int x = -1, w = 0;
    for (int col = c.column; col < c.column + c.columnSpan; ++col) {
      const int logical = grid_->logicalOf_[col];
      // A grid column without a shown field has no section of its own, so a merged title covers
      // only the shown columns of its span.
      if (logical < 0 || isSectionHidden(logical)) continue;
      const int sx = sectionViewportPosition(logical);
      if (x < 0) x = sx;
      w = sx + sectionSize(logical) - x;
    }
    if (x < 0) continue;
    const QRect r(x, c.level * levelHeight, w, c.levelSpan * levelHeight);
    p.fillRect(r, back);
    p.setPen(palette().mid().color());
    // A one-pixel pen draws the outline one pixel past the rectangle's right and bottom, so it is
    // shrunk to stay inside the cell.
    p.drawRect(r.adjusted(0, 0, -1, -1));
    p.setPen(fore);
    p.drawText(r, Qt::AlignCenter, QString::fromStdString(c.text));
  }
}

// ---- model ----

QVariant AnalysisGridModel::data(const QModelIndex& index, int role) const {
  // The row colour is asked first and so wins over the column colour; an invalid one falls through
  // to the column's own.
  if (role == Qt::BackgroundRole && grid_->rowColor) {
    const QColor c = grid_->rowColor(index.row());
    if (c.isValid()) return c;
  }
  const GridColumn* col = grid_->columnOfLogical(index.column());
  if (!col) return QIdentityProxyModel::data(index, role);
  // Ticks, alignment and formats work on the stored value, not on the base model's display text,
  // so the type tests below see the real type.
  const QVariant raw = QIdentityProxyModel::data(index, Qt::EditRole);
  if (col->checkBox) {
    if (role == Qt::CheckStateRole) return raw.toInt() == 1 ? Qt::Checked : Qt::Unchecked;
    // An empty display text leaves the tick alone in the cell, without the 1 or 0 beside it.
    if (role == Qt::DisplayRole) return QVariant();
  }
  if (role == Qt::BackgroundRole && col->color.isValid()) return col->color;
  if (role == Qt::TextAlignmentRole && (raw.typeId() == QMetaType::Double || raw.typeId() == QMetaType::Int))
    return int(Qt::AlignRight | Qt::AlignVCenter);
  if (role != Qt::DisplayRole) return QIdentityProxyModel::data(index, role);
  auto shown = [&](const QVariant& v) -> QString {
    if (!v.isValid() || v.isNull()) return {};
    if (!col->displayFormat.empty() && v.typeId() == QMetaType::Double)
      return QString::fromStdString(text::formatNumber(col->displayFormat, v.toDouble()));
    return v.toString().trimmed();
  };
  const QString s = shown(raw);
  // Compares the shown texts of both rows, taking the row above from its raw value rather than its
  // blanked text, so in a run of three equal values only the first appears. With two decimals,
  // 1.001 and 1.002 count as a repeat as well.
  if (col->hideRepeats && index.row() > 0 && shown(QIdentityProxyModel::data(this->index(index.row() - 1, index.column()), Qt::EditRole)) == s)
    return QString();
  return s;
}

Qt::ItemFlags AnalysisGridModel::flags(const QModelIndex& index) const {
  Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
  const GridColumn* col = grid_->columnOfLogical(index.column());
  if (col && col->checkBox) f |= Qt::ItemIsUserCheckable;
  return f;
}

// ---- grid ----

AnalysisGrid::AnalysisGrid(QWidget* parent) : QTableView(parent) {
  proxy_ = new AnalysisGridModel(this);
  header_ = new StackedHeader(this);
  setHorizontalHeader(header_);
  // The proxy stays the view's model for good; setDataSet only exchanges its source.
  setModel(proxy_);
  setSelectionBehavior(QAbstractItemView::SelectItems);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
  connect(this, &QTableView::clicked, this, [this](const QModelIndex& i) { handleClick(i); });
}

AnalysisGrid::~AnalysisGrid() = default;

// The dataset is not owned, only pointed to, so it must outlive the grid or be detached with
// nullptr first.
void AnalysisGrid::setDataSet(dataset::ClientDataSet* ds) {
  ds_ = ds;
  app::CdsTableModel* old = base_;
  base_ = ds ? new app::CdsTableModel(*ds, this) : nullptr;
  if (base_) base_->setReadOnly(true);
  proxy_->setSourceModel(base_);
  // The old model goes only after the proxy has let go of it; deleted earlier, the proxy would
  // still point at it.
  delete old;
  applyColumns();
}

void AnalysisGrid::clearColumns() {
  if (columns_.size() >= 2) columns_.clear();
}

void AnalysisGrid::addColumns(int count) {
  for (int i = 0; i < count; ++i) columns_.push_back({});
}

// Inverse of the map for the model, which knows only field indexes. The pointer leads into the
// column list and is valid only until that list changes.
const GridColumn* AnalysisGrid::columnOfLogical(int logical) const {
  for (size_t i = 0; i < logicalOf_.size(); ++i)
    if (logicalOf_[i] == logical) return &columns_[i];
  return nullptr;
}

int AnalysisGrid::columnOfField(int fieldIndex) const {
  for (size_t i = 0; i < logicalOf_.size(); ++i)
    if (logicalOf_[i] == fieldIndex) return static_cast<int>(i);
  return -1;
}

void AnalysisGrid::applyColumns() {
  // Everything starts at -1 because columnOfField reads this map while the loop below is still
  // filling it.
  logicalOf_.assign(columns_.size(), -1);
  const int fields = base_ ? base_->columnCount() : 0;
  for (size_t i = 0; i < columns_.size(); ++i)
    if (ds_ && !columns_[i].field.empty()) {
      const int f = dataset::findFieldIndex(ds_->fieldDefs(), columns_[i].field);
      // a field shown by an earlier column is not shown twice
      if (f >= 0 && columnOfField(f) < 0) logicalOf_[i] = f;
    }
  // The model offers every field of the dataset, so those no grid column claims are hidden.
  for (int f = 0; f < fields; ++f) setColumnHidden(f, columnOfField(f) < 0);
  int visual = 0;
  for (size_t i = 0; i < columns_.size(); ++i) {
    const int logical = logicalOf_[i];
    if (logical < 0) continue;
    // Sections are moved so that the screen order follows the column list instead of the field
    // order. With columns on fields 2 and 0, field 2 goes to place 0 and field 0 to place 1.
    header_->moveSection(header_->visualIndex(logical), visual++);
    // at least as wide as the texts it shows
    const int content = columns_[i].checkBox ? 0 : sizeHintForColumn(logical);
    setColumnWidth(logical, std::max(columns_[i].width, content));
  }
  // Changed titles can change the number of levels, so the layout has to ask the header for its
  // height again.
  header_->updateGeometry();
  header_->viewport()->update();
  viewport()->update();
}

void AnalysisGrid::refresh() {
  if (base_) base_->refresh(true);
  viewport()->update();
}

std::vector<std::string> AnalysisGrid::titles() const {
  std::vector<std::string> out;
  for (const GridColumn& c : columns_) out.push_back(c.title);
  return out;
}

int AnalysisGrid::rowCount() const { return base_ ? base_->rowCount() : 0; }

// Reads through the proxy, so the text matches what is painted; a column that shows no field gives
// an empty text.
std::string AnalysisGrid::cellText(int row, int column) const {
  if (column < 0 || column >= static_cast<int>(logicalOf_.size()) || logicalOf_[column] < 0) return {};
  const QModelIndex i = proxy_->index(row, logicalOf_[column]);
  if (columns_[column].checkBox) return proxy_->data(i, Qt::CheckStateRole).toInt() == Qt::Checked ? "1" : "0";
  return proxy_->data(i, Qt::DisplayRole).toString().toStdString();
}

int AnalysisGrid::currentRecNo() const {
  const QModelIndex i = currentIndex();
  return i.isValid() ? i.row() + 1 : 0;
}

// Setting the current cell does not emit clicked, so the click handling is called directly.
void AnalysisGrid::clickCell(int row, int column) {
  if (column < 0 || column >= static_cast<int>(logicalOf_.size()) || logicalOf_[column] < 0) return;
  const QModelIndex i = proxy_->index(row, logicalOf_[column]);
  setCurrentIndex(i);
  handleClick(i);
}

// Real clicks and clickCell both end here. Clicks on a tick column toggle the stored value, and
// every click on a shown column then reports to onCellClicked.
void AnalysisGrid::handleClick(const QModelIndex& index) {
  if (!index.isValid() || !ds_) return;
  const int column = columnOfField(index.column());
  if (column < 0) return;
  if (columns_[column].checkBox) {
    // Record numbers start at 1 and view rows at 0. The dataset must stand on the clicked row
    // before the field is read and edited, or another record would be changed.
    ds_->setRecNo(index.row() + 1);
    dataset::Field& f = ds_->field(index.column());
    // Any value that does not read as 1 becomes 1, matching the model, which shows a tick for 1
    // only.
    const int now = f.asInteger() == 1 ? 0 : 1;
    ds_->edit();
    f.setAsInteger(now);
    ds_->post();
    refresh();
  }
  // Set for plain columns too, and again after a stored tick, so that the callback finds the
  // dataset on the clicked row.
  ds_->setRecNo(index.row() + 1);
  if (onCellClicked) onCellClicked(column);
}

// ---- layouts ----

void BuildContrastDataSet(int companyCount, std::vector<std::string>& companies, dataset::ClientDataSet& ds,
                          const QListWidget* companyCheckList) {
  companies.clear();
  std::vector<std::string> codes;
  for (int n = 1; n <= companyCount; ++n) {
    std::string item = reports::GetCheckedItem(companyCheckList, n);
    // Fewer ticked companies than asked for end the loop, so the list can be shorter than
    // companyCount; the caption and field functions therefore check both.
    if (item.empty()) break;
    // The code is taken before the item is moved away in the next step; codes and companies keep
    // the same order.
    codes.push_back(reports::ItemCodeOf(item));
    companies.push_back(std::move(item));
  }
  DefineContrastLayout(ds, codes);
}

void ClearGridColumns(AnalysisGrid& grid) {
  grid.clearColumns();
  grid.applyColumns();
}

// Appends to what is there: after ClearGridColumns has kept a single column, adding 3 gives 4.
void AddGridColumns(int count, AnalysisGrid& grid) {
  grid.addColumns(count);
  grid.applyColumns();
}

namespace {
GridColumn tickColumn() { return {.field = "Fcheck", .title = "选择", .width = 30, .checkBox = true, .color = kCheckColumnColor}; }
}  // namespace

void SetupContrastColumns(int companyCount, AnalysisGrid& grid) {
  grid.columns().clear();
  // Two leading columns and three per company, so 2 companies make 8 columns.
  grid.addColumns(3 * companyCount + 2);
  grid.columns()[0] = tickColumn();
  grid.columns()[1] = {.field = "Fname", .title = "项目名称", .width = 200, .color = kNameColumnColor};
  grid.applyColumns();
}

void SetContrastCaptions(int mode, int companyCount, AnalysisGrid& grid, const std::vector<std::string>& companies) {
  static const char* mode1[] = {"本期数", "比上期", "比同期"};
  static const char* mode2[] = {"本期数", "比上期(%)", "比同期(%)"};
  if (mode != 1 && mode != 2) return;
  auto& cols = grid.columns();
  for (int i = 0; i < companyCount && i < static_cast<int>(companies.size()); ++i)
    for (int j = 0; j < 3; ++j) {
      // Company i starts at column 3 * i + 2. For the second company (i = 1) and its third figure
      // (j = 2) this gives column 7.
      const size_t c = 3 * i + 2 + j;
      if (c >= cols.size()) continue;
      // The company name becomes the upper level, and being equal over its three columns it merges
      // into one cell above them.
      cols[c].title = reports::ItemNameOf(companies[i]) + "|" + (mode == 1 ? mode1[j] : mode2[j]);
      // 64 is the default of GridColumn, so it is taken as a width nobody has set; other widths
      // stay.
      if (cols[c].width == 64) cols[c].width = 110;
    }
  cols[0].color = kCheckColumnColor;
  if (cols.size() > 1) cols[1].color = kNameColumnColor;
  grid.applyColumns();
}

void SetContrastFields(int mode, int companyCount, AnalysisGrid& grid, const std::vector<std::string>& companies) {
  static const char* mode1[] = {"A", "E", "F"};
  static const char* mode2[] = {"A", "X", "Y"};
  if (mode != 1 && mode != 2) return;
  auto& cols = grid.columns();
  for (int i = 0; i < companyCount && i < static_cast<int>(companies.size()); ++i)
    for (int j = 0; j < 3; ++j) {
      const size_t c = 3 * i + 2 + j;
      // Uses the same column arithmetic as SetContrastCaptions, so that titles and values stay
      // paired; the company code completes the field name, as in "E" + code.
      if (c < cols.size()) cols[c].field = (mode == 1 ? mode1[j] : mode2[j]) + reports::ItemCodeOf(companies[i]);
    }
  grid.applyColumns();
}

void ApplyColumnFields(AnalysisGrid& grid, const std::vector<std::string>& list) {
  auto& cols = grid.columns();
  for (size_t i = 0; i < list.size() && i < cols.size(); ++i) {
    const auto parts = text::split(list[i], "|");
    cols[i].field = parts[0];
    if (parts.size() > 1) cols[i].width = std::atoi(parts[1].c_str());
  }
  // Runs after the loop, so column 0 becomes the tick on Fcheck whatever the list holds for it.
  if (!cols.empty()) {
    cols[0].field = "Fcheck";
    cols[0].checkBox = true;
    cols[0].width = 30;
  }
  grid.applyColumns();
}

void ApplyColumnCaptions(AnalysisGrid& grid, const std::vector<std::string>& list) {
  auto& cols = grid.columns();
  for (size_t i = 0; i < list.size() && i < cols.size(); ++i) {
    const auto parts = text::split(list[i], "|");
    cols[i].title = parts[0];
    // Overwrites a width set by ApplyColumnFields, so of the two functions the one called last
    // decides. As "|" separates the width here, these titles have a single level.
    if (parts.size() > 1) cols[i].width = std::atoi(parts[1].c_str());
  }
  if (cols.size() > 2) cols[2].hideRepeats = true;
  grid.applyColumns();
}

void SetupPeriodColumns(int year, int month, int fixedCols, std::vector<std::string>& labels, AnalysisGrid& grid,
                        int count) {
  labels = BuildPeriodLabels(year, month, count);
  grid.columns().clear();
  grid.addColumns(fixedCols + count);
  for (int i = 0; i < count; ++i) {
    // With fixedCols = 3 and count = 2, columns 3 and 4 show Fv1 and Fv2. The fixed columns before
    // them stay without field and title, for the caller to fill.
    GridColumn& c = grid.columns()[fixedCols + i];
    c.title = labels[i];
    c.field = "Fv" + std::to_string(i + 1);
    c.width = 100;
  }
  // Also applies the columns, so no separate applyColumns is needed here.
  ColorNameColumns(grid, 3);
}

void ColorNameColumns(AnalysisGrid& grid, int count) {
  auto& cols = grid.columns();
  for (int i = 0; i < count && i < static_cast<int>(cols.size()); ++i)
    cols[i].color = i == 0 ? kCheckColumnColor : kNameColumnColor;
  grid.applyColumns();
}

// Needs the dataset attached and the column fields already set, since the field type decides;
// columns of other types keep their format.
void FormatFloatColumns(AnalysisGrid& grid) {
  dataset::ClientDataSet* ds = grid.dataSet();
  if (!ds) return;
  for (GridColumn& c : grid.columns()) {
    const int f = c.field.empty() ? -1 : dataset::findFieldIndex(ds->fieldDefs(), c.field);
    if (f >= 0 && ds->fieldDefs()[f].type == dataset::FieldType::Float) c.displayFormat = kFloatFormat;
  }
  grid.applyColumns();
}

// The colours are kept in the header and not in the columns, so they survive a later rebuild of
// the column list.
void ColorGridTitles(AnalysisGrid& grid) {
  // $FF0000 as blue, green, red: a blue title row with white text.
  grid.stackedHeader()->setTitleColors(QColor(255, 255, 255), QColor(0, 0, 255));
}

}  // namespace fis::analysis
