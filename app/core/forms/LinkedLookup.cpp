/*
 * Finds the descriptor of a reference column and runs the form it points to as a modal lookup;
 * OpenLinkedLookup needs the TargetField that FindLinkField sets.
 */
#include "LinkedLookup.h"

#include "Launcher.h"
#include "SilentAbort.h"

namespace fis::app {

namespace {
LookupRunner& runner() {
  static LookupRunner r;
  return r;
}
}  // namespace

void setLookupRunner(LookupRunner r) { runner() = std::move(r); }

void FindLinkField(TDataCopy& link, const std::string& fieldName) {
  // Cleared first, so a missing target table leaves no earlier column's descriptor behind.
  link.TargetField = nullptr;
  if (!link.TargetTable || !FindFormField(*link.TargetTable, fieldName, link.TargetField) || !link.TargetField)
    abortOperation();
}

void OpenLinkedLookup(TDataCopy& link) {
  if (!link.TargetField) abortOperation();
  // FRefForm 3 with FRefType 12 gives the form id 300012.
  const int id = link.TargetField->FRefForm * 100000 + link.TargetField->FRefType;
  if (id == 0) abortOperation();
  auto* form = dynamic_cast<TFrmBase*>(OpenMetaForm(id, {}));
  if (!form) abortOperation();
  form->setLookupLink(&link);
  RunFormModally(form, runner());
}

}  // namespace fis::app
