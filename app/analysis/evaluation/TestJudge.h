// 测评报告: the weights and scales of the judge template "A-Test-001" and its evaluation script,
// run in the background with a short vector of its own. The credit-evaluation window opens it
// with its company and period; opened on its own it uses the template's placeholders.
#pragma once

#include <memory>
#include <string>

#include "ClientDataSet.h"
#include "FTsBase.h"
#include "ScriptRuns.h"

class QTableView;
class QToolButton;

namespace fis::analysis {

inline constexpr const char* kJudgeTemplate = "A-Test-001";

// The window that opens the judge report: its company and period. An empty company means the
// judge report was opened on its own.
struct JudgeContext {
  std::string company;
  int year = 0, month = 0, quarter = 0;
  int periodMode = 0;  // 按年 2, 按季 1, 按月 0, 按半年 3
  bool empty() const { return company.empty(); }
};

// [0..8]: 0 "", 1 company, 2 year, 3 month, 4 quarter, 5 period mode, 6 folder, 7 "A-Test-001";
// items 1-5 are "sCompNumber", 2006, 1, 1, 0 for an empty context.
com::Variant JudgeVector(const JudgeContext& ctx, const std::string& folder);

inline constexpr const char* kJudgeWeightsSql =
    "select Fxh,FindexName,FpowerRate from vx_IndexData where FtempNumber='A-Test-001'";
inline constexpr const char* kJudgeScalesSql =
    "select a.FtempNUmber,a.FindexName,a.FpowerRate,b.fpowerName,b.Fvalue,b.Fresult,b.fxh from vx_IndexData as a "
    "Join vx_thinkOver as b on a.FtempNumber = b.FtempNumber and a.FindexName  = b.FindexName where "
    "a.FtempNumber='A-Test-001' order by b.fxh";

class TFtestJudge : public app::TFTsBase {
 public:
  explicit TFtestJudge(const JudgeContext& ctx = {}, QWidget* parent = nullptr);
  ~TFtestJudge() override;

  // 报告: asks for the folder without one (a cancel takes the work folder); true when started.
  bool Report(const std::string& folder = {});

  dataset::ClientDataSet& weights() { return weights_; }
  dataset::ClientDataSet& scales() { return scales_; }
  QToolButton* reportButton() const { return btnReport_; }
  const JudgeContext& context() const { return ctx_; }

 private:
  void loadGrids();

  JudgeContext ctx_;
  dataset::ClientDataSet weights_, scales_;
  QTableView *weightView_ = nullptr, *scaleView_ = nullptr;
  QToolButton* btnReport_ = nullptr;
  std::unique_ptr<WindowScriptRun> run_;
};

// Opens the judge report modally over `parent`.
void OpenTestJudge(QWidget* parent, const JudgeContext& ctx);

}  // namespace fis::analysis
