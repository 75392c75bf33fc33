// The script-visible chart object "Pellow.CoChart": ReDraw(packet, out iOut) draws the chart
// a data packet describes and leaves the bitmap on the clipboard.
#pragma once

#include "ChartModel.h"
#include "Dispatch.h"

namespace fis::pellow {

class CoChart : public com::DispatchImpl<CoChart> {
 public:
  static const com::MethodTable<CoChart>& methods();
  std::string className() const override { return "TCoChart"; }

  // ReDraw(vIn, out iOut): iOut is set to 1 when a picture was put on the clipboard, else 0.
  com::Variant reDraw(com::VariantList& args);

  const LegendState& legend() const { return legend_; }

 private:
  LegendState legend_;  // the chart's legend keeps its settings between drawings
};

com::DispatchPtr createCoChart();

}  // namespace fis::pellow
