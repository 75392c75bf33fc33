// A document source: a Word document described line by line, written by the docx layer into a
// blob column of one row (created with its key columns when missing).
//
//   table      TABLE                   the row's table
//   key        COLUMN  VALUE ...       the row's key columns and values
//   new        COLUMN  VALUE ...       more values of the row when it is created
//   field      COLUMN                  the blob column that takes the document
//   style      NAME                    the style of the current paragraph
//   align      left|center|right       the alignment of the current paragraph
//   text       TEXT  [bold] [SIZE]     text at the end; {COLUMN} is the row's value of COLUMN
//   paragraph                          a new paragraph
//   page                               a page break
//   bookmark   NAME                    a bookmark at the end
#pragma once

#include "ContentSource.h"

namespace fis::content {

std::unique_ptr<Source> ParseDocumentSource(const TsvFile& file);

}  // namespace fis::content
