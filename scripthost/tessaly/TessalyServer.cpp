// The Tessaly server library: ProgID "Tessaly.ScriptCore".
#include "ScriptCore.h"
#include "ServerObjects.h"

namespace {
fis::com::DispatchPtr createScriptCore() { return std::make_shared<fis::script::ScriptCore>(); }
}  // namespace

FISCANA_SERVER_LIBRARY({"Tessaly.ScriptCore", &createScriptCore})
