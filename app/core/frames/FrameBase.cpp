/*
 * Builds the controls for one region of a form and connects them to the region's tables.
 * BuildFrame runs PrepareTable for a table, asks the derived class for a control through
 * CreateDataControl and ends with BindNavigator. The listeners that PrepareTable installs call
 * CheckRequired before a post and FillInitialValues on a new row. A page change goes through
 * RefreshTable, which opens that page's table, rebinds the navigator and then lets the form bring
 * its frames in line. The navigator buttons work on the form's current table, which BindNavigator
 * sets.
 */
#include "FrameBase.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMap>
#include <QPointer>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>
#include <map>

#include "CdsSource.h"
#include "DataSetHelpers.h"
#include "DefaultMacro.h"
#include "FrmBase.h"
#include "MessageService.h"
#include "SilentAbort.h"
#include "forms/ImageLists.h"
#include "text/Strings.h"

namespace fis::app {

// Used as a format string with the field's caption as its argument, so it must keep exactly one
// %s.
const char* const kRequiredMissing = "必录数据 %s 没有输入.";

unsigned ColumnColor(const TFormField& f) {
  if (f.FReadOnly) return frameColors::kReadOnly;
  if (f.FInputed) return frameColors::kInputed;
  return 0xFFFFFF;
}

// ---- factory ----

namespace {
// The map is a function-local static, so it is built on first use and a registration made during
// static initialisation of another source file finds it ready.
std::map<FrameKind, FrameMaker>& frameMakers() {
  static std::map<FrameKind, FrameMaker> m;
  return m;
}
}  // namespace

void registerStandardFrames();  // FrameKinds.cpp

void registerFrameKind(FrameKind kind, FrameMaker maker) { frameMakers()[kind] = std::move(maker); }

TFrameBase* CreateFrame(int code, TFrmBase* form) {
  // The static initialiser runs once, on the first call, so the standard frames are registered
  // before the first lookup.
  static const bool standard = (registerStandardFrames(), true);
  (void)standard;
  auto it = frameMakers().find(FrameKindOf(code));
  if (it == frameMakers().end() || !it->second) return nullptr;
  return it->second(form);
}

// ---- frame ----

TFrameBase::TFrameBase(TFrmBase* form) : QFrame(form), Form(form) {
  QFont f = font();
  f.setPointSize(9);
  setFont(f);
  auto* lay = new QVBoxLayout(this);
  lay->setContentsMargins(0, 0, 0, 0);
  lay->setSpacing(0);
  RzPnlFrameD = new QFrame(this);
  RzPnlFrameD->setObjectName("RzPnlFrameD");
  RzPnlFrameD->setFrameShape(QFrame::StyledPanel);
  RzPnlFrameD->setFrameShadow(QFrame::Sunken);
  // The selector uses the object name, so the gradient stays on this panel and is not passed on to
  // the controls inside it.
  RzPnlFrameD->setStyleSheet("#RzPnlFrameD { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #ffffff, stop:1 #87ceeb); }");
  auto* inner = new QVBoxLayout(RzPnlFrameD);
  inner->setContentsMargins(2, 2, 2, 2);
  PnlFrameB = new QFrame(this);
  PnlFrameB->setObjectName("PnlFrameB");
  PnlFrameB->setFixedHeight(26);
  // Stays hidden until BindNavigator finds a table to navigate. The stretch added below pushes the
  // tool bar to the right edge.
  PnlFrameB->hide();
  auto* bl = new QHBoxLayout(PnlFrameB);
  bl->setContentsMargins(0, 0, 2, 0);
  bl->addStretch();
  lay->addWidget(RzPnlFrameD, 1);
  lay->addWidget(PnlFrameB);
}

TFrameBase::~TFrameBase() = default;

// An unknown region counts zero tables, which makes tableAt return nullptr for any index there.
int TFrameBase::tableCount() const {
  switch (Region) {
    case rgMain: return 1;
    case rgTop: return Form->FormSet.TopCount();
    case rgBottom: return Form->FormSet.BottomCount();
    case rgLeft: return Form->FormSet.LeftCount();
    default: return 0;
  }
}

TFormTable* TFrameBase::tableAt(int index) const {
  TFormTable* t = nullptr;
  if (index < 0 || index >= tableCount()) return nullptr;
  return GetFormTable(Form->FormSet, Region, index, t) ? t : nullptr;
}

bool TFrameBase::PrepareTable(int region, int index) {
  TFormTable* t = nullptr;
  if (!GetFormTable(Form->FormSet, region, index, t) || !t) return false;
  CurTable = t;
  // A table that already has its dataset keeps it. Going on would replace the dataset and add a
  // second source with a second set of listeners.
  if (t->DataSet) return true;
  t->DataSet = std::make_shared<dataset::ClientDataSet>();
  // CdsSource takes the tag apart with % 100 and / 100, so a region number must stay below 100;
  // index 2 gives 200 plus the region. The form is the parent, so the source can live longer than
  // this frame.
  auto* src = new CdsSource(t->DataSet, region + index * 100, Form);
  t->DataSource = src;
  // Guards the listeners against a frame that was deleted before the source; they then do nothing.
  QPointer<TFrameBase> self(this);
  // The required check comes before the hook of the derived class, which can then count on the
  // input having been checked.
  src->BeforePost.push_back([self, t, region](dataset::ClientDataSet& ds) {
    if (!self) return;
    self->CheckRequired(*t, ds);
    self->BeforePostRecord(ds, region);
  });
  src->AfterInsert.push_back([self, t, region](dataset::ClientDataSet& ds) {
    if (!self) return;
    self->FillInitialValues(*t, ds);
    self->AfterInsertRecord(ds, region);
  });
  // Must run before the cancel, while the state still says Insert. FillInitialValues previews
  // numbers for new rows, so cancelling an edit of an existing row has nothing to hand back.
  src->BeforeCancel.push_back([self, t](dataset::ClientDataSet& ds) {
    if (!self || !self->Form->PreDefine) return;
    if (ds.state() == dataset::DataSetState::Insert && t->HasDocNumber) self->Form->PreDefine->PreviewBack();
  });
  return true;
}

// Goes through the fields in their defined order and stops at the first gap, so the user gets one
// message at a time. A field counts as required through its form definition or through the
// dataset's own field definition; one that the dataset lacks is skipped.
void TFrameBase::CheckRequired(TFormTable& t, dataset::ClientDataSet& ds) {
  using dataset::FieldType;
  for (const TFormField& f : t.Fields) {
    dataset::Field* fld = f.FFieldID.empty() ? nullptr : ds.findField(f.FFieldID);
    if (!fld) continue;
    if (!f.FInputed && !fld->def().required) continue;
    const com::Variant v = fld->value();
    bool missing = v.isEmptyOrNull();
    const FieldType ty = fld->dataType();
    const bool numeric = ty == FieldType::SmallInt || ty == FieldType::Integer || ty == FieldType::Word ||
                         ty == FieldType::LargeInt || ty == FieldType::AutoInc || ty == FieldType::Float ||
                         ty == FieldType::Currency || ty == FieldType::BCD || ty == FieldType::FMTBcd;
    // A numeric field is missing only when it is empty or null, so 0 passes. Other types are also
    // missing when their text is blank, such as a string of spaces.
    if (!missing && !numeric) missing = text::trim(fld->asString()).empty();
    if (missing) {
      char msg[200];
      std::snprintf(msg, sizeof msg, kRequiredMissing, f.FFieldName.c_str());
      ShowWarnMsg(msg);
      abortOperation();
    }
  }
}

void TFrameBase::FillInitialValues(TFormTable& t, dataset::ClientDataSet& ds) {
  for (const TFormField& f : t.Fields) {
    if (f.FInitValue.empty()) continue;
    dataset::Field& fld = ds.fieldByName(f.FFieldID);
    // Text without a $ is stored as it stands. Text with one is expanded as a macro, and an empty
    // result leaves the field untouched.
    if (f.FInitValue.find('$') == std::string::npos) {
      fld.setAsString(f.FInitValue);
    } else {
      const com::Variant v = ExpandDefaultMacro(f.FInitValue, Form->FormID, Form->FormSet.FormName);
      if (!v.isEmptyOrNull()) fld.setValue(v);
    }
  }
  if (Form->PreDefine) PreviewDocNumbers(*Form->PreDefine, t);
}

// Creates the set on first use and caches it by index. Later calls with the same index return that
// set as it is, whatever ds and fieldList they pass. The reference holds until ReleaseControls,
// even when the vector grows, because the sets are held by pointer.
dataset::ClientDataSet& TFrameBase::GetSelectionSet(int index, dataset::ClientDataSet& ds, const std::string& fieldList) {
  // Index 2 on an empty vector makes three slots, the first two null until they are asked for. The
  // index must not be negative.
  if (index >= static_cast<int>(SelectionSets.size())) SelectionSets.resize(index + 1);
  auto& sel = SelectionSets[index];
  if (!sel) {
    sel = std::make_unique<dataset::ClientDataSet>();
    MakeCdsFromDefs(*sel, ds.fieldDefs(), true, fieldList);
  }
  return *sel;
}

void TFrameBase::BuildFrame(int region) {
  Region = region;
  const int n = tableCount();
  switch (region) {
    case rgTop: FrameCode = Form->FormSet.FTopCtrl; break;
    case rgBottom: FrameCode = Form->FormSet.FBottomCtrl; break;
    case rgLeft: FrameCode = Form->FormSet.FLeftCtrl; break;
    default: FrameCode = 0;
  }
  // One slot per table, left null where no control was made, and at least one slot even when the
  // region has no table.
  Controls.assign(std::max(n, 1), nullptr);
  auto* lay = static_cast<QVBoxLayout*>(RzPnlFrameD->layout());
  if (n == 1) {
    if (!PrepareTable(region, 0)) return;
    QWidget* c = CreateDataControl(0);
    if (c) {
      c->setObjectName("Grid0");
      c->setProperty("Tag", 0);
      c->setParent(RzPnlFrameD);
      lay->addWidget(c);
      Controls[0] = c;
    }
    BindNavigator(region, 0);
    return;
  }
  if (!PageControl) {
    PageControl = new QTabWidget(RzPnlFrameD);
    PageControl->setObjectName("PageControl");
    PageControl->setProperty("Tag", region);
    PageControl->setStyleSheet("QTabWidget::pane { background: #D5DEF2; }");
    lay->addWidget(PageControl);
  }
  for (int i = 0; i < n; ++i) {
    TFormTable* t = tableAt(i);
    // The page is made before the table is prepared, so page i belongs to table i even when a
    // table or its control is skipped. A table without a label gets the default caption with its
    // number.
    SetPageCaption(i, t ? t->FTabLable : std::string(), !t || t->FTabLable.empty());
    if (!PrepareTable(region, i)) continue;
    QWidget* c = CreateDataControl(i);
    if (!c) continue;
    QWidget* page = PageControl->widget(i);
    c->setObjectName(QString("Grid%1").arg(i));
    c->setProperty("Tag", i);
    c->setParent(page);
    page->layout()->addWidget(c);
    Controls[i] = c;
  }
  // The page is chosen before currentChanged is connected, so building the frame does not trigger
  // RefreshTable.
  PageControl->setCurrentIndex(0);
  BindNavigator(region, 0);
  connect(PageControl, &QTabWidget::currentChanged, this, [this] { guarded([this] { RefreshTable(); }); });
  // PageControl is the context object of the connection, so deleting it in ReleaseControls also
  // ends the connection to the form's action.
  if (QAction* next = Form->action("ActPageNext"))
    connect(next, &QAction::triggered, PageControl, [this] {
      // Wraps from the last page to the first: with three pages, index 2 gives (2 + 1) % 3 = 0.
      // The count test avoids a division by zero.
      if (PageControl->count() > 0) PageControl->setCurrentIndex((PageControl->currentIndex() + 1) % PageControl->count());
    });
}

void TFrameBase::SetPageCaption(int index, const std::string& caption, bool numbered) {
  if (!PageControl) return;
  // Adds pages up to the index asked for, so index 2 on an empty control makes pages 0, 1 and 2.
  // The layout given to a page is the one BuildFrame puts the control into.
  while (PageControl->count() <= index) {
    const int n = PageControl->count();
    auto* page = new QWidget(PageControl);
    page->setObjectName(QString("Tab%1").arg(n));
    page->setProperty("Tag", n);
    auto* l = new QVBoxLayout(page);
    l->setContentsMargins(0, 0, 0, 0);
    PageControl->addTab(page, QString());
  }
  std::string text = caption.empty() ? std::string("分页") : caption;
  // Numbers shown to the user start at 1, so the first page without a label reads 分页1.
  if (numbered) text += std::to_string(index + 1);
  PageControl->setTabText(index, QString::fromStdString(text));
}

// Does nothing in a frame without pages. The region comes from the Tag that BuildFrame stored on
// the page control.
void TFrameBase::RefreshTable() {
  if (!PageControl) return;
  const int region = PageControl->property("Tag").toInt();
  const int index = PageControl->currentIndex();
  Form->OpenTable(region, index, "");
  BindNavigator(region, index);
  Form->SyncFrames(nullptr, -1, {}, index);
}

TFormTable* TFrameBase::ActivePageTable() { return tableAt(ActivePageIndex()); }

// QTabWidget reports -1 when it has no pages; that becomes 0 here.
int TFrameBase::ActivePageIndex() const { return PageControl ? std::max(PageControl->currentIndex(), 0) : 0; }

void TFrameBase::BindNavigator(int region, int index) {
  if (region == rgMain) return;
  TFormTable* t = nullptr;
  if (!GetFormTable(Form->FormSet, region, index, t) || !t) return;
  PnlFrameB->show();
  // The tool bar is built once and shared by all pages. Later calls just update the insert button
  // and the form's current table.
  if (!Navigator) {
    Navigator = new QToolBar(PnlFrameB);
    Navigator->setObjectName("Navigator");
    Navigator->setIconSize(QSize(16, 16));
    Navigator->setStyleSheet("QToolBar { background: #A6CAF0; border: none; }");
    struct Btn {
      const char* name;
      int picture;
      const char* hint;
    };
    const Btn buttons[] = {{"NavFirst", toolbar::kFirst, "首记录"},
                           {"NavPrior", toolbar::kPrior, "上一条"},
                           {"NavNext", toolbar::kNext, "下一条"},
                           {"NavLast", toolbar::kLast, "末记录"},
                           {"NavInsert", toolbar::kNew, "新增"}};
    for (const Btn& b : buttons) {
      QAction* a = Navigator->addAction(QString::fromUtf8(b.hint));
      a->setObjectName(b.name);
      QPixmap pm;
      GetToolbarBitmap(b.picture, pm);
      if (!pm.isNull()) a->setIcon(QIcon(pm));
      const std::string name = b.name;
      connect(a, &QAction::triggered, this, [this, name] {
        guarded([this, name] {
          // The table is looked up at the click and not captured, so the same buttons follow
          // whichever page was bound last.
          TFormTable* cur = Form->currentTable();
          if (!cur || !cur->DataSet || !cur->DataSet->active()) return;
          dataset::ClientDataSet& ds = *cur->DataSet;
          if (name == "NavFirst") ds.first();
          else if (name == "NavPrior") ds.prior();
          else if (name == "NavNext") ds.next();
          else if (name == "NavLast") ds.last();
          else Form->DBActIns();
          if (cur->DataSource) cur->DataSource->notifyChanged();
        });
      });
    }
    static_cast<QHBoxLayout*>(PnlFrameB->layout())->addWidget(Navigator);
  }
  // The insert button follows the form's insert action (hidden by the rights or not).
  for (QAction* a : Navigator->actions())
    if (a->objectName() == "NavInsert")
      if (QAction* ins = Form->action("DBActIns")) a->setVisible(ins->isVisible());
  Form->setCurrentTable(t);
}

void TFrameBase::FocusNext() {
  QWidget* w = Form->focusWidget();
  if (!w) return;
  // Sends Tab to the focused widget and then Shift+Tab to whichever widget has the focus
  // afterwards, so the focus leaves and normally returns. sendEvent delivers at once, so
  // focusWidget already gives the new holder.
  w->setFocus();
  QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
  QApplication::sendEvent(w, &tab);
  QKeyEvent back(QEvent::KeyPress, Qt::Key_Backtab, Qt::ShiftModifier);
  if (QWidget* now = QApplication::focusWidget()) QApplication::sendEvent(now, &back);
}

// Deleting the page control also deletes its pages and the controls on them. The pointers are set
// to null because BuildFrame and BindNavigator create these widgets only when they find none.
void TFrameBase::ReleaseControls() {
  for (auto& s : SelectionSets)
    if (s) s->close();
  SelectionSets.clear();
  delete Navigator;
  Navigator = nullptr;
  delete PageControl;
  PageControl = nullptr;
}

}  // namespace fis::app
