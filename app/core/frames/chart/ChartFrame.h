// The chart frame of the list forms (type codes 400-499): the chart widget in a frame of the
// form's region, fed by the grid's selection of rows, one chart page per page of that grid.
#pragma once

#include "FrameBase.h"
#include "FrameChart.h"

namespace fis::app {

class TChartRegionFrame : public TFrameBase {
  Q_OBJECT
 public:
  explicit TChartRegionFrame(TFrmBase* form);
  void BuildFrame(int region) override;
  QWidget* CreateDataControl(int index) override;
  void ArrangeLayout(QObject* sender) override;
  // A grid of one table has no pages; its rows go to chart page 0.
  void SyncWithDataSet(dataset::ClientDataSet* ds, int index, const std::string& key, int pageIndex) override;
  bool ExportToFile(const std::string& fileName, int filterIndex, bool last) override;
  void ReleaseControls() override;
  TFrameChart* chart() const { return chart_; }

 private:
  TFrameChart* chart_;
};

// Joins the chart frame to the frame factory.
void registerChartFrames();

}  // namespace fis::app
