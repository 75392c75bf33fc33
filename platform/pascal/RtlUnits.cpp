// Windows constants, ComObj, and the small units seen only through `uses`: Types, FMTBcd,
// SqlTimSt.
#include <chrono>
#include <cmath>

#include "Format.h"
#include "Rtl.h"
#include "ServerObjects.h"

namespace fis::pascal {

namespace {

// Registers constants and short routines with a Library, one function per unit, and no function
// here depends on another or keeps state between calls. Pascal types that have no Variant kind of
// their own are mapped to existing ones, so their values pass through scripts as plain arrays,
// numbers and dates. Conversion is mostly left to the Variant methods and the com helpers.
struct ConstRow {
  const char* name;
  int32_t value;
};

// Message-box styles and answers.
const ConstRow kWindowsConstants[] = {
    {"MB_OK", 0x0},           {"MB_OKCANCEL", 0x1},        {"MB_ABORTRETRYIGNORE", 0x2},
    {"MB_YESNOCANCEL", 0x3},  {"MB_YESNO", 0x4},           {"MB_RETRYCANCEL", 0x5},
    {"MB_ICONHAND", 0x10},    {"MB_ICONERROR", 0x10},      {"MB_ICONSTOP", 0x10},
    {"MB_ICONQUESTION", 0x20},{"MB_ICONEXCLAMATION", 0x30},{"MB_ICONWARNING", 0x30},
    {"MB_ICONASTERISK", 0x40},{"MB_ICONINFORMATION", 0x40},{"MB_DEFBUTTON1", 0x0},
    {"MB_DEFBUTTON2", 0x100}, {"MB_DEFBUTTON3", 0x200},    {"MB_DEFBUTTON4", 0x300},
    {"MB_APPLMODAL", 0x0},    {"MB_SYSTEMMODAL", 0x1000},  {"MB_TASKMODAL", 0x2000},
    {"MB_TOPMOST", 0x40000},  {"IDOK", 1},                 {"IDCANCEL", 2},
    {"IDABORT", 3},           {"IDRETRY", 4},              {"IDIGNORE", 5},
    {"IDYES", 6},             {"IDNO", 7},                 {"IDCLOSE", 8},
    {"IDHELP", 9},            {"MAX_PATH", 260},
};

// The order is x, then y, and the array counts from 0, so scripts read x at index 0 and y at 1.
Variant point(int32_t x, int32_t y) { return Variant::arrayOf({Variant(x), Variant(y)}); }

}  // namespace

// Several names share a value, as MB_ICONHAND, MB_ICONERROR and MB_ICONSTOP do, so a value cannot
// be turned back into a single name.
void addWindowsConstants(Library& lib) {
  for (const auto& row : kWindowsConstants) lib.addConstant(row.name, Variant(row.value));
  // Milliseconds since the system started, wrapping at 2^32 as a DWORD does.
  lib.addFunction("GetTickCount", 0, [](VariantList&) {
    // A steady clock is used so that a change of the system time cannot make the count jump or run
    // backwards.
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch());
    // The cast to 32 bits does the wrapping: 4294967301 ms gives 5. Widening to Int64 afterwards
    // keeps values above 2147483647 positive.
    return Variant(static_cast<int64_t>(static_cast<uint32_t>(ms.count())));
  });
  lib.resultType(SType::Int64, {"GetTickCount"});
}

void addComObjRoutines(Library& lib) {
  lib.addFunction("CreateOleObject", 1, [](VariantList& a) {
    // Creation is left to the com layer; the object it returns is wrapped in a Variant.
    return Variant(com::CreateOleObject(a[0].toString()));
  });
}

void addTypesUnit(Library& lib) {
  // Points and rectangles as Variant arrays [x, y] and [left, top, right, bottom].
  lib.addFunction("Point", 2, [](VariantList& a) { return point(a[0].toInt32(), a[1].toInt32()); });
  lib.addFunction("Rect", 4, [](VariantList& a) {
    // The sides are stored as given, without putting left and right or top and bottom in order.
    return Variant::arrayOf({Variant(a[0].toInt32()), Variant(a[1].toInt32()), Variant(a[2].toInt32()),
                             Variant(a[3].toInt32())});
  });
  // Takes a position and a size and gives the same layout as Rect: Bounds(10, 20, 100, 50) is [10,
  // 20, 110, 70].
  lib.addFunction("Bounds", 4, [](VariantList& a) {
    int32_t l = a[0].toInt32(), t = a[1].toInt32();
    return Variant::arrayOf({Variant(l), Variant(t), Variant(l + a[2].toInt32()), Variant(t + a[3].toInt32())});
  });
  lib.addConstant("MaxDouble", Variant(1.7976931348623157e308));
  // The smallest positive double, not the most negative one.
  lib.addConstant("MinDouble", Variant(4.9406564584124654e-324));
}

void addFmtBcdUnit(Library& lib) {
  // Scripts hold BCD values as Currency (4 decimals) or Double.
  lib.addFunction("VarFMTBcdCreate", 1, 3, [](VariantList& a) { return Variant(a[0].toDouble()); });
  lib.addFunction("StrToBcd", 1, [](VariantList& a) {
    double d = 0;
    // Text that does not parse raises EConvertError, so a bad value does not slip through as 0.
    if (!com::parseFloat(a[0].toString(), d))
      throw ScriptException("EConvertError", "'" + a[0].toString() + "' is not a valid BCD value");
    return Variant(d);
  });
  lib.addFunction("BcdToStr", 1, [](VariantList& a) { return Variant(floatToStr(a[0].toDouble())); });
  lib.addFunction("BcdToDouble", 1, [](VariantList& a) { return Variant(a[0].toDouble()); });
  lib.addFunction("DoubleToBcd", 1, [](VariantList& a) { return Variant(a[0].toDouble()); });
  // Cuts toward zero and does not round: 2.7 gives 2 and -2.7 gives -2.
  lib.addFunction("BcdToInteger", 1, [](VariantList& a) { return Variant(static_cast<int64_t>(std::trunc(a[0].toDouble()))); });
}

void addSqlTimStUnit(Library& lib) {
  // SQL time stamps are held as date values.
  auto identity = [](VariantList& a) { return Variant(a[0].toDate()); };
  // Time stamps and dates share one form, so the same lambda serves the four names. It still
  // matters for other arguments, which toDate converts to a date.
  lib.addFunction("VarSQLTimeStampCreate", 1, identity);
  lib.addFunction("DateTimeToSQLTimeStamp", 1, identity);
  lib.addFunction("SQLTimeStampToDateTime", 1, identity);
  lib.addFunction("VarToSQLTimeStamp", 1, identity);
  lib.addFunction("SQLTimeStampToStr", 2, [](VariantList& a) {
    return Variant(com::dateTimeToString(a[1].toDate().days));
  });
}

}  // namespace fis::pascal
