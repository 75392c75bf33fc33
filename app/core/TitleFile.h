// "TitleInfo.Dat": one row per language with the product title and the banner picture,
// stored as a client-dataset file (a data packet).
#pragma once

#include <string>
#include <vector>

#include "FrmLogin.h"

namespace fis::app {

std::vector<TitleRow> readTitleFile(const std::string& path);  // raises on a malformed file
void writeTitleFile(const std::string& path, const std::vector<TitleRow>& rows);

}  // namespace fis::app
