// The detail frame (type code 20): the current row of its region's tables as labelled editors
// on a grid of 22-pixel rows and quarter-width columns taken from the column descriptors.
// Linked editors follow the table's data source and write their edits into the dataset.
#pragma once

#include <QRect>
#include <vector>

#include "FrameBase.h"

namespace fis::app {

// Layout arithmetic of the frame.
int DetailHighestRow(const std::vector<TFormField>& fields, int highestSoFar = 0);
int DetailFrameHeight(int highestRow);   // h x 22 + 9, 0 without rows
int DetailParentHeight(int highestRow);  // h x 22 + 26, 0 without rows
int DetailUnit(int width);               // (width - 30) div 4, at least 30
struct DetailPlace {
  QRect label;
  QRect editor;
};
// The label and editor of a column at FRow/FCol/FHeight; editorHeight is the editor's own
// height for a one-row column.
DetailPlace DetailPlacement(int unit, int fRow, int fCol, int fHeight, bool checkBox, int editorHeight);

class TFrameDetail : public TFrameBase {
  Q_OBJECT
 public:
  explicit TFrameDetail(TFrmBase* form);
  QWidget* CreateDataControl(int) override { return nullptr; }
  void BuildFrame(int region) override;
  void ArrangeLayout(QObject* sender) override;
  int GetPreferredHeight() override { return DetailFrameHeight(highestRow_); }
  void RefreshView() override;

  int highestRow() const { return highestRow_; }
  int unit() const { return unit_; }
  // The editor of a column: by name "F_<FIELD>_<tag>" or through the descriptor.
  QWidget* editorOf(const std::string& fieldId) const;

 protected:
  void resizeEvent(QResizeEvent* e) override;
  bool eventFilter(QObject* o, QEvent* e) override;

 private:
  QWidget* makeEditor(TFormField& f, int tag);
  void bind(TFormTable& t, TFormField& f);
  void loadValues(TFormTable& t);
  void markMissing(TFormTable& t);
  void writeValue(TFormTable& t, TFormField& f, const QString& text);
  void referenceClick(TFormTable& t, TFormField& f);
  std::vector<TFormTable*> tables_;
  int highestRow_ = 0;
  bool building_ = false;
  bool loading_ = false;
  int unit_ = 30;
};

}  // namespace fis::app
