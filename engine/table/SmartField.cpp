/*
 * Converts between the stored form of a field and the forms callers use: UTF-8 text, numbers, OLE
 * day numbers and variants. Reads take the table's active item, which filterValueOf() turns into
 * the FilterValue that the typed getters build on. Writes ask the table for its edit item, and the
 * number, boolean and date setters go through setValue() to storeVariant(). Ordinary values sit in
 * a fixed-size slot, while a blob has its own stream object.
 */
#include "SmartField.h"

#include <cmath>

#include "Gbk.h"
#include "SmartSession.h"
#include "SmartTable.h"
#include "crypto/EngineError.h"
#include "TableMessages.h"
#include "filter/DateText.h"
#include "storage/FieldBuffers.h"
#include "storage/FieldValue.h"

namespace fis::engine {
namespace {

// The stored day number on which OLE day 0 falls.
constexpr double kOleZeroDay = dates::kZeroDateDay;
constexpr double kMsDay = static_cast<double>(dates::kMsPerDay);

bool isTextType(FieldType t) { return t == FieldType::String || t == FieldType::FixedChar; }
bool isMemoType(FieldType t) { return t == FieldType::Memo || t == FieldType::FmtMemo || t == FieldType::OraClob; }

// Copies the bytes unchanged by length, so zero bytes inside a blob survive.
std::string bytesText(const Bytes& b) { return std::string(b.begin(), b.end()); }
Bytes textBytes(const std::string& s) { return Bytes(s.begin(), s.end()); }

// Text that cannot be converted raises an error naming the field.
std::string toGbk(const TSmartFieldDef& def, const std::string& utf8) {
  try {
    return text::utf8ToGbk(utf8);
  } catch (const std::exception&) {
    raiseTableError(tablemsg::kInvalidValue, def.name);
  }
}

}  // namespace

// Dates are stored as whole days, times as milliseconds within a day, and the default case as
// milliseconds counted from the stored day 0. With Z for kOleZeroDay, a date of Z + 2 gives 2.0, a
// time of 43,200,000 gives 0.5, and a date-time of (Z + 2.5) * 86,400,000 gives 2.5.
double oleFromStored(FieldType t, const FilterValue& v) {
  switch (t) {
    case FieldType::Date: return static_cast<double>(v.asInt()) - kOleZeroDay;
    case FieldType::Time: return static_cast<double>(v.asInt()) / kMsDay;
    default: return v.asFloat() / kMsDay - kOleZeroDay;
  }
}

FilterValue storedFromOle(FieldType t, double ole) {
  switch (t) {
    case FieldType::Date:
      // Drops the time of day: OLE 2.75 is stored as the day of 2.
      return FilterValue::ofInt(t, static_cast<int64_t>(std::floor(ole + kOleZeroDay)));
    case FieldType::Time: {
      double frac = std::fabs(ole - std::trunc(ole));
      // Rounding can reach a full day, which the remainder turns into midnight: 0.9999999999
      // rounds to 86,400,000 and is stored as 0.
      return FilterValue::ofInt(t, std::llround(frac * kMsDay) % dates::kMsPerDay);
    }
    default:
      // Rounding to whole milliseconds removes the residue of the floating-point day fraction.
      return FilterValue::ofFloat(t, std::round((ole + kOleZeroDay) * kMsDay));
  }
}

FilterValue filterValueOf(const TSmartFieldDef& def, const TFieldBufferItem& item) {
  const FieldType t = def.dataType;
  if (def.isBlob()) {
    if (!item.blob) return FilterValue::ofTextView(t, {});
    const Bytes& data = item.blob->data();  // loaded on first use
    return FilterValue::ofTextView(t, std::string_view(reinterpret_cast<const char*>(data.data()), data.size()));
  }
  const uint8_t* p = item.data.data();
  // An item shorter than its slot, such as an empty one, yields 0 instead of being read past its
  // end.
  if (item.data.size() < static_cast<size_t>(def.slotSize)) return FilterValue::ofInt(t, 0);
  if (isTextType(t)) {
    size_t n = 0;  // the text ends at the first zero byte or the end of the slot
    while (n < static_cast<size_t>(def.slotSize) && p[n] != 0) ++n;
    return FilterValue::ofTextView(t, std::string_view(reinterpret_cast<const char*>(p), n));
  }
  if (t == FieldType::Boolean) return FilterValue::ofBool(slot::getInt(t, p) != 0);
  if (t == FieldType::Float || t == FieldType::Currency || t == FieldType::DateTime)
    return FilterValue::ofFloat(t, slot::getDouble(p));
  return FilterValue::ofInt(t, slot::getInt(t, p));
}

void storeVariant(const TSmartFieldDef& def, const com::Variant& v, TFieldBufferItem& item) {
  const FieldType t = def.dataType;
  if (def.isBlob()) {
    if (!item.blob) item.blob = std::make_shared<TOptimBlobStream>();
    // Bytes go into the blob as they are, other values as GBK text, and an empty or null value
    // clears it.
    if (v.isEmptyOrNull()) item.blob->clear();
    else if (v.kind() == com::VarKind::Bytes) item.blob->setData(v.asBytes());
    else item.blob->setData(textBytes(toGbk(def, v.toString())));
    return;
  }
  // Zeroing the whole slot first keeps remains of a longer old text from following a shorter new
  // one.
  item.data.assign(static_cast<size_t>(def.slotSize), 0);
  uint8_t* p = item.data.data();
  if (v.isEmptyOrNull()) return;  // the engine stores zero for an empty value
  try {
    if (isTextType(t)) {
      slot::setText(p, static_cast<size_t>(def.slotSize), toGbk(def, v.toString()));
    } else if (t == FieldType::Date || t == FieldType::Time || t == FieldType::DateTime) {
      double ole = v.toDate().days;
      FilterValue s = storedFromOle(t, ole);
      if (t == FieldType::DateTime) slot::setDouble(p, s.asFloat());
      else slot::setInt(t, p, s.asInt());
    } else if (t == FieldType::Float || t == FieldType::Currency) {
      slot::setDouble(p, v.toDouble());
    } else if (t == FieldType::Boolean) {
      slot::setInt(t, p, v.toBool() ? 1 : 0);
    } else {
      slot::setInt(t, p, v.toInt64());
    }
  } catch (const EDatabaseError&) {
    // A database error keeps its own message; other conversion failures become kInvalidValue with
    // the field's name.
    throw;
  } catch (const std::exception&) {
    raiseTableError(tablemsg::kInvalidValue, def.name);
  }
}

// ---- TSmartField ----

const TSmartFieldDef& TSmartField::def() const { return table_->fieldDef(fieldNo_); }

// Texts in the result point into the active item, so use it before the record changes.
FilterValue TSmartField::filterValue() const {
  return filterValueOf(def(), table_->activeItem(fieldNo_));
}

std::string TSmartField::asString() const {
  const TFieldBufferItem& item = table_->activeItem(fieldNo_);
  const TSmartFieldDef& d = def();
  std::string gbkText;
  if (d.isBlob()) {
    gbkText = item.blob ? bytesText(item.blob->data()) : std::string();
  } else {
    if (item.data.size() < static_cast<size_t>(d.slotSize)) return {};
    gbkText = valueText(d, item.data.data());
  }
  // Bytes that are not valid GBK are replaced, so reading damaged text still gives a result.
  return text::gbkToUtf8(gbkText, text::OnInvalid::Replace);
}

void TSmartField::setAsString(const std::string& utf8) {
  const TSmartFieldDef& d = def();
  TFieldBufferItem& item = table_->editItem(fieldNo_);
  std::string gbkText = toGbk(d, utf8);
  if (d.isBlob()) {
    if (!item.blob) item.blob = std::make_shared<TOptimBlobStream>();
    item.blob->setData(textBytes(gbkText));
    return;
  }
  // Filled separately and moved in last, so an exception during parsing leaves the old value in
  // place.
  Bytes slotBytes(static_cast<size_t>(d.slotSize), 0);
  if (isTextType(d.dataType))
    slot::setText(slotBytes.data(), slotBytes.size(), gbkText);
  else
    parseValueText(d, gbkText, slotBytes.data());
  item.data = std::move(slotBytes);
}

// Floats round to the nearest whole number, halves away from zero: 2.5 gives 3 and -2.5 gives -3.
// Dates and times round down instead, so OLE 2.75 gives 2 and a time of noon gives 0.
int64_t TSmartField::asInteger() const {
  FilterValue v = filterValue();
  switch (v.valueClass()) {
    case ValueClass::Numeric: return isFloatType(v.type()) ? std::llround(v.asFloat()) : v.asInt();
    case ValueClass::Boolean: return v.asBool() ? 1 : 0;
    case ValueClass::Text: return value().toInt64();
    default: return static_cast<int64_t>(std::floor(asDateTime()));
  }
}

// Passing through setValue() lets the field's type decide the stored form.
void TSmartField::setAsInteger(int64_t v) { setValue(com::Variant(v)); }

double TSmartField::asFloat() const {
  FilterValue v = filterValue();
  switch (v.valueClass()) {
    case ValueClass::Numeric: return v.numeric();
    case ValueClass::Boolean: return v.asBool() ? 1 : 0;
    // Keeps the time of day that asInteger() drops: OLE 2.75 stays 2.75.
    case ValueClass::Temporal: return asDateTime();
    default: return value().toDouble();
  }
}

void TSmartField::setAsFloat(double v) { setValue(com::Variant(v)); }

bool TSmartField::asBoolean() const { return value().toBool(); }
void TSmartField::setAsBoolean(bool v) { setValue(com::Variant(v)); }

double TSmartField::asDateTime() const {
  FilterValue v = filterValue();
  if (v.valueClass() == ValueClass::Temporal) return oleFromStored(v.type(), v);
  // Other field types are converted by the variant's own date rules.
  return value().toDate().days;
}

void TSmartField::setAsDateTime(double oleDays) { setValue(com::Variant::fromDate(oleDays)); }

std::string TSmartField::asBytes() const {
  const TFieldBufferItem& item = table_->activeItem(fieldNo_);
  if (isBlob()) return item.blob ? bytesText(item.blob->data()) : std::string();
  // The view is copied into a string before it is returned; a text field ends at its first zero
  // byte.
  return std::string(filterValue().text());
}

// No character conversion takes place, so the caller supplies GBK for text fields. Types other
// than blobs and texts are refused.
void TSmartField::setAsBytes(const std::string& bytes) {
  const TSmartFieldDef& d = def();
  TFieldBufferItem& item = table_->editItem(fieldNo_);
  if (d.isBlob()) {
    if (!item.blob) item.blob = std::make_shared<TOptimBlobStream>();
    item.blob->setData(textBytes(bytes));
  } else if (isTextType(d.dataType)) {
    item.data.assign(static_cast<size_t>(d.slotSize), 0);
    slot::setText(item.data.data(), item.data.size(), bytes);
  } else {
    raiseTableError(tablemsg::kGeneralError);
  }
}

com::Variant TSmartField::value() const {
  const TSmartFieldDef& d = def();
  FilterValue v = filterValue();
  const FieldType t = d.dataType;
  if (d.isBlob()) {
    std::string_view b = v.text();
    if (isMemoType(t)) return com::Variant(text::gbkToUtf8(b, text::OnInvalid::Replace));
    return com::Variant(com::Bytes(b.begin(), b.end()));
  }
  switch (t) {
    case FieldType::String: case FieldType::FixedChar:
      return com::Variant(text::gbkToUtf8(v.text(), text::OnInvalid::Replace));
    case FieldType::SmallInt: case FieldType::Integer: case FieldType::Word: case FieldType::AutoInc:
      // The smaller integer types are widened to 32 bits, so callers handle one variant kind for
      // all four.
      return com::Variant(static_cast<int32_t>(v.asInt()));
    case FieldType::LargeInt: return com::Variant(static_cast<int64_t>(v.asInt()));
    case FieldType::Boolean: return com::Variant(v.asBool());
    case FieldType::Float: return com::Variant(v.asFloat());
    // Held as a double in the slot and converted to the variant's currency type only here.
    case FieldType::Currency: return com::Variant(com::Currency::fromDouble(v.asFloat()));
    case FieldType::Date: case FieldType::Time: case FieldType::DateTime:
      return com::Variant::fromDate(oleFromStored(t, v));
    default: return com::Variant::null();
  }
}

void TSmartField::setValue(const com::Variant& v) {
  const TSmartFieldDef& d = def();
  TFieldBufferItem& item = table_->editItem(fieldNo_);
  // Works on a copy, so a failed conversion leaves the field unchanged. Copying the item shares
  // its blob stream, so a blob gets a fresh stream before anything is written.
  TFieldBufferItem next = item;
  if (d.isBlob()) next.blob = std::make_shared<TOptimBlobStream>();
  storeVariant(d, v, next);
  item = std::move(next);
}

}  // namespace fis::engine
