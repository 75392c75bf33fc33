/*
 * Prepares the account set in a fixed order: server libraries, content, then four stored
 * statements, which are filled from the preset formulas the content has just brought. The base
 * fixture's message object takes over again once the overwrite questions are answered. Tear-down
 * lets running script threads finish before the base class closes the session they may still use.
 */
#include "ContentDemoFixture.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include "ContentSource.h"
#include "ToolMain.h"
#include "EvaluateFormula.h"
#include "ReportStore.h"
#include "ScriptThread.h"
#include "StatementFill.h"
#include "com/MessageService.h"
#include "com/ServerObjects.h"

namespace fis::content::testing {

void ContentDemoTest::SetUp() {
  AnalysisDbTest::SetUp();
  const std::string bin = std::getenv("FISCANA_BIN");
  com::registerServerLibrary(bin + "/Word.so");
  com::registerServerLibrary(bin + "/Pellow.so");
  // The content replaces what it writes: its overwrite questions are answered Yes.
  com::installMessageService(std::make_shared<app::YesToAllMessages>());
  ApplyContent(std::string(std::getenv("FISCANA_SOURCE")) + "/app/content/standard");
  com::installMessageService(messages);
  reports::LedgerFormulaEntry entry;
  for (const char* report : {"BALANCE", "PROFIT"})
    for (int month : {1, 12}) {
      auto grid = reports::FillStatementFromPresets(report, "001", 2006, month, entry);
      ASSERT_TRUE(reports::SaveReportData(2006, month, report, "001", *grid)) << report << " " << month;
    }
}

void ContentDemoTest::TearDown() {
  waitFor([] { return analysis::TScriptThread::running().empty(); });
  AnalysisDbTest::TearDown();
}

bool ContentDemoTest::waitFor(const std::function<bool()>& cond, int ms) {
  QElapsedTimer t;
  t.start();
  while (!cond() && t.elapsed() < ms) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    // processEvents does not carry out deleteLater requests, so without this line a condition that
    // waits for an object to be gone would run into the time limit.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  return cond();
}

}  // namespace fis::content::testing
