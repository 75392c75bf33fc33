/*
 * Runs one metadata form window from its descriptors: it works out the user's rights, builds the
 * actions, loads the tables, saves edits and closes. Create has to follow construction and keep
 * its order, because the rights found by InitFormSet decide which actions stay visible, and that
 * visibility is later read as the permission itself. OpenTable fills a dataset from SQL or a
 * stored script, and ActSave sends the changes of the open tables in one call. Actions, the first
 * show and closing run through guarded, whose false result during the save keeps the window open.
 */
#include "FrmBase.h"

#include <algorithm>

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QScreen>
#include <QWindowStateChangeEvent>
#include <cstdio>

#include "AppTexts.h"
#include "CdsSource.h"
#include "DataClient.h"
#include "DataSetHelpers.h"
#include "DmMain.h"
#include "FTsBase.h"
#include "MessageService.h"
#include "RightsMask.h"
#include "SilentAbort.h"
#include "StartUp.h"
#include "TableQuery.h"
#include "UserInfo.h"
#include "text/Strings.h"

namespace fis::app {

const char* const kSaveQuestion = "有数据修改了,是否保存?";
const char* const kSaved = "数据保存成功";
const char* const kNoScript = "表对应的脚本未找到.";
const char* const kCancelAllQuestion = "是否取消全部修改？";

namespace {

// The form's actions: name, caption, rights position (0 none), shortcut.
struct ActionSpec {
  const char* name;
  const char* caption;
  int tag;
  const char* shortcut;
};
const ActionSpec kActions[] = {
    {"ActSearch", "查询", 1, "F3"},          {"ActSave", "保存", 2, "Ctrl+S"},
    {"ActPrint", "打印", 3, ""},             {"ActDocNew", "新单", 4, "Ctrl+N"},
    {"ActDocDel", "删单", 5, "Del"},         {"ActDocPost", "审核", 6, "Ctrl+P"},
    {"ActDocUnPost", "反审核", 7, ""},       {"ActDocCopy", "复制", 8, ""},
    {"ActFuncLink", "链接", 9, ""},          {"ActSelect", "选定", 10, "Ctrl+B"},
    {"ActExport", "数据导出", 11, "Ctrl+E"}, {"DBActIns", "新增", 14, "Ctrl+A"},
    {"DBActDel", "删除", 15, "Ctrl+D"},      {"DBActCancel", "取消", 16, ""},
    {"DBActUndo", "恢复", 17, "Ctrl+Z"},     {"ActDocEdit", "编辑", 21, "Ctrl+M"},
    {"ActClose", "退出", 0, "Alt+F4"},       {"ActHelp", "帮助", 0, "F1"},
    {"ActSelectAll", "全选", 0, "Ctrl+Shift+B"}, {"ActPageNext", "页面切换", 0, "Ctrl+Tab"},
    {"ActExit", "直接退出", 0, "Ctrl+Q"},
};

// Captions by language for the actions SetLanguage renames.
struct LangCaption {
  const char* name;
  const char* en;
  const char* zh;
};
const LangCaption kLangCaptions[] = {
    {"ActHelp", "Help", "帮助"},     {"ActClose", "Exit", "退出"},         {"ActSearch", "Search", "查询"},
    {"ActSave", "Save", "保存"},     {"ActPrint", "Print", "打印"},        {"ActSelect", "Select", "选定"},
    {"ActSelectAll", "Select All", "全选"}, {"ActFuncLink", "Func Link", "链接"},
};

// Plain pointers that own nothing: the constructor adds the form and the destructor removes it, so
// an entry lives exactly as long as its form.
std::vector<TFrmBase*>& openForms() {
  static std::vector<TFrmBase*> v;
  return v;
}

// The main table is not among them, and a table without columns or an open dataset has nothing to
// save. The pointers lead into fs and last until its table lists change.
std::vector<TFormTable*> savedTables(TFormSet& fs) {
  std::vector<TFormTable*> out;
  for (auto* list : {&fs.TopTables, &fs.BottomTables, &fs.LeftTables})
    for (TFormTable& t : *list)
      if (t.FieldCount() > 0 && t.DataSet && t.DataSet->active()) out.push_back(&t);
  return out;
}

}  // namespace

// On a screen area of 1920 x 1040 at 0,0 the window goes to x = (1920 - 798) / 2 = 561 and y =
// (1040 - 598) / 2 = 221. A width of 900 or less takes the main window's bounds instead.
QRect formRestoreBounds(const QRect& screen, const QRect& mainWindowBounds) {
  if (screen.width() <= 900) return mainWindowBounds;
  return QRect(screen.x() + (screen.width() - 798) / 2, screen.y() + (screen.height() - 598) / 2, 798, 598);
}

bool ComputeRights(const RightsInput& in, TFuncPrmDef& out, int& kind, int& subKind) {
  // A SubID of 100 or more overrides the form's own control type. 205 splits into subKind 5 and
  // kind 200.
  const int value = in.SubID >= 100 ? in.SubID : in.FCtrlType;
  subKind = value % 100;
  kind = value - subKind;
  std::string funcMask = text::trim(in.FuncMask);
  const std::string def = DefaultRightsMask(kind, subKind);
  // A form without a mask of its own is limited by the first 30 positions of the default mask.
  if (funcMask.empty()) funcMask = def.substr(0, 30);
  out.BaseMask = MergeRightsMasks(def, funcMask, true);
  if (in.Admin) {
    out.AccessLevel = 999;
    out.Rights = out.BaseMask;
    return true;
  }
  out.AccessLevel = 1;
  // The last argument is true here, while GetUserRights passes false for its union of rows. A
  // result without a single '1' means no access at all, and the caller refuses the form.
  out.Rights = MergeRightsMasks(out.BaseMask, in.UserMask, true);
  return out.Rights.find('1') != std::string::npos;
}

// The function id carries two numbers: 1200205 gives FormID 12 and SubID 205. Each form takes the
// next serial number as its Instance.
TFrmBase::TFrmBase(int funcId, const std::string& paramText, QWidget* parent)
    : QWidget(parent, Qt::Window), FuncID(funcId), FormID(funcId / 100000), SubID(funcId % 100000),
      Instance(++FormSerial) {
  QryInfo.ParamText = paramText;
  setAttribute(Qt::WA_DeleteOnClose);
  QFont f = font();
  f.setPointSize(9);
  setFont(f);
  openForms().push_back(this);
}

TFrmBase::~TFrmBase() {
  // Views read the descriptors while they go: they go first.
  const QObjectList kids = children();
  for (QObject* c : kids)
    if (c->isWidgetType()) delete c;
  auto& v = openForms();
  v.erase(std::remove(v.begin(), v.end(), this), v.end());
}

// Looks up by serial number and not by pointer, so a number kept after its form was destroyed
// gives nullptr instead of a dangling pointer.
TFrmBase* TFrmBase::FindFormByInstance(long long number) {
  for (TFrmBase* f : openForms())
    if (f->Instance == number) return f;
  return nullptr;
}

// ApplyRights needs both the rights from InitFormSet and the actions from makeActions.
// GridReadOnly comes last because it takes the visibility of DBActDel as the right to change rows.
void TFrmBase::Create() {
  InitFormSet();
  makeActions();
  setWindowTitle(QString::fromStdString(FormSet.FormName));
  SetLanguage(UserInfo.LangID);
  ApplyRights();
  GridReadOnly = !action("DBActDel")->isVisible();
}

void TFrmBase::InitFormSet() {
  PreDefine = std::make_unique<TPreDefine>(this, FormID);
  // An empty name means the descriptors are not built yet. SubKind is set before BuildFormSet,
  // which carries it over into the new form set.
  if (FormSet.FormName.empty()) {
    if (!DmMain) abortOperation();
    DmMain->LoadForm(FormID, UserInfo.UserID);
    FormSet.SubKind = SubID;
    DmMain->BuildFormSet(FormID, FormSet);
  }
  PreDefine->HasNumbering = FormSet.HasDocNumber;
  RightsInput in{FormSet.FormKind, SubID, FormSet.FuncMask, UserInfo.isAdmin(), {}};
  bool ok = false;
  try {
    if (!in.Admin) DmMain->GetUserRights(FormID, in.UserMask);
    ok = ComputeRights(in, Rights, FormKind, FormSubKind);
  } catch (...) {
    // Any failure while reading the rights counts as no access, so an error cannot open the form.
    ok = false;
  }
  if (!ok) {
    ShowErrorMsg(texts::kNoAccessRight);
    abortOperation();
  }
}

void TFrmBase::makeActions() {
  // A second call would add every action and its shortcut twice.
  if (!actions_.empty()) return;
  for (const ActionSpec& s : kActions) {
    auto* a = new QAction(QString::fromUtf8(s.caption), this);
    a->setObjectName(s.name);
    a->setProperty("Tag", s.tag);
    if (*s.shortcut) a->setShortcut(QKeySequence(QString::fromUtf8(s.shortcut)));
    a->setShortcutContext(Qt::WindowShortcut);
    addAction(a);
    actions_.push_back(a);
  }
  // Shown only on a form opened as a lookup.
  action("ActSelect")->setVisible(false);
  action("ActSelectAll")->setVisible(false);
  // The handler is copied into the connection, since the local fn is gone by the time an action
  // triggers.
  auto on = [this](const char* name, std::function<void()> fn) {
    connect(action(name), &QAction::triggered, this, [fn] { guarded(fn); });
  };
  on("ActSave", [this] { ActSaveExecute(); });
  on("ActClose", [this] { ActClose(); });
  on("ActExit", [this] { ActExit(); });
  on("DBActIns", [this] { DBActIns(); });
  on("DBActDel", [this] { DBActDel(); });
  on("DBActCancel", [this] { DBActCancel(); });
  on("DBActUndo", [this] { DBActUndo(); });
}

QAction* TFrmBase::action(const std::string& name) const {
  for (QAction* a : actions_)
    if (a->objectName().toStdString() == name) return a;
  return nullptr;
}

// Captions change for 1033 and 2052 only; another id keeps the present ones but is still stored
// for the session.
void TFrmBase::SetLanguage(int lcid) {
  if (lcid == 1033 || lcid == 2052)
    for (const LangCaption& c : kLangCaptions)
      if (QAction* a = action(c.name)) a->setText(QString::fromUtf8(lcid == 1033 ? c.en : c.zh));
  UserInfo.LangID = lcid;
}

void TFrmBase::ApplyRights() {
  for (QAction* a : actions_) {
    const int tag = a->property("Tag").toInt();
    if (tag <= 0) continue;
    // The current visibility is part of the test, so this can hide an action but not bring one
    // back. ActSelect, hidden by makeActions, therefore stays hidden and loses its shortcut here
    // until setLookupLink restores both.
    const bool visible = MaskBitSet(Rights.Rights, tag, true) && a->isVisible();
    a->setVisible(visible);
    a->setEnabled(visible);
    if (!visible) a->setShortcut(QKeySequence());
  }
}

// Position 10 is the Tag of ActSelect. A null link hides both selection actions, and select-all
// also needs the opener's consent. The link is kept as a plain pointer and dropped on close.
void TFrmBase::setLookupLink(TDataCopy* link) {
  openerLink_ = link;
  openerInstance_ = link ? link->OpenerInstance : 0;
  const bool allowed = link && MaskBitSet(Rights.Rights, 10, true);
  QAction* sel = action("ActSelect");
  sel->setVisible(allowed);
  sel->setEnabled(allowed);
  if (allowed) sel->setShortcut(QKeySequence("Ctrl+B"));
  const bool all = allowed && link->SelectAllAllowed;
  action("ActSelectAll")->setVisible(all);
  action("ActSelectAll")->setEnabled(all);
}

// Gathers columns, conditions and the user's identity for TableStatement, which writes the SQL.
// The sort keys come from the caller, not from the table's FSortKeys.
std::string TFrmBase::TableSql(const TFormTable& t, const std::string& sortKeys) const {
  TableQuery q;
  q.Source = t.FTabName;
  for (const TFormField& f : t.Fields) q.Columns.push_back({f.FFieldID, f.FDataType, f.FPreDefType});
  q.ParamText = QryInfo.ParamText;
  q.ConditionText = QryInfo.ConditionText;
  q.SortKeys = sortKeys;
  q.NoUserScope = MaskBitSet(Rights.Rights, 11, true);
  q.NoGroupScope = MaskBitSet(Rights.Rights, 12, true);
  q.User = {UserInfo.UserID, UserInfo.UserCode, UserInfo.UserName, UserInfo.GroupIDList, UserInfo.GroupNumberList,
            UserInfo.GroupNameList};
  q.Firebird = UserInfo.IsFireBird != 0;
  return TableStatement(q);
}

void TFrmBase::OpenTable(int region, int index, const std::string& sortKeys) {
  if (OpenTableHook) OpenTableHook(region, index);
  TFormTable* t = nullptr;
  if (!GetFormTable(FormSet, region, index, t) || !t || !t->DataSet) return;
  // An open table is not read again unless a reload is asked for, which keeps its unsaved changes.
  if (t->DataSet->active() && !QryInfo.Reload) return;
  if (t->FScriptID != 0) {
    loadScriptTable(*t);
  } else {
    // The data is fetched before the dataset is closed, so a query that throws leaves the old rows
    // in place.
    const com::Variant packet = GetDataBySQL(TableSql(*t, sortKeys), -1);
    t->DataSet->close();
    t->DataSet->setData(packet);
  }
  if (t->DataSource) t->DataSource->notifyChanged();
}

void TFrmBase::loadScriptTable(TFormTable& t) {
  std::string script;
  bool found = false;
  if (DmMain && DmMain->CS_Scripts.active()) {
    dataset::ClientDataSet& s = DmMain->CS_Scripts;
    char filter[96];
    // Replaces the form-wide filter on CS_Scripts with one for a single script; the next LoadForm
    // sets the form filter again.
    std::snprintf(filter, sizeof filter, "FormID = %d and FScriptID= %d ", FormID, t.FScriptID);
    s.setFilter(filter);
    s.setFiltered(true);
    s.first();
    if (!s.eof()) {
      found = true;
      script = BlobFieldToStr(s, "FScript");
    }
  }
  if (!found) throw std::runtime_error(kNoScript);
  // The script receives two items in this order: the combined condition text, then the trimmed
  // table name in upper case.
  com::Variant user = com::Variant::array(0, 2);
  user.arrMut().items[0] = com::Variant(ScriptCondition(QryInfo.ParamText, QryInfo.ConditionText));
  user.arrMut().items[1] = com::Variant(text::upperAscii(text::trim(t.FTabName)));
  const com::Variant packet = RunScript(session().DataObj, script, user, false, false, 0);
  t.DataSet->close();
  t.DataSet->setData(packet);
}

// Returns true only when changes were sent. False means that nothing had changed or that the
// question was not answered Yes; a failed save throws. The question is asked only when withSender
// is false.
bool TFrmBase::ActSave(bool withSender) {
  std::vector<TFormTable*> changed;
  for (TFormTable* t : savedTables(FormSet)) {
    // Settles an edit still in progress first, so that it is included in the change count.
    t->DataSet->checkBrowseMode();
    if (t->DataSet->changeCount() > 0) changed.push_back(t);
  }
  if (changed.empty()) return false;
  if (!withSender && AskYesNo(kSaveQuestion) != IDYES_) return false;
  std::vector<com::Variant> items;
  for (TFormTable* t : changed) {
    // Numbers have to be assigned before delta() is taken, or the packet would go out without
    // them.
    if (PreDefine) AssignDocNumbers(*PreDefine, *t);
    items.push_back(com::Variant::arrayOf({t->DataSet->delta(), com::Variant(t->FDataTable), com::Variant(t->FKeyField),
                                           com::Variant(t->FReadOnlyField)}));
  }
  AlterMultiData(com::Variant::counted(items));
  SetStatusText(kSaved);
  // The change logs are merged only after the one call for all tables has returned. If it throws,
  // every table keeps its changes and can be saved again.
  for (TFormTable* t : changed) {
    t->DataSet->mergeChangeLog();
    if (t->DataSource) t->DataSource->notifyChanged();
  }
  return true;
}

// The result is ignored on purpose of the flow: answering No lets the form close without saving,
// and only an exception holds it back.
void TFrmBase::saveBeforeClose() {
  QAction* save = action("ActSave");
  if (save && save->isEnabled() && save->isVisible()) ActSave(false);
}

void TFrmBase::ActClose() { close(); }

void TFrmBase::ActExit() {
  // With closing_ already set, closeEvent skips the save and its question, so unsaved changes are
  // dropped.
  closing_ = true;
  close();
}

void TFrmBase::closeEvent(QCloseEvent* e) {
  // A failed save keeps the form open with its changes. An error in FormClose further down does
  // not stop the closing.
  if (!closing_ && !guarded([this] { saveBeforeClose(); })) {
    e->ignore();
    return;
  }
  closing_ = true;
  guarded([this] { FormClose(); });
  Params = com::Variant();
  openerLink_ = nullptr;
  PreDefine.reset();
  e->accept();
}

void TFrmBase::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  if (shown_) return;
  // Set before FormShow runs, so a show event raised from inside it, or a later one, does not
  // start it again.
  shown_ = true;
  setProperty("fisBusy", true);
  guarded([this] { FormShow(); });
  setProperty("fisBusy", false);
}

void TFrmBase::FormShow() {
  if (PreDefine && PreDefine->HasNumbering) PreDefine->LoadRows();
}

void TFrmBase::changeEvent(QEvent* e) {
  QWidget::changeEvent(e);
  if (e->type() != QEvent::WindowStateChange) return;
  if (isMaximized()) {
    UpdateStatusClock(true);
  } else if (!isMinimized()) {
    UpdateStatusClock(false);
    const auto* old = static_cast<QWindowStateChangeEvent*>(e);
    // Only a window that was maximized before is given new bounds; one coming back from minimized
    // keeps its own. The cast is sound because the event type was tested above.
    if ((old->oldState() & Qt::WindowMaximized) && screen())
      setGeometry(formRestoreBounds(screen()->availableGeometry(), MainFormBounds));
  }
  ArrangeFrames(this);
}

namespace {
dataset::ClientDataSet& currentDataSet(TFormTable* t) {
  if (!t || !t->DataSet || !t->DataSet->active()) abortOperation();
  return *t->DataSet;
}
}  // namespace

void TFrmBase::DBActIns() {
  // Visibility stands for the right here, so a direct call is refused just as a missing button
  // would be.
  if (!action("DBActIns")->isVisible()) abortOperation();
  currentDataSet(currentTable_).append();
}

void TFrmBase::DBActDel() {
  if (!action("DBActDel")->isVisible()) abortOperation();
  currentDataSet(currentTable_).deleteRecord();
}

void TFrmBase::DBActCancel() { currentDataSet(currentTable_).cancel(); }

// An open edit is only cancelled. Otherwise Yes drops all changes of the table, while any other
// answer takes back just the last one.
void TFrmBase::DBActUndo() {
  dataset::ClientDataSet& ds = currentDataSet(currentTable_);
  if (ds.state() == dataset::DataSetState::Insert || ds.state() == dataset::DataSetState::Edit) {
    ds.cancel();
  } else if (ds.changeCount() > 0) {
    if (AskYesNo(kCancelAllQuestion) == IDYES_) ds.cancelUpdates();
    else ds.undoLastChange();
  }
  if (currentTable_->DataSource) currentTable_->DataSource->notifyChanged();
}

// Copies values from the picked source record into the target record. A missing table or field
// description returns early and leaves the link as it is.
void TFrmBase::ApplyRefValues() {
  TDataCopy& link = DataCopy;
  if (!link.TargetField || !link.TargetTable || !link.SourceTable) return;
  if (!link.TargetTable->DataSet || !link.SourceTable->DataSet) return;
  dataset::ClientDataSet& target = *link.TargetTable->DataSet;
  dataset::ClientDataSet& source = *link.SourceTable->DataSet;
  const auto pairs = SeekRefPairs(*link.TargetField);
  // Remembers the current target record, because the copy may have to go to TargetRecNo, the
  // record the lookup was opened for.
  const dataset::Bookmark keep = target.bookmark();
  if (link.TargetRecNo > 0 && target.recNo() != link.TargetRecNo) target.setRecNo(link.TargetRecNo);
  for (auto [tn, sn] : pairs) {
    // A pair with one empty half uses the same name on both sides: ("Code", "") copies Code to
    // Code.
    if (tn.empty()) tn = sn;
    if (sn.empty()) sn = tn;
    if (tn.empty()) continue;
    dataset::Field* tf = target.findField(tn);
    dataset::Field* sf = source.findField(sn);
    if (!tf || !sf) continue;
    // Called only once both fields are found, so a link without a matching pair does not put the
    // target into edit mode.
    target.edit();
    tf->setValue(sf->value());
  }
  // Going back is needed only if the cursor moved, and the edit is settled first. Without a move,
  // the edit stays open for the user.
  if (keep != 0 && target.bookmarkValid(keep) && target.bookmark() != keep) {
    target.checkBrowseMode();
    target.gotoBookmark(keep);
  }
  if (link.TargetTable->DataSource) link.TargetTable->DataSource->notifyChanged();
  // Clearing the link makes the copy happen once per selection.
  link.clear();
}

}  // namespace fis::app
