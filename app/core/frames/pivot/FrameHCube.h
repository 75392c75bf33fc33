// The pivot frame of the list forms (type codes 300-399): one table of its region as a cube
// grid built from the table's field metadata, with row-column swapping, expand and collapse,
// tagging of row labels, a chart of one measure handed to the form's chart frames, and the
// exports to HTML and .xlsx with the chart picture.
#pragma once

#include <QComboBox>
#include <functional>
#include <memory>
#include <set>
#include <string>

#include "FrameBase.h"
#include "PivotEngine.h"
#include "PivotView.h"

class QAction;
class QToolBar;

namespace fis::app {

// A combo box that refills itself each time it drops down.
class MeasureBox : public QComboBox {
 public:
  using QComboBox::QComboBox;
  std::function<void()> beforePopup;
  void showPopup() override;
};

class TFrameHCube : public TFrameBase {
  Q_OBJECT
 public:
  explicit TFrameHCube(TFrmBase* form);
  ~TFrameHCube() override;

  void BuildFrame(int region) override;
  QWidget* CreateDataControl(int index) override;
  void ArrangeLayout(QObject* sender) override { (void)sender; }
  // FilterIndex 1 HTML, 2 .xlsx (an ".xls" name becomes ".xlsx"); Last: with the chart picture
  // "<name>.jpg" the chart frames wrote. False when the cube is not active or for another index.
  bool ExportToFile(const std::string& fileName, int filterIndex, bool last) override;
  // The cube rebuilt from the table's current rows.
  void RefreshView() override;
  void ReleaseControls() override;

  // The set-up of the cube from the table's fields and rows, then activation.
  void BuildCube();
  void FillMeasureBox();
  void tbSwapClick();
  void tbExpandClick();
  void tbCollapseClick();
  void tbChartClick();
  // Two successive mouse-downs at the same X toggle the row label of the cell at the point.
  void GridMouseDown(const QPoint& viewportPos);
  // Toggles the tag of the row label of a table cell (a data cell: the row's innermost label).
  void ToggleTag(int row, int column);
  // A label of an expandable member expanded or collapsed (its pop-up menu); expanding clears
  // the tags.
  void ToggleMember(int row, int column);
  bool MemberExpandable(int row, int column, bool& expanded) const;
  // One box per page dimension: every member, or one.
  void FillPageFilters();
  void SetPageFilter(int dimension, const std::string& memberKey);
  std::vector<QComboBox*> PageBoxes;
  // The chart dataset of the chosen measure and its caption text; false without a measure.
  bool BuildChartData(dataset::ClientDataSet& out, std::string& captions);

  pivot::PivotEngine CubeData;
  pivot::PivotView* CubeGrid;
  QToolBar* TbCube;
  QAction *tbSwap, *tbExpand, *tbCollapse, *tbChart;
  MeasureBox* measureBox;
  std::set<std::string> TaggedLabels;
  int TaggedLevel = -1;
  dataset::ClientDataSet* chartData() const { return chartData_.get(); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void localise(int langId);
  void showTable();
  std::unique_ptr<dataset::ClientDataSet> chartData_;
  std::vector<QAction*> pageActions_;  // the tool bar's actions of PageBoxes; each owns its box
  bool clicked_ = false;
  int lastX_ = 0;
  int langId_ = 0;
};

// Joins the pivot frame to the frame factory.
void registerPivotFrames();

}  // namespace fis::app
