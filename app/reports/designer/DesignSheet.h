// The designer's sheets: the definition sheet (labels of the definition rows in the fixed
// column) and the delegates over its view: the attribute drop-down, the group spin, the key
// check box, the item cells' ellipsis; the grid-line colour and width of every page.
#pragma once

#include <QStringList>
#include <functional>

#include "SheetModel.h"
#include "SheetView.h"

namespace fis::reports {

// The labels of rows 1 to 5 in the fixed column.
extern const char* const kDefinitionRowLabels[5];

class DefinitionSheet : public sheet::SheetModel {
  Q_OBJECT
 public:
  using sheet::SheetModel::SheetModel;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
};

// Every column's definition rows set afresh: row 1 "报表项目", row 4 "1", an unchecked,
// editable key box in row 5; codes and names stay. Rows 1 to 5 are 25 pixels high.
void InitDefinitionRows(sheet::SheetModel& definition);
// The key box of a column after its attribute is `attribute`: cleared, editable only in an
// item column.
void ResetKeyBox(sheet::SheetModel& definition, int column);

// Draws each cell as the sheet does, and the grid lines in the view's colour and width
// (properties "gridLineColor", "gridLineWidth").
class GridLineDelegate : public sheet::SheetDelegate {
  Q_OBJECT
 public:
  using sheet::SheetDelegate::SheetDelegate;
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};
// The colour and width (1 to 3) of a view's grid lines.
void SetGridLines(sheet::SheetView& view, const QColor& color, int width);

class DefinitionDelegate : public GridLineDelegate {
  Q_OBJECT
 public:
  // `attributes`: the drop-down's list; `openItems`: what the ellipsis of an item cell runs.
  DefinitionDelegate(std::function<QStringList()> attributes, std::function<void()> openItems, QObject* parent);

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  void setEditorData(QWidget* editor, const QModelIndex& index) const override;
  void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
  // A click or the space bar on an editable key box toggles it.
  bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

  // The key box of a grid cell toggled as a click does; false when it is read-only.
  static bool toggleKey(sheet::SheetModel& sheet, int row, int column);

 private:
  std::function<QStringList()> attributes_;
  std::function<void()> openItems_;
};

}  // namespace fis::reports
