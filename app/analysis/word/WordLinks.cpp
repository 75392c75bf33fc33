#include "WordLinks.h"

#include <QToolBar>
#include <QToolButton>

#include "DataClient.h"
#include "DataSetHelpers.h"
#include "FileDialogs.h"
#include "LedgerLinks.h"
#include "LocalCds.h"
#include "MessageService.h"
#include "PickLists.h"
#include "TempInOut.h"

namespace fis::analysis {

std::string CompanyLinkConnStr(const std::string& companyNumber) {
  dataset::ClientDataSet own;
  return reports::UsedLinkConnStr(companyNumber, reports::FreshLinks(own));
}

bool ImportAnalysisTemplates(const std::string& chosen) {
  const std::string file =
      chosen.empty() ? reports::linkDialogs().openFile("导入模板", app::GetAppDir(), "模板文件 (*.BAK)") : chosen;
  if (file.empty()) return false;
  TtempInOut io;
  io.Import(file);
  const std::string refusal = io.CheckFor(kAnalysisReportKind, analysisReportTables());
  if (!refusal.empty()) {
    app::ShowInfoMsg(refusal);
    return false;
  }
  const bool ok = io.ApplyAll(kAnalysisReportKind, analysisReportTables());
  io.RemoveWorkFiles();
  app::ShowInfoMsg(ok ? "模板导入完成" : "模板导入有错误，请重新再导入");
  return ok;
}

QToolButton* toolButton(QToolBar* bar, const char* name, const QString& caption) {
  auto* b = new QToolButton(bar);
  b->setObjectName(name);
  b->setText(caption);
  b->setToolButtonStyle(Qt::ToolButtonTextOnly);
  return b;
}

}  // namespace fis::analysis
