// The run-time library scripts expect, as units: System, SysUtils, Classes, Variants, Windows,
// DB and DBClient (seen without a uses clause), and Types, FMTBcd, SqlTimSt, Math, DateUtils,
// StrUtils and ComObj (seen through `uses`).
#pragma once

#include <utility>
#include <vector>

#include "Host.h"

namespace fis::dataset {
class ClientDataSet;
}

namespace fis::pascal {

// Every standard library and whether scripts see it without naming it (true).
const std::vector<std::pair<LibraryP, bool>>& standardLibraries();

// Builders, one per unit family (Rtl*.cpp).
void addSystemRoutines(Library& lib);
void addMathRoutines(Library& lib);
void addSysUtilsRoutines(Library& lib);
void addDateRoutines(Library& lib);
void addFileRoutines(Library& lib);
void addVariantRoutines(Library& lib);
void addWindowsConstants(Library& lib);
void addClassesUnit(Library& lib);
void addDbUnit(Library& lib);
void addDbClientUnit(Library& lib, const Library& db);
void addComObjRoutines(Library& lib);
void addTypesUnit(Library& lib);
void addFmtBcdUnit(Library& lib);
void addSqlTimStUnit(Library& lib);

// A TClientDataSet object of the scripts over a dataset the host owns and keeps alive while
// scripts may reach it (a host variable "cds" bound to a window's dataset).
Variant ClientDataSetReference(dataset::ClientDataSet& cds);

// Shared helpers of the run-time library.
// The largest text a routine builds in one go; larger results fail at once with EOutOfMemory
// instead of taking the machine's memory first.
constexpr double kMaxResultBytes = 256.0 * 1024 * 1024;  // kMaxTextBytes
void checkResultSize(double bytes);
constexpr int kMaxHexDigits = 1024;
std::string utf8Char(uint32_t codePoint);
uint32_t firstCodePoint(const std::string& s, bool& single);  // single: s is exactly one character

}  // namespace fis::pascal
