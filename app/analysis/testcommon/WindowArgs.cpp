/*
 * Maps a mode word to its number and spreads a year and month over three spin boxes.
 */
#include "WindowArgs.h"

#include <QSpinBox>

#include "OpenArgs.h"

namespace fis::analysis {

int PeriodModeOfWord(const std::string& word) {
  static const std::pair<const char*, int> kModes[] = {{"年", 2}, {"季", 1}, {"月", 0}};
  for (const auto& [name, mode] : kModes)
    if (word == name || word == std::string("按") + name) return mode;
  throw app::OpenArgError("mode: 年, 季 or 月, not " + word);
}

void SetPeriodBoxes(const std::pair<int, int>& yearMonth, QSpinBox* year, QSpinBox* quarter, QSpinBox* month) {
  year->setValue(yearMonth.first);
  month->setValue(yearMonth.second);
  // Integer division: month 5 gives 4 / 3 + 1 = 2, month 12 gives 11 / 3 + 1 = 4.
  quarter->setValue((yearMonth.second - 1) / 3 + 1);
}

}  // namespace fis::analysis
