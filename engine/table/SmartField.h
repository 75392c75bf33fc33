// A field of an open table: typed access to the value in the table's active record (the
// current record while browsing, the edited one while editing or inserting). Texts are
// UTF-8 here and GBK in the file; dates and times are OLE day numbers.
#pragma once

#include <string>

#include "Variant.h"
#include "filter/FilterValue.h"
#include "storage/Layout.h"

namespace fis::engine {

class TSmartTable;

class TSmartField {
 public:
  TSmartField(TSmartTable& table, int fieldNo) : table_(&table), fieldNo_(fieldNo) {}

  const TSmartFieldDef& def() const;
  const std::string& fieldName() const { return def().name; }
  FieldType dataType() const { return def().dataType; }
  int32_t size() const { return def().size; }
  int fieldNo() const { return fieldNo_; }  // 0-based
  bool isBlob() const { return def().isBlob(); }

  // Text form: texts as they are, numbers in decimal or shortest general form, dates
  // "yyyy-mm-dd", times "hh:nn:ss", booleans "True"/"False", blobs as their text.
  std::string asString() const;
  // Reads the text as the field's type; a text longer than a text field is cut on a
  // character boundary.
  void setAsString(const std::string& utf8);
  int64_t asInteger() const;
  void setAsInteger(int64_t v);
  double asFloat() const;
  void setAsFloat(double v);
  bool asBoolean() const;
  void setAsBoolean(bool v);
  // OLE day number (days since 30 December 1899, time as the fraction).
  double asDateTime() const;
  void setAsDateTime(double oleDays);
  // Raw bytes of a blob or text field (GBK for texts).
  std::string asBytes() const;
  void setAsBytes(const std::string& bytes);

  // The value as the object layer carries it: String, Int32, Int64, Bool, Double,
  // Currency, Date; binary blobs as Bytes, memo blobs as String.
  com::Variant value() const;
  void setValue(const com::Variant& v);

  // The value in stored form for filters and comparisons.
  FilterValue filterValue() const;

 private:
  const uint8_t* slot() const;
  uint8_t* slotForWrite();

  TSmartTable* table_;
  int fieldNo_;
};

// Writes `v` into `item` (one field of a record being built) as the field's stored form.
void storeVariant(const TSmartFieldDef& def, const com::Variant& v, struct TFieldBufferItem& item);
// Reads the stored form of `item` as a filter value (texts point into the item).
FilterValue filterValueOf(const TSmartFieldDef& def, const struct TFieldBufferItem& item);
// OLE day numbers and the stored date forms.
double oleFromStored(FieldType t, const FilterValue& v);
FilterValue storedFromOle(FieldType t, double oleDays);

}  // namespace fis::engine
