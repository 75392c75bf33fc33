// The operators and built-in functions of the expression parser.
#pragma once

#include "BcNodes.h"

namespace fis::script {

class TbcParser;

struct BcOperators {
  BcOneParamFunc notOp, plus, minus;
  BcTwoParamFunc orOp, andOp, eq, lt, gt, le, ge, ne, add, sub, mul, div, quot, power;
};
const BcOperators& bcOperators();

// Adds SQR ... IF to the parser (fails with "already exists" when one is present).
void addDefaultFunctions(TbcParser& p);

}  // namespace fis::script
