// A field of a client dataset: the value of one column of the current record, with typed access.
// Reading a Null field gives "", 0, 0.0 or false; writing needs the dataset in edit or insert
// state and converts the value to the field's type (DatabaseError when it cannot).
#pragma once

#include <string>
#include <string_view>

#include "FieldDef.h"
#include "Variant.h"

namespace fis::dataset {

class ClientDataSet;

class Field {
 public:
  Field(ClientDataSet& owner, int index) : ds_(&owner), index_(index) {}

  const FieldDef& def() const;
  const std::string& fieldName() const { return def().name; }
  FieldType dataType() const { return def().type; }
  int index() const { return index_; }  // 0-based position in the dataset's fields
  int size() const { return def().size; }
  bool isBlob() const { return isBlobType(def().type); }

  com::Variant value() const;  // Null for a Null field
  bool isNull() const { return value().isNull(); }
  std::string asString() const;
  int32_t asInteger() const;
  int64_t asLargeInt() const;
  double asFloat() const;
  com::Currency asCurrency() const;
  double asDateTime() const;  // OLE day number
  bool asBoolean() const;
  com::Bytes asBytes() const;

  void setValue(const com::Variant& v);
  void setAsString(std::string_view s);
  void setAsInteger(int32_t i) { setValue(com::Variant(i)); }
  void setAsLargeInt(int64_t i) { setValue(com::Variant(i)); }
  void setAsFloat(double d) { setValue(com::Variant(d)); }
  void setAsCurrency(com::Currency c) { setValue(com::Variant(c)); }
  void setAsDateTime(double oleDays) { setValue(com::Variant::fromDate(oleDays)); }
  void setAsBoolean(bool b) { setValue(com::Variant(b)); }
  void setAsBytes(com::Bytes b) { setValue(com::Variant(std::move(b))); }
  void clear() { setValue(com::Variant::null()); }

 private:
  bool storageClassIsText() const;
  ClientDataSet* ds_;
  int index_;
};

}  // namespace fis::dataset
