/*
 * Shows each table of a region in a grid tied to its dataset, with a row of sums below, and routes
 * cell edits to the editor that the column descriptor calls for. Events from the table's data
 * source make the view reload or move its current cell, while a row chosen in the view moves the
 * dataset; the following_ flag keeps one direction from setting off the other. Grid rows count
 * from 0 and record numbers from 1, so the code converts at each crossing. The frame filters mouse
 * presses on the grids' viewports to drive row selection, column freezing, pick-list stepping and
 * the chart's selection, which is kept in a dataset of its own and passed on through the form.
 */
#include "FrameGridEH.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QShortcut>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <set>

#include "CdsSource.h"
#include "DataSetHelpers.h"
#include "DmMain.h"
#include "FrmBase.h"
#include "FrmPhoto.h"
#include "LinkedLookup.h"
#include "MessageService.h"
#include "ModalValue.h"
#include "SilentAbort.h"
#include "text/Strings.h"

namespace fis::app {

// Shown by ToggleChartRow when it refuses to take a further row.
const char* const kSelectionLimit = "选择超过了100行";

namespace {

// Splits a 0xRRGGBB number into its channels: 0xD5DEF2 gives red 213, green 222, blue 242.
QColor rgb(unsigned c) { return QColor((c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF); }

// A line edit with an ellipsis button; read-only for the text and picture columns.
class EllipsisEditor : public QWidget {
 public:
  EllipsisEditor(QWidget* parent, bool editable, std::function<void()> onButton) : QWidget(parent) {
    auto* l = new QHBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    edit = new QLineEdit(this);
    edit->setReadOnly(!editable);
    edit->setFrame(false);
    auto* b = new QToolButton(this);
    b->setObjectName("EllipsisButton");
    b->setText("…");
    b->setFixedWidth(18);
    l->addWidget(edit, 1);
    l->addWidget(b);
    // The view gives focus to the widget returned by the delegate; the proxy passes it on to the
    // line edit, so typing works at once.
    setFocusProxy(edit);
    // The callback waits for the next event loop turn because it moves focus and can close this
    // editor, which must not happen while its own button is still emitting clicked.
    QObject::connect(b, &QToolButton::clicked, this, [onButton] { QTimer::singleShot(0, onButton); });
  }
  QLineEdit* edit;
};

// Chooses, fills and reads back the cell editor by the descriptor's FDataType: 2 is a pick list,
// 3, 7 and 8 get an ellipsis button, and the others use Qt's standard editor.
class GridDelegate : public QStyledItemDelegate {
 public:
  GridDelegate(TFrameGridEH* frame, int index, QObject* parent) : QStyledItemDelegate(parent), frame_(frame), index_(index) {}

  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& opt, const QModelIndex& idx) const override {
    // The unchecked cast requires that this delegate serves only views whose model is a GridModel;
    // the frozen overlay meets this by sharing the main view's model.
    const auto* model = static_cast<const GridModel*>(idx.model());
    const TFormField* f = model->descriptor(idx.column());
    if (!f) return QStyledItemDelegate::createEditor(parent, opt, idx);
    if (f->FDataType == 2) {
      auto* box = new QComboBox(parent);
      std::vector<std::string> caps, vals;
      // The box shows captions but carries values as item data. A caption without a matching value
      // stands for itself, so a values list shorter than the captions still works.
      if (DmMain) DmMain->FillValueList(f->FRefForm, caps, vals);
      for (size_t i = 0; i < caps.size(); ++i)
        box->addItem(QString::fromStdString(caps[i]), QString::fromStdString(i < vals.size() ? vals[i] : caps[i]));
      return box;
    }
    if (f->FDataType == 3 || f->FDataType == 7 || f->FDataType == 8) {
      // The click is handled later, when the frame may be gone, hence the guarded pointer. Index
      // and column are captured as plain numbers because a model index can go stale in the
      // meantime.
      QPointer<TFrameGridEH> frame(frame_);
      const int index = index_, column = idx.column();
      return new EllipsisEditor(parent, f->FDataType == 3, [frame, index, column] {
        if (frame) guarded([&] { frame->EditButtonClick(index, column); });
      });
    }
    return QStyledItemDelegate::createEditor(parent, opt, idx);
  }
  void setEditorData(QWidget* editor, const QModelIndex& idx) const override {
    if (auto* box = dynamic_cast<QComboBox*>(editor)) {
      // A value that is not in the list gives -1 and leaves the box without a selection;
      // setModelData then writes nothing, so closing the editor keeps the unknown value.
      const int i = box->findData(idx.data(Qt::EditRole).toString());
      box->setCurrentIndex(i);
      return;
    }
    if (auto* e = dynamic_cast<EllipsisEditor*>(editor)) {
      e->edit->setText(idx.data(Qt::EditRole).toString());
      return;
    }
    QStyledItemDelegate::setEditorData(editor, idx);
  }
  void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& idx) const override {
    if (auto* box = dynamic_cast<QComboBox*>(editor)) {
      if (box->currentIndex() >= 0) model->setData(idx, box->currentData(), Qt::EditRole);
      return;
    }
    if (auto* e = dynamic_cast<EllipsisEditor*>(editor)) {
      // Columns of types 7 and 8 are read-only here and change only through their button.
      // Comparing first avoids a dataset edit when the text was not altered.
      if (!e->edit->isReadOnly() && e->edit->text() != idx.data(Qt::EditRole).toString())
        model->setData(idx, e->edit->text(), Qt::EditRole);
      return;
    }
    QStyledItemDelegate::setModelData(editor, model, idx);
  }
  // Draws the right and bottom line of each cell itself, since the view's own grid is switched
  // off.
  void paint(QPainter* p, const QStyleOptionViewItem& opt, const QModelIndex& idx) const override {
    QStyledItemDelegate::paint(p, opt, idx);
    p->save();
    p->setPen(rgb(frameColors::kGridLine));
    p->drawLine(opt.rect.bottomLeft(), opt.rect.bottomRight());
    p->drawLine(opt.rect.topRight(), opt.rect.bottomRight());
    p->restore();
  }

 private:
  TFrameGridEH* frame_;
  int index_;
};

}  // namespace

// The footer row under a grid: the sums of its numeric columns.
class GridFooter : public QWidget {
 public:
  explicit GridFooter(TGridView* view) : QWidget(view), view_(view) { setObjectName("Footer"); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(rect(), rgb(frameColors::kFooter));
    p.setPen(rgb(frameColors::kGridLine));
    p.drawLine(0, 0, width(), 0);
    QHeaderView* h = view_->horizontalHeader();
    const int offset = view_->verticalHeader()->isVisible() ? view_->verticalHeader()->width() : 0;
    p.setPen(Qt::black);
    for (int c = 0; c < view_->model_->columnCount(); ++c) {
      if (h->isSectionHidden(c)) continue;
      const QString t = view_->footerText(c);
      // The section position already includes horizontal scrolling, so the sums stay under their
      // columns only if the footer repaints on each scroll and column resize; the TGridView
      // constructor connects both.
      const int x = offset + h->sectionViewportPosition(c) + view_->frameWidth();
      const QRect r(x, 0, h->sectionSize(c) - 3, height());
      p.setPen(rgb(frameColors::kGridLine));
      p.drawLine(r.right() + 2, 0, r.right() + 2, height());
      if (t.isEmpty()) continue;
      p.setPen(Qt::black);
      p.drawText(r, Qt::AlignRight | Qt::AlignVCenter, t);
    }
  }

 private:
  TGridView* view_;
};

// ---- TGridView ----

TGridView::TGridView(TFormTable& table, bool readOnly, QWidget* parent) : QTableView(parent), table_(table) {
  // The footer has to exist before setModel, because attaching a model can lead to
  // updateGeometries, which places the footer.
  footer_ = new GridFooter(this);
  model_ = new GridModel(table, readOnly, this);
  setModel(model_);
  // A model reset does not emit dataChanged, so this covers single cell edits only; reload
  // computes the sums itself.
  connect(model_, &QAbstractItemModel::dataChanged, this, [this] { computeSums(); });
  verticalHeader()->setDefaultSectionSize(18);
  verticalHeader()->setMinimumSectionSize(18);
  horizontalHeader()->setDefaultAlignment(Qt::Alignment(Qt::AlignCenter) | Qt::Alignment(Qt::TextWordWrap));
  horizontalHeader()->setSectionsClickable(true);
  horizontalHeader()->setStyleSheet("QHeaderView::section { background: #D5DEF2; border: 1px solid #A6CAF0; }");
  verticalHeader()->setStyleSheet("QHeaderView::section { background: #D5DEF2; border: 1px solid #A6CAF0; }");
  setShowGrid(false);
  setAlternatingRowColors(false);
  setEditTriggers(readOnly ? QAbstractItemView::NoEditTriggers
                           : QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                 QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
  setRowSelectMode(false);
  connect(horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int c) { guarded([&] { sortByColumn(c); }); });
  connect(horizontalHeader(), &QHeaderView::sectionDoubleClicked, this, [this](int c) { resizeColumnToContents(c); });
  connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this] { footer_->update(); syncFrozen(); });
  connect(horizontalScrollBar(), &QScrollBar::valueChanged, footer_, [this] { footer_->update(); });
  auto* find = new QShortcut(QKeySequence("Ctrl+F"), this);
  find->setContext(Qt::WidgetWithChildrenShortcut);
  connect(find, &QShortcut::activated, this, [this] {
    bool ok = false;
    const QString t = QInputDialog::getText(this, QString::fromUtf8("查找"), QString::fromUtf8("查找内容:"), QLineEdit::Normal, {}, &ok);
    if (ok && !t.isEmpty()) findText(t);
  });
  if (table.DataSource) {
    connect(table.DataSource, &CdsSource::dataChanged, this, [this] { reload(); });
    connect(table.DataSource, &CdsSource::stateChanged, this, [this] { reload(); });
    connect(table.DataSource, &CdsSource::scrolled, this, [this] {
      // Set while this view is moving the dataset itself; answering the resulting scroll would
      // change the current cell again from inside that move.
      if (following_) return;
      dataset::ClientDataSet& ds = *table_.DataSet;
      if (!ds.active() || ds.recNo() <= 0) return;
      following_ = true;
      // Record 7 is row 6. In row selection mode only the current cell moves, with NoUpdate, so
      // that the rows already selected stay selected.
      selectionModel()->setCurrentIndex(model_->index(ds.recNo() - 1, std::max(currentIndex().column(), 0)),
                                        rowSelect_ ? QItemSelectionModel::NoUpdate : QItemSelectionModel::ClearAndSelect);
      following_ = false;
    });
  }
  reload();
}

// Rebuilds the columns or just refreshes the rows, then puts the current cell back on the
// dataset's record. Sums and frozen overlay come last because both depend on the final columns.
void TGridView::reload() {
  dataset::ClientDataSet& ds = *table_.DataSet;
  const int column = std::max(currentIndex().column(), 0);  // a reset forgets it
  // A first column that no longer resolves to a field while the dataset is open means that the
  // dataset now has other fields.
  const bool columnsChanged = ds.active() && model_->columnCount() > 0 && model_->fieldIndex(0) < 0;
  const int before = model_->columnCount();
  // Columns are also rebuilt when an open dataset has none yet and when it was opened or closed
  // since the last reload; the model's "opened" property remembers that state. Otherwise widths
  // set by the user are left alone.
  if (columnsChanged || (ds.active() && before == 0) || model_->property("opened").toBool() != ds.active()) {
    model_->rebuildColumns();
    model_->setProperty("opened", ds.active());
    bool wraps = false;
    const QFontMetrics fm(horizontalHeader()->font());
    for (int c = 0; c < model_->columnCount(); ++c) {
      const TFormField* f = model_->descriptor(c);
      // Eight pixels per character: a length of 10 gives 80 pixels. Lengths of 1 or less get 64.
      const int w = f->FLen > 1 ? f->FLen * 8 : 64;
      setColumnWidth(c, w);
      wraps = wraps || fm.horizontalAdvance(QString::fromStdString(model_->titleOf(c))) + 8 > w;
    }
    // Titles wider than their column take a second line.
    horizontalHeader()->setMinimumHeight(wraps ? fm.height() * 2 + 6 : 0);
  } else {
    model_->reload();
  }
  if (ds.active()) {
    int row = -1;
    // A record being inserted has no record number to go by; the model shows it as its last row.
    if (ds.state() == dataset::DataSetState::Insert) row = model_->rowCount() - 1;
    else if (ds.recNo() > 0) row = ds.recNo() - 1;
    if (row >= 0) {
      // Without the flag, currentChanged would send the row just read from the dataset back to it.
      following_ = true;
      selectionModel()->setCurrentIndex(model_->index(row, std::min(column, model_->columnCount() - 1)),
                                        rowSelect_ ? QItemSelectionModel::NoUpdate : QItemSelectionModel::ClearAndSelect);
      following_ = false;
    }
  }
  computeSums();
  syncFrozen();
}

// Moves the dataset to the row the user went to. A step within the same row needs no move, and
// neither does the last row during an insert, which is the pending record itself.
void TGridView::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
  QTableView::currentChanged(current, previous);
  if (following_ || !current.isValid() || current.row() == previous.row()) return;
  dataset::ClientDataSet& ds = *table_.DataSet;
  if (!ds.active()) return;
  const bool pending = ds.state() == dataset::DataSetState::Insert && current.row() == model_->rowCount() - 1;
  if (pending) return;
  following_ = true;
  const bool ok = guarded([&] {
    if (current.row() < ds.recordCount() || ds.state() != dataset::DataSetState::Insert) ds.setRecNo(current.row() + 1);
  });
  following_ = false;
  // If the dataset refused to move, the view stands on the wrong row. The reload that returns it
  // is queued, because the selection model is still in the middle of this change.
  if (!ok) QTimer::singleShot(0, this, [this] { reload(); });
}

void TGridView::placeFooter() {
  const QRect vp = viewport()->geometry();
  footer_->setGeometry(frameWidth(), vp.bottom() + 1, width() - 2 * frameWidth(), 20);
}

void TGridView::updateGeometries() {
  QTableView::updateGeometries();
  // The base class reserves room for the headers only, so the margins are set again after it with
  // 20 more pixels at the bottom, the height placeFooter gives the footer.
  setViewportMargins(verticalHeader()->isVisible() ? verticalHeader()->width() : 0,
                     horizontalHeader()->isVisible() ? horizontalHeader()->height() : 0, 0, 20);
  placeFooter();
  syncFrozen();
}

void TGridView::resizeEvent(QResizeEvent* e) {
  QTableView::resizeEvent(e);
  placeFooter();
  syncFrozen();
}

QString TGridView::footerText(int column) const {
  return column >= 0 && column < static_cast<int>(sums_.size()) ? sums_[column] : QString();
}

// Columns for which the model gives no sum keep an empty text, which the footer skips.
void TGridView::computeSums() {
  sums_.assign(model_->columnCount(), QString());
  for (int c = 0; c < model_->columnCount(); ++c) {
    double sum = 0;
    if (!model_->columnSum(c, sum)) continue;
    const int field = model_->fieldIndex(c);
    const auto t = table_.DataSet->field(field).dataType();
    const bool integral = t == dataset::FieldType::SmallInt || t == dataset::FieldType::Integer ||
                          t == dataset::FieldType::Word || t == dataset::FieldType::LargeInt ||
                          t == dataset::FieldType::AutoInc;
    // Whole-number fields print without decimals, the others with two: 12.5 becomes "12.50".
    sums_[c] = integral ? QString::number(static_cast<qlonglong>(sum)) : QString::number(sum, 'f', 2);
  }
  footer_->update();
}

void TGridView::setRowSelectMode(bool on) {
  rowSelect_ = on;
  if (on) {
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::MultiSelection);
  } else {
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // Rows picked in multi-selection must not linger once the grid is back to cell editing.
    clearSelection();
  }
}

void TGridView::sortByColumn(int column) {
  const TFormField* f = model_->descriptor(column);
  dataset::ClientDataSet& ds = *table_.DataSet;
  if (!f || model_->fieldIndex(column) < 0 || !ds.active()) return;
  // A second click on the same column turns the order round; another column starts ascending.
  // Clicking column 2, 2, 3 gives ascending, descending, ascending.
  sortDescending_ = column == sortColumn_ ? !sortDescending_ : false;
  sortColumn_ = column;
  ds.checkBrowseMode();
  for (const auto& d : ds.indexDefs())
    if (d.name == "GridSort") {
      // The direction is part of the index, so the old one is dropped and built anew; it is
      // deselected first so that the index in use is not the one deleted.
      ds.setIndexName("");
      ds.deleteIndex("GridSort");
      // The loop must end here, since the deletion changes the list it is walking.
      break;
    }
  ds.addIndex({.name = "GridSort", .fields = f->FFieldID, .descending = sortDescending_});
  ds.setIndexName("GridSort");
  horizontalHeader()->setSortIndicatorShown(true);
  horizontalHeader()->setSortIndicator(column, sortDescending_ ? Qt::DescendingOrder : Qt::AscendingOrder);
  reload();
}

bool TGridView::findText(const QString& text) {
  const int rows = model_->rowCount(), cols = model_->columnCount();
  const int start = std::max(currentIndex().row(), 0);
  // Starts below the current row and tests that row last: with 5 rows and row 3 current the order
  // is 4, 0, 1, 2, 3. An empty grid never enters the loop, so the modulo cannot meet zero.
  for (int k = 1; k <= rows; ++k) {
    const int r = (start + k) % rows;
    for (int c = 0; c < cols; ++c)
      if (model_->data(model_->index(r, c)).toString().contains(text, Qt::CaseInsensitive)) {
        setCurrentIndex(model_->index(r, c));
        return true;
      }
  }
  return false;
}

// Frozen columns are a second table view laid over the left edge of this one. It is created at the
// first freeze, reused when the count changes and deleted at 0.
void TGridView::freezeColumns(int n) {
  n = std::clamp(n, 0, model_->columnCount());
  model_->setFrozenCount(n);
  if (n == 0) {
    delete frozen_;
    frozen_ = nullptr;
    viewport()->update();
    return;
  }
  if (!frozen_) {
    frozen_ = new QTableView(this);
    frozen_->setObjectName("FrozenColumns");
    frozen_->setModel(model_);
    // With the model and the selection model shared, edits, the current cell and selected rows
    // appear alike in both views.
    frozen_->setSelectionModel(selectionModel());
    frozen_->setFocusPolicy(Qt::NoFocus);
    frozen_->verticalHeader()->hide();
    frozen_->horizontalHeader()->setStyleSheet(horizontalHeader()->styleSheet());
    frozen_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    frozen_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    frozen_->setShowGrid(false);
    frozen_->setItemDelegate(itemDelegate());
    frozen_->verticalHeader()->setDefaultSectionSize(18);
    // The overlay has no scroll bars of its own to show, so its rows follow the main view through
    // this connection.
    connect(verticalScrollBar(), &QScrollBar::valueChanged, frozen_->verticalScrollBar(), &QScrollBar::setValue);
    frozen_->show();
  }
  syncFrozen();
  viewport()->update();
}

// Must run after any change of column widths, header size, scrolling area or frozen count, as the
// overlay copies all of these. Two frozen columns of 80 and 64 pixels give an overlay 145 wide.
void TGridView::syncFrozen() {
  if (!frozen_) return;
  const int n = model_->frozenCount();
  int w = 0;
  for (int c = 0; c < model_->columnCount(); ++c) {
    frozen_->setColumnHidden(c, c >= n);
    if (c < n) {
      frozen_->setColumnWidth(c, columnWidth(c));
      w += columnWidth(c);
    }
  }
  const int left = frameWidth() + (verticalHeader()->isVisible() ? verticalHeader()->width() : 0);
  frozen_->setGeometry(left, frameWidth(), w + 1, viewport()->height() + horizontalHeader()->height());
  frozen_->horizontalHeader()->setFixedHeight(horizontalHeader()->height());
  frozen_->verticalScrollBar()->setValue(verticalScrollBar()->value());
}

// ---- TFrameGridEH ----

TFrameGridEH::TFrameGridEH(TFrmBase* form) : TFrameBase(form) {}

// Builds the grid for CurTable, which the caller must have set; without it the answer is null. The
// list of controls is only lengthened here, the new slot is not filled.
QWidget* TFrameGridEH::CreateDataControl(int index) {
  TFormTable* t = CurTable;
  if (!t) return nullptr;
  // Clicks select rows for a chart only on forms of kind 100 whose bottom control code lies in 400
  // to 499.
  chartSelection_ = Form->FormKind == 100 && Form->FormSet.FBottomCtrl >= 400 && Form->FormSet.FBottomCtrl <= 499;
  auto* g = new TGridView(*t, Form->GridReadOnly, RzPnlFrameD);
  g->setItemDelegate(new GridDelegate(this, index, g));
  if (chartSelection_) g->setRowSelectMode(true);
  // Mouse events of a scroll area arrive at its viewport, so the filter sits there; the property
  // tells it which grid was hit.
  g->viewport()->installEventFilter(this);
  g->viewport()->setProperty("gridIndex", index);
  if (static_cast<int>(Controls.size()) <= index) Controls.resize(index + 1, nullptr);
  return g;
}

// Null for an index out of range, an empty slot or a control of another kind; callers have to
// check.
TGridView* TFrameGridEH::grid(int index) const {
  if (index < 0 || index >= static_cast<int>(Controls.size())) return nullptr;
  return qobject_cast<TGridView*>(Controls[index]);
}

void TFrameGridEH::RefreshView() {
  for (QWidget* c : Controls)
    if (auto* g = qobject_cast<TGridView*>(c)) g->reload();
}

// Returning true swallows the event, so Qt's own selecting and editing do not act on it as well;
// false leaves it to the view.
bool TFrameGridEH::eventFilter(QObject* o, QEvent* e) {
  if (e->type() != QEvent::MouseButtonPress && e->type() != QEvent::MouseButtonDblClick) return TFrameBase::eventFilter(o, e);
  auto* vp = qobject_cast<QWidget*>(o);
  auto* g = vp ? qobject_cast<TGridView*>(vp->parentWidget()) : nullptr;
  if (!g) return false;
  const int index = vp->property("gridIndex").toInt();
  auto* me = static_cast<QMouseEvent*>(e);
  const QModelIndex at = g->indexAt(me->position().toPoint());
  if (chartSelection_) {
    if (at.isValid()) {
      g->setCurrentIndex(at);
      guarded([&] { ToggleChartRow(index, at.row()); });
    }
    // Swallowed even beside the rows, so that the highlighted rows change only through
    // ToggleChartRow.
    return true;
  }
  if (e->type() == QEvent::MouseButtonDblClick) {
    // A double click on a pick-list cell steps to the list's next value.
    const TFormField* f = at.isValid() ? g->gridModel()->descriptor(at.column()) : nullptr;
    if (!f || f->FDataType != 2 || !(g->gridModel()->flags(at) & Qt::ItemIsEditable) || !DmMain) return false;
    std::vector<std::string> caps, vals;
    DmMain->FillValueList(f->FRefForm, caps, vals);
    if (vals.empty()) return false;
    const std::string cur = g->gridModel()->data(at, Qt::EditRole).toString().toStdString();
    const auto it = std::find(vals.begin(), vals.end(), cur);
    // Wraps round: with three values the last one, 2, goes to (2 + 1) % 3 = 0. A value not in the
    // list goes to the first; the empty list was ruled out above.
    const size_t next = it == vals.end() ? 0 : (static_cast<size_t>(it - vals.begin()) + 1) % vals.size();
    g->gridModel()->setData(at, QString::fromStdString(vals[next]), Qt::EditRole);
    return true;
  }
  if (e->type() != QEvent::MouseButtonPress) return false;
  const bool ctrl = me->modifiers() & Qt::ControlModifier;
  if (me->button() == Qt::LeftButton && ctrl) {
    // Ctrl with the left button switches between picking rows and editing cells. Edit triggers are
    // off while rows are picked and come back only if the form's grids are not read-only.
    g->setRowSelectMode(!g->rowSelectMode());
    if (g->rowSelectMode() && at.isValid()) g->selectionModel()->select(at, QItemSelectionModel::Select | QItemSelectionModel::Rows);
    g->setEditTriggers(g->rowSelectMode() ? QAbstractItemView::NoEditTriggers
                                          : (Form->GridReadOnly ? QAbstractItemView::NoEditTriggers
                                                                : QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                                                      QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked));
    return true;
  }
  if (me->button() == Qt::RightButton) {
    const int col = at.isValid() ? at.column() : g->currentIndex().column();
    // A plain right click freezes up to the clicked column, or unfreezes if anything is frozen;
    // with Ctrl it moves the boundary instead. Clicking column 1 freezes columns 0 and 1. The last
    // column is refused, so at least one column can still scroll.
    if (ctrl || g->frozenColumns() == 0) {
      if (col >= 0 && col < g->gridModel()->columnCount() - 1) g->freezeColumns(col + 1);
    } else {
      g->freezeColumns(0);
    }
    return true;
  }
  return false;
}

// Adds the row to the active page's chart selection or takes it out, keeps the highlight in step
// and hands the selection to the form's other frames.
void TFrameGridEH::ToggleChartRow(int index, int row) {
  if (index != ActivePageIndex()) return;
  TGridView* g = grid(index);
  TFormTable* t = tableAt(index);
  if (!g || !t || !t->DataSet || !t->DataSet->active()) return;
  dataset::ClientDataSet& ds = *t->DataSet;
  ds.setRecNo(row + 1);
  const int recNo = ds.recNo();
  dataset::ClientDataSet& sel = GetSelectionSet(index, ds, t->FReadOnlyField);
  // The order is set only while the selection has none, so one already in place is kept.
  if (sel.indexName().empty() && sel.indexFieldNames().empty()) SetCdsIndex(sel, t->FKeyField, true);
  const QModelIndex first = g->gridModel()->index(row, 0);
  // FRecNo, the record's number in the source dataset, is what marks a row as already selected.
  if (sel.locate("FRecNo", com::Variant(static_cast<int32_t>(recNo)))) {
    sel.deleteRecord();
    g->selectionModel()->select(first, QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
  } else {
    if (sel.recordCount() > 100) {
      g->selectionModel()->select(first, QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
      ShowInfoMsg(kSelectionLimit);
      abortOperation();
    }
    sel.append();
    sel.fieldByName("FRecNo").setAsInteger(recNo);
    for (int i = 0; i < sel.fieldCount(); ++i) {
      dataset::Field& f = sel.field(i);
      // FRecNo was set just above from the record number and must not be overwritten by a source
      // field of the same name. Selection fields with no counterpart in the source are left unset.
      if (text::sameText(f.fieldName(), "FRecNo")) continue;
      if (dataset::Field* src = ds.findField(f.fieldName())) f.setValue(src->value());
    }
    sel.post();
    g->selectionModel()->select(first, QItemSelectionModel::Select | QItemSelectionModel::Rows);
  }
  // Builds a list of titles each followed by "=", leaving out type 6 columns: titles A and B give
  // "A=B=FRecNo=".
  std::string key;
  for (int c = 0; c < g->gridModel()->columnCount(); ++c) {
    if (g->gridModel()->descriptor(c)->FDataType == 6) continue;
    key += g->gridModel()->titleOf(c) + "=";
  }
  key += "FRecNo=";
  // A page of -1 says that the frame has no page control.
  Form->SyncFrames(&sel, Region, key, PageControl ? ActivePageIndex() : -1);
}

void TFrameGridEH::EditButtonClick(int index, int column) {
  TGridView* g = grid(index);
  if (!g) return;
  TFormTable& t = g->table();
  if (!t.DataSet || !t.DataSet->active() || t.DataSet->readOnly()) return;
  TFormField* f = g->gridModel()->descriptor(column);
  if (!f || f->FReadOnly || (f->FDataType != 3 && f->FDataType != 7 && f->FDataType != 8)) return;
  dataset::ClientDataSet& ds = *t.DataSet;
  g->setFocus();  // an open cell editor hands its text over first
  if (f->FDataType == 3) {
    TDataCopy& link = Form->DataCopy;
    // The link has to name the opener, the table and the record before the lookup opens. Record 0
    // stands for a row still being inserted, which has no number yet.
    link.OpenerInstance = Form->Instance;
    link.TargetTable = &t;
    link.TargetRecNo = ds.state() == dataset::DataSetState::Insert ? 0 : ds.recNo();
    FindLinkField(link, f->FFieldID);
    OpenLinkedLookup(link);
    const QModelIndex cur = g->currentIndex();
    // Steps on to the next column after the lookup; in the last column the current cell stays.
    if (cur.column() + 1 < g->gridModel()->columnCount()) g->setCurrentIndex(g->gridModel()->index(cur.row(), cur.column() + 1));
    return;
  }
  dataset::Field& fld = ds.fieldByName(f->FFieldID);
  if (f->FDataType == 7) {
    ds.edit();
    const std::string before = fld.isNull() ? std::string() : fld.asString();
    // The editor answers Null when the text came back as it went.
    if (EditFieldValue(1, com::Variant(before)) && !ModalValue.isEmptyOrNull() && ModalValue.toStringOr() != before) {
      fld.setAsString(ModalValue.toStringOr());
      ds.post();
    }
    return;
  }
  // The picture editor gets the column's format and a shared stream holding the present bytes. The
  // result is read back from that same stream, and only if the editor did not answer empty or
  // null.
  ds.edit();
  auto stream = std::make_shared<BlobStream>();
  if (!fld.isNull()) stream->data = fld.asBytes();
  if (EditFieldValue(2, com::Variant::arrayOf({com::Variant(f->FFormat), com::Variant(com::DispatchPtr(stream))})) &&
      !ModalValue.isEmptyOrNull()) {
    fld.setAsBytes(stream->data);
    ds.post();
  }
}

// Deletes the selected rows of every grid in row selection mode, and only if there are none the
// current record of the active page.
void TFrameGridEH::DeleteSelected() {
  bool any = false;
  for (QWidget* c : Controls) {
    auto* g = qobject_cast<TGridView*>(c);
    if (!g || !g->selectionModel()) continue;
    const QModelIndexList rows = g->selectionModel()->selectedRows();
    // The mode is checked too, because in a grid of one column a single selected cell already
    // counts as a full row.
    if (rows.isEmpty() || !g->rowSelectMode()) continue;
    any = true;
    std::vector<int> r;
    for (const QModelIndex& i : rows) r.push_back(i.row());
    // Highest row first, so that a deletion does not shift the rows still to go: for rows 2 and 5,
    // record 6 is deleted before record 3.
    std::sort(r.rbegin(), r.rend());
    dataset::ClientDataSet& ds = *g->table().DataSet;
    for (int row : r) {
      ds.setRecNo(row + 1);
      ds.deleteRecord();
    }
    g->clearSelection();
    if (g->table().DataSource) g->table().DataSource->notifyChanged();
  }
  if (any) return;
  TGridView* g = grid(ActivePageIndex());
  if (!g || !g->table().DataSet || !g->table().DataSet->active() || g->table().DataSet->isEmpty()) return;
  g->table().DataSet->deleteRecord();
  if (g->table().DataSource) g->table().DataSource->notifyChanged();
}

void TFrameGridEH::ReleaseControls() {
  TFrameBase::ReleaseControls();
  // Emptied after the base class has run, so that grid() answers null instead of a stale pointer
  // until new grids are made.
  Controls.clear();
}

}  // namespace fis::app
