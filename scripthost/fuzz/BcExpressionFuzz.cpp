// A TbcParser expression from outside (an evaluation formula of a report): parsed with the
// default functions and variables, evaluated, then evaluated again after X and Y change.
#include <exception>

#include "BcParser.h"
#include "FuzzTarget.h"

FISCANA_FUZZ_TARGET(bc_expression) {
  try {
    fis::script::TbcParser p;
    p.SetExpression(std::string(fis::fuzz::textOf(data, size)));
    p.Parse();
    (void)p.Evaluate();
    p.SetX(-1e308);
    p.SetY(0);
    (void)p.Evaluate();
    (void)p.IsVariableUsed("X");
    (void)p.IsFunctionUsed("SIN");
  } catch (const std::exception&) {
  }
  return 0;
}
