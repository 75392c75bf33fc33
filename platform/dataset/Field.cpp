/*
 * Reads and writes one column of a dataset's current record. The object keeps only a pointer to
 * the dataset and an index, so each read asks the dataset for the value afresh, each write goes to
 * the dataset's buffer, and the dataset must outlive the field. The typed readers share one helper
 * that deals with Null and with failed conversions.
 */
#include "Field.h"

#include <cstdio>

#include "ClientDataSet.h"
#include "DatabaseError.h"

namespace fis::dataset {

using com::Variant;

// The index is not checked here: the -1 that findFieldIndex gives for an unknown name must never
// reach a Field.
const FieldDef& Field::def() const { return ds_->defs()[static_cast<size_t>(index_)]; }

Variant Field::value() const { return ds_->currentValue(index_); }

namespace {
// Fetches the value once and returns the fallback for Null without calling `get`, so the lambdas
// below never see Null. A failed conversion is raised again with the field's name in front.
template <class T, class F>
T convertOr(const Field& f, T fallback, F&& get) {
  const Variant v = f.value();
  if (v.isNull()) return fallback;
  try {
    return get(v);
  } catch (const std::exception& e) {
    throw DatabaseError("Field '" + f.fieldName() + "': " + e.what());
  }
}
}  // namespace

std::string Field::asString() const {
  return convertOr<std::string>(*this, "", [this](const Variant& v) -> std::string {
    if (v.kind() == com::VarKind::Bool) return v.toBool() ? "True" : "False";
    if (v.kind() == com::VarKind::Bytes) return std::string(v.asBytes().begin(), v.asBytes().end());
    if (v.kind() == com::VarKind::Date) {
      double d = v.toDate().days;
      // Relies on dateTimeToString putting a date of 10 characters first.
      if (dataType() == FieldType::Date) return com::dateTimeToString(d).substr(0, 10);
      if (dataType() == FieldType::Time) {
        int h, n, sec, ms;
        com::decodeTime(d, h, n, sec, ms);
        char buf[16];
        // Milliseconds are dropped; the text takes 8 characters plus the terminator.
        std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", h, n, sec);
        return buf;
      }
      return com::dateTimeToString(d);
    }
    return v.toString();
  });
}

int32_t Field::asInteger() const { return convertOr<int32_t>(*this, 0, [](const Variant& v) { return v.toInt32(); }); }
int64_t Field::asLargeInt() const { return convertOr<int64_t>(*this, 0, [](const Variant& v) { return v.toInt64(); }); }
double Field::asFloat() const {
  return convertOr<double>(*this, 0.0, [](const Variant& v) {
    return v.kind() == com::VarKind::Date ? v.toDate().days : v.toDouble();
  });
}
com::Currency Field::asCurrency() const {
  return convertOr<com::Currency>(*this, com::Currency{}, [](const Variant& v) { return v.toCurrency(); });
}
double Field::asDateTime() const {
  return convertOr<double>(*this, 0.0, [](const Variant& v) { return v.toDate().days; });
}
bool Field::asBoolean() const { return convertOr<bool>(*this, false, [](const Variant& v) { return v.toBool(); }); }
com::Bytes Field::asBytes() const {
  return convertOr<com::Bytes>(*this, com::Bytes{}, [](const Variant& v) -> com::Bytes {
    // The characters are taken byte for byte, the reverse of what asString does with Bytes.
    if (v.isString()) return com::Bytes(v.str().begin(), v.str().end());
    return v.toBytes();
  });
}

void Field::setValue(const Variant& v) { ds_->setBufferValue(index_, v); }

void Field::setAsString(std::string_view s) {
  // An empty text clears a field that is not a text field, as the Delphi fields do.
  if (s.empty() && storageClassIsText()) {
    // Passes an empty string and not Null, so a text field can tell "empty" from "no value".
    setValue(Variant(std::string()));
    return;
  }
  if (s.empty()) {
    clear();
    return;
  }
  setValue(Variant(s));
}

// These are the seven types storageClassOf maps to String. A text type added there is needed here
// too, or an empty text would clear it.
bool Field::storageClassIsText() const {
  FieldType t = dataType();
  return isStringType(t) || t == FieldType::Memo || t == FieldType::FmtMemo || t == FieldType::OraClob;
}

}  // namespace fis::dataset
