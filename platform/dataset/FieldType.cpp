/*
 * Gives the script-visible name of a field type by using its code as an index into a table.
 */
#include "FieldType.h"

namespace fis::dataset {

namespace {
// Position is meaning: ftBlob must stay at index 15 because FieldType::Blob is 15. A new type
// needs its name here and a larger kFieldTypeCount; a missing name would leave a null pointer at
// the end.
constexpr const char* kNames[kFieldTypeCount] = {
    "ftUnknown",   "ftString",     "ftSmallint",    "ftInteger",  "ftWord",       "ftBoolean",
    "ftFloat",     "ftCurrency",   "ftBCD",         "ftDate",     "ftTime",       "ftDateTime",
    "ftBytes",     "ftVarBytes",   "ftAutoInc",     "ftBlob",     "ftMemo",       "ftGraphic",
    "ftFmtMemo",   "ftParadoxOle", "ftDBaseOle",    "ftTypedBinary", "ftCursor",  "ftFixedChar",
    "ftWideString", "ftLargeint",  "ftADT",         "ftArray",    "ftReference",  "ftDataSet",
    "ftOraBlob",   "ftOraClob",    "ftVariant",     "ftInterface", "ftIDispatch", "ftGuid",
    "ftTimeStamp", "ftFMTBcd",
};
}  // namespace

const char* fieldTypeName(FieldType t) {
  auto i = static_cast<unsigned>(t);
  // A code past the table, such as 40 cast from a byte, gets the name of code 0.
  return i < static_cast<unsigned>(kFieldTypeCount) ? kNames[i] : "ftUnknown";
}

}  // namespace fis::dataset
