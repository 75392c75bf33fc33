/*
 * Turns a form's query fields into rows of join, operator and value controls and hands the
 * resulting condition text back to the form. BuildFrame picks the table, fills Rows, creates the
 * controls and then replays the user's stored query into them, so the controls have to exist
 * first. Signal handlers and the key filter address Rows by number, and removed rows stay in it as
 * inactive so that the numbers hold. conditionRows reads the controls back for BuildQryCondition,
 * both at build and on OK. Reference rows fetch values through SmpCS, a scratch dataset with one
 * field.
 */
#include "FrameQPlus.h"

#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

#include "DataClient.h"
#include "DmMain.h"
#include "FrmBase.h"
#include "LinkedLookup.h"
#include "MessageService.h"
#include "SilentAbort.h"
#include "Strings.h"
#include "UserInfo.h"

namespace fis::app {

using com::Variant;

// ---- gradient scroll box ----

unsigned GradientColorAt(unsigned from, unsigned to, int i, int n) {
  // A single line leaves no span to divide by, so it takes the start colour.
  if (n <= 1) return from;
  unsigned out = 0;
  for (int shift : {16, 8, 0}) {
    const int a = static_cast<int>((from >> shift) & 0xFF), b = static_cast<int>((to >> shift) & 0xFF);
    // Each channel is mixed alone so that a falling one cannot borrow from its neighbour. Halfway
    // from 0xFFFFFF to 0xA6CAF0 (i = 1, n = 3) red is 255 - 89 * 0.5 = 210.5, rounded to 211, and
    // the whole colour is 0xD3E5F8.
    const int c = static_cast<int>(std::lround(a + (b - a) * static_cast<double>(i) / (n - 1)));
    out |= static_cast<unsigned>(c) << shift;
  }
  return out;
}

namespace {
// Reads the box's colours and direction at each paint, so a change to them shows at the next
// repaint.
class GradientContent : public QWidget {
 public:
  explicit GradientContent(TScrollBoxEx* box) : box_(box) {}

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    const int n = box_->Horizontal ? width() : height();
    for (int i = 0; i < n; ++i) {
      p.setPen(QColor::fromRgb(GradientColorAt(box_->Color, box_->Color2, i, n)));
      if (box_->Horizontal) p.drawLine(i, 0, i, height());
      else p.drawLine(0, i, width(), i);
    }
  }

 private:
  TScrollBoxEx* box_;
};

constexpr int kLineGap = 22;
}  // namespace

TScrollBoxEx::TScrollBoxEx(QWidget* parent) : QScrollArea(parent), content_(new GradientContent(this)) {
  // setWidget makes the scroll area the owner of the content. Being resizable, the content fills
  // the viewport but does not shrink below the minimum height set in ArrangeLayout, which is what
  // brings up the scroll bar.
  setWidget(content_);
  setWidgetResizable(true);
  setFrameShape(QFrame::NoFrame);
}

// ---- frame ----

TFrameQPlus::TFrameQPlus(TFrmBase* form) : TFrameBase(form) {
  ScrollBox = new TScrollBoxEx(RzPnlFrameD);
  ScrollBox->setObjectName("ScrollBox");
  RzPnlFrameD->layout()->addWidget(ScrollBox);
  auto* bar = new QWidget(RzPnlFrameD);
  auto* h = new QHBoxLayout(bar);
  h->setContentsMargins(10, 4, 10, 4);
  QryList = new QComboBox(bar);
  QryList->setObjectName("QryList");
  QryList->setMinimumWidth(160);
  BtQryAdd = new QPushButton(bar);
  BtQryAdd->setObjectName("BtQryAdd");
  BtOk = new QPushButton(bar);
  BtOk->setObjectName("BtOk");
  BtCancel = new QPushButton(bar);
  BtCancel->setObjectName("BtCancel");
  h->addWidget(QryList);
  h->addWidget(BtQryAdd);
  h->addStretch(1);
  h->addWidget(BtOk);
  h->addWidget(BtCancel);
  RzPnlFrameD->layout()->addWidget(bar);
  QryList->installEventFilter(this);
  connect(BtQryAdd, &QPushButton::clicked, this, [this] { guarded([this] { QryAddClick(); }); });
  connect(BtOk, &QPushButton::clicked, this, [this] { guarded([this] { BtOkClick(); }); });
  connect(BtCancel, &QPushButton::clicked, this, [this] { guarded([this] { BtCancelClick(); }); });
}

void TFrameQPlus::BuildFrame(int region) {
  Region = region;
  const bool en = UserInfo.LangID == 1033;
  BtQryAdd->setText(QString::fromUtf8(en ? "Add" : "添加"));
  BtOk->setText(QString::fromUtf8(en ? "Ok" : "确定"));
  BtCancel->setText(QString::fromUtf8(en ? "Cancel" : "取消"));
  TFormSet& fs = Form->FormSet;
  // The main table is used if it has fields, else the first top table, else the first bottom one.
  // With none of them the frame stays without rows.
  table_ = !fs.MainTable.Fields.empty() ? &fs.MainTable
           : fs.TopCount() > 0         ? &fs.TopTables[0]
           : fs.BottomCount() > 0      ? &fs.BottomTables[0]
                                       : nullptr;
  if (!table_) return;
  ProcMode = (fs.FQryCtrl & 2) || (fs.FQryCtrl & 1024);
  if (Rows.empty()) {
    std::string list;
    for (size_t i = 0; i < table_->Fields.size(); ++i) {
      const TFormField& f = table_->Fields[i];
      if (!f.FQryFlag) continue;
      TQryCtrl r;
      r.FFieldID = text::trim(f.FFieldID);
      r.FFieldName = f.FFieldName;
      r.FDataType = f.FDataType;
      r.FRefForm = f.FRefForm;
      r.FieldIndex = static_cast<int>(i);
      // RowNo equals the position in Rows, and the handlers index with it. The column list grows
      // in the same order, so type i belongs to row i.
      r.RowNo = static_cast<int>(Rows.size());
      list += (list.empty() ? "" : ",") + r.FFieldID;
      Rows.push_back(r);
    }
    Variant types;
    if (ProcMode) {
      std::string name = text::trim(table_->FTabName);
      // The table name may be a whole call: "EXEC GetStock 1, 2" loses its first five characters
      // and is cut at the next blank, leaving GetStock.
      if (name.size() > 5 && text::sameText(name.substr(0, 5), "EXEC ")) name = text::trim(name.substr(5));
      const size_t sp = name.find_first_of(" \t");
      types = GetSPFieldsType(name.substr(0, sp));
    } else {
      // The condition 1=2 matches no record, so the statement yields column types without data.
      types = GetFieldsType("select " + (list.empty() ? std::string("*") : list) + " from " + text::trim(table_->FTabName) +
                            " where 1=2");
    }
    if (types.isArray())
      for (size_t i = 0; i < Rows.size(); ++i) {
        // Positions are shifted by the array's lower bound, which need not be zero. A row past the
        // upper bound or with a null type keeps the default String type.
        const int64_t at = types.lowBound() + static_cast<int64_t>(i);
        if (at <= types.highBound() && !types.at(at).isEmptyOrNull())
          Rows[i].FieldType = static_cast<dataset::FieldType>(types.at(at).toInt32());
      }
    for (TQryCtrl& r : Rows) makeRowControls(r);
  }
  BtQryAdd->setVisible(!ProcMode);
  QryList->setVisible(!ProcMode);
  loadSavedQueryId();
  InitQryCondition();
  CurrentRow = -1;
  ArrangeLayout(nullptr);
}

// Serves both BuildFrame and QryAddClick. RowNo must be set beforehand, since it is stamped on the
// widgets and captured by the handlers. The column is also appended to QryList, which QryAddClick
// has to undo for a copy.
void TFrameQPlus::makeRowControls(TQryCtrl& r) {
  QWidget* box = ScrollBox->content();
  QryList->addItem(QString::fromStdString(r.FFieldName), QString::fromStdString(r.FFieldID));
  r.Active = true;
  r.JoinCombo = new QComboBox(box);
  for (int i = 0; i < 6; ++i) r.JoinCombo->addItem(QString::fromUtf8(kQryJoinCaptions[i]), QString::fromUtf8(kQryJoinValues[i]));
  r.OpCombo = new QComboBox(box);
  for (int i = 0; i < 6; ++i) r.OpCombo->addItem(QString::fromUtf8(kQryOpCaptions[i]), QString::number(i));
  r.JoinCombo->setProperty("Tag", r.RowNo);
  r.OpCombo->setProperty("Tag", r.RowNo);
  r.Label = new QLabel(QString::fromStdString(r.FFieldName), box);
  r.Label->setFixedWidth(110);
  r.Label->setAttribute(Qt::WA_TranslucentBackground);
  // The last two digits of FDataType choose the editor; adding 100 keeps the remainder of a
  // negative type in range, so 103 and -97 both give 3. Kinds without a branch below get no
  // editor, so Edit1 and Edit2 may be null.
  const int kind = ((r.FDataType % 100) + 100) % 100;
  for (int n = 1; n <= 2; ++n) {
    QWidget* e = nullptr;
    if (kind <= 3 || kind == 7 || kind == 8) {
      auto* c = new QComboBox(box);
      c->setEditable(true);
      if (kind == 2 && DmMain) {
        std::vector<std::string> caps, vals;
        DmMain->FillValueList(r.FRefForm, caps, vals);
        for (size_t i = 0; i < vals.size(); ++i)
          c->addItem(QString::fromStdString(i < caps.size() ? caps[i] : vals[i]), QString::fromStdString(vals[i]));
        // Filling a combo selects its first item, which would count as an entered value; -1 starts
        // the row blank.
        c->setCurrentIndex(-1);
      }
      if (kind == 3) {
        auto* b = new QToolButton(c);
        b->setText("...");
        b->setObjectName("LookupButton");
        const int row = r.RowNo;
        connect(b, &QToolButton::clicked, this, [this, row, n] { guarded([this, row, n] { AskLookup(row, n); }); });
      }
      e = c;
    } else if (kind == 5) {
      auto* d = new QLineEdit(box);
      d->setInputMask("0000-00-00;_");
      e = d;
    } else if (kind == 6) {
      auto* c = new QCheckBox(QString(), box);
      c->setFixedWidth(14);
      e = c;
    }
    if (!e) continue;
    e->setProperty("Tag", r.RowNo);
    // The join and operator combos have no editorNo and answer 0 for it, which is how eventFilter
    // tells them from the value editors.
    e->setProperty("editorNo", n);
    e->installEventFilter(this);
    if (n == 1) r.Edit1 = e;
    else {
      r.Edit2 = e;
      e->setEnabled(false);
      e->hide();
    }
  }
  r.JoinCombo->installEventFilter(this);
  r.OpCombo->installEventFilter(this);
  const int row = r.RowNo;
  // The join combo listens to activated, which setCurrentIndex does not raise, so restoring a
  // saved join cannot remove a row. The operator combo listens to currentIndexChanged, so a
  // restored operator also brings up the second editor. Both capture the row number, not a
  // reference, because Rows may move its elements when it grows.
  connect(r.JoinCombo, &QComboBox::activated, this, [this, row](int) { QryLogicChange(row); });
  connect(r.OpCombo, &QComboBox::currentIndexChanged, this, [this, row](int) { QryOpChange(row); });
  if (ProcMode) {
    r.JoinCombo->hide();
    r.OpCombo->hide();
  }
  // Children added to a parent already on screen stay invisible until shown, as with rows added
  // later. Edit2 is left out because the operator decides about it.
  for (QWidget* w : {static_cast<QWidget*>(r.JoinCombo), static_cast<QWidget*>(r.OpCombo), static_cast<QWidget*>(r.Label), r.Edit1})
    if (w && !(ProcMode && (w == r.JoinCombo || w == r.OpCombo))) w->show();
}

void TFrameQPlus::ArrangeLayout(QObject* sender) {
  (void)sender;
  int y = 0;
  int bottom = 0;
  for (TQryCtrl& r : Rows) {
    if (!r.Active) continue;
    // isHidden is asked, not isVisible, which would also be false while the frame itself is not
    // yet shown. With all controls present the label is at 70, the operator at 180 and the editors
    // at 260 and 490; without join and operator the label is at 20 and the editors at 130 and 360.
    const bool join = r.JoinCombo && !r.JoinCombo->isHidden();
    const int x = join ? 60 : 10;
    if (join) r.JoinCombo->setGeometry(10, y, 50, 21);
    const bool label = r.Label && !r.Label->isHidden();
    if (label) r.Label->move(x + 10, y + 2);
    const int opX = label ? x + 120 : x;
    const bool op = r.OpCombo && !r.OpCombo->isHidden();
    if (op) r.OpCombo->setGeometry(opX, y, 60, 21);
    const int e1 = op ? opX + 80 : opX;
    if (r.Edit1) r.Edit1->setGeometry(e1, y, qobject_cast<QCheckBox*>(r.Edit1) ? 14 : 220, 21);
    if (r.Edit2) r.Edit2->setGeometry(e1 + 230, y, 220, 21);
    bottom = y + 21;
    y += kLineGap;
  }
  // Three active rows end at 2 * 22 + 21 = 65, so the content asks for 75.
  ScrollBox->content()->setMinimumHeight(bottom + 10);
}

std::string TFrameQPlus::editorText(QWidget* e) {
  if (auto* c = qobject_cast<QComboBox*>(e)) {
    const int i = c->currentIndex();
    // An item's stored value counts only while the text still matches its caption. Once the user
    // types over it, the text itself is the value.
    if (i >= 0 && c->itemText(i) == c->currentText() && !c->itemData(i).toString().isEmpty())
      return c->itemData(i).toString().toStdString();
    return c->currentText().toStdString();
  }
  if (auto* d = qobject_cast<QLineEdit*>(e)) return d->text().toStdString();
  // A check box has no blank state: unchecked reads as "0", so its row passes the blank test in
  // SaveConditions.
  if (auto* b = qobject_cast<QCheckBox*>(e)) return b->isChecked() ? "1" : "0";
  return {};
}

void TFrameQPlus::setEditorText(QWidget* e, const std::string& v) {
  const QString q = QString::fromStdString(v);
  if (auto* c = qobject_cast<QComboBox*>(e)) {
    // A value known to the combo selects its item and shows the caption; any other becomes free
    // text. A null editor is ignored, because each cast fails.
    const int i = c->findData(q);
    if (i >= 0) c->setCurrentIndex(i);
    else c->setEditText(q);
  } else if (auto* d = qobject_cast<QLineEdit*>(e)) {
    d->setText(q);
  } else if (auto* b = qobject_cast<QCheckBox*>(e)) {
    b->setChecked(v == "1");
  }
}

std::vector<QryCondRow> TFrameQPlus::conditionRows() const {
  std::vector<QryCondRow> out;
  for (const TQryCtrl& r : Rows) {
    QryCondRow c;
    c.FieldID = r.FFieldID;
    c.Caption = r.FFieldName;
    c.DataType = r.FDataType;
    c.FieldType = r.FieldType;
    c.Join = r.JoinCombo ? r.JoinCombo->currentData().toString().toStdString() : "";
    c.Op = r.OpCombo ? std::max(r.OpCombo->currentIndex(), 0) : 0;
    c.Value1 = editorText(r.Edit1);
    // A disabled second editor may still hold text from an earlier operator, which must not reach
    // the condition.
    c.Value2 = r.Edit2 && r.Edit2->isEnabled() ? editorText(r.Edit2) : "";
    c.Active = r.Active;
    out.push_back(c);
  }
  return out;
}

// ---- saved queries ----

int TFrameQPlus::findSavedQuery() {
  std::string userPart;
  if (!UserInfo.isAdmin())
    userPart = " (FUserID=" + dbx::Dialect::quote(UserInfo.UserCode) + " or FType=1 ) and ";
  char sql[512];
  std::snprintf(sql, sizeof sql, "select * from S_QueryList where %s formid = %d", userPart.c_str(), Form->FormSet.FormID);
  QuryHCS.setData(GetDataBySQL(sql, -1));
  if (!QuryHCS.active()) return 0;
  // The statement can also return rows of other users, so the owner is checked again here. The
  // answer 0 means that no such row exists.
  for (QuryHCS.first(); !QuryHCS.eof(); QuryHCS.next()) {
    dataset::Field* name = QuryHCS.findField("FName");
    dataset::Field* user = QuryHCS.findField("FUserID");
    if (name && user && text::sameText(text::trim(name->asString()), "RECENT") &&
        text::sameText(text::trim(user->asString()), UserInfo.UserCode))
      return QuryHCS.fieldByName("FInterID").value().toInt32();
  }
  return 0;
}

void TFrameQPlus::loadSavedQueryId() {
  SavedQueryId = findSavedQuery();
  if (SavedQueryId) return;
  const int id = static_cast<int>(GetMaxID("S_QueryList", "FInterID", "")) + 1;
  char sql[512];
  std::snprintf(sql, sizeof sql,
                "insert into S_QueryList (FInterID,FormID,FName,FType,FUserID) values (%d,%d,'%s',%d,%s ) ", id,
                Form->FormSet.FormID, "RECENT", 0, dbx::Dialect::quote(UserInfo.UserCode).c_str());
  try {
    SQLCmd(sql);
  } catch (const SilentAbort&) {
    // Another opening took the id first: its row is the one to use.
    SavedQueryId = findSavedQuery();
    if (SavedQueryId) return;
    throw;
  }
  // The row is read back so that the stored id is the one in use; the computed id serves only if
  // the search still finds nothing.
  SavedQueryId = findSavedQuery();
  if (!SavedQueryId) SavedQueryId = id;
}

void TFrameQPlus::InitQryCondition() {
  dataset::ClientDataSet plus;
  // FormID in S_QueryPlus holds the saved query's id, not the form's. Sorting by FieldID brings
  // repeated conditions on a column together, which the comparison with prevField relies on.
  plus.setData(GetDataBySQL("select * from S_QueryPlus where FormID = " + std::to_string(SavedQueryId) + " order by FieldID", -1));
  if (plus.active()) {
    std::string prevField;
    int prevRow = -1;
    for (plus.first(); !plus.eof(); plus.next()) {
      const std::string fid = text::trim(plus.fieldByName("FieldID").asString());
      int row = -1;
      for (size_t i = 0; i < Rows.size(); ++i)
        if (text::sameText(Rows[i].FFieldID, fid)) {
          row = static_cast<int>(i);
          break;
        }
      if (row < 0) continue;
      // The search above stops at the first row of a column, so a repeat needs a new row. With
      // rows A, B and stored conditions A, A, B, the second A goes to a copy at index 2 and B
      // still to index 1.
      if (prevRow >= 0 && text::sameText(fid, prevField)) {
        QryList->setCurrentIndex(QryList->findData(QString::fromStdString(Rows[row].FFieldID)));
        QryAddClick();
        row = static_cast<int>(Rows.size()) - 1;
      }
      prevField = fid;
      prevRow = row;
      // Taken after QryAddClick, whose push_back may have moved the rows.
      TQryCtrl& r = Rows[row];
      const int op = plus.fieldByName("FConfID").value().isNull() ? 0 : plus.fieldByName("FConfID").value().toInt32();
      if (r.OpCombo && op >= 0 && op < 6) r.OpCombo->setCurrentIndex(op);
      if (r.JoinCombo) {
        const int j = r.JoinCombo->findData(QString::fromStdString(plus.fieldByName("FJoinFlg").asString()));
        if (j >= 0) r.JoinCombo->setCurrentIndex(j);
      }
      const std::string v1 = plus.fieldByName("FQryCon1").asString(), v2 = plus.fieldByName("FQryCon2").asString();
      const int kind = ((r.FDataType % 100) + 100) % 100;
      if (kind == 1 || kind == 2 || kind == 3 || kind == 7 || kind == 0 || kind == 8 || kind == 6) {
        setEditorText(r.Edit1, v1);
        setEditorText(r.Edit2, v2);
      } else if (kind == 5) {
        setEditorText(r.Edit1, v1);
        if (op >= 5) setEditorText(r.Edit2, v2);
      }
    }
  }
  const QryCondResult c = BuildQryCondition(conditionRows(), ProcMode, dbx::Dialect::get(
      UserInfo.IsFireBird ? dbx::SqlDialect::Firebird : dbx::SqlDialect::SqlServer));
  // A failed build leaves InitialCondition as it was, and no warning is shown at this stage.
  if (c.ok) InitialCondition = c.text;
}

void TFrameQPlus::SaveConditions() {
  if (!SavedQueryId) return;
  // The stored set is replaced as a whole, so rows the user removed or cleared disappear from it.
  // A column used twice is stored twice.
  SQLCmd("delete from S_QueryPlus where FormID = " + std::to_string(SavedQueryId));
  for (const TQryCtrl& r : Rows) {
    const std::string v1 = editorText(r.Edit1);
    if (!r.Active || text::trim(v1).empty()) continue;
    // A blank date reads as "--" through its input mask and passes the test above, so it needs its
    // own check.
    if (((r.FDataType % 100) + 100) % 100 == 5 && QryIsEmptyDate(v1)) continue;
    const std::string join = r.JoinCombo ? r.JoinCombo->currentData().toString().toStdString() : "";
    const int op = r.OpCombo ? std::max(r.OpCombo->currentIndex(), 0) : 0;
    const std::string v2 = r.Edit2 ? editorText(r.Edit2) : "";
    SQLCmd("insert into S_QueryPlus (FormID,FJoinFlg,FieldID,FConfID,FQryCon1,FQryCon2) values (" +
           std::to_string(SavedQueryId) + "," + (join.empty() ? std::string("Null") : dbx::Dialect::quote(join)) + "," +
           dbx::Dialect::quote(r.FFieldID) + "," + std::to_string(op) + "," + dbx::Dialect::quote(v1) + "," +
           dbx::Dialect::quote(v2) + ")");
  }
}

// ---- handlers ----

void TFrameQPlus::QryAddClick() {
  const std::string fid = QryList->currentData().toString().toStdString();
  for (size_t i = 0; i < Rows.size(); ++i) {
    if (Rows[i].FFieldID != fid) continue;
    // Only the descriptor part is copied; the widget pointers start null for makeRowControls to
    // fill. A removed row can still be the source, since its descriptor is intact.
    TQryCtrl copy;
    const TQryCtrl& src = Rows[i];
    copy.FFieldID = src.FFieldID;
    copy.FFieldName = src.FFieldName;
    copy.FDataType = src.FDataType;
    copy.FRefForm = src.FRefForm;
    copy.FieldIndex = src.FieldIndex;
    copy.FieldType = src.FieldType;
    // The index is taken before the push: with three rows the copy gets 3. src must not be used
    // after push_back, which can invalidate it.
    copy.RowNo = static_cast<int>(Rows.size());
    Rows.push_back(copy);
    makeRowControls(Rows.back());
    QryList->removeItem(QryList->count() - 1);  // the column is listed once
    ArrangeLayout(nullptr);
    return;
  }
}

void TFrameQPlus::QryLogicChange(int row) {
  TQryCtrl& r = Rows[row];
  // The sixth join choice removes the row. It is hidden and flagged, not erased, because erasing
  // would shift the row numbers that other handlers hold.
  if (r.JoinCombo->currentIndex() != 5) return;
  r.Active = false;
  for (QWidget* w : {static_cast<QWidget*>(r.JoinCombo), static_cast<QWidget*>(r.OpCombo), static_cast<QWidget*>(r.Label), r.Edit1, r.Edit2})
    if (w) w->hide();
  ArrangeLayout(nullptr);
  // Focus goes to the next row if it is active, else to the nearest active one above. Removing the
  // last of four rows starts at index 3 itself, now inactive, and settles on 2 if that is active.
  for (int i = std::min(row + 1, static_cast<int>(Rows.size()) - 1); i >= 0; --i)
    if (Rows[i].Active && Rows[i].OpCombo) {
      Rows[i].OpCombo->setFocus();
      break;
    }
}

void TFrameQPlus::QryOpChange(int row) {
  TQryCtrl& r = Rows[row];
  if (!r.Edit2 || ProcMode) return;
  // Operator index 5 takes two values. The enabled state matters beyond looks, since conditionRows
  // reads it. No new layout is needed, as ArrangeLayout places Edit2 even while it is hidden.
  const bool between = r.OpCombo->currentIndex() >= 5;
  r.Edit2->setEnabled(between);
  r.Edit2->setVisible(between && r.Active);
}

void TFrameQPlus::BtOkClick() {
  // Building comes first, so that a rejected condition ends in a warning and abortOperation before
  // the stored set or QryInfo is touched.
  const QryCondResult c = BuildQryCondition(conditionRows(), ProcMode, dbx::Dialect::get(
      UserInfo.IsFireBird ? dbx::SqlDialect::Firebird : dbx::SqlDialect::SqlServer));
  if (!c.ok) {
    ShowWarnMsg(c.warning);
    abortOperation();
  }
  SaveConditions();
  Form->QryInfo.Cancelled = false;
  Form->QryInfo.ConditionText = c.text;
  Form->QryInfo.Reload = true;
  // QryInfo has to be complete by now, because trigger calls directly connected handlers before it
  // returns.
  if (QAction* a = Form->action("ActSearch")) a->trigger();
}

void TFrameQPlus::BtCancelClick() {
  // Cancel triggers the same action as OK and is told apart by these flags; ConditionText keeps
  // its former value.
  Form->QryInfo.Cancelled = true;
  Form->QryInfo.Reload = false;
  if (QAction* a = Form->action("ActSearch")) a->trigger();
}

void TFrameQPlus::SmpCSAfterPost() {
  // The mark says which editor asked. Clearing it after the transfer keeps a later post from
  // overwriting that editor.
  for (TQryCtrl& r : Rows) {
    if (!r.LookupEditor) continue;
    dataset::Field* f = SmpCS.active() ? SmpCS.findField("FieldValue") : nullptr;
    if (f) setEditorText(r.LookupEditor == 2 ? r.Edit2 : r.Edit1, f->asString());
    r.LookupEditor = 0;
  }
}

namespace {
// The column of the referenced form that answers for `col`: the source paired with the column
// itself in the seek and ref groups, else the first source, else the column's own name.
std::string lookupSourceField(const TFormField& col) {
  const auto pairs = SeekRefPairs(col);
  // With pairs (FName, FItemName) and (FItemID, FInterID), column FItemID gets FInterID; without
  // the second pair it would get FItemName.
  for (const auto& [target, source] : pairs)
    if (text::sameText(target, text::trim(col.FFieldID)) && !source.empty()) return source;
  if (!pairs.empty() && !pairs[0].second.empty()) return pairs[0].second;
  return text::trim(col.FFieldID);
}
}  // namespace

void TFrameQPlus::AskLookup(int row, int editorNo) {
  if (row < 0 || row >= static_cast<int>(Rows.size()) || !table_) return;
  TQryCtrl& r = Rows[row];
  if (r.FieldIndex < 0 || r.FieldIndex >= static_cast<int>(table_->Fields.size())) return;
  const TFormField& col = table_->Fields[r.FieldIndex];
  if (!SmpCS.active()) {
    SmpCS.fieldDefs().clear();
    SmpCS.fieldDefs().push_back({.name = "FieldValue", .type = dataset::FieldType::String, .size = 255});
    SmpCS.createDataSet();
  }
  // An aliasing pointer without an owner: SmpCS is a member of this frame and must not be deleted
  // when smpTable_ releases it.
  smpTable_.DataSet = std::shared_ptr<dataset::ClientDataSet>(std::shared_ptr<void>(), &SmpCS);
  // The scratch field poses as a reference column, its two groups pairing FieldValue with the
  // source column. It is a member, like smpTable_, because the link is given pointers to both.
  smpField_ = TFormField{};
  smpField_.FFieldID = "FieldValue";
  smpField_.FDataType = 3;
  smpField_.FRefForm = col.FRefForm;
  smpField_.FRefType = col.FRefType;
  smpField_.FSeekGroup = "FieldValue";
  smpField_.FRefGroup = lookupSourceField(col);
  // A mark left by a lookup that ended without a value is dropped; otherwise that editor would
  // receive this value too.
  for (TQryCtrl& other : Rows) other.LookupEditor = 0;
  r.LookupEditor = editorNo;
  TDataCopy& link = Form->DataCopy;
  link.clear();
  link.OpenerInstance = Form->Instance;
  link.TargetTable = &smpTable_;
  link.TargetField = &smpField_;
  link.TargetRecNo = 0;
  OpenLinkedLookup(link);
  // In a state other than edit or insert nothing is posted, and the editor keeps its text.
  const auto st = SmpCS.state();
  if (st == dataset::DataSetState::Edit || st == dataset::DataSetState::Insert) {
    SmpCS.post();
    SmpCSAfterPost();
  }
}

bool TFrameQPlus::eventFilter(QObject* o, QEvent* e) {
  if (e->type() != QEvent::KeyPress) return TFrameBase::eventFilter(o, e);
  auto* ke = static_cast<QKeyEvent*>(e);
  auto* w = qobject_cast<QWidget*>(o);
  if (o == QryList && (ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter)) {
    guarded([this] { QryAddClick(); });
    return true;
  }
  // Digits pick an item by position; editable combos are excluded so that digits can be typed
  // there. activated is emitted by hand because setCurrentIndex does not raise it and
  // QryLogicChange depends on it: 6 on a join combo removes the row. A digit beyond the list is
  // swallowed.
  if (auto* c = qobject_cast<QComboBox*>(o); c && !c->isEditable() && ke->key() >= Qt::Key_1 && ke->key() <= Qt::Key_9) {
    const int i = ke->key() - Qt::Key_1;
    if (i < c->count()) {
      c->setCurrentIndex(i);
      emit c->activated(i);
    }
    return true;
  }
  if (w && (ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter)) {
    const QVariant tag = w->property("Tag");
    const int n = w->property("editorNo").toInt();
    if (tag.isValid() && n > 0) {
      TQryCtrl& r = Rows[tag.toInt()];
      const int kind = ((r.FDataType % 100) + 100) % 100;
      // In editor 1 the first Enter takes EnterAsked from 0 to 1; the second finds 1, resets it
      // and passes the focus on. An Enter in editor 2 in between still asks, as the stored number
      // differs.
      if (kind == 3 && r.EnterAsked != n) {
        r.EnterAsked = n;  // the first Enter asks for the lookup value, the next moves on
        const int row = tag.toInt();
        guarded([this, row, n] { AskLookup(row, n); });
        return true;
      }
      r.EnterAsked = 0;
    }
    if (QWidget* next = w->nextInFocusChain()) next->setFocus(Qt::TabFocusReason);
    return true;
  }
  return false;
}

}  // namespace fis::app
