// A statement source: the report designer's definition sheet as UTF-8 TSV, written through the
// designer's save, the preset formulas through the formula routines and the verification rules
// through the dataset routines.
//
//   report   NUMBER  NAME  [TYPE]     the template (TYPE 数据报表 unless given)
//   start    ROW                      the first sheet row that holds items
//   title    CELL  CELL               the title area's corners, as sheet cells
//   row      CELL  CELL ...           the next sheet row (rows 1-5 are the definition rows:
//                                     attribute, code, name, group, key "1"; then the body)
//   merge    A6:H6                    a merged block (sheet cells)
//   width    COLUMN  PIXELS           a column width (A, B, ...)
//   height   ROW  PIXELS              a sheet row's height
//   font     RANGE  NAME  SIZE [bold] [italic]
//   align    RANGE  left|center|right [top|middle|bottom]
//   format   RANGE  NUMBER-FORMAT
//   text     TYPE  CELL  TEXT         the cell's text on the display template of TYPE (2 to 5,
//                                     3 English): a copy of the Chinese one with these texts
//   formulas COMPANY                  the preset formulas are stored for COMPANY too ("0" always)
//   verify   EQUATION  MEANING        a verification rule; {item:CODE} names the item's cell
//
// A body cell of a data column that begins with "=" is the cell's preset formula: the display
// template shows it empty. In a formula GETT may name a line as {item name}.
#pragma once

#include "ContentSource.h"

namespace fis::content {

std::unique_ptr<Source> ParseStatementSource(const TsvFile& file);

}  // namespace fis::content
