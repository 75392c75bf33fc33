/*
 * Builds the window parts that the list and document forms share: two tool bars, their drop-down
 * menus, a status bar with a clock and a body panel. The constructor makes the widgets empty;
 * makeToolBars later fills them from the base form's actions, so those must exist by then.
 * LoadFuncLinks turns link rows into actions, and RunFuncLink looks the row up again when one is
 * triggered. A lookup form hands its selection back through the opener, found by instance number.
 * The document actions open a modal form, then reload the tables and put the cursors back by
 * record number.
 */
#include "FrmBaseEx.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QScreen>
#include <QStatusBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <cstdio>

#include "CdsSource.h"
#include "DmMain.h"
#include "FTsBase.h"
#include "ImageLists.h"
#include "Launcher.h"
#include "MessageService.h"
#include "ModalForm.h"
#include "SilentAbort.h"
#include "TextRoutines.h"
#include "ToolBarEx.h"

namespace fis::app {

const char* const kOpenerClosed = "取数窗体已关闭";
const char* const kDataExported = "数据集导出完成.";

namespace {

// The buttons of the main tool bar: action and picture.
struct ButtonSpec {
  const char* action;
  int picture;
};
// The array order is the button order on the bar. A name for which the form has no action is
// skipped by makeToolBars.
const ButtonSpec kMainButtons[] = {
    {"ActSearch", toolbar::kQuery},   {"DBActIns", toolbar::kNew},       {"DBActDel", toolbar::kDelete},
    {"DBActCancel", toolbar::kCancel}, {"DBActUndo", toolbar::kRefresh},  {"ActSave", toolbar::kSave},
    {"ActPrint", toolbar::kPrint},    {"ActDocNew", toolbar::kNew},      {"ActDocDel", toolbar::kDelete},
    {"ActDocEdit", toolbar::kEdit},   {"ActDocPost", toolbar::kCheck},   {"ActDocUnPost", toolbar::kNo},
    {"ActDocCopy", toolbar::kCopy},   {"ActFuncLink", toolbar::kLink},   {"ActSelect", toolbar::kOk},
};

struct MenuText {
  const char* name;
  const char* en;
  const char* zh;
};
// The names become the object names of the menu items. makeToolBars uses them to place the
// separator and wire the export, and SetLanguage to find the item to retitle, so a renamed entry
// must be changed there too.
const MenuText kPrintMenu[] = {{"NItemTemp", "Print templet", "格式设置"},
                               {"NItemPrint", "Print", "打印"},
                               {"NItemPSet", "Print Options", "打印设置"},
                               {"NItemExp", "Data Export", "数据导出"}};

}  // namespace

bool StatusClockVisible(int screenWidth, bool maximized, bool mainWindowNormal) {
  // The width limit is exclusive: at exactly 900 pixels the clock is hidden whatever the window
  // states. At 1920 it shows for an unmaximised form as long as the main window is normal.
  return screenWidth > 900 && (maximized || mainWindowNormal);
}

bool MainWindowNormal() {
  // The main window is recognised by its object name "Fstart". Just the maximised and minimised
  // flags are tested, so a full-screen main window counts as normal.
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* main = qobject_cast<QMainWindow*>(w); main && main->objectName() == "Fstart")
      return !(main->windowState() & (Qt::WindowMaximized | Qt::WindowMinimized));
  return true;
}

std::string DataExportFile(const std::string& folder, const std::string& caption, char region, int index) {
  // Only the caption goes through SafeFileName; the folder is used as given. Forms with the same
  // caption get the same file names.
  return folder + "/" + SafeFileName(caption) + "_" + region + std::to_string(index) + ".dat";
}

std::string StripLinkSegments(const std::string& filter) {
  std::string out;
  size_t at = 0;
  for (;;) {
    // Ampersands are taken in pairs from the left. For "a=1&x&b=2" open is 3 and close is 5, so
    // "a=1" is kept, the scan goes on at 6 and the tail "b=2" follows, giving "a=1b=2". An
    // ampersand without a partner ends the loop and stays in the result with everything after it.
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
  // The stretch of 1 gives the main bar the spare width, which keeps the help and close bar at the
  // right edge.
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
  // The first timeout comes a full second after the start, so the text is set once here to avoid
  // an empty clock.
  RzClockStatus->setText(QDateTime::currentDateTime().toString("yyyy-MM-dd hh:mm:ss"));
  pmSelected = new QMenu(this);
  pmPrint = new QMenu(this);
  pmClose = new QMenu(this);
  pmLink = new QMenu(this);
}

// Call it once, after makeActions: a second call would double the menu items and connections. The
// loop tolerates a missing action, but the actions named after it are used without a test and must
// exist.
void TFrmBaseEx::makeToolBars() {
  for (const ButtonSpec& b : kMainButtons) {
    QAction* a = action(b.action);
    if (!a) continue;
    a->setIcon(ToolbarIcon(b.picture));
    // Adding the action creates the tool button that attach looks up below, so this loop has to
    // come before the menus are attached.
    TBatMain->addAction(a);
  }
  action("ActHelp")->setIcon(ToolbarIcon(toolbar::kHelp));
  action("ActClose")->setIcon(ToolbarIcon(toolbar::kExit));
  TBarHelp->addAction(action("ActHelp"));
  TBarHelp->addAction(action("ActClose"));
  // Drop-down menus.
  QAction* cur = pmSelected->addAction(action("ActSelect")->text());
  cur->setObjectName("nSelectCurrent");
  // The menu item is an action of its own with a copy of the text; triggering it triggers the real
  // action, so the handler is connected in one place.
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
  QAction* dataExp = pmPrint->addAction(QString::fromUtf8("数据集导出"));
  dataExp->setObjectName("NDataExp");
  connect(dataExp, &QAction::triggered, this, [this] { guarded([this] { NDataExpClick(); }); });
  pmClose->addAction(action("ActClose"));
  pmClose->addAction(action("ActExit"));
  // Gives the button of an action a drop-down menu and returns the button, or null when the action
  // has no button on that bar. With MenuButtonPopup the arrow opens the menu while a click on the
  // button still triggers the action. The cast on the null gives both returns the same type, which
  // the lambda needs.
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
  // A click on the button itself, not just on its arrow, opens the link menu at the mouse pointer;
  // an empty menu is not shown.
  connect(action("ActFuncLink"), &QAction::triggered, this, [this] {
    if (!pmLink->isEmpty()) pmLink->popup(QCursor::pos());
  });
  connect(action("ActSelectAll"), &QAction::triggered, this, [this] { guarded([this] { ActSelectAllExecute(); }); });
  connect(action("ActHelp"), &QAction::triggered, this, [] { guarded([] { ShowHelpTopic("\\zq.chm"); }); });
  connect(action("ActPrint"), &QAction::triggered, this, [this] { ActPrintExecute(); });
  connect(action("ActDocNew"), &QAction::triggered, this, [this] { guarded([this] { ActDocNewExecute(); }); });
  connect(action("ActDocEdit"), &QAction::triggered, this, [this] { guarded([this] { ActDocEditExecute(); }); });
}

namespace {
// Moves to the first matching row after filtering, so callers can test eof() at once to see
// whether there is any match.
void filterLinks(dataset::ClientDataSet& links, const std::string& filter) {
  links.setFilter(filter);
  links.setFiltered(true);
  links.first();
}
}  // namespace

void TFrmBaseEx::LoadFuncLinks() {
  QAction* link = action("ActFuncLink");
  // A link action that is already hidden means no links are loaded, so its visibility has to be
  // settled before this call.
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
    // The action is added to the form as well as to the menu, so its hot key belongs to the form's
    // window and works with the menu closed.
    addAction(a);
    actions_.push_back(a);
    pmLink->addAction(a);
    // The link's index is captured, not its row: the dataset is shared through DmMain, and its
    // filter and cursor may have moved by the time the action fires.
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
  // A function number is the form id times 100000 plus the sub-id: form 12 with type 1 gives
  // 1200001.
  const int target = links.fieldByName("FRefFormID").asInteger() * 100000 + refType;
  // The group texts are copied before the target opens, because a LoadFuncLinks call during the
  // opening would refilter this same dataset.
  const std::string seek = text("FSeekGroup"), ref = text("FRefGroup");
  // Type 1 opens a metadata form with the link's condition as its parameter; other types open by
  // number alone, without the condition.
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
  // Qt applies a change of modality when a window is shown, so it is set before show(). show()
  // does not wait, and the caller gets the window while it is still open.
  w->setWindowModality(Qt::ApplicationModal);
  w->show();
  return w;
}

void TFrmBaseEx::SetLanguage(int lcid) {
  TFrmBase::SetLanguage(lcid);
  // 1033 is English (United States) and 2052 Chinese (PRC); any other language leaves the print
  // menu texts as they are. The data set export item is not in kPrintMenu and keeps its text in
  // both.
  if (lcid != 1033 && lcid != 2052) return;
  for (const MenuText& m : kPrintMenu)
    for (QAction* a : pmPrint->actions())
      if (a->objectName() == m.name) a->setText(QString::fromUtf8(lcid == 1033 ? m.en : m.zh));
}

void TFrmBaseEx::UpdateStatusClock(bool maximized) {
  const QScreen* s = screen();
  // Without a screen the width counts as 0, which hides the clock.
  RzClockStatus->setVisible(StatusClockVisible(s ? s->geometry().width() : 0, maximized, MainWindowNormal()));
}

void TFrmBaseEx::SetStatusText(const std::string& text) { RzStatusPnl->setText(QString::fromStdString(text)); }

std::string TFrmBaseEx::statusText() const { return RzStatusPnl->text().toStdString(); }

void TFrmBaseEx::FormShow() {
  TFrmBase::FormShow();
  UpdateStatusClock(isMaximized());
  // When selecting everything is not offered, the drop-down has no use, so the button loses its
  // menu and becomes a plain one.
  if (selectButton_ && !action("ActSelectAll")->isVisible()) {
    selectButton_->setMenu(nullptr);
    selectButton_->setPopupMode(QToolButton::DelayedPopup);
  }
}

void TFrmBaseEx::ActSelectExecute() {
  // The opener is looked up by number instead of through a kept pointer, since it may have been
  // closed while this form was open.
  TFrmBase* opener = openerLink() ? FindFormByInstance(openerInstance()) : nullptr;
  if (!opener) {
    ShowErrorMsg(kOpenerClosed);
    abortOperation();
  }
  // The order matters: the selection is collected before the opener applies the values, and this
  // form closes last.
  CollectSelection();
  opener->ApplyRefValues();
  close();
}

void TFrmBaseEx::ActSelectAllExecute() {
  // Only raises a flag in the link record; the form stays open. The opener must still be found
  // first, because the record may live inside that form and be gone with it.
  if (openerLink() && FindFormByInstance(openerInstance())) openerLink()->SelectAllRequested = true;
}

std::vector<std::string> TFrmBaseEx::NDataExpClick() {
  struct Part {
    std::vector<TFormTable>* tables;
    char letter;
  };
  const std::string folder = WorkFolder();
  const std::string caption = windowTitle().toStdString();
  std::vector<std::string> files;
  for (const Part& p : {Part{&FormSet.TopTables, 'T'}, Part{&FormSet.BottomTables, 'B'}, Part{&FormSet.LeftTables, 'L'}})
    for (size_t i = 0; i < p.tables->size(); ++i) {
      const TFormTable& t = (*p.tables)[i];
      if (!t.DataSet || !t.DataSet->active()) continue;
      // The index counts the closed tables too, so a table keeps its file number: with top table 0
      // closed, table 1 is still written as "_T1.dat".
      files.push_back(DataExportFile(folder, caption, p.letter, static_cast<int>(i)));
      t.DataSet->saveToFile(files.back());
    }
  ShowInfoMsg(kDataExported);
  return files;
}

void TFrmBaseEx::ActDocNewExecute() {
  // The mode is set before the opening, so it is already in place when the document form gets this
  // form as its opener. On a sub-id other than 110 the mode changes and nothing opens.
  DocMode = dmNew;
  openDocumentForm();
}

void TFrmBaseEx::ActDocEditExecute() {
  DocMode = dmEdit;
  openDocumentForm();
}

void TFrmBaseEx::openDocumentForm() {
  if (SubID != 110) return;
  // Form 12 gives function 1200111, its document form. If no TFrmBase comes back, the method ends
  // without a reload.
  auto* doc = dynamic_cast<TFrmBase*>(OpenMetaFormFor(FormID * 100000 + 111, "", this));
  if (!doc) return;
  RunFormModally(doc);
  reloadKeepingPlaces();
}

void TFrmBaseEx::reloadTables() {
  QryInfo.Reload = true;
  try {
    for (int r : {rgTop, rgBottom, rgLeft}) OpenTable(r, 0, "");
  } catch (...) {
    QryInfo.Reload = false;
    // Rethrown once the flag is down, so the failure still reaches the caller; reloadKeepingPlaces
    // then skips putting the cursors back.
    throw;
  }
  QryInfo.Reload = false;
}

void TFrmBaseEx::reloadKeepingPlaces() {
  QryInfo.Cancelled = false;
  // A closed table gets 0, which fails the range test below, so a table that the reload opens for
  // the first time stays where it was opened.
  for (auto* list : {&FormSet.TopTables, &FormSet.BottomTables, &FormSet.LeftTables})
    for (TFormTable& t : *list) t.KeptRecNo = t.DataSet && t.DataSet->active() ? t.DataSet->recNo() : 0;
  reloadTables();
  for (auto* list : {&FormSet.TopTables, &FormSet.BottomTables, &FormSet.LeftTables})
    for (TFormTable& t : *list) {
      if (!t.DataSet || !t.DataSet->active()) continue;
      // The place is a record number, not a key. With 8 kept and 7 records after the reload the
      // cursor is left alone; if rows were added or removed before it, the same number can be a
      // different row.
      if (t.KeptRecNo >= 1 && t.KeptRecNo <= t.DataSet->recordCount()) t.DataSet->setRecNo(t.KeptRecNo);
      // Comes after the cursor move, so that what hangs on the data source is told of the final
      // record.
      if (t.DataSource) t.DataSource->notifyChanged();
    }
  RefreshFrames();
}

}  // namespace fis::app
