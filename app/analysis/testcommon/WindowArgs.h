// What the tax assessment and evaluation windows share in taking their start arguments and in
// running a calculation: the mode word, the period into its three boxes, and a scope guard.
#pragma once

#include <functional>
#include <string>
#include <utility>

class QSpinBox;

namespace fis::analysis {

// The period mode a word of the "mode" argument names, as the script vector counts it:
// "年"/"按年" 2, "季"/"按季" 1, "月"/"按月" 0. Any other word raises app::OpenArgError.
int PeriodModeOfWord(const std::string& word);

// A period (year, month) into its boxes; the quarter is the month's.
void SetPeriodBoxes(const std::pair<int, int>& yearMonth, QSpinBox* year, QSpinBox* quarter, QSpinBox* month);

// Runs its action when the scope ends, however it ends (a button enabled again, a status
// cleared).
class OnScopeExit {
 public:
  explicit OnScopeExit(std::function<void()> action) : action_(std::move(action)) {}
  ~OnScopeExit() {
    if (action_) action_();
  }
  OnScopeExit(const OnScopeExit&) = delete;
  OnScopeExit& operator=(const OnScopeExit&) = delete;

 private:
  std::function<void()> action_;
};

}  // namespace fis::analysis
