/*
 * Shows one document's header row in a frame and decides which row gets loaded. FormShow takes the
 * document mode from the opener and installs PrepareDocument as the open-table hook; both must
 * happen before OpenTable runs. The hook turns the mode into QryInfo.ParamText: a false condition
 * for a new document, or the terms DocumentCondition builds from the opener's current row.
 * appendNewRow leaves a snapshot in freshRow_, which closeEvent uses to tell an untouched new row
 * from one with input.
 */
#include "FrmDocSmp.h"

#include <QAction>
#include <QCloseEvent>
#include <QVBoxLayout>
#include <charconv>
#include <cstdio>

#include "CdsSource.h"
#include "FrameBase.h"
#include "Launcher.h"
#include "SilentAbort.h"
#include "TextRoutines.h"
#include "UserInfo.h"
#include "text/Strings.h"

namespace fis::app {

using dataset::FieldType;

namespace {

// to_chars ignores the locale and writes the shortest text that reads back as the same double, so
// 0.5 gives "0.5" with a point whatever the system's decimal sign.
std::string numberText(double v) {
  char buf[64];
  const auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}

std::string dateText(double days, FieldType type) {
  int y, m, d, h, n, s, ms;
  com::decodeDate(days, y, m, d);
  com::decodeTime(days, h, n, s, ms);
  char buf[32];
  if (type == FieldType::Date) std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", y, m, d);
  else if (type == FieldType::Time) std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", h, n, s);
  else std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", y, m, d, h, n, s);
  return buf;
}

// The right-hand side of a term for the field's value; empty for no term.
std::string termValue(dataset::Field& f) {
  if (f.isNull()) return {};
  switch (f.dataType()) {
    case FieldType::String:
    case FieldType::FixedChar:
    case FieldType::WideString:
    case FieldType::Memo:
    case FieldType::FmtMemo:
      return QuotedSql(f.asString());
    case FieldType::Date:
    case FieldType::Time:
    case FieldType::DateTime:
      return QuotedSql(dateText(f.asDateTime(), f.dataType()));
    case FieldType::Boolean:
      return f.asBoolean() ? "1" : "0";
    case FieldType::SmallInt:
    case FieldType::Integer:
    case FieldType::Word:
    case FieldType::AutoInc:
    case FieldType::LargeInt:
      return std::to_string(f.asLargeInt());
    case FieldType::Float:
    case FieldType::Currency:
    case FieldType::BCD:
    case FieldType::FMTBcd:
      return numberText(f.asFloat());
    case FieldType::Bytes:
    case FieldType::VarBytes:
    case FieldType::TimeStamp:
    case FieldType::Guid:
      return {};
    default:
      return f.isBlob() ? std::string() : f.asString();
  }
}

// A leading '#' is not part of the column name: "FID;#FNo" gives FID and FNo. Names the opener's
// dataset lacks are dropped, so DocumentCondition may dereference findField for what is returned.
std::vector<std::string> keyColumns(const TFormTable& t, dataset::ClientDataSet& ds) {
  std::vector<std::string> out;
  for (std::string k : text::split(text::replaceAll(t.FKeyField, ";", ","), ",")) {
    k = text::trim(k);
    if (!k.empty() && k[0] == '#') k = text::trim(k.substr(1));
    if (!k.empty() && ds.findField(k)) out.push_back(k);
  }
  return out;
}

}  // namespace

std::string DocumentCondition(const TFormTable& docTable, dataset::ClientDataSet& openerRow) {
  if (!openerRow.active()) return {};
  std::vector<std::string> columns = keyColumns(docTable, openerRow);
  // The fallback covers key columns that are missing, not key values that are Null: when no key
  // column gives a term, the condition stays empty.
  if (columns.empty())
    for (const TFormField& f : docTable.Fields)
      if (openerRow.findField(f.FFieldID)) columns.push_back(f.FFieldID);
  std::string out;
  for (const std::string& c : columns) {
    const std::string v = termValue(*openerRow.findField(c));
    if (!v.empty()) out += " and " + c + "=" + v;
  }
  // Each term starts with " and "; cutting four characters leaves one blank for trim, so " and
  // FID=7 and FNo='A1'" becomes "FID=7 and FNo='A1'".
  return out.empty() ? std::string() : text::trim(out.substr(4));
}

TFrmDocSmp::TFrmDocSmp(int funcId, const std::string& paramText, TFrmBase* opener, QWidget* parent)
    : TFrmBaseEx(funcId, paramText, parent), opener_(opener) {
  auto* lay = new QVBoxLayout(body());
  lay->setContentsMargins(0, 0, 0, 0);
  PnlTop = new QWidget(body());
  PnlTop->setObjectName("PnlTop");
  PnlTop->setLayout(new QVBoxLayout);
  PnlTop->layout()->setContentsMargins(0, 0, 0, 0);
  lay->addWidget(PnlTop, 1);
}

void TFrmDocSmp::FormCreate() {
  Create();
  makeToolBars();
  SetLanguage(UserInfo.LangID);
  resize(798, 320);
}

TFrmBase* TFrmDocSmp::opener() const {
  // The launcher records the opener of a document form that was open already.
  if (auto* o = qobject_cast<TFrmBase*>(property("fisOpener").value<QObject*>())) return o;
  // opener_ is a QPointer, so this is null once the opener has been destroyed.
  return opener_.data();
}

dataset::ClientDataSet* TFrmDocSmp::headerDataSet() const {
  if (FormSet.TopCount() == 0) return nullptr;
  const auto& ds = FormSet.TopTables[0].DataSet;
  return ds && ds->active() ? ds.get() : nullptr;
}

// The close is queued so that it runs after abortOperation has left the table load that called
// here, not in the middle of it. Code after a call of closeSelf is not reached.
void TFrmDocSmp::closeSelf() {
  closing_ = true;
  QMetaObject::invokeMethod(this, [this] { close(); }, Qt::QueuedConnection);
  abortOperation();
}

void TFrmDocSmp::PrepareDocument(int, int) {
  TFrmBase* op = opener();
  if (!op || FormSet.TopCount() == 0 || FormSet.TopTables[0].Fields.empty()) closeSelf();
  if (DocMode == dmNew) {
    QryInfo.ParamText = "1=2";
    return;
  }
  if (DocMode != dmEdit) return;
  std::string condition;
  try {
    // The row is taken from the opener's first top table when its main table has no dataset; in
    // other cases the condition stays empty.
    TFormSet& o = op->FormSet;
    if (o.TopCount() > 0 && !o.MainTable.DataSet && o.TopTables[0].DataSet)
      condition = DocumentCondition(FormSet.TopTables[0], *o.TopTables[0].DataSet);
  } catch (...) {
    condition.clear();
  }
  // An empty condition would not single out a row, so a failed or empty build closes the form
  // instead of loading.
  if (condition.empty()) closeSelf();
  QryInfo.ParamText = condition;
}

void TFrmDocSmp::FormShow() {
  TFrmBaseEx::FormShow();
  if (auto* ex = dynamic_cast<TFrmBaseEx*>(opener())) DocMode = ex->DocMode;
  OpenTableHook = [this](int region, int index) { PrepareDocument(region, index); };
  if (!header_) {
    header_ = CreateFrame(20, this);
    if (!header_) return;
    header_->setParent(PnlTop);
    PnlTop->layout()->addWidget(header_);
    header_->PrepareTable(rgTop, 0);
    header_->BuildFrame(rgTop);
    LoadFuncLinks();
  }
  OpenTable(rgTop, 0, "");
  if (dataset::ClientDataSet* ds = headerDataSet(); ds && ds->isEmpty()) appendNewRow(*ds);
  header_->RefreshView();
}

void TFrmDocSmp::ActDocNewExecute() {
  dataset::ClientDataSet* ds = headerDataSet();
  if (!ds) return;
  // A pending new row gives its previewed number back.
  if (ds->state() != dataset::DataSetState::Browse) ds->cancel();
  ds->cancelUpdates();
  ds->emptyDataSet();
  QryInfo.ParamText = "1=2";
  appendNewRow(*ds);
  if (FormSet.TopTables[0].DataSource) FormSet.TopTables[0].DataSource->notifyChanged();
}

void TFrmDocSmp::appendNewRow(dataset::ClientDataSet& ds) {
  ds.append();
  freshRow_.clear();
  for (int i = 0; i < ds.fieldCount(); ++i) freshRow_.push_back(ds.field(i).value());
}

void TFrmDocSmp::closeEvent(QCloseEvent* e) {
  dataset::ClientDataSet* ds = headerDataSet();
  // The size test skips the comparison when no snapshot fits the present columns; such a row goes
  // to the base close as it is.
  if (ds && ds->state() == dataset::DataSetState::Insert && static_cast<int>(freshRow_.size()) == ds->fieldCount()) {
    bool touched = false;
    for (int i = 0; i < ds->fieldCount() && !touched; ++i) touched = !(ds->field(i).value() == freshRow_[i]);
    // Cancelling gives the previewed number back.
    if (!touched) guarded([ds] { ds->cancel(); });
  }
  TFrmBaseEx::closeEvent(e);
}

void TFrmDocSmp::ActSaveExecute() {
  // The save has to come first, since ActDocNewExecute cancels pending updates and empties the
  // header. If ActSave throws, no new document is started.
  ActSave(true);
  if (DocMode == dmNew) ActDocNewExecute();
}

// The destructor calls this too; the null header_ makes a second call do nothing.
void TFrmDocSmp::FormClose() {
  if (!header_) return;
  header_->ReleaseControls();
  delete header_;
  header_ = nullptr;
}

void registerDocumentForms() {
  registerMetaForm(true, [](int id, const std::string& paramText, QWidget* opener) -> QWidget* {
    auto* form = new TFrmDocSmp(id, paramText, dynamic_cast<TFrmBase*>(opener));
    try {
      form->FormCreate();
    } catch (...) {
      // The caller gets no pointer when FormCreate throws, so the form is freed here.
      delete form;
      throw;
    }
    return form;
  });
}

}  // namespace fis::app
