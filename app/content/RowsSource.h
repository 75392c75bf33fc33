// A rows source: rows of one table as UTF-8 TSV, written through the dataset routines
// (UpdateData). The rows of the set whose replace columns hold the values of a source row are
// replaced, so applying twice leaves one copy.
//
//   table     TABLE
//   replace   COLUMN ...                 the columns that select the rows a source replaces
//   columns   COLUMN ...
//   lineends  LF | LFCR                  line ends of the scripts (LF unless given)
//   values    VALUE ...                  one row; "(null)" a null, "@NAME.pas" the script
//                                        scripts/NAME.pas of the content tree
//
// GETT calls in a value may name a line as {item name}.
#pragma once

#include "ContentSource.h"

namespace fis::content {

std::unique_ptr<Source> ParseRowsSource(const TsvFile& file);

}  // namespace fis::content
