/*
 * Shows the current row of a region's tables as labels and editors laid out in rows and columns.
 * BuildFrame makes the editors by data type, binds the linked ones and leaves their placing to
 * ArrangeLayout, which runs again at each resize. Values travel both ways: loadValues copies the
 * row into the editors when a CdsSource signal arrives, and writeValue stores what the user
 * enters. loading_ keeps a load from being written back as input, and building_ holds the layout
 * until all editors exist.
 */
#include "FrameDetail.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTimer>
#include <algorithm>

#include "CdsSource.h"
#include "DmMain.h"
#include "FrmBase.h"
#include "LinkedLookup.h"
#include "SilentAbort.h"
#include "text/Strings.h"

namespace fis::app {

// Takes the highest row so far and returns the new one, so it can be chained over several tables.
// A field at row 3 with height 2 ends at row 4 (3 + 2 - 1); hidden fields and row 0 do not count.
int DetailHighestRow(const std::vector<TFormField>& fields, int highest) {
  for (const TFormField& f : fields)
    if (f.FVisible && f.FRow > 0) highest = std::max(highest, f.FRow + f.FHeight - 1);
  return highest;
}
// Four rows give 4 x 22 + 9 = 97 pixels, and 114 for the parent. No rows give 0, which BuildFrame
// uses to collapse the frame.
int DetailFrameHeight(int h) { return h > 0 ? h * 22 + 9 : 0; }
int DetailParentHeight(int h) { return h > 0 ? h * 22 + 26 : 0; }
// Width of one of four columns: a width of 830 gives (830 - 30) / 4 = 200. It does not go below
// 30.
int DetailUnit(int width) { return std::max((width - 30) / 4, 30); }

// Rows and columns count from 1. With unit 200, row 1 and column 2, left is 200 and top is 6, so
// the label starts at x 210 and the editor at 290 with width 115. It ends at 405, 5 pixels before
// the label of column 3. A field three rows high gets 3 x 22 - 4 = 62 pixels.
DetailPlace DetailPlacement(int unit, int fRow, int fCol, int fHeight, bool checkBox, int editorHeight) {
  const int left = (fCol - 1) * unit;
  const int top = fRow * 22 - 16;
  DetailPlace p;
  p.label = QRect(left + 10, top, 100, 20);
  const int h = fHeight > 1 ? fHeight * 22 - 4 : editorHeight;
  p.editor = QRect(left + 90, top, checkBox ? 22 : unit - 85, h);
  return p;
}

namespace {
QString colorSheet(const char* cls, unsigned c) {
  // Padding to six hex digits keeps the leading zeros, without which the style sheet would read
  // another colour or none.
  return QString("%1 { background: #%2; border: 1px solid #7f9db9; }").arg(cls).arg(c, 6, 16, QChar('0'));
}
}  // namespace

TFrameDetail::TFrameDetail(TFrmBase* form) : TFrameBase(form) {}

// A data type without a case returns nullptr; the field then has just its label, and the other
// methods test Editor before using it.
QWidget* TFrameDetail::makeEditor(TFormField& f, int tag) {
  QWidget* e = nullptr;
  const unsigned color = ColumnColor(f);
  switch (f.FDataType) {
    case 0:
    case 1: {
      auto* le = new QLineEdit(RzPnlFrameD);
      le->setReadOnly(f.FReadOnly);
      le->setStyleSheet(colorSheet("QLineEdit", color));
      e = le;
      break;
    }
    case 2: {
      auto* box = new QComboBox(RzPnlFrameD);
      std::vector<std::string> caps, vals;
      if (DmMain) DmMain->FillValueList(f.FRefForm, caps, vals);
      // The caption is what the user sees, the value is kept as item data. bind writes the data
      // and loadValues searches by it. Where the value list is shorter, the caption serves as the
      // value.
      for (size_t i = 0; i < caps.size(); ++i)
        box->addItem(QString::fromStdString(caps[i]), QString::fromStdString(i < vals.size() ? vals[i] : caps[i]));
      box->setEnabled(!f.FReadOnly);
      box->setStyleSheet(colorSheet("QComboBox", color));
      e = box;
      break;
    }
    case 3:
    case 7: {
      auto* le = new QLineEdit(RzPnlFrameD);
      le->setReadOnly(f.FReadOnly);
      le->setStyleSheet(colorSheet("QLineEdit", color));
      QAction* b = le->addAction(QIcon(), QLineEdit::TrailingPosition);
      b->setText("…");
      b->setObjectName("EllipsisButton");
      // BuildFrame fetches the button back through this property, and eventFilter recognises such
      // editors by it.
      le->setProperty("ellipsis", QVariant::fromValue(static_cast<QObject*>(b)));
      e = le;
      break;
    }
    case 5: {
      auto* de = new QDateTimeEdit(RzPnlFrameD);
      de->setCalendarPopup(true);
      de->setDisplayFormat("yyyy-MM-dd");
      de->setReadOnly(f.FReadOnly);
      de->setStyleSheet(colorSheet("QDateTimeEdit", color));
      e = de;
      break;
    }
    case 6: {
      auto* cb = new QCheckBox("  ", RzPnlFrameD);
      cb->resize(14, cb->sizeHint().height());  // the layout widens it to 22
      cb->setEnabled(!f.FReadOnly);
      e = cb;
      break;
    }
    case 8: {
      auto* me = new QPlainTextEdit(RzPnlFrameD);
      me->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
      me->setReadOnly(f.FReadOnly);
      me->setStyleSheet(colorSheet("QPlainTextEdit", color));
      e = me;
      break;
    }
    case 9: {
      auto* pic = new QLabel(RzPnlFrameD);
      pic->setFrameShape(QFrame::NoFrame);
      pic->setScaledContents(true);
      e = pic;
      break;
    }
    default: return nullptr;
  }
  e->setProperty("Tag", tag);
  // The name joins the field id in capitals and the tag: field amount with tag 3001 becomes
  // F_AMOUNT_3001.
  e->setObjectName(QString::fromStdString("F_" + text::upperAscii(f.FFieldID) + "_" + std::to_string(tag)));
  e->installEventFilter(this);
  return e;
}

void TFrameDetail::BuildFrame(int region) {
  Region = region;
  FrameCode = region == rgTop ? Form->FormSet.FTopCtrl : region == rgBottom ? Form->FormSet.FBottomCtrl
            : region == rgLeft ? Form->FormSet.FLeftCtrl : 0;
  highestRow_ = 0;
  // Makes ArrangeLayout return at once if a resize arrives while the editors are being made.
  building_ = true;
  const int n = tableCount();
  for (int ti = 0; ti < n; ++ti) {
    if (!PrepareTable(region, ti)) continue;
    TFormTable& t = *CurTable;
    tables_.push_back(&t);
    highestRow_ = DetailHighestRow(t.Fields, highestRow_);
    for (int i = 0; i < t.FieldCount(); ++i) {
      TFormField& f = t.Fields[i];
      if (!f.FVisible) continue;
      auto* label = new QLabel(QString::fromStdString(f.FFieldName), RzPnlFrameD);
      label->setFixedWidth(100);
      // The label is 100 wide but the editor starts 80 pixels to its right, so the two overlap.
      label->setAttribute(Qt::WA_TranslucentBackground);
      f.Label = label;
      // The tag holds the field's position times 1000 plus the table's: field 3 of table 1 gets
      // 3001.
      f.Editor = makeEditor(f, i * 1000 + ti);
      // A field that is not linked still gets its editor, but it is neither bound here nor filled
      // by loadValues.
      if (f.Editor && f.FLinked) bind(t, f);
      if (f.Editor && f.FDataType == 3) {
        auto* b = qobject_cast<QAction*>(f.Editor->property("ellipsis").value<QObject*>());
        // The lambdas keep pointers into t.Fields, so that vector must not grow or be rebuilt
        // while the frame exists.
        TFormField* fp = &f;
        TFormTable* tp = &t;
        connect(b, &QAction::triggered, this, [this, tp, fp] {
          // The zero timer lets the click finish before the lookup opens. With this as context,
          // the call is dropped if the frame is deleted first.
          QTimer::singleShot(0, this, [this, tp, fp] { guarded([&] { referenceClick(*tp, *fp); }); });
        });
      }
    }
    if (t.DataSource) {
      TFormTable* tp = &t;
      // dataChanged also comes when the dataset opens, when its fields may differ, so the missing
      // marks are renewed as well. Scrolling keeps the fields and needs just the values.
      connect(t.DataSource, &CdsSource::dataChanged, this, [this, tp] { markMissing(*tp); loadValues(*tp); });
      connect(t.DataSource, &CdsSource::scrolled, this, [this, tp] { loadValues(*tp); });
      connect(t.DataSource, &CdsSource::stateChanged, this, [this, tp] { loadValues(*tp); });
    }
    markMissing(t);
  }
  // PrepareTable sets the frame's CurTable but not the form's current table, so the first table is
  // chosen here.
  if (!tables_.empty()) Form->setCurrentTable(tables_.front());
  const int fh = DetailFrameHeight(highestRow_), ph = DetailParentHeight(highestRow_);
  setMinimumHeight(fh);
  if (fh == 0) setFixedHeight(0);
  if (parentWidget()) parentWidget()->setMinimumHeight(ph);
  // Must be cleared before the call below, which would otherwise return without placing anything.
  building_ = false;
  ArrangeLayout(this);
}

void TFrameDetail::bind(TFormTable& t, TFormField& f) {
  TFormTable* tp = &t;
  TFormField* fp = &f;
  // textEdited and activated come from the user alone, but dateTimeChanged, toggled and
  // textChanged also fire when loadValues sets the editor. Without the loading_ test, showing a
  // row would put it into edit.
  auto write = [this, tp, fp](const QString& v) {
    if (!loading_) guarded([&] { writeValue(*tp, *fp, v); });
  };
  if (auto* le = qobject_cast<QLineEdit*>(f.Editor)) connect(le, &QLineEdit::textEdited, this, write);
  else if (auto* box = qobject_cast<QComboBox*>(f.Editor))
    connect(box, &QComboBox::activated, this, [box, write](int i) { write(box->itemData(i).toString()); });
  else if (auto* de = qobject_cast<QDateTimeEdit*>(f.Editor))
    connect(de, &QDateTimeEdit::dateTimeChanged, this, [write](const QDateTime& d) { write(d.toString("yyyy-MM-dd hh:mm:ss")); });
  else if (auto* cb = qobject_cast<QCheckBox*>(f.Editor))
    connect(cb, &QCheckBox::toggled, this, [write](bool on) { write(on ? "1" : "0"); });
  else if (auto* me = qobject_cast<QPlainTextEdit*>(f.Editor))
    connect(me, &QPlainTextEdit::textChanged, this, [me, write] { write(me->toPlainText()); });
}

void TFrameDetail::writeValue(TFormTable& t, TFormField& f, const QString& text) {
  if (!t.DataSet || !t.DataSet->active()) return;
  dataset::ClientDataSet& ds = *t.DataSet;
  dataset::Field* fld = ds.findField(f.FFieldID);
  if (!fld) return;
  // The first change to a browsed row starts the edit; later ones go into the edit or insert
  // already under way.
  if (ds.state() == dataset::DataSetState::Browse) ds.edit();
  // Empty text becomes null in a number or date field, which has no empty value of its own, while
  // a string field stores the empty string.
  if (text.isEmpty() && fld->dataType() != dataset::FieldType::String) fld->clear();
  else fld->setAsString(text.toStdString());
}

void TFrameDetail::markMissing(TFormTable& t) {
  // A closed dataset has no fields to compare with, so the marks stay as they were.
  if (!t.DataSet || !t.DataSet->active()) return;
  for (TFormField& f : t.Fields) {
    if (!f.FVisible || !f.FLinked || !f.Editor) continue;
    const bool missing = !t.DataSet->findField(f.FFieldID);
    if (auto* l = qobject_cast<QLabel*>(f.Label)) l->setStyleSheet(missing ? "color: #FF0000;" : "");
    // QComboBox and QCheckBox have no read-only mode, so read-only fields of types 2 and 6 are
    // disabled instead. The text editors stay enabled and their content can still be selected.
    f.Editor->setEnabled(!missing && !(f.FReadOnly && (f.FDataType == 2 || f.FDataType == 6)));
  }
}

void TFrameDetail::loadValues(TFormTable& t) {
  if (!t.DataSet) return;
  dataset::ClientDataSet& ds = *t.DataSet;
  loading_ = true;
  for (TFormField& f : t.Fields) {
    if (!f.FVisible || !f.FLinked || !f.Editor) continue;
    dataset::Field* fld = ds.active() ? ds.findField(f.FFieldID) : nullptr;
    // A row is there when the dataset is not empty, or when the first row is just being inserted.
    // Otherwise the value is treated as null.
    const bool has = fld && !ds.isEmpty() ? true : (fld && ds.state() == dataset::DataSetState::Insert);
    const com::Variant v = has ? fld->value() : com::Variant::null();
    const QString s = v.isEmptyOrNull() ? QString() : QString::fromStdString(v.toStringOr());
    if (auto* le = qobject_cast<QLineEdit*>(f.Editor)) {
      le->setText(s);
      // Shows the start of a text longer than the editor, where setText would leave the cursor at
      // the end.
      le->setCursorPosition(0);
    }
    else if (auto* box = qobject_cast<QComboBox*>(f.Editor)) box->setCurrentIndex(box->findData(s));
    else if (auto* de = qobject_cast<QDateTimeEdit*>(f.Editor)) {
      // A real date value is decoded directly. Anything else is tried as text by its first ten
      // characters, so 2024-03-05 10:20:30 gives 2024-03-05.
      if (v.kind() == com::VarKind::Date) {
        int y, m, d;
        com::decodeDate(v.toDate().days, y, m, d);
        de->setDate(QDate(y, m, d));
      } else if (const QDate day = QDate::fromString(s.left(10), "yyyy-MM-dd"); day.isValid()) {
        de->setDate(day);
      }
    } else if (auto* cb = qobject_cast<QCheckBox*>(f.Editor)) cb->setChecked(s == "1");
    else if (auto* me = qobject_cast<QPlainTextEdit*>(f.Editor)) me->setPlainText(s);
    else if (auto* pic = qobject_cast<QLabel*>(f.Editor)) {
      // Starts empty, so a row without picture bytes clears the picture of the row shown before.
      QPixmap pm;
      if (v.kind() == com::VarKind::Bytes) pm.loadFromData(reinterpret_cast<const uchar*>(v.asBytes().data()), v.asBytes().size());
      pic->setPixmap(pm);
    }
  }
  loading_ = false;
}

void TFrameDetail::RefreshView() {
  for (TFormTable* t : tables_) {
    markMissing(*t);
    loadValues(*t);
  }
}

void TFrameDetail::referenceClick(TFormTable& t, TFormField& f) {
  if (!t.DataSet || !t.DataSet->active()) return;
  // The form has one DataCopy, overwritten by each click. Table, record number and link field are
  // filled in before the lookup opens, since it receives them through this object.
  TDataCopy& link = Form->DataCopy;
  link.OpenerInstance = Form->Instance;
  link.TargetTable = &t;
  link.TargetRecNo = t.DataSet->recNo();
  FindLinkField(link, f.FFieldID);
  OpenLinkedLookup(link);
}

// Compares the field id exactly, case included. The first match in table order decides, and the
// result is nullptr when that field has no editor.
QWidget* TFrameDetail::editorOf(const std::string& fieldId) const {
  for (TFormTable* t : tables_)
    for (const TFormField& f : t->Fields)
      if (f.FFieldID == fieldId) return f.Editor;
  return nullptr;
}

void TFrameDetail::ArrangeLayout(QObject*) {
  if (building_) return;
  QWidget* p = parentWidget();
  unit_ = DetailUnit(p ? p->width() : width());
  for (TFormTable* t : tables_)
    for (TFormField& f : t->Fields) {
      if (!f.Editor && !f.Label) continue;
      const bool check = qobject_cast<QCheckBox*>(f.Editor) != nullptr;
      const int eh = f.Editor ? f.Editor->sizeHint().height() : 20;
      // The cap of 21 keeps a one-row editor inside the 22-pixel row step. A field higher than one
      // row ignores it and gets its height from DetailPlacement.
      const DetailPlace pl = DetailPlacement(unit_, f.FRow, f.FCol, f.FHeight, check, std::min(eh, 21));
      if (f.Label) f.Label->setGeometry(pl.label.adjusted(0, 2, 0, 0));
      if (f.Editor) f.Editor->setGeometry(pl.editor);
    }
}

void TFrameDetail::resizeEvent(QResizeEvent* e) {
  TFrameBase::resizeEvent(e);
  ArrangeLayout(this);
}

bool TFrameDetail::eventFilter(QObject* o, QEvent* e) {
  if (e->type() != QEvent::KeyPress) return TFrameBase::eventFilter(o, e);
  auto* w = qobject_cast<QWidget*>(o);
  const auto* ke = static_cast<QKeyEvent*>(e);
  // Enter moves on from single-value editors. It stays with the multi-line editor, which needs it
  // for a new line, and with line edits that carry the ellipsis button.
  const bool enterMoves = qobject_cast<QComboBox*>(w) || qobject_cast<QDateTimeEdit*>(w) || qobject_cast<QCheckBox*>(w) ||
                          (qobject_cast<QLineEdit*>(w) && !qobject_cast<QLineEdit*>(w)->property("ellipsis").isValid());
  if (enterMoves && (ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter)) {
    w->nextInFocusChain()->setFocus(Qt::TabFocusReason);
    // Returning true consumes the key, so neither the editor nor its parents see it.
    return true;
  }
  return false;
}

}  // namespace fis::app
