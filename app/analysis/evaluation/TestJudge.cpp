/*
 * Builds the parameter vector for the judge script and the modal window that shows the template's
 * weights and scales and starts that script. The constructor lays out the grids, creates the run
 * object and loads both datasets last, because loading refreshes the models it has just attached.
 * Report turns the stored context and a folder into the vector, reads the script and hands both to
 * the run, whose callback clears the status text.
 */
#include "TestJudge.h"

#include <QHeaderView>
#include <QLabel>
#include <QStatusBar>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include "CdsTableModel.h"
#include "DataSetHelpers.h"
#include "EvaluationSteps.h"
#include "FileDialogs.h"
#include "LedgerLinks.h"
#include "MessageService.h"
#include "SilentAbort.h"
#include "TextRoutines.h"
#include "ToolBarEx.h"

namespace fis::analysis {

using com::Variant;

Variant JudgeVector(const JudgeContext& ctx, const std::string& folder) {
  // Both bounds are inclusive, which makes nine items. Item 8 is never assigned, so it stays an
  // empty Variant.
  Variant v = Variant::array(0, 8);
  auto& a = v.arrMut().items;
  auto i32 = [](int x) { return Variant(static_cast<int32_t>(x)); };
  a[0] = Variant(std::string());
  if (ctx.empty()) {
    a[1] = Variant("sCompNumber");
    a[2] = i32(2006);
    a[3] = i32(1);
    a[4] = i32(1);
    a[5] = i32(0);
  } else {
    a[1] = Variant(ctx.company);
    a[2] = i32(ctx.year);
    a[3] = i32(ctx.month);
    a[4] = i32(ctx.quarter);
    a[5] = i32(ctx.periodMode);
  }
  a[6] = Variant(folder);
  a[7] = Variant(kJudgeTemplate);
  return v;
}

TFtestJudge::TFtestJudge(const JudgeContext& ctx, QWidget* parent) : TFTsBase(parent), ctx_(ctx) {
  setObjectName("FtestJudge");
  setWindowTitle("测评报告");
  auto* bar = toolBar();
  // With no action on the bar this is null, and insertWidget then appends the button instead of
  // placing it first.
  QAction* first = bar->actions().isEmpty() ? nullptr : bar->actions().first();
  btnReport_ = new QToolButton(bar);
  btnReport_->setObjectName("BtnReport");
  btnReport_->setText("报告");
  btnReport_->setToolButtonStyle(Qt::ToolButtonTextOnly);
  bar->insertWidget(first, btnReport_);

  auto* lay = new QVBoxLayout(workArea());
  auto view = [this, lay](const char* name, const char* caption, dataset::ClientDataSet& ds) {
    lay->addWidget(new QLabel(caption, workArea()));
    auto* v = new QTableView(workArea());
    v->setObjectName(name);
    v->setModel(new app::CdsTableModel(ds, v));
    v->horizontalHeader()->setStretchLastSection(true);
    v->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lay->addWidget(v, 1);
    return v;
  };
  weightView_ = view("GridWeights", "指标权重", weights_);
  scaleView_ = view("GridScales", "标准尺度", scales_);
  run_ = std::make_unique<WindowScriptRun>(this, btnReport_);
  connect(btnReport_, &QToolButton::clicked, this, [this] { app::guarded([this] { Report(); }); });
  resize(720, 560);
  app::guarded([this] { loadGrids(); });
}

// The run was given this window and its button, so it is released before any member or the base is
// destroyed.
TFtestJudge::~TFtestJudge() { run_.reset(); }

void TFtestJudge::loadGrids() {
  app::OpenDataSetBySQL(weights_, kJudgeWeightsSql);
  app::OpenDataSetBySQL(scales_, kJudgeScalesSql);
  // The cast holds because the constructor gives both views a CdsTableModel.
  for (QTableView* v : {weightView_, scaleView_}) static_cast<app::CdsTableModel*>(v->model())->refresh(true);
}

bool TFtestJudge::Report(const std::string& chosen) {
  std::string folder = chosen.empty() ? reports::linkDialogs().chooseFolder("选择报告目录", app::GetAppDir()) : chosen;
  // The program folder is not writable here: a cancelled choice writes into the work folder.
  if (folder.empty()) folder = app::WorkFolder();
  const Variant params = JudgeVector(ctx_, folder);
  const std::string script = app::ReadTemplateScript(2, kJudgeTemplate);
  RegisterScriptServer("Word.Application");
  // Set before the start, so that the callback finds the text to clear whenever it comes.
  statusBar()->showMessage("正在生成报告，请稍候...");
  const bool started = run_->start(script, params, [this](const std::string&) { statusBar()->clearMessage(); });
  if (!started) statusBar()->clearMessage();
  return started;
}

void OpenTestJudge(QWidget* parent, const JudgeContext& ctx) {
  TFtestJudge w(ctx, parent);
  // The window lives on the stack, so Qt must not delete it when it closes.
  w.setAttribute(Qt::WA_DeleteOnClose, false);
  w.exec();
}

}  // namespace fis::analysis
