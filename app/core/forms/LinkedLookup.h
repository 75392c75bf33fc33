// Lookups of the metadata forms: a reference column opens the form of its descriptor as a
// lookup, which copies the chosen row's values back into the opener's row.
#pragma once

#include <functional>
#include <string>

#include "FrmBase.h"
#include "ModalForm.h"

namespace fis::app {

// Sets the link record's column descriptor from its target table's metadata by field name;
// ends the action silently when there is none.
void FindLinkField(TDataCopy& link, const std::string& fieldName);
// Opens FRefForm x 100000 + FRefType of the link's descriptor as a metadata form, hands it the
// link record and shows it modally; ends silently without a descriptor or with the id 0.
void OpenLinkedLookup(TDataCopy& link);

// What happens while a shown lookup form is open: by default the caller waits until it closes;
// tests act on the form in its place.
using LookupRunner = FormRunner;
void setLookupRunner(LookupRunner runner);

}  // namespace fis::app
