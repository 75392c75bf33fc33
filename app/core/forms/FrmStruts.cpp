/*
 * Runs a list form: up to three frames in nested splitters, plus a query frame that decides when
 * they load. ActSearchExecute is the entry for searching: it opens the query, and when triggered
 * again from there it closes it and control passes to searchDone, which builds missing frames and
 * reloads the tables unless QryInfo.Cancelled is set. framesBuilt_, queryView_ and queryDialog_
 * record where the form stands in that cycle. One query_ frame serves both kinds of query and is
 * moved between PnlQuery and the dialog.
 */
#include "FrmStruts.h"

#include <QAction>
#include <QResizeEvent>
#include <QSplitter>
#include <QTimer>
#include <QVBoxLayout>

#include "FTsBase.h"
#include "FileDialogs.h"
#include "FrameBase.h"
#include "FrmCls.h"
#include "FrmDocSmp.h"
#include "ModalValue.h"
#include "Launcher.h"
#include "MessageService.h"
#include "SilentAbort.h"
#include "UserInfo.h"

namespace fis::app {

const char* const kDocDeleteQuestion = "数据删除将不能恢复,是否继续?";
const char* const kExported = "导出完成";

// ---- TFrmStruts ----

TFrmStruts::TFrmStruts(int funcId, const std::string& paramText, QWidget* parent) : TFrmBaseEx(funcId, paramText, parent) {
  auto* lay = new QVBoxLayout(body());
  lay->setContentsMargins(0, 0, 0, 0);
  PnlBack = new QWidget(body());
  PnlBack->setObjectName("PnlBack");
  lay->addWidget(PnlBack);
  auto* back = new QVBoxLayout(PnlBack);
  back->setContentsMargins(0, 0, 0, 0);
  PnlQuery = new QWidget(PnlBack);
  PnlQuery->setObjectName("PnlQuery");
  PnlQuery->setLayout(new QVBoxLayout);
  PnlQuery->layout()->setContentsMargins(0, 0, 0, 0);
  PnlQuery->hide();
  SplitH = new QSplitter(Qt::Horizontal, PnlBack);
  SplitH->setObjectName("SplitH");
  SplitV = new QSplitter(Qt::Vertical, SplitH);
  SplitV->setObjectName("SplitV");
  auto panel = [](const char* name, QWidget* parent) {
    auto* p = new QWidget(parent);
    p->setObjectName(name);
    auto* l = new QVBoxLayout(p);
    l->setContentsMargins(0, 0, 0, 0);
    p->hide();
    return p;
  };
  PnlLeft = panel("PnlLeft", SplitH);
  // PnlLeft was created after SplitV and would stand to its right; inserting it at 0 moves it to
  // the left.
  SplitH->insertWidget(0, PnlLeft);
  PnlTop = panel("PnlTop", SplitV);
  PnlBottom = panel("PnlBottom", SplitV);
  SplitV->addWidget(PnlTop);
  SplitV->addWidget(PnlBottom);
  back->addWidget(PnlQuery);
  back->addWidget(SplitH);
}

// FQryCtrl 1 opens the query view here. With 5 (1 and 4) the query is modal and waits for
// FormShow; with 4 alone the frames are built now and the dialog comes with the first search. If
// no query frame can be made for the query view, queryView_ stays false and the frames are built
// after all.
void TFrmStruts::FormCreate() {
  Create();
  makeToolBars();
  connect(action("ActSearch"), &QAction::triggered, this, [this] { guarded([this] { ActSearchExecute(); }); });
  connect(action("ActDocDel"), &QAction::triggered, this, [this] { guarded([this] { ActDocDelExecute(); }); });
  connect(action("ActExport"), &QAction::triggered, this, [this] { guarded([this] { ActExportExecute(); }); });
  SetLanguage(UserInfo.LangID);
  if (MainFormBounds.isValid()) resize(MainFormBounds.size());
  else resize(798, 598);
  // A query-first form whose query runs in a dialog asks once it is shown.
  if ((FormSet.FQryCtrl & 1) && !modalQuery()) ActSearchExecute();
  // Without a query frame the form starts in the normal view.
  if (!framesBuilt_ && !queryView_ && !((FormSet.FQryCtrl & 1) && modalQuery())) buildFrames();
}

void TFrmStruts::buildFrames() {
  struct Slot {
    int code;
    QWidget* panel;
    int region;
    TFrameBase** frame;
  };
  const Slot regionSlots[] = {{FormSet.FLeftCtrl, PnlLeft, rgLeft, &left_},
                        {FormSet.FTopCtrl, PnlTop, rgTop, &top_},
                        {FormSet.FBottomCtrl, PnlBottom, rgBottom, &bottom_}};
  for (const Slot& s : regionSlots) {
    TFrameBase* f = CreateFrame(s.code, this);
    if (!f) continue;
    f->setParent(s.panel);
    s.panel->layout()->addWidget(f);
    f->BuildFrame(s.region);
    s.panel->show();
    *s.frame = f;
  }
  framesBuilt_ = true;
  LoadFuncLinks();
}

TFrameBase* TFrmStruts::frame(int region) const {
  switch (region) {
    case rgLeft: return left_;
    case rgTop: return top_;
    case rgBottom: return bottom_;
    default: return query_;
  }
}

// Missing frames are left out, so callers need no null test; query_ is not part of the list.
std::vector<TFrameBase*> TFrmStruts::framesInOrder() const {
  std::vector<TFrameBase*> out;
  for (TFrameBase* f : {bottom_, left_, top_})
    if (f) out.push_back(f);
  return out;
}

void TFrmStruts::FormShow() {
  TFrmBaseEx::FormShow();
  if (framesBuilt_) {
    for (int r : {rgTop, rgBottom, rgLeft}) OpenTable(r, 0, "");
    RefreshFrames();
  } else if (!queryView_ && modalQuery()) {
    // The zero timer lets the show finish before the modal query blocks.
    QTimer::singleShot(0, this, [this] { guarded([this] { ActSearchExecute(); }); });
  }
  if (FormKind == 300) {
    action("ActFuncLink")->setVisible(false);
    action("ActFuncLink")->setEnabled(false);
  }
  showPanes();
  setSplitSizes();
}

void TFrmStruts::showPanes() {
  PnlLeft->setVisible(FormSet.FLeftCtrl > 0 && left_);
  PnlTop->setVisible(FormSet.FTopCtrl > 0 && top_);
  PnlBottom->setVisible(FormSet.FBottomCtrl > 0 && bottom_);
  SplitV->setVisible(FormSet.FTopCtrl > 0 || FormSet.FBottomCtrl > 0);
}

void TFrmStruts::setSplitSizes() {
  // A splitter without a width yet falls back to the form's. At width 798 the left pane gets 175
  // and the rest 623; taking the rest by subtraction loses no pixel to rounding.
  const int w = SplitH->width() > 0 ? SplitH->width() : width();
  const int h = SplitV->height() > 0 ? SplitV->height() : height();
  SplitH->setSizes({w * 22 / 100, w - w * 22 / 100});  // a tree of names stays readable
  SplitV->setSizes({h * 61 / 100, h - h * 61 / 100});
}

void TFrmStruts::resizeEvent(QResizeEvent* e) {
  TFrmBaseEx::resizeEvent(e);
  // A valid old size means the form was laid out before; the split is then left alone, so
  // positions the user dragged survive a resize.
  if (!e->oldSize().isValid() || e->oldSize().isEmpty()) setSplitSizes();
}

void TFrmStruts::changeEvent(QEvent* e) {
  TFrmBaseEx::changeEvent(e);
  // ActivationChange arrives on losing activation too, hence the isActiveWindow test.
  if (e->type() == QEvent::ActivationChange && isActiveWindow() && framesBuilt_) guarded([this] { FormActivate(); });
}

void TFrmStruts::FormActivate() {
  for (TFrameBase* f : framesInOrder()) f->FocusNext();
}

bool TFrmStruts::makeQueryFrame() {
  if (query_) return true;
  query_ = CreateFrame(10, this);
  if (!query_) return false;
  query_->setParent(PnlQuery);
  PnlQuery->layout()->addWidget(query_);
  query_->BuildFrame(rgMain);
  return true;
}

void TFrmStruts::ActSearchExecute() {
  // This test has to precede modalQuery(), which stays true while the dialog is open and would
  // start a second dialog inside it.
  if (queryDialog_) {
    // OK or Cancel of the query frame in the dialog.
    queryDialog_->done(QryInfo.Cancelled ? 2 : 1);
    return;
  }
  if (modalQuery()) {
    RunModalQuery();
    return;
  }
  if (!queryView_) {
    if (!makeQueryFrame()) return;
    SplitH->hide();
    PnlQuery->show();
    queryView_ = true;
    return;
  }
  PnlQuery->hide();
  SplitH->show();
  queryView_ = false;
  searchDone();
}

void TFrmStruts::searchDone() {
  // After a cancelled first query the frames still get built, but no tables are reloaded.
  if (!framesBuilt_) buildFrames();
  showPanes();
  if (!QryInfo.Cancelled) {
    reloadTables();
    RefreshFrames();
  }
}

int TFrmStruts::RunModalQuery() {
  if (!makeQueryFrame()) return 0;
  auto* dlg = new TFrmCls(this);
  dlg->setWindowTitle(windowTitle());
  query_->setParent(dlg->body());
  dlg->body()->layout()->addWidget(query_);
  query_->show();
  queryDialog_ = dlg;
  const int result = runModal(dlg);
  queryDialog_ = nullptr;
  // The frame stays with the form for the next search.
  query_->setParent(PnlQuery);
  PnlQuery->layout()->addWidget(query_);
  // query_ must be back under PnlQuery by now, since deleting the dialog deletes its child
  // widgets.
  delete dlg;
  // Closing the window gives 0 and Cancel gives 2; both count as cancelled, so searchDone skips
  // the reload.
  if (result != 1) QryInfo.Cancelled = true;
  searchDone();
  return result;
}

void TFrmStruts::ActExportExecute() {
  std::string fileName;
  const int index = SelectExportFile(fileName);
  if (index < 0) return;
  ExportFrames(fileName, index);
}

bool TFrmStruts::ExportFrames(const std::string& fileName, int filterIndex) {
  for (TFrameBase* f : {bottom_, left_})
    if (f) f->ExportToFile(fileName, filterIndex, false);
  // The results of the bottom and left exports are not looked at; a missing top frame answers
  // false even if they wrote something.
  if (!top_ || !top_->ExportToFile(fileName, filterIndex, true)) return false;
  ShowInfoMsg(kExported);
  return true;
}

void TFrmStruts::ActDocDelExecute() {
  if (AskYesNo(kDocDeleteQuestion) != IDYES_) return;
  try {
    for (TFrameBase* f : framesInOrder()) f->DeleteSelected();
    ActSave(true);
    SetStatusText("删除单据操作成功.");
  } catch (...) {
    SetStatusText("删除单据操作失败.");
    // Thrown on so that the guarded call connected in FormCreate still sees the failure.
    throw;
  }
}

void TFrmStruts::ArrangeFrames(QObject* sender) {
  for (TFrameBase* f : framesInOrder()) f->ArrangeLayout(sender);
  if (query_) query_->ArrangeLayout(sender);
}

void TFrmStruts::RefreshFrames() {
  for (TFrameBase* f : framesInOrder()) f->RefreshView();
}

void TFrmStruts::SetLanguage(int lcid) {
  if (lcid == 1033 || lcid == 2052)
    if (QAction* a = action("ActSelect")) a->setText(QString::fromUtf8(lcid == 1033 ? "Select" : "选定"));
  TFrmBaseEx::SetLanguage(lcid);
}

void TFrmStruts::SyncFrames(dataset::ClientDataSet* ds, int index, const std::string& key, int pageIndex) {
  for (TFrameBase* f : framesInOrder()) f->SyncWithDataSet(ds, index, key, pageIndex);
}

void TFrmStruts::CollectSelection() {
  TDataCopy* link = openerLink();
  if (!link) return;
  // The table of the top frame's active page wins; the bottom frame is asked when there is none,
  // and SourceTable may end up null.
  TFormTable* t = top_ ? top_->ActivePageTable() : nullptr;
  if (!t && bottom_) t = bottom_->ActivePageTable();
  link->SourceTable = t;
}

void TFrmStruts::FormClose() {
  // The loop walks pointers to the members so that it can reset them; a second call, as from the
  // destructor, finds nothing left to free.
  for (TFrameBase** f : {&left_, &top_, &bottom_, &query_}) {
    if (!*f) continue;
    (*f)->ReleaseControls();
    delete *f;
    *f = nullptr;
  }
}

void registerListForms() {
  registerDocumentForms();
  registerMetaForm(false, [](int id, const std::string& paramText, QWidget*) -> QWidget* {
    auto* form = new TFrmStruts(id, paramText);
    try {
      form->FormCreate();
    } catch (...) {
      delete form;
      throw;
    }
    return form;
  });
}

}  // namespace fis::app
