// The frame classes of the core: the grid and the detail frame. Other frame classes join the
// factory with registerFrameKind.
#include "FrameBase.h"
#include "FrameDetail.h"
#include "FrameGridEH.h"
#include "FrameQPlus.h"
#include "FrameTree.h"

namespace fis::app {

void registerStandardFrames() {
  registerFrameKind(FrameKind::Grid, [](TFrmBase* form) -> TFrameBase* { return new TFrameGridEH(form); });
  registerFrameKind(FrameKind::Detail, [](TFrmBase* form) -> TFrameBase* { return new TFrameDetail(form); });
  registerFrameKind(FrameKind::Query, [](TFrmBase* form) -> TFrameBase* { return new TFrameQPlus(form); });
  registerFrameKind(FrameKind::Tree, [](TFrmBase* form) -> TFrameBase* { return new TFrameTree(form); });
}

}  // namespace fis::app
