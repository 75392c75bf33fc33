// The launcher's makers of the Word report windows.
#include "FZqWord.h"
#include "FevaluationCredit.h"
#include "FunctionId.h"
#include "Launcher.h"

namespace fis::analysis {

void registerWordReportWindows() {
  app::registerBuiltinWindow("TFZqWord", [](int, const std::string&) -> QWidget* { return new TFZqWord; });
  app::registerBuiltinWindow("TFevaluationCredit", [](int id, const std::string&) -> QWidget* {
    // A calculation kind from 6300 to 6900 wins; with a value outside that range the negated id is
    // taken, so an id of -6400 opens kind 6400.
    const int kind = app::CalculationKind >= 6300 && app::CalculationKind <= 6900 ? app::CalculationKind : -id;
    return new TFevaluationCredit(kind);
  });
}

}  // namespace fis::analysis
