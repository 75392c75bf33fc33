// Document numbers of a metadata form: the form's numbering rows (S_UNCenter), the previewed
// number of a row being entered, and the numbers reserved from the data-access server when the
// form saves its new rows. One TPreDefine per form.
#pragma once

#include <string>

#include "FormDefs.h"
#include "com/Variant.h"

class QObject;

namespace fis::app {

class TPreDefine {
 public:
  TPreDefine(QObject* form, int formId) : Form(form), FormID(formId) {}

  // Reads the form's numbering rows; a form without one gets the counter row of type 100 from
  // the server, which makes it when missing and reserves no number for it.
  void LoadRows();
  void PreviewNext() { ++PreviewCounter; }
  void PreviewBack() { --PreviewCounter; }
  // The reservation answer of `count` numbers: its counter row, and the counter at -count.
  void Reserve(const com::Variant& codes, int count);
  void ReservedNext() { ++ReservedCounter; }
  // Kind 100: the number; 101: the prefix and the number zero-padded to the row's length (0..30).
  // False (and Null) without a numbering row.
  bool NumberValue(int kind, int tableType, bool useReserved, com::Variant& value) const;

  // The row the preview of a table of that type uses (Empty when there is none).
  com::Variant RowFor(int tableType) const;

  QObject* Form;
  int FormID;
  com::Variant Rows;         // an array of numbering rows, or one row
  com::Variant ReservedRow;  // the counter row of the last reservation
  int PreviewCounter = 0;
  int ReservedCounter = 0;
  bool HasNumbering = false;  // the form has columns that take document numbers
};

// After a new row of a numbered table got its initial values: the preview counter rises by
// one and each required column of kind 100 or 101 shows the previewed number (the dataset is
// in insert state). Cancelling the row is PreviewBack.
void PreviewDocNumbers(TPreDefine& numbering, TFormTable& table);

// Before a changed table's delta is taken: reserves one number per inserted row of the table
// (one GetDocCode call) and writes the numbers into its numbering columns, the last new row
// getting the reserved counter value and each earlier one a step less. Tables without
// numbering columns and tables without new rows reserve nothing. Answers the count reserved.
// A failed reservation ends the save before any row changed.
int AssignDocNumbers(TPreDefine& numbering, TFormTable& table);

// The columns of a table that take document numbers (kind 100 or 101).
inline bool IsDocNumberKind(int preDefType) { return preDefType == 100 || preDefType == 101; }

// The counter-row columns, in the order the numbering query and the server answer them.
extern const char* const kNumberingSql;  // with %d for the form

}  // namespace fis::app
