/*
 * Builds the table of run-time libraries and limits the size of texts that routines produce. The
 * table is filled on the first call and kept in a static, so later calls return the same library
 * objects.
 */
#include "Rtl.h"

namespace fis::pascal {

namespace {

LibraryP make(const char* name, void (*fill)(Library&)) {
  auto lib = std::make_shared<Library>(name);
  fill(*lib);
  return lib;
}

}  // namespace

// Taking a double lets callers pass a product of lengths without integer wrap-around. A size equal
// to the limit passes.
void checkResultSize(double bytes) {
  if (bytes > kMaxResultBytes)
    throw ScriptException("EOutOfMemory", "Out of memory: a text of " + std::to_string(static_cast<int64_t>(bytes)) +
                                              " bytes is larger than a script may build");
}

const std::vector<std::pair<LibraryP, bool>>& standardLibraries() {
  static const std::vector<std::pair<LibraryP, bool>> libs = [] {
    std::vector<std::pair<LibraryP, bool>> v;
    v.emplace_back(make("System", [](Library& l) {
                     addSystemRoutines(l);
                     // These routines go into System as well as ComObj, so scripts can call them
                     // with or without naming the unit.
                     addComObjRoutines(l);
                   }),
                   true);
    v.emplace_back(make("SysUtils", addSysUtilsRoutines), true);
    v.emplace_back(make("Windows", addWindowsConstants), true);
    v.emplace_back(make("Variants", addVariantRoutines), true);
    v.emplace_back(make("Classes", addClassesUnit), true);
    LibraryP db = make("DB", addDbUnit);
    v.emplace_back(db, true);
    // Built without make because its builder also needs the finished DB library.
    auto dbClient = std::make_shared<Library>("DBClient");
    addDbClientUnit(*dbClient, *db);
    v.emplace_back(dbClient, true);
    v.emplace_back(make("Math", addMathRoutines), false);
    v.emplace_back(make("DateUtils", addDateRoutines), false);
    v.emplace_back(make("ComObj", addComObjRoutines), false);
    v.emplace_back(make("Types", addTypesUnit), false);
    v.emplace_back(make("FMTBcd", addFmtBcdUnit), false);
    v.emplace_back(make("SqlTimSt", addSqlTimStUnit), false);
    return v;
  }();
  return libs;
}

}  // namespace fis::pascal
