/*
 * Puts a period calculator and a set of text helpers behind names that scripts call. Arguments
 * arrive as variants, are converted to text or integers here, and go on to the period object, the
 * text functions or a decoded packet. The four period numbers are shared state: scripts set them
 * as properties or by calling them like methods, and the period texts computed afterwards depend
 * on them.
 */
#include "CoExpTrans.h"

#include "PacketRows.h"
#include "TextFunctions.h"
#include "Gbk.h"

namespace fis::pellow {

const com::MethodTable<CoExpTrans>& CoExpTrans::methods() {
  // The four period entries take zero or one argument, so they have -1 in place of a fixed count
  // and property() checks the number itself.
  static const com::MethodTable<CoExpTrans> t = {
      {"CurrentYear", -1, &CoExpTrans::currentYear},
      {"CurrentMonth", -1, &CoExpTrans::currentMonth},
      {"CurrentSeason", -1, &CoExpTrans::currentSeason},
      {"CurrentDataType", -1, &CoExpTrans::currentDataType},
      {"GetValueMonth", 1, &CoExpTrans::getValueMonth},
      {"upPyear", 0, &CoExpTrans::upPyear},
      {"upPmonth", 0, &CoExpTrans::upPmonth},
      {"ReplStr", 3, &CoExpTrans::replStr},
      {"TimeRepl", 1, &CoExpTrans::timeRepl},
      {"Judge", 2, &CoExpTrans::judge},
      {"ReadStream", 3, &CoExpTrans::readStream},
      {"GetXlsCol", 1, &CoExpTrans::getXlsCol},
      {"GetXlsRow", 1, &CoExpTrans::getXlsRow},
      {"GetAnyStr", 3, &CoExpTrans::getAnyStr},
  };
  return t;
}

com::Variant CoExpTrans::property(com::VariantList& a, int32_t& field) {
  if (a.size() > 1) throw com::OleError(com::DISP_E_BADPARAMCOUNT_, "Invalid number of parameters");
  // The conversion finishes before the assignment, so an argument that toInt32 rejects leaves the
  // field as it was.
  if (a.size() == 1) field = a[0].toInt32();
  return com::Variant(field);
}

// Gives reading and writing one shared list of names, matched without regard to ASCII case; null
// means the name is not one of the four.
int32_t* CoExpTrans::propertyField(std::string_view name) {
  if (com::sameTextAscii(name, "CurrentYear")) return &periods_.year;
  if (com::sameTextAscii(name, "CurrentMonth")) return &periods_.month;
  if (com::sameTextAscii(name, "CurrentSeason")) return &periods_.season;
  if (com::sameTextAscii(name, "CurrentDataType")) return &periods_.dataType;
  return nullptr;
}

com::Variant CoExpTrans::getProperty(std::string_view name) {
  if (int32_t* f = propertyField(name)) return com::Variant(*f);
  return Dispatch::getProperty(name);
}

void CoExpTrans::setProperty(std::string_view name, const com::Variant& value) {
  int32_t* f = propertyField(name);
  // Reading hands an unknown name to the base class, but writing has no such fallback and raises
  // at once.
  if (!f) throw com::OleError(com::DISP_E_UNKNOWNNAME_, "Unknown name: " + std::string(name));
  *f = com::callAcrossBoundary([&] { return value.toInt32(); });
}

com::Variant CoExpTrans::getValueMonth(com::VariantList& a) { return periods_.valueMonth(a[0].toString()); }
com::Variant CoExpTrans::upPyear(com::VariantList&) { return periods_.upPyear(); }
com::Variant CoExpTrans::upPmonth(com::VariantList&) { return periods_.upPmonth(); }
com::Variant CoExpTrans::replStr(com::VariantList& a) {
  return replaceText(a[0].toString(), a[1].toString(), a[2].toString());
}
com::Variant CoExpTrans::timeRepl(com::VariantList& a) { return periods_.timeRepl(a[0].toString()); }

com::Variant CoExpTrans::judge(com::VariantList& a) {
  // Never fails: a text that cannot be read counts as not in the range.
  std::string range, value;
  try {
    range = a[0].toString();
    value = a[1].toString();
  } catch (const std::exception&) {
    return com::Variant(int32_t{0});
  }
  return com::Variant(judgeRange(range, value));
}

com::Variant CoExpTrans::readStream(com::VariantList& a) {
  // Opened before the row and field are looked at, so a value that is no packet raises an error
  // even where a bad row would give an empty text.
  PacketRows rows = PacketRows::open(a[0]);
  const std::string fieldName = a[1].toString();
  const int32_t row = a[2].toInt32();
  // Scripts count rows from 1 and PacketRows from 0: with three rows, row 3 reads index 2, while 0
  // and 4 give an empty text.
  if (row < 1 || rows.rowCount() < row) return std::string();
  const int f = rows.findField(fieldName);
  if (f < 0) return std::string();
  com::Variant v = rows.value(row - 1, f);
  if (v.kind() == com::VarKind::Bytes) {
    // One character per byte of the system code page.
    const com::Bytes& b = v.asBytes();
    // The explicit length keeps zero bytes that lie inside the value, which a plain C string would
    // cut off.
    return text::gbkToUtf8(std::string_view(reinterpret_cast<const char*>(b.data()), b.size()), text::OnInvalid::Replace);
  }
  return v.toStringOr("");
}

com::Variant CoExpTrans::getXlsCol(com::VariantList& a) { return com::Variant(xlsColumn(a[0].toString())); }
com::Variant CoExpTrans::getXlsRow(com::VariantList& a) { return com::Variant(xlsRow(a[0].toString())); }
com::Variant CoExpTrans::getAnyStr(com::VariantList& a) {
  return anyPiece(a[0].toString(), a[1].toString(), a[2].toInt32());
}

com::DispatchPtr createCoExpTrans() { return std::make_shared<CoExpTrans>(); }

}  // namespace fis::pellow
