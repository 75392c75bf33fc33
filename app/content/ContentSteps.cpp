// The table of source kinds, in the order they are applied: statements first (the other
// sources name their lines and read their data areas), then rows, then standard values. A new
// kind of source is one line here and its parser.
#include "ContentSource.h"
#include "DocumentSource.h"
#include "RowsSource.h"
#include "StandardSource.h"
#include "StatementSource.h"

namespace fis::content {

const std::vector<SourceKind>& SourceKinds() {
  static const std::vector<SourceKind> kinds = {
      {"statements", ".tsv", ParseStatementSource},
      {"rows", ".tsv", ParseRowsSource},
      {"standards", ".tsv", ParseStandardSource},
      {"documents", ".tsv", ParseDocumentSource},
  };
  return kinds;
}

}  // namespace fis::content
