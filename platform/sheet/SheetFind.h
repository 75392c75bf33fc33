// Find and replace over a sheet's cell texts, for the find and replace dialogs.
#pragma once

#include <QRect>
#include <QString>

#include "SheetModel.h"

namespace fis::sheet {

struct FindOptions {
  bool byColumns = false;  // column by column (top to bottom), else row by row (left to right)
  bool backward = false;   // from the end of the scope towards its start
  bool caseSensitive = false;
  bool wholeCell = false;           // the whole text must match
  bool fromFirstCharacter = false;  // the text must begin with it
  QRect scope;                      // grid coordinates (x column, y row); empty: the whole sheet
};

// The next cell after (row, column) in the search order holding `what`; (0, 0) starts at the
// beginning. No wrapping: false when there is none.
bool findNext(const SheetModel& model, const QString& what, const FindOptions& options, int& row, int& column);
// True when the cell's text holds `what` under the options.
bool cellMatches(const SheetModel& model, int row, int column, const QString& what, const FindOptions& options);
// Replaces `what` in one cell (every occurrence, or the whole text with wholeCell) as an undo
// step; false when the cell does not match or is read-only.
bool replaceInCell(SheetModel& model, int row, int column, const QString& what, const QString& with,
                   const FindOptions& options);
// Replaces in every matching cell of the scope as one undo step; answers the number of cells.
int replaceAll(SheetModel& model, const QString& what, const QString& with, const FindOptions& options);

}  // namespace fis::sheet
