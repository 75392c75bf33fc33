// The server library Sandrel.so: one class, "Sandrel.CntCore".
#include "CntCore.h"
#include "ServerObjects.h"

namespace {
fis::com::DispatchPtr createCntCore() { return std::make_shared<fis::remote::CntCore>(); }
}  // namespace

FISCANA_SERVER_LIBRARY({"Sandrel.CntCore", &createCntCore})
