// A standard-values source: the cells of standard tables for keys of industry, evaluation
// template, report, size and area, written through the standard-values store (SaveStandardData).
//
//   key    INDUSTRIES  TEMPLATE  REPORT  SIZES  AREA   comma lists: every combination
//   cell   CELL | {item:CODE}  VALUE                   a cell of the report for the keys above
#pragma once

#include "ContentSource.h"

namespace fis::content {

std::unique_ptr<Source> ParseStandardSource(const TsvFile& file);

}  // namespace fis::content
