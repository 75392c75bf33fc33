#include "FrmStruts.h"

#include <QAction>
#include <QCursor>
#include <QApplication>
#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QResizeEvent>
#include <QScreen>
#include <QSplitter>
#include <QStatusBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <cstdio>

#include "DmMain.h"
#include "FTsBase.h"
#include "FrameBase.h"
#include "ImageLists.h"
#include "Launcher.h"
#include "MessageService.h"
#include "SilentAbort.h"
#include "ToolBarEx.h"
#include "UserInfo.h"

namespace fis::app {

const char* const kOpenerClosed = "取数窗体已关闭";
const char* const kDocDeleteQuestion = "数据删除将不能恢复,是否继续?";

namespace {

// The buttons of the main tool bar: action and picture.
struct ButtonSpec {
  const char* action;
  int picture;
};
const ButtonSpec kMainButtons[] = {
    {"ActSearch", toolbar::kQuery},   {"DBActIns", toolbar::kNew},       {"DBActDel", toolbar::kDelete},
    {"DBActCancel", toolbar::kCancel}, {"DBActUndo", toolbar::kRefresh},  {"ActSave", toolbar::kSave},
    {"ActPrint", toolbar::kPrint},    {"ActDocNew", toolbar::kNew},      {"ActDocDel", toolbar::kDelete},
    {"ActDocEdit", toolbar::kEdit},   {"ActDocPost", toolbar::kCheck},   {"ActDocUnPost", toolbar::kNo},
    {"ActDocCopy", toolbar::kCopy},   {"ActFuncLink", toolbar::kLink},   {"ActSelect", toolbar::kOk},
};

QIcon picture(int index) {
  QPixmap pm;
  GetToolbarBitmap(index, pm);
  return pm.isNull() ? QIcon() : QIcon(pm);
}

struct MenuText {
  const char* name;
  const char* en;
  const char* zh;
};
const MenuText kPrintMenu[] = {{"NItemTemp", "Print templet", "格式设置"},
                               {"NItemPrint", "Print", "打印"},
                               {"NItemPSet", "Print Options", "打印设置"},
                               {"NItemExp", "Data Export", "数据导出"}};

}  // namespace

std::string StripLinkSegments(const std::string& filter) {
  std::string out;
  size_t at = 0;
  for (;;) {
    const size_t open = filter.find('&', at);
    const size_t close = open == std::string::npos ? std::string::npos : filter.find('&', open + 1);
    if (close == std::string::npos) {
      out += filter.substr(at);
      return out;
    }
    out += filter.substr(at, open - at);
    at = close + 1;
  }
}

// ---- TFrmBaseEx ----

TFrmBaseEx::TFrmBaseEx(int funcId, const std::string& paramText, QWidget* parent) : TFrmBase(funcId, paramText, parent) {
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->setSpacing(0);
  auto* bars = new QWidget(this);
  bars->setObjectName("PnlToolBars");
  bars->setStyleSheet("#PnlToolBars { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #f4f8fd, stop:1 #c9daf2); }");
  auto* bl = new QHBoxLayout(bars);
  bl->setContentsMargins(2, 0, 2, 0);
  TBatMain = new TToolBarEx(bars);
  TBatMain->setObjectName("TBatMain");
  TBarHelp = new TToolBarEx(bars);
  TBarHelp->setObjectName("TBarHelp");
  for (TToolBarEx* b : {TBatMain, TBarHelp}) {
    b->setTransparent(true);
    b->setIconSize(QSize(16, 16));
    b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
  }
  bl->addWidget(TBatMain, 1);
  bl->addWidget(TBarHelp);
  outer->addWidget(bars);
  body_ = new QWidget(this);
  body_->setObjectName("PnlBody");
  outer->addWidget(body_, 1);
  StatusBar = new QStatusBar(this);
  StatusBar->setObjectName("RzStatusBar");
  RzStatusPnl = new QLabel(StatusBar);
  RzStatusPnl->setObjectName("RzStatusPnl");
  RzStatusPR = new QLabel(StatusBar);
  RzStatusPR->setObjectName("RzStatusPR");
  RzClockStatus = new QLabel(StatusBar);
  RzClockStatus->setObjectName("RzClockStatus");
  StatusBar->addWidget(RzStatusPnl, 1);
  StatusBar->addPermanentWidget(RzStatusPR);
  StatusBar->addPermanentWidget(RzClockStatus);
  outer->addWidget(StatusBar);
  clock_ = new QTimer(this);
  connect(clock_, &QTimer::timeout, this,
          [this] { RzClockStatus->setText(QDateTime::currentDateTime().toString("yyyy-MM-dd hh:mm:ss")); });
  clock_->start(1000);
  RzClockStatus->setText(QDateTime::currentDateTime().toString("yyyy-MM-dd hh:mm:ss"));
  pmSelected = new QMenu(this);
  pmPrint = new QMenu(this);
  pmClose = new QMenu(this);
  pmLink = new QMenu(this);
}

void TFrmBaseEx::makeToolBars() {
  for (const ButtonSpec& b : kMainButtons) {
    QAction* a = action(b.action);
    if (!a) continue;
    a->setIcon(picture(b.picture));
    TBatMain->addAction(a);
  }
  action("ActHelp")->setIcon(picture(toolbar::kHelp));
  action("ActClose")->setIcon(picture(toolbar::kExit));
  TBarHelp->addAction(action("ActHelp"));
  TBarHelp->addAction(action("ActClose"));
  // Drop-down menus.
  QAction* cur = pmSelected->addAction(action("ActSelect")->text());
  cur->setObjectName("nSelectCurrent");
  connect(cur, &QAction::triggered, action("ActSelect"), &QAction::trigger);
  QAction* all = pmSelected->addAction(action("ActSelectAll")->text());
  all->setObjectName("nSelectAll");
  connect(all, &QAction::triggered, action("ActSelectAll"), &QAction::trigger);
  pmSelected->addSeparator()->setVisible(false);
  QAction* revert = pmSelected->addAction(QString::fromUtf8("反选"));
  revert->setObjectName("nRevertSelect");
  revert->setVisible(false);
  for (const MenuText& m : kPrintMenu) {
    if (std::string(m.name) == "NItemPrint") pmPrint->addSeparator();
    QAction* a = pmPrint->addAction(QString::fromUtf8(m.zh));
    a->setObjectName(m.name);
    if (std::string(m.name) == "NItemExp") connect(a, &QAction::triggered, action("ActExport"), &QAction::trigger);
  }
  pmPrint->addAction(QString::fromUtf8("数据集导出"))->setObjectName("NDataExp");
  pmClose->addAction(action("ActClose"));
  pmClose->addAction(action("ActExit"));
  auto attach = [](TToolBarEx* bar, QAction* a, QMenu* m) {
    if (auto* b = qobject_cast<QToolButton*>(bar->widgetForAction(a))) {
      b->setMenu(m);
      b->setPopupMode(QToolButton::MenuButtonPopup);
      return b;
    }
    return static_cast<QToolButton*>(nullptr);
  };
  attach(TBatMain, action("ActPrint"), pmPrint);
  attach(TBatMain, action("ActFuncLink"), pmLink);
  selectButton_ = attach(TBatMain, action("ActSelect"), pmSelected);
  attach(TBarHelp, action("ActClose"), pmClose);
  connect(action("ActSelect"), &QAction::triggered, this, [this] { guarded([this] { ActSelectExecute(); }); });
  connect(action("ActFuncLink"), &QAction::triggered, this, [this] {
    if (!pmLink->isEmpty()) pmLink->popup(QCursor::pos());
  });
  connect(action("ActSelectAll"), &QAction::triggered, this, [this] { guarded([this] { ActSelectAllExecute(); }); });
  connect(action("ActHelp"), &QAction::triggered, this, [] { guarded([] { ShowHelpTopic("\\zq.chm"); }); });
}

namespace {
void filterLinks(dataset::ClientDataSet& links, const std::string& filter) {
  links.setFilter(filter);
  links.setFiltered(true);
  links.first();
}
}  // namespace

void TFrmBaseEx::LoadFuncLinks() {
  QAction* link = action("ActFuncLink");
  if (!DmMain || !DmMain->CS_FuncLink.active() || !link->isVisible()) return;
  dataset::ClientDataSet& links = DmMain->CS_FuncLink;
  char filter[96];
  std::snprintf(filter, sizeof filter, "FormID = %d and FCtrlType = %d", FormID, SubID);
  filterLinks(links, filter);
  int count = 0;
  for (; !links.eof(); links.next(), ++count) {
    const int index = links.fieldByName("FIndexID").asInteger();
    auto* a = new QAction(QString::fromStdString(links.fieldByName("FDesc").asString()), this);
    a->setObjectName(QString("FuncLink%1").arg(index));
    a->setProperty("Tag", -index);
    const std::string key = links.fieldByName("FHotKey").isNull() ? std::string() : links.fieldByName("FHotKey").asString();
    if (!key.empty()) a->setShortcut(QKeySequence(QString::fromStdString(key)));
    addAction(a);
    actions_.push_back(a);
    pmLink->addAction(a);
    connect(a, &QAction::triggered, this, [this, index] { guarded([this, index] { RunFuncLink(index); }); });
  }
  if (count == 0) {
    link->setVisible(false);
    link->setEnabled(false);
  }
}

QWidget* TFrmBaseEx::RunFuncLink(int indexId) {
  if (!DmMain || !DmMain->CS_FuncLink.active()) return nullptr;
  dataset::ClientDataSet& links = DmMain->CS_FuncLink;
  char filter[128];
  std::snprintf(filter, sizeof filter, "FormID = %d and FCtrlType = %d and FIndexID = %d", FormID, SubID, indexId);
  filterLinks(links, filter);
  if (links.eof()) return nullptr;
  auto text = [&](const char* f) { return links.fieldByName(f).isNull() ? std::string() : links.fieldByName(f).asString(); };
  const int refType = links.fieldByName("FRefCtrlType").asInteger();
  const int target = links.fieldByName("FRefFormID").asInteger() * 100000 + refType;
  const std::string seek = text("FSeekGroup"), ref = text("FRefGroup");
  QWidget* w = refType == 1 ? OpenMetaForm(target, StripLinkSegments(text("FilterE"))) : OpenFunction(target);
  if (!w) return nullptr;
  if (!seek.empty() && !ref.empty()) {
    if (auto* opened = dynamic_cast<TFrmBase*>(w)) {
      opened->DataCopy.OpenerInstance = Instance;
      opened->DataCopy.SelectAllAllowed = false;
    }
    action("ActSelect")->setVisible(true);
    action("ActSelect")->setEnabled(true);
  }
  w->setWindowModality(Qt::ApplicationModal);
  w->show();
  return w;
}

void TFrmBaseEx::SetLanguage(int lcid) {
  TFrmBase::SetLanguage(lcid);
  if (lcid != 1033 && lcid != 2052) return;
  for (const MenuText& m : kPrintMenu)
    for (QAction* a : pmPrint->actions())
      if (a->objectName() == m.name) a->setText(QString::fromUtf8(lcid == 1033 ? m.en : m.zh));
}

void TFrmBaseEx::UpdateStatusClock(bool maximized) {
  const QScreen* s = screen();
  const bool wide = s && s->geometry().width() > 900;
  RzClockStatus->setVisible(wide && (maximized || !isMinimized()));
}

void TFrmBaseEx::SetStatusText(const std::string& text) { RzStatusPnl->setText(QString::fromStdString(text)); }

std::string TFrmBaseEx::statusText() const { return RzStatusPnl->text().toStdString(); }

void TFrmBaseEx::FormShow() {
  TFrmBase::FormShow();
  if (selectButton_ && !action("ActSelectAll")->isVisible()) {
    selectButton_->setMenu(nullptr);
    selectButton_->setPopupMode(QToolButton::DelayedPopup);
  }
}

void TFrmBaseEx::ActSelectExecute() {
  TFrmBase* opener = openerLink() ? FindFormByInstance(openerInstance()) : nullptr;
  if (!opener) {
    ShowErrorMsg(kOpenerClosed);
    abortOperation();
  }
  CollectSelection();
  opener->ApplyRefValues();
  close();
}

void TFrmBaseEx::ActSelectAllExecute() {
  if (openerLink() && FindFormByInstance(openerInstance())) openerLink()->SelectAllRequested = true;
}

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
  SplitH->insertWidget(0, PnlLeft);
  PnlTop = panel("PnlTop", SplitV);
  PnlBottom = panel("PnlBottom", SplitV);
  SplitV->addWidget(PnlTop);
  SplitV->addWidget(PnlBottom);
  back->addWidget(PnlQuery);
  back->addWidget(SplitH);
}

void TFrmStruts::FormCreate() {
  Create();
  makeToolBars();
  connect(action("ActSearch"), &QAction::triggered, this, [this] { guarded([this] { ActSearchExecute(); }); });
  connect(action("ActDocDel"), &QAction::triggered, this, [this] { guarded([this] { ActDocDelExecute(); }); });
  SetLanguage(UserInfo.LangID);
  if (MainFormBounds.isValid()) resize(MainFormBounds.size());
  else resize(798, 598);
  if (FormSet.FQryCtrl & 1) ActSearchExecute();
  // Without a query frame the form starts in the normal view.
  if (!framesBuilt_ && !queryView_) buildFrames();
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
  const int w = SplitH->width() > 0 ? SplitH->width() : width();
  const int h = SplitV->height() > 0 ? SplitV->height() : height();
  SplitH->setSizes({w * 13 / 100, w - w * 13 / 100});
  SplitV->setSizes({h * 61 / 100, h - h * 61 / 100});
}

void TFrmStruts::resizeEvent(QResizeEvent* e) {
  TFrmBaseEx::resizeEvent(e);
  if (!e->oldSize().isValid() || e->oldSize().isEmpty()) setSplitSizes();
}

void TFrmStruts::changeEvent(QEvent* e) {
  TFrmBaseEx::changeEvent(e);
  if (e->type() == QEvent::ActivationChange && isActiveWindow() && framesBuilt_) guarded([this] { FormActivate(); });
}

void TFrmStruts::FormActivate() {
  for (TFrameBase* f : framesInOrder()) f->FocusNext();
}

void TFrmStruts::ActSearchExecute() {
  if (!queryView_) {
    if (FormSet.FQryCtrl & (4 | 1024)) return;  // the modal query dialog is the query frame's
    if (!query_) {
      query_ = CreateFrame(10, this);
      if (!query_) return;
      query_->setParent(PnlQuery);
      PnlQuery->layout()->addWidget(query_);
      query_->BuildFrame(rgMain);
    }
    SplitH->hide();
    PnlQuery->show();
    queryView_ = true;
    return;
  }
  PnlQuery->hide();
  SplitH->show();
  queryView_ = false;
  if (!framesBuilt_) buildFrames();
  showPanes();
  if (!QryInfo.Cancelled) {
    QryInfo.Reload = true;
    for (int r : {rgTop, rgBottom, rgLeft}) OpenTable(r, 0, "");
    QryInfo.Reload = false;
    RefreshFrames();
  }
}

void TFrmStruts::ActDocDelExecute() {
  if (AskYesNo(kDocDeleteQuestion) != IDYES_) return;
  try {
    for (TFrameBase* f : framesInOrder()) f->DeleteSelected();
    ActSave(true);
    SetStatusText("删除单据操作成功.");
  } catch (...) {
    SetStatusText("删除单据操作失败.");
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
  TFormTable* t = top_ ? top_->ActivePageTable() : nullptr;
  if (!t && bottom_) t = bottom_->ActivePageTable();
  link->SourceTable = t;
}

void TFrmStruts::FormClose() {
  for (TFrameBase** f : {&left_, &top_, &bottom_, &query_}) {
    if (!*f) continue;
    (*f)->ReleaseControls();
    delete *f;
    *f = nullptr;
  }
}

void registerListForms() {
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
