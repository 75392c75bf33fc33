/*
 * Gives the definition sheet its row labels, starting values, painting and editors.
 * InitDefinitionRows and ResetKeyBox set up the cells; from then on DefinitionDelegate decides by
 * row number how a cell is drawn and edited. The key row has no editor: its "1" or "0" text is
 * drawn as a check box and flipped by toggleKey, which editorEvent calls. SetGridLines stores
 * colour and width as properties of the view, and GridLineDelegate::paint reads them back on each
 * repaint.
 */
#include "DesignSheet.h"

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QSpinBox>
#include <QStyle>
#include <QToolButton>

#include "DesignSave.h"
#include "ReportTemplate.h"

namespace fis::reports {

using namespace design;
using sheet::SheetModel;

const char* const kDefinitionRowLabels[5] = {"列属性", "列代码", "列名称", "列组别", "关键项目"};

namespace {
constexpr int kDefinitionRowHeight = 25;
const QColor kKeyBoxTop(0xC0, 0xC0, 0xC0);  // the key row: grey to white

// Model indexes count from 0 and the sheet from 1, so index row 4 is the key row 5. Comparisons
// with the row constants need the converted number.
int gridRow(const QModelIndex& i) { return i.row() + 1; }
int gridColumn(const QModelIndex& i) { return i.column() + 1; }

// The editor of an item cell: the text and an ellipsis that opens the item dictionary.
class ItemCellEditor : public QWidget {
 public:
  // The lambda keeps its own copy of the function, so the button still works after the
  // constructor's argument is gone; an empty function makes the click do nothing.
  ItemCellEditor(QWidget* parent, const std::function<void()>& open) : QWidget(parent) {
    auto* lay = new QHBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);
    edit = new QLineEdit(this);
    edit->setFrame(false);
    auto* button = new QToolButton(this);
    button->setObjectName("BtnItems");
    button->setText("...");
    lay->addWidget(edit);
    lay->addWidget(button);
    // Focus given to the editor lands in the text field, so typing works without a click into it.
    setFocusProxy(edit);
    QObject::connect(button, &QToolButton::clicked, this, [open] {
      if (open) open();
    });
  }
  QLineEdit* edit;
};
}  // namespace

QVariant DefinitionSheet::headerData(int section, Qt::Orientation orientation, int role) const {
  // Sections count from 0, so 0 to 4 are the definition rows. Column headers, other roles and the
  // body rows keep the base class's answer.
  if (role == Qt::DisplayRole && orientation == Qt::Vertical && section < 5)
    return QString::fromUtf8(kDefinitionRowLabels[section]);
  return SheetModel::headerData(section, orientation, role);
}

void ResetKeyBox(SheetModel& m, int column) {
  // Works on a copy of the present format and writes it back, so the properties not set here
  // survive.
  sheet::CellFormat f = m.cell(kKeyRow, column).format;
  f.background = kKeyBoxTop;
  f.backgroundEnd = Qt::white;
  // Only an item column can be the key. The attribute row is read here, so the attribute must be
  // in place before this call.
  f.readOnly = !IsItemColumn(m, column);
  m.setText(kKeyRow, column, QStringLiteral("0"));
  m.setFormat(kKeyRow, column, f);
}

void InitDefinitionRows(SheetModel& m) {
  for (int c = 1; c <= m.columnCount(); ++c) {
    // Set ahead of ResetKeyBox, which would otherwise lock the key box of a column whose attribute
    // is still empty. Codes and names are not touched.
    m.setText(kAttributeRow, c, QString::fromUtf8(tmpl::kItemColumn));
    m.setText(kGroupRow, c, QStringLiteral("1"));
    ResetKeyBox(m, c);
  }
  // A sheet with fewer than five rows gets heights only for the rows it has.
  for (int r = 1; r <= std::min(5, m.rowCount()); ++r) m.setRowHeight(r, kDefinitionRowHeight);
}

void SetGridLines(sheet::SheetView& view, const QColor& color, int width) {
  view.setProperty("gridLineColor", color);
  // Kept within 1 to 3, so a width of 0 becomes 1 and 10 becomes 3.
  view.setProperty("gridLineWidth", std::clamp(width, 1, 3));
  view.setStyleSheet(QStringLiteral("QTableView { gridline-color: %1; }").arg(color.name()));
  view.viewport()->update();
}

void GridLineDelegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  sheet::SheetDelegate::paint(p, option, index);
  const QWidget* view = option.widget;
  // A view that never went through SetGridLines has no such property and gives 0, which ends the
  // method below. The same happens without a widget, so the view pointer is valid from there on.
  const int width = view ? view->property("gridLineWidth").toInt() : 0;
  if (width <= 1) return;
  // The view draws one pixel; the rest of the width goes along the cell's right and bottom.
  p->save();
  // For a width of 3 the pen is 2 wide, as the view's own line supplies the remaining pixel.
  p->setPen(QPen(view->property("gridLineColor").value<QColor>(), width - 1));
  const QRect r = option.rect;
  p->drawLine(r.topRight(), r.bottomRight());
  p->drawLine(r.bottomLeft(), r.bottomRight());
  p->restore();
}

// Both functions are kept and called later: the attribute list is asked for each time an editor
// opens, so it can change in between.
DefinitionDelegate::DefinitionDelegate(std::function<QStringList()> attributes, std::function<void()> openItems,
                                       QObject* parent)
    : GridLineDelegate(parent), attributes_(std::move(attributes)), openItems_(std::move(openItems)) {}

void DefinitionDelegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  const auto* m = qobject_cast<const SheetModel*>(index.model());
  // Every row but the key row, and any model that is not a SheetModel, is drawn by the base
  // delegate.
  if (!m || gridRow(index) != kKeyRow) {
    GridLineDelegate::paint(p, option, index);
    return;
  }
  const int c = gridColumn(index);
  const sheet::CellFormat& f = m->cell(kKeyRow, c).format;
  QLinearGradient g(option.rect.topLeft(), option.rect.bottomLeft());
  // A cell without a colour of its own falls back to the same grey and white that ResetKeyBox
  // sets.
  g.setColorAt(0, f.background.isValid() ? f.background : kKeyBoxTop);
  g.setColorAt(1, f.backgroundEnd.isValid() ? f.backgroundEnd : QColor(Qt::white));
  p->fillRect(option.rect, g);
  QStyleOptionButton box;
  // The style supplies the indicator's size; the next line moves that rectangle to the middle of
  // the cell.
  box.rect = QApplication::style()->subElementRect(QStyle::SE_CheckBoxIndicator, &box, option.widget);
  box.rect.moveCenter(option.rect.center());
  box.state = QStyle::State_Enabled;
  // Dropping the enabled state makes the style draw a locked box as disabled; the checked state is
  // added afterwards and shows in both cases.
  if (f.readOnly) box.state = QStyle::State_None;
  box.state |= m->cellText(kKeyRow, c) == QLatin1String(kKeyChecked) ? QStyle::State_On : QStyle::State_Off;
  QApplication::style()->drawControl(QStyle::CE_CheckBox, &box, p, option.widget);
  // The base paint is skipped for this row, so the focus has to be marked here. The frame is drawn
  // inside the cell so that neighbours do not cover it.
  if (option.state & QStyle::State_HasFocus) {
    p->save();
    p->setPen(QPen(option.palette.highlight().color(), 2));
    p->drawRect(option.rect.adjusted(1, 1, -1, -1));
    p->restore();
  }
}

QWidget* DefinitionDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                          const QModelIndex& index) const {
  const auto* m = qobject_cast<const SheetModel*>(index.model());
  const int r = gridRow(index), c = gridColumn(index);
  if (r == kAttributeRow) {
    auto* combo = new QComboBox(parent);
    combo->setObjectName("CbAttribute");
    combo->addItems(attributes_ ? attributes_() : QStringList());
    return combo;
  }
  if (r == kGroupRow) {
    auto* spin = new QSpinBox(parent);
    spin->setObjectName("SeGroup");
    // This editor offers groups 1 to 3 only; the row itself is text and can hold other values set
    // by code.
    spin->setRange(1, 3);
    return spin;
  }
  // No editor for the check box; clicks and the space key are handled in editorEvent.
  if (r == kKeyRow) return nullptr;
  // The choice follows the column's present attribute: the same body cell gets the dictionary
  // button in an item column and the base editor in any other.
  if (m && r >= kFirstBodyRow && IsItemColumn(*m, c)) return new ItemCellEditor(parent, openItems_);
  return GridLineDelegate::createEditor(parent, option, index);
}

void DefinitionDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
  const QString text = index.data(Qt::EditRole).toString();
  if (auto* combo = qobject_cast<QComboBox*>(editor)) {
    const int i = combo->findText(text);
    // A text missing from the list is added, so opening and closing the editor does not replace it
    // with another attribute.
    if (i < 0 && !text.isEmpty()) combo->addItem(text);
    combo->setCurrentIndex(combo->findText(text));
  } else if (auto* spin = qobject_cast<QSpinBox*>(editor)) {
    bool ok = false;
    const int v = text.toInt(&ok);
    // Text that is no integer shows as 1, and the spin box's range pulls a 5 down to 3. Closing
    // the editor then writes the number shown.
    spin->setValue(ok ? v : 1);
  } else if (auto* item = dynamic_cast<ItemCellEditor*>(editor)) {
    item->edit->setText(text);
  } else {
    GridLineDelegate::setEditorData(editor, index);
  }
}

// Tells the editors apart by the same casts as setEditorData; the two must cover the same types.
// The group goes back as text, which is how the save code reads it.
void DefinitionDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const {
  if (auto* combo = qobject_cast<QComboBox*>(editor))
    model->setData(index, combo->currentText(), Qt::EditRole);
  else if (auto* spin = qobject_cast<QSpinBox*>(editor))
    model->setData(index, QString::number(spin->value()), Qt::EditRole);
  else if (auto* item = dynamic_cast<ItemCellEditor*>(editor))
    model->setData(index, item->edit->text(), Qt::EditRole);
  else
    GridLineDelegate::setModelData(editor, model, index);
}

bool DefinitionDelegate::toggleKey(SheetModel& m, int row, int column) {
  // False means nothing was changed: another row, or a column whose key box is locked.
  if (row != kKeyRow || m.cell(row, column).format.readOnly) return false;
  // Anything other than "1" counts as unchecked, so an empty cell turns to "1" on the first
  // toggle.
  m.editText(row, column, m.cellText(row, column) == QLatin1String(kKeyChecked) ? QStringLiteral("0")
                                                                                : QString::fromUtf8(kKeyChecked));
  return true;
}

bool DefinitionDelegate::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                                     const QModelIndex& index) {
  auto* m = qobject_cast<SheetModel*>(model);
  if (m && gridRow(index) == kKeyRow) {
    const bool click = event->type() == QEvent::MouseButtonRelease &&
                       static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton;
    const bool space = event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space;
    // The whole cell reacts, not just the box. The event counts as handled even when toggleKey
    // refuses a locked column.
    if (click || space) {
      toggleKey(*m, gridRow(index), gridColumn(index));
      return true;
    }
    // A double click is swallowed here so that it does not go on to the default handling; other
    // events on this row are reported as not handled.
    return event->type() == QEvent::MouseButtonDblClick;
  }
  return GridLineDelegate::editorEvent(event, model, option, index);
}

}  // namespace fis::reports
