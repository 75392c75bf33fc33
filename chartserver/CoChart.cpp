/*
 * Turns a script's ReDraw call into a painted picture on the clipboard, carrying the legend
 * settings from one drawing to the next.
 */
#include "CoChart.h"

#include "ChartPainter.h"
#include "ClipboardService.h"
#include "PacketRows.h"

namespace fis::pellow {

const com::MethodTable<CoChart>& CoChart::methods() {
  static const com::MethodTable<CoChart> t = {
      {"ReDraw", 2, &CoChart::reDraw},
  };
  return t;
}

com::Variant CoChart::reDraw(com::VariantList& args) {
  // Cleared before anything can return early or throw, so the slot holds 1 only after the picture
  // has been handed to the clipboard.
  args[1] = com::Variant(int32_t{0});
  if (!isPacketValue(args[0])) return {};
  PacketRows rows = PacketRows::open(args[0]);
  std::optional<ChartSpec> spec = buildChart(rows, legend_);
  if (!spec) return {};
  QImage picture = renderChart(*spec);
  ClipboardService::putImage(picture);
  legend_ = spec->legend;
  args[1] = com::Variant(int32_t{1});
  return {};
}

com::DispatchPtr createCoChart() { return std::make_shared<CoChart>(); }

}  // namespace fis::pellow
