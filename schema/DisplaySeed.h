// The display templates a new account set starts with: the standard balance sheet and profit
// statement laid out as workbooks (.xlsx bytes), in Chinese (type 1) and English (type 3).
#pragma once

#include <map>
#include <string>

#include "DbConnection.h"

namespace fis::schema {

// .xlsx bytes of the display template of a seeded report ("BALANCE", "PROFIT") and type
// (1 Chinese, 3 English); raises std::invalid_argument for another.
std::string seedDisplayTemplate(const std::string& report, int typeId);
// The seed values the display-template rows bind: DISP_BALANCE_1, DISP_BALANCE_3, DISP_PROFIT_1, DISP_PROFIT_3.
void addDisplaySeedValues(std::map<std::string, dbx::Variant>& values);

}  // namespace fis::schema
