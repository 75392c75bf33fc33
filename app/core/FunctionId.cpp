#include "FunctionId.h"

namespace fis::app {

bool HideConsolidated = true;
int ReportWindowMode = 0;
int CalculationKind = 0;

DecodedFunction DecodeFunctionId(int id) {
  DecodedFunction d;
  const int rest = id % 100000;  // keeps the sign of id
  d.key = rest / 100 * 100;      // toward zero
  d.builtin = d.key < 0;
  if (d.builtin) return d;
  d.formNumber = id / 100000;
  d.formKind = rest % 100;
  if (d.formKind == 0 || d.formKind == 1 || d.formKind == 10)
    d.metaClass = MetaFormClass::List;
  else if (d.formKind == 11)
    d.metaClass = MetaFormClass::Document;
  return d;
}

const std::vector<BuiltinWindow>& BuiltinWindows() {
  using M = ModeValue;
  static const std::vector<BuiltinWindow> t = {
      {-1000, "TFDfMain", "自定义报表", M::None, 0},
      {-1100, "TFwhCompany", "公司信息维护", M::HideConsolidated, 0},
      {-1200, "TFproof", "校对公式", M::None, 0},
      {-2100, "TFReportInput", "报表导入", M::ReportWindowMode, 0},
      {-2200, "TFamularReadData", "公式取数", M::HideConsolidated, 0},
      {-2300, "TFReportTotal", "报表汇总", M::None, 0},
      {-3100, "TDangAn", "报表档案", M::None, 0},
      {-3200, "TFreportEdit", "报表编辑", M::ReportWindowMode, 0},
      {-3300, "TFReportDelete", "报表删除", M::None, 0},
      {-3700, "TFreportEdit", "报表编辑", M::ReportWindowMode, 1},
      {-3800, "TFreportEdit", "报表编辑", M::ReportWindowMode, 100},
      {-3900, "TFReportInput", "报表导入", M::ReportWindowMode, 1},
      {-5100, "TFsameCompare", "同比分析", M::HideConsolidated, 1},
      {-5200, "TFcontrastAns", "对比分析", M::HideConsolidated, 1},
      {-5300, "TFtide", "趋势分析", M::HideConsolidated, 1},
      {-5400, "TFcirCle", "环比分析", M::HideConsolidated, 1},
      {-5500, "TFstructureAns", "结构分析", M::HideConsolidated, 1},
      {-6300, "TFevaluationCredit", "信用评价", M::CalculationKind, 6300},
      {-6400, "TFevaluationCredit", "信用评价", M::CalculationKind, 6400},
      {-6500, "TFevaluationCredit", "信用评价", M::CalculationKind, 6500},
      {-6900, "TFevaluationCredit", "信用评价", M::CalculationKind, 6900},
      {-8100, "TFCWZBindex", "财务指标分析", M::None, 0},
      {-8200, "TFduponAnalysis", "杜邦分析", M::None, 0},
      {-8800, "TFDfWordReport", "分析报告定义", M::None, 0},
      {-9000, "TFEditAndCacu", "报表计算编辑", M::CalculationKind, 9000},
      {-9100, "TFEditAndCacu", "报表计算编辑", M::CalculationKind, 9100},
      {-9300, "TFamularReadData", "公式取数", M::HideConsolidated, 1},
      {-9400, "TFZqWord", "分析报告", M::None, 0},
      {-9500, "TFoutTemp", "报表格式引出", M::None, 0},
      {-9600, "TFDataFileDr", "数据文件备份恢复", M::None, 0},
      {-9700, "TFwhCompany", "公司信息维护", M::HideConsolidated, 1},
      {-9800, "TFGetTaxReport", "读取税务报表", M::None, 0},
      {-20000, "TFTestTax", "税务评测", M::None, 0},
      {-21000, "TFtestGrade", "综合评测", M::None, 0},
  };
  return t;
}

const BuiltinWindow* FindBuiltinWindow(int key) {
  for (const auto& w : BuiltinWindows())
    if (w.key == key) return &w;
  return nullptr;
}

void SetModeValue(const BuiltinWindow& w) {
  switch (w.mode) {
    case ModeValue::HideConsolidated: HideConsolidated = w.modeValue != 0; break;
    case ModeValue::ReportWindowMode: ReportWindowMode = w.modeValue; break;
    case ModeValue::CalculationKind: CalculationKind = w.modeValue; break;
    case ModeValue::None: break;
  }
}

}  // namespace fis::app

namespace fis::app {
FrameKind FrameKindOf(int code) {
  if (code == 10) return FrameKind::Query;
  if (code == 20) return FrameKind::Detail;
  if (code >= 100 && code <= 299) return FrameKind::Grid;
  if (code >= 300 && code <= 399) return FrameKind::Pivot;
  if (code >= 400 && code <= 499) return FrameKind::Chart;
  if (code == 500) return FrameKind::Tree;
  return FrameKind::None;
}
}  // namespace fis::app
