/*
 * Wraps a standalone chart widget as a frame of a form. BuildFrame picks the frame code of its
 * region out of the form's settings and hands it to the widget, which decodes it. Later calls for
 * rows, export and release pass straight through, with only the page index adjusted on the way.
 */
#include "ChartFrame.h"

#include <QLayout>

#include "FrmBase.h"

namespace fis::app {

// The base constructor runs first, so RzPnlFrameD exists when the chart takes it as parent and
// owner.
TChartRegionFrame::TChartRegionFrame(TFrmBase* form) : TFrameBase(form), chart_(new TFrameChart(RzPnlFrameD)) {
  chart_->setObjectName("FrameChart");
  RzPnlFrameD->layout()->addWidget(chart_);
}

void TChartRegionFrame::BuildFrame(int region) {
  Region = region;
  switch (region) {
    case rgTop: FrameCode = Form->FormSet.FTopCtrl; break;
    case rgBottom: FrameCode = Form->FormSet.FBottomCtrl; break;
    case rgLeft: FrameCode = Form->FormSet.FLeftCtrl; break;
    default: FrameCode = 0;
  }
  chart_->BuildFrame(FrameCode);
}

QWidget* TChartRegionFrame::CreateDataControl(int index) {
  (void)index;
  return nullptr;  // the chart widget makes one chart per page itself
}

void TChartRegionFrame::ArrangeLayout(QObject* sender) {
  (void)sender;
  chart_->RzSpacer1->setFixedWidth(std::max(0, width() - 200));
}

void TChartRegionFrame::SyncWithDataSet(dataset::ClientDataSet* ds, int index, const std::string& key, int pageIndex) {
  // A page change comes with index < 0 and must keep its page number, so only calls that carry
  // rows are moved to page 0.
  if (pageIndex < 0 && ds && index >= 0) pageIndex = 0;
  chart_->SyncWithDataSet(ds, index, key, pageIndex);
}

bool TChartRegionFrame::ExportToFile(const std::string& fileName, int filterIndex, bool last) {
  (void)filterIndex, (void)last;
  return chart_->ExportToFile(fileName);
}

void TChartRegionFrame::ReleaseControls() {
  chart_->ReleaseControls();
  TFrameBase::ReleaseControls();
}

void registerChartFrames() {
  registerFrameKind(FrameKind::Chart, [](TFrmBase* form) -> TFrameBase* { return new TChartRegionFrame(form); });
}

}  // namespace fis::app
