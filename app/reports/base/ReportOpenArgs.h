// The --open-arg items of the report windows: "report=BALANCE;company=002;period=2006-06;
// type=1;file=PATH;run". A window selects each given value as a user would and, with "run",
// runs its main command once before it counts as loaded.
#pragma once

#include <optional>
#include <string>
#include <utility>

#include "OpenArgs.h"

class QComboBox;

namespace fis::reports {

struct ReportOpenArgs {
  std::optional<std::string> report, company, file;
  std::optional<std::pair<int, int>> period;  // year, month
  std::optional<int> type;                    // display-template type
  bool run = false;

  // Raises app::OpenArgError for an unknown key or a malformed value.
  static ReportOpenArgs parse(const app::OpenArgs& args);
};

// Selects the combo item whose code (item data, else the text before "|") is `code`, compared
// without regard to case; raises app::OpenArgError naming `key` and the value when none is.
void SelectComboCode(QComboBox* combo, const std::string& code, const std::string& key);

}  // namespace fis::reports
