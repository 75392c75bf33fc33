// The server library Hallex.so: one class, "Hallex.coDspCore".
#include "ServerObjects.h"
#include "coDspCore.h"

namespace {
fis::com::DispatchPtr createCore() { return fis::dsp::createDspCore(); }
}  // namespace

FISCANA_SERVER_LIBRARY({"Hallex.coDspCore", &createCore})
