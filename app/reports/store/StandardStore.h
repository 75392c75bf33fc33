// Standard (warning) values: reference figures of an industry, template, report, enterprise
// size and area, stored like report data in zq_LibStandard and zq_LibStandardentry with header
// ids from the same counter. The key is always given in the order industry, template number,
// report number, size, area.
#pragma once

#include <string>

#include "ReportStore.h"

namespace fis::reports {

struct StandardKey {
  std::string industry, templateNumber, reportNumber, size, area;
};

bool StandardDataExists(const StandardKey& key);
int GetStandardDataId(const StandardKey& key);  // -1: none
void AddStandardHeaderInsert(StatementList& list, const StandardKey& key, int interId);
void AddStandardHeaderReplace(StatementList& list, const StandardKey& key, int interId);
// Stores the data-area cells of the key's report; an existing key asks first, and any answer
// but Yes gives false and writes nothing.
bool SaveStandardData(const StandardKey& key, sheet::SheetModel& grid);
// Writes the stored values into the grid (an empty value as an empty text).
void LoadStandardData(const StandardKey& key, sheet::SheetModel& grid);

// The overwrite question of a key.
std::string StandardOverwriteQuestion(const StandardKey& key);
// The two header queries (the existence test and the id read differ in their text).
std::string StandardExistsSql(const StandardKey& key);
std::string StandardIdSql(const StandardKey& key);

}  // namespace fis::reports
